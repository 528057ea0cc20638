#pragma once
// Where a performer is, in frame units: 1 is the frame's height, x runs right over
// [0, aspect], y down over [0, 1] (row 0 is the picture's top, as in the networks' tensors).
// Frame units keep a crop square whatever the frame's shape. Plain C++, no GL; the stage
// passes' GLSL does the same sums (stage_common.glsl).
namespace vyr::personkey::stage {

struct Point {
  float x = 0, y = 0;
};

// An axis-aligned box by its centre and size.
struct Box {
  float cx = 0, cy = 0, width = 0, height = 0;
};

// The rotated square of the frame the landmark model sees: crop (u, v) in [0, 1]^2 (u right,
// v down) lies at centre + R(angle) * ((u, v) - 0.5) * side.
struct Crop {
  Point centre;
  float side = 0;
  float angle = 0;  // radians; 0 is upright
};

// The body's circle enlarged into the square the landmark models were trained on.
constexpr float kCropScale = 1.25f;

// The crop centred at `hip` that turns the body upright (hip to `top` points up in the
// crop), side 2 |top - hip| enlarged by kCropScale: the rule both the detector's keypoints
// and the landmark model's two auxiliary points make a crop with.
Crop CropFromAxis(Point hip, Point top);

Point FrameFromCrop(const Crop& crop, Point uv);
Point CropFromFrame(const Crop& crop, Point frame);

float IntersectionOverUnion(const Box& a, const Box& b);

// Two crops hold the same person when their centres lie closer than this part of the larger
// side and their sides differ by less than kSamePersonSideRatio. People side by side stand
// about a fifth of a side apart; two tracks of one person meet within a few hundredths.
constexpr float kSamePersonDistance = 0.12f;
constexpr float kSamePersonSideRatio = 0.7f;
bool SamePerson(const Crop& a, const Crop& b);

// The detector's square input holds the whole frame letterboxed: scaled to fit, centred,
// the rest a zero border. Square units run over [0, 1]^2, y down.
Point FrameFromSquare(Point square, float aspect);
Point SquareFromFrame(Point frame, float aspect);

}  // namespace vyr::personkey::stage
