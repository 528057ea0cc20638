#include <gtest/gtest.h>

#include "framework/passes/mask_smoothing.h"

namespace vyr::passes {
namespace {

struct AminCase {
  float edgeSmooth;
  float dt;
  float input;  // InputStabiliserAmin
  float field;  // FieldStabiliserAmin
};

TEST(MaskSmoothing, KeepsTheSameShareOfThePastPerSecondAtAnyFrameRate) {
  const AminCase cases[] = {
      {0.8f, 1.0f / 60.0f, 1.0f - 0.72f, 1.0f - 0.72f},                  // default: keeps 0.72 per frame at 60 fps
      {0.8f, 1.0f / 30.0f, 1.0f - 0.72f * 0.72f, 1.0f - 0.72f * 0.72f},  // two 60 fps frames' worth
      {1.0f, 1.0f / 60.0f, 0.1f, 0.1f},
      {0.0f, 1.0f / 60.0f, 1.0f, 1.0f},            // no smoothing: the current frame passes
      {0.001f, 1.0f / 60.0f, 1.0f - 0.0009f, 1.0f},  // the field stabiliser switches off at 0.001
  };
  for (const AminCase& c : cases) {
    // Float results of a double-precision power.
    EXPECT_NEAR(InputStabiliserAmin(c.edgeSmooth, c.dt), c.input, 1e-6f) << c.edgeSmooth << " " << c.dt;
    EXPECT_NEAR(FieldStabiliserAmin(c.edgeSmooth, c.dt), c.field, 1e-6f) << c.edgeSmooth << " " << c.dt;
  }
}

}  // namespace
}  // namespace vyr::passes
