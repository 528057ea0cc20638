#pragma once
// The tracks as the GPU keeps them: a small float texture, one row per slot, one texel per
// field. Crops and points are in frame units (stage_geometry.h).
#include "personkey/stage/landmark_outputs.h"

namespace vyr::personkey::stage {

// Performers a VJ may ask for, each with its own slot.
constexpr int kTrackSlots = 4;

enum TrackField {
  kCropField,     // the crop the next landmark run reads: centre x, y, side, angle
  kStatusField,   // live (0 or 1), presence, age in frames, runs left before its points are filtered
  kLastRawField,  // the crop's two points as last measured: hip x, y, top x, y
  kValueField,    // the same, filtered
  kSpeedField,    // their filtered speeds, in object sizes per second
  kFirstPointField,  // then the body's points as last measured, for the views: x, y,
                     // visibility, presence (probabilities)
  kTrackFields = kFirstPointField + kBodyPoints
};

// Runs after a seed whose points make the next crop unfiltered: the first crop comes from the
// detector and may frame the body badly; the landmarks of a better framed crop must not be
// held back by a filter primed on it.
constexpr int kSettlingRuns = 2;

// Landmark presence below this ends a track; the detector looks again.
constexpr float kPresenceThreshold = 0.5f;

}  // namespace vyr::personkey::stage
