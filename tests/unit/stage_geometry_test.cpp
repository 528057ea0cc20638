// The stage mode's crop rule and frame mapping, without GL.
#include <gtest/gtest.h>

#include <cmath>

#include "personkey/stage/stage_geometry.h"

namespace vyr::test {
namespace {

using personkey::stage::Box;
using personkey::stage::Crop;
using personkey::stage::CropFromAxis;
using personkey::stage::Point;

constexpr float kTolerance = 1e-5f;  // float sums of values near 1

// The angle runs from straight up (smaller y) towards +x: a top to the right gives pi/2, and a top
// below gives pi. The crop is centred on the hip with side 2 * radius * kCropScale.
TEST(StageGeometryTest, ACropTurnsTheBodyUprightAroundTheHip) {
  const Point hip{1.0f, 0.6f};
  struct Case {
    Point top;
    float angle;
  };
  for (Case c : {Case{{1.0f, 0.3f}, 0.0f}, Case{{1.3f, 0.6f}, 1.5707963f}, Case{{0.7f, 0.6f}, -1.5707963f},
                 Case{{1.2f, 0.4f}, 0.7853982f}, Case{{1.0f, 0.9f}, 3.1415927f}}) {
    const Crop crop = CropFromAxis(hip, c.top);
    const float radius = std::hypot(c.top.x - hip.x, c.top.y - hip.y);
    EXPECT_NEAR(crop.angle, c.angle, kTolerance) << c.top.x << "," << c.top.y;
    EXPECT_NEAR(crop.side, 2.0f * radius * personkey::stage::kCropScale, kTolerance);
    EXPECT_NEAR(crop.centre.x, hip.x, kTolerance);
    EXPECT_NEAR(crop.centre.y, hip.y, kTolerance);
    // Straight up from the crop's centre lies the top point.
    const Point top = FrameFromCrop(crop, {0.5f, 0.5f - radius / crop.side});
    EXPECT_NEAR(top.x, c.top.x, kTolerance);
    EXPECT_NEAR(top.y, c.top.y, kTolerance);
  }
}

TEST(StageGeometryTest, CropAndFrameMapOntoEachOther) {
  // Fields are centre, side and angle; the round trip also holds outside the crop, as (1.2, -0.1)
  // shows.
  const Crop crop{{0.8f, 0.5f}, 0.4f, 0.6f};
  for (Point uv : {Point{0, 0}, Point{1, 0}, Point{0.5f, 0.5f}, Point{0.25f, 0.9f}, Point{1.2f, -0.1f}}) {
    const Point back = CropFromFrame(crop, FrameFromCrop(crop, uv));
    EXPECT_NEAR(back.x, uv.x, kTolerance);
    EXPECT_NEAR(back.y, uv.y, kTolerance);
  }
  // The crop's corners lie side / sqrt(2) from its centre.
  const Point corner = FrameFromCrop(crop, {1, 1});
  // Whatever the angle, the crop's corner lies half a diagonal from its centre.
  EXPECT_NEAR(std::hypot(corner.x - 0.8f, corner.y - 0.5f), 0.4f / std::sqrt(2.0f), kTolerance);
}

TEST(StageGeometryTest, IntersectionOverUnion) {
  const Box unit{0.5f, 0.5f, 1, 1};
  struct Case {
    Box other;
    float overlap;
  };
  // Shifted by half its width, the unit box shares 0.5 of a 1.5 union, giving 1/3; a box a quarter
  // of the area, lying inside, gives 0.25.
  for (Case c : {Case{unit, 1.0f}, Case{{2.5f, 0.5f, 1, 1}, 0.0f}, Case{{1.0f, 0.5f, 1, 1}, 1.0f / 3.0f},
                 Case{{0.5f, 0.5f, 0.5f, 0.5f}, 0.25f}, Case{{1.0f, 0.5f, 0, 0}, 0.0f}}) {
    EXPECT_NEAR(IntersectionOverUnion(unit, c.other), c.overlap, kTolerance) << c.other.cx << " " << c.other.width;
  }
  // Two empty boxes give exactly 0 rather than 0 / 0.
  EXPECT_EQ(IntersectionOverUnion(Box{}, Box{}), 0.0f);
}

TEST(StageGeometryTest, TwoTracksOfOnePersonAreTheSamePersonNeighboursAreNot) {
  const Crop one{{1.0f, 0.5f}, 0.8f, 0.0f};
  struct Case {
    Crop other;
    bool same;
  };
  for (Case c : {Case{{{1.02f, 0.51f}, 0.78f, 0.1f}, true},   // a second track on the same body
                 Case{{{1.16f, 0.5f}, 0.8f, 0.0f}, false},    // shoulder to shoulder
                 Case{{{1.0f, 0.5f}, 0.4f, 0.0f}, false},     // a smaller person in front
                 Case{{{1.0f, 0.2f}, 0.8f, 0.0f}, false}}) {  // a person on a riser behind
    EXPECT_EQ(SamePerson(one, c.other), c.same) << c.other.centre.x << " " << c.other.side;
    // The answer must not depend on argument order.
    EXPECT_EQ(SamePerson(c.other, one), c.same);
  }
}

TEST(StageGeometryTest, TheDetectorsSquareLetterboxesTheFrame) {
  struct Case {
    float aspect;
    Point frame;
    Point square;
  };
  const float wide = 16.0f / 9.0f, band = (1.0f - 9.0f / 16.0f) / 2.0f;
  // Frame points span [0, aspect] x [0, 1], and the frame's longer side fills the square. At 16:9
  // the picture uses 9/16 of the height between bands of 0.21875. At aspect 0.5 it fills the
  // middle half of the width.
  for (Case c : {Case{wide, {0, 0}, {0, band}}, Case{wide, {wide, 1}, {1, 1 - band}},
                 Case{wide, {wide / 2, 0.5f}, {0.5f, 0.5f}}, Case{0.5f, {0, 0}, {0.25f, 0}},
                 Case{0.5f, {0.5f, 1}, {0.75f, 1}}, Case{1.0f, {0.3f, 0.7f}, {0.3f, 0.7f}}}) {
    const Point square = SquareFromFrame(c.frame, c.aspect);
    EXPECT_NEAR(square.x, c.square.x, kTolerance) << "aspect " << c.aspect;
    EXPECT_NEAR(square.y, c.square.y, kTolerance) << "aspect " << c.aspect;
    const Point back = FrameFromSquare(square, c.aspect);
    EXPECT_NEAR(back.x, c.frame.x, kTolerance);
    EXPECT_NEAR(back.y, c.frame.y, kTolerance);
  }
}

}  // namespace
}  // namespace vyr::test
