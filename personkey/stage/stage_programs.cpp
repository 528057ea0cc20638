/*
 * Assembles the GLSL sources of the stage passes. It writes every shared C++ constant as a GLSL
 * declaration, so the shaders and the C++ reference use the same values. Each fragment shader is
 * the version line, then those constants, then the common code, then its own text. The texts are
 * composed once, on the first call to StagePrograms, and kept.
 */
#include "personkey/stage/stage_programs.h"

#include <iomanip>
#include <sstream>
#include <string>

#include "glsl/kBlobCandidatesFS.h"
#include "glsl/kCropFS.h"
#include "glsl/kDetectorCandidatesFS.h"
#include "glsl/kDetectorInputFS.h"
#include "glsl/kMatteSettleFS.h"
#include "glsl/kMatteUnionFS.h"
#include "glsl/kPassVS.h"
#include "glsl/kSeedTracksFS.h"
#include "glsl/kStageCommon.h"
#include "glsl/kTrackUpdateFS.h"
#include "glsl/kTracksViewFS.h"
#include "personkey/stage/detector_decoding.h"
#include "personkey/stage/landmark_outputs.h"
#include "personkey/stage/one_euro_filter.h"
#include "personkey/stage/stage_geometry.h"
#include "personkey/stage/stage_track_state.h"

namespace vyr::personkey::stage {

namespace {

// Builds a block of GLSL constant declarations, one line per call, chained.
class Constants {
 public:
  Constants& Int(const char* name, int value) {
    text_ << "const int " << name << " = " << value << ";\n";
    return *this;
  }
  Constants& Float(const char* name, float value) {
    // With showpoint and 9 significant digits, every float prints as a GLSL float literal that
    // reads back to the same value. For example, 10.0f prints as 10.0000000 and 0.3f as
    // 0.300000012.
    text_ << "const float " << name << " = " << std::showpoint << std::setprecision(9) << value << ";\n";
    return *this;
  }
  std::string Text() const { return text_.str(); }

 private:
  std::ostringstream text_;
};

std::string Prelude() {
  // A default-constructed settings object gives the shader the same defaults OneEuroStep uses when
  // no settings are passed.
  const OneEuroSettings cropFilter;
  Constants constants;
  constants.Float("kCropScale", kCropScale)
      .Float("kSamePersonDistance", kSamePersonDistance)
      .Float("kSamePersonSideRatio", kSamePersonSideRatio)
      .Int("kDetectorInputSize", kDetectorInputSize)
      .Int("kAnchorCount", kAnchorCount)
      .Float("kDetectionThreshold", kDetectionThreshold)
      .Float("kSuppressionOverlap", kSuppressionOverlap)
      .Float("kScoreClip", kScoreClip)
      .Int("kBlobBands", kBlobBands)
      .Float("kBlobScore", kBlobScore)
      .Int("kLandmarkInputSize", kLandmarkInputSize)
      .Int("kSegmentationSize", kSegmentationSize)
      .Int("kValuesPerPoint", kValuesPerPoint)
      .Int("kAuxiliaryHip", kAuxiliaryHip)
      .Int("kAuxiliaryTop", kAuxiliaryTop)
      .Int("kTrackSlots", kTrackSlots)
      .Int("kCropField", kCropField)
      .Int("kStatusField", kStatusField)
      .Int("kLastRawField", kLastRawField)
      .Int("kValueField", kValueField)
      .Int("kSpeedField", kSpeedField)
      .Int("kFirstPointField", kFirstPointField)
      .Int("kBodyPoints", kBodyPoints)
      .Float("kPresenceThreshold", kPresenceThreshold)
      .Float("kSettlingRuns", float(kSettlingRuns))
      .Float("kOneEuroMinCutoff", cropFilter.minCutoff)
      .Float("kOneEuroBeta", cropFilter.beta)
      .Float("kOneEuroDerivativeCutoff", cropFilter.derivativeCutoff);
  // The version directive must come first in a GLSL source, and the constants precede the common
  // code so it can use them.
  return "#version 410 core\n" + constants.Text() + glsl::kStageCommon;
}

StageProgramTexts Compose() {
  const std::string prelude = Prelude();
  StageProgramTexts texts;
  // Every program shares the pass vertex shader, and only the fragment shaders get the prelude.
  texts.detectorInput = {"stage detector input", glsl::kPassVS, prelude + glsl::kDetectorInputFS};
  texts.crop = {"stage crop", glsl::kPassVS, prelude + glsl::kCropFS};
  texts.candidates = {"stage detector candidates", glsl::kPassVS, prelude + glsl::kDetectorCandidatesFS};
  texts.blobCandidates = {"stage blob candidates", glsl::kPassVS, prelude + glsl::kBlobCandidatesFS};
  texts.seedTracks = {"stage seed tracks", glsl::kPassVS, prelude + glsl::kSeedTracksFS};
  texts.trackUpdate = {"stage track update", glsl::kPassVS, prelude + glsl::kTrackUpdateFS};
  texts.matteUnion = {"stage matte union", glsl::kPassVS, prelude + glsl::kMatteUnionFS};
  texts.matteSettle = {"stage matte settle", glsl::kPassVS, prelude + glsl::kMatteSettleFS};
  texts.tracksView = {"stage tracks view", glsl::kPassVS, prelude + glsl::kTracksViewFS};
  return texts;
}

}  // namespace

std::vector<const ffglex::ProgramText*> StageProgramTexts::All() const {
  // The nine texts are listed in the order of Compose.
  return {&detectorInput, &crop, &candidates, &blobCandidates, &seedTracks, &trackUpdate, &matteUnion, &matteSettle, &tracksView};
}

const StageProgramTexts& StagePrograms() {
  // The texts are composed on the first call and shared after it. Static initialisation happens
  // once, even across threads.
  static const StageProgramTexts texts = Compose();
  return texts;
}

}  // namespace vyr::personkey::stage
