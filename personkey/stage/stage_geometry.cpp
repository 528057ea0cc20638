/*
 * Holds the C++ reference of the stage geometry. It covers crops built from a hip and top point,
 * mapping between crop and frame, box overlap, the same-person test, and the letterbox between
 * frame and square units.
 */
#include "personkey/stage/stage_geometry.h"

#include <algorithm>
#include <cmath>

namespace vyr::personkey::stage {

Crop CropFromAxis(Point hip, Point top) {
  const float dx = top.x - hip.x, dy = top.y - hip.y;
  Crop crop;
  crop.centre = hip;
  // Example: hip (0.5, 0.6) and top (0.5, 0.3) are 0.3 apart, so the side is 2 * 0.3 * 1.25 =
  // 0.75. Here dx = 0 and dy = -0.3 give atan2(0, 0.3) = 0, which is upright.
  crop.side = 2.0f * std::sqrt(dx * dx + dy * dy) * kCropScale;
  // R(angle) * (0, -1) = (sin, -cos) must point along hip -> top.
  crop.angle = std::atan2(dx, -dy);
  return crop;
}

Point FrameFromCrop(const Crop& crop, Point uv) {
  const float c = std::cos(crop.angle), s = std::sin(crop.angle);
  const float x = (uv.x - 0.5f) * crop.side, y = (uv.y - 0.5f) * crop.side;
  // The crop offset from its centre is scaled by the side, then rotated by the angle.
  return {crop.centre.x + c * x - s * y, crop.centre.y + s * x + c * y};
}

Point CropFromFrame(const Crop& crop, Point frame) {
  const float c = std::cos(crop.angle), s = std::sin(crop.angle);
  const float x = frame.x - crop.centre.x, y = frame.y - crop.centre.y;
  // This inverts FrameFromCrop by applying the rotation's transpose. It then divides by the side,
  // so a zero side gives non-finite results.
  return {(c * x + s * y) / crop.side + 0.5f, (-s * x + c * y) / crop.side + 0.5f};
}

float IntersectionOverUnion(const Box& a, const Box& b) {
  const float left = std::max(a.cx - a.width / 2, b.cx - b.width / 2);
  const float right = std::min(a.cx + a.width / 2, b.cx + b.width / 2);
  const float top = std::max(a.cy - a.height / 2, b.cy - b.height / 2);
  const float bottom = std::min(a.cy + a.height / 2, b.cy + b.height / 2);
  const float intersection = std::max(0.0f, right - left) * std::max(0.0f, bottom - top);
  const float unionArea = a.width * a.height + b.width * b.height - intersection;
  // When both boxes are empty, the union is 0 and the overlap counts as none.
  return unionArea > 0.0f ? intersection / unionArea : 0.0f;
}

bool SamePerson(const Crop& a, const Crop& b) {
  const float larger = std::max(a.side, b.side), smaller = std::min(a.side, b.side);
  const float distance = std::hypot(a.centre.x - b.centre.x, a.centre.y - b.centre.y);
  // Example: with sides 0.5 and 0.4, the ratio is 0.8, which is at least 0.7. The centres must
  // then lie within 0.12 * 0.5 = 0.06.
  return distance < kSamePersonDistance * larger && smaller >= kSamePersonSideRatio * larger;
}

namespace {
// The square's side in frame units and the frame's offset inside it.
struct Fit {
  float side, offsetX, offsetY;
};
Fit FitOf(float aspect) {
  // Example: aspect 16/9 ≈ 1.778 gives side 1.778, offsetX 0 and offsetY ≈ 0.389. Square y 0.5
  // maps back to frame y 0.5. A portrait frame of aspect 0.5 gives side 1 and offsetX 0.25.
  const float side = std::max(aspect, 1.0f);
  return {side, (side - aspect) / 2, (side - 1.0f) / 2};
}
}  // namespace

Point FrameFromSquare(Point square, float aspect) {
  const Fit fit = FitOf(aspect);
  return {square.x * fit.side - fit.offsetX, square.y * fit.side - fit.offsetY};
}

Point SquareFromFrame(Point frame, float aspect) {
  const Fit fit = FitOf(aspect);
  return {(frame.x + fit.offsetX) / fit.side, (frame.y + fit.offsetY) / fit.side};
}

}  // namespace vyr::personkey::stage
