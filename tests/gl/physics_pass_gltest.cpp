#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/gpu/full_screen_pass.h"
#include "framework/passes/physics_pass.h"
#include "glsl/kPassVS.h"
#include "glsl/kPhysicsTwoStageFS.h"
#include "tests/gl/motion_pass_fixture.h"
#include "tests/gl/physics_reference.h"

namespace vyr::test {
namespace {

using gpu::PingPongPair;
using gpu::RenderTarget;

constexpr int kW = 24, kH = 16;  // field grid of the tests
constexpr float kDt = 1.0f / 60.0f;

// A mask field with a body that is a bar across the frame, solid within 1 texel of
// `centre` and ramping to nothing over 3 more on each side: g (small blur) and a (luma)
// carry the tracking signal. Vertical bars move along x, horizontal ones along y.
CpuImage BarField(float centre, bool vertical) {
  CpuImage field(kW, kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      float distance = std::fabs((vertical ? float(x) : float(y)) - centre);
      float g = std::clamp(1.0f - (distance - 1.0f) / 3.0f, 0.0f, 1.0f);
      field.Put(x, y, {g, g, g, 0.3f + 0.2f * g});
    }
  }
  return field;
}

// Largest |gpu - cpu| / (absolute + relative |cpu|) over every channel.
float WorstError(const CpuImage& gpu, const CpuImage& cpu, float absolute, float relative) {
  float worst = 0;
  for (size_t i = 0; i < gpu.texels.size(); ++i)
    worst = std::max(worst, std::fabs(gpu.texels[i] - cpu.texels[i]) / (absolute + relative * std::fabs(cpu.texels[i])));
  return worst;
}

class PhysicsPassGLTest : public PassUnitGLTest<passes::PhysicsPass> {
 protected:
  // Physics and spring pairs holding the given states, warm unless told otherwise.
  void MakePairs(const CpuImage& physics, const CpuImage& spring, bool warm = true) {
    physics_ = &Pair(physics, GL_RGBA16F);
    spring_ = &Pair(spring, GL_RGBA16F);
    flowTerms_ = &Target(physics.width + 2, physics.height + 2, GL_RGBA32F);
    flowNeighbours_ = &Target(physics.width + 2, physics.height + 2, GL_RGBA32F);
    if (warm) physics_->warmUp = spring_->warmUp = 0;
  }

  // Runs one step; returns the reference of the same step (from what the GPU read).
  PhysicsResult Step(const CpuImage& field, float inertia = 1.0f, float dt = kDt) {
    RenderTarget& fieldTarget = Upload(field, GL_RGBA16F);
    fieldStored_ = Read(fieldTarget);
    CpuImage physics = Read(physics_->Current()), spring = Read(spring_->Current());
    PhysicsUniforms reference{dt, physics_->Warm(), inertia};
    passes::PhysicsPass::Uniforms u;
    u.fieldTexel[0] = 1.0f / float(kW);
    u.fieldTexel[1] = 1.0f / float(kH);
    u.dt = dt;
    u.inertia = inertia;
    pass_.Run(quad_, fieldTarget.Texture(), *flowTerms_, *flowNeighbours_, *physics_, *spring_, u);
    EXPECT_NO_GL_ERROR("physics pass");
    return PhysicsStep(fieldStored_, physics, spring, reference);
  }
  CpuImage Physics() { return Read(physics_->Current()); }
  CpuImage Spring() { return Read(spring_->Current()); }

  // A spring pair that saw `field` last frame, with spring velocity `v`.
  static CpuImage SpringAfter(const CpuImage& field, float vx = 0, float vy = 0) {
    CpuImage spring(field.width, field.height);
    for (int y = 0; y < field.height; ++y)
      for (int x = 0; x < field.width; ++x) spring.Put(x, y, {vx, vy, field.At(x, y).g, field.At(x, y).a});
    return spring;
  }

  CpuImage fieldStored_;  // the field of the last step as the GPU read it
  PingPongPair* physics_ = nullptr;
  PingPongPair* spring_ = nullptr;
  RenderTarget* flowTerms_ = nullptr;
  RenderTarget* flowNeighbours_ = nullptr;
};

TEST_F(PhysicsPassGLTest, MatchesTheReferenceOverFramesOfAMovingBody) {
  MakePairs(CpuImage(kW, kH), CpuImage(kW, kH), false);
  for (int frame = 0; frame < 8; ++frame) {
    PhysicsResult expected = Step(BarField(7.0f + 0.5f * float(frame), true));
    // Half-float storage of the result (4.9e-4 relative); values near zero keep the
    // rounding of the larger terms they were computed from.
    EXPECT_LE(WorstError(Spring(), expected.spring, 2e-4f, 1e-3f), 1.0f) << "frame " << frame;
    EXPECT_LE(WorstError(Physics(), expected.physics, 2e-4f, 1e-3f), 1.0f) << "frame " << frame;
  }
}

// The physics program as it was (two draws of the whole step, each writing one pair).
class TwoStagePhysics {
 public:
  bool Init() { return program_.Compile(glsl::kPassVS, glsl::kPhysicsTwoStageFS); }
  void Clean() { program_.FreeGLResources(); }
  void Run(const ffglex::FFGLScreenQuad& quad, GLuint field, PingPongPair& physics, PingPongPair& spring,
           const passes::PhysicsPass::Uniforms& u) {
    const GLuint oldPhysics = physics.Current().Texture(), oldSpring = spring.Current().Texture();
    const float warm = physics.Warm();
    Draw(quad, field, spring.Next(), oldPhysics, oldSpring, warm, 0.0f, u);
    Draw(quad, field, physics.Next(), oldPhysics, oldSpring, warm, 1.0f, u);
    physics.FlipAndStep();
    spring.FlipAndStep();
  }

 private:
  void Draw(const ffglex::FFGLScreenQuad& quad, GLuint field, const RenderTarget& target, GLuint physics,
            GLuint spring, float warm, float stage, const passes::PhysicsPass::Uniforms& u) {
    gpu::FullScreenPass pass(target, program_);
    pass.BindInput(0, "fieldTex", field);
    pass.BindInput(1, "physTex", physics);
    pass.BindInput(2, "physVTex", spring);
    program_.Set("fieldTexel", u.fieldTexel[0], u.fieldTexel[1]);
    program_.Set("dt", u.dt);
    program_.Set("warm", warm);
    program_.Set("inertia", u.inertia);
    program_.Set("stage", stage);
    pass.Draw(quad);
  }

  ffglex::FFGLShader program_;
};

// A round body of radius 4 texels with a 3-texel ramp, centred at (cx, cy) in texels.
CpuImage DiscField(int w, int h, float cx, float cy) {
  CpuImage field(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      float g = std::clamp(1.0f - (std::hypot(float(x) - cx, float(y) - cy) - 4.0f) / 3.0f, 0.0f, 1.0f);
      field.Put(x, y, {g, g, g, 0.3f + 0.2f * g});
    }
  }
  return field;
}

TEST_F(PhysicsPassGLTest, EveryStepMatchesTheTwoStageProgramAsABodyCrossesTheBorder) {
  constexpr int w = 40, h = 28;
  TwoStagePhysics reference;
  ASSERT_TRUE(reference.Init());
  PingPongPair& physics = Pair(CpuImage(w, h), GL_RGBA16F);
  PingPongPair& spring = Pair(CpuImage(w, h), GL_RGBA16F);
  PingPongPair& referencePhysics = Pair(CpuImage(w, h), GL_RGBA16F);
  PingPongPair& referenceSpring = Pair(CpuImage(w, h), GL_RGBA16F);
  RenderTarget& flowTerms = Target(w + 2, h + 2, GL_RGBA32F);
  RenderTarget& flowNeighbours = Target(w + 2, h + 2, GL_RGBA32F);
  passes::PhysicsPass::Uniforms u;
  u.fieldTexel[0] = 1.0f / float(w);
  u.fieldTexel[1] = 1.0f / float(h);
  u.inertia = 1.3f;
  // Diagonally across the grid and out over the top right corner, speeding up, with steps
  // of uneven length; two cold frames first, as after a reset. Every step starts from the
  // old program's state: one half-float step of a velocity moves the acceleration by
  // 1/dt of it, so histories that ran apart would differ by more than one step's rounding.
  float cx = 12.0f, cy = 8.0f;
  for (int frame = 0; frame < 12; ++frame) {
    cx += 0.4f + 0.15f * float(frame);
    cy += 0.3f + 0.1f * float(frame);
    u.dt = frame % 3 == 2 ? 1.0f / 30.0f : 1.0f / 60.0f;
    RenderTarget& field = Upload(DiscField(w, h, cx, cy), GL_RGBA16F);
    UploadTarget(physics.Current(), Read(referencePhysics.Current()).texels);
    UploadTarget(spring.Current(), Read(referenceSpring.Current()).texels);
    pass_.Run(quad_, field.Texture(), flowTerms, flowNeighbours, physics, spring, u);
    reference.Run(quad_, field.Texture(), referencePhysics, referenceSpring, u);
    EXPECT_NO_GL_ERROR("physics passes");
    // Float rounding, then half-float storage of both (4.9e-4 relative).
    EXPECT_LE(WorstError(Read(physics.Current()), Read(referencePhysics.Current()), 2e-4f, 1e-3f), 1.0f)
        << "frame " << frame;
    EXPECT_LE(WorstError(Read(spring.Current()), Read(referenceSpring.Current()), 2e-4f, 1e-3f), 1.0f)
        << "frame " << frame;
  }
  float largest = 0;
  for (float v : Read(physics.Current()).texels) largest = std::max(largest, std::fabs(v));
  EXPECT_GT(largest, 0.5f) << "the body's motion was measured";
  reference.Clean();
}

struct DirectionCase {
  const char* name;
  bool vertical;  // a vertical bar moves along x
  float step;     // texels per frame
};

class PhysicsDirectionGLTest : public PhysicsPassGLTest, public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(PhysicsDirectionGLTest, AMovingEdgeGivesAVelocityInItsDirection) {
  const DirectionCase& c = GetParam();
  float start = c.vertical ? 12.0f : 8.0f;
  MakePairs(CpuImage(kW, kH), SpringAfter(BarField(start, c.vertical)));
  for (int frame = 1; frame <= 4; ++frame) Step(BarField(start + c.step * float(frame), c.vertical));
  // Mean velocity over the texels on the bar's ramps, where the signal has structure.
  CpuImage out = Physics();
  float along = 0, across = 0;
  int n = 0;
  CpuImage field = BarField(start + 4 * c.step, c.vertical);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      float g = field.At(x, y).g;
      if (g <= 0.1f || g >= 0.9f) continue;
      along += c.vertical ? out.At(x, y).r : out.At(x, y).g;
      across += c.vertical ? out.At(x, y).g : out.At(x, y).r;
      ++n;
    }
  }
  ASSERT_GT(n, 0);
  along /= float(n), across /= float(n);
  // The bar moves 0.5 texel a frame: 0.5 x 60 / 24 = 1.25 uv/s along x, 1.875 along y.
  float speed = std::fabs(c.step) * 60.0f / float(c.vertical ? kW : kH);
  EXPECT_GT(along * std::copysign(1.0f, c.step), 0.3f * speed) << "mean velocity along the motion " << along;
  EXPECT_LT(std::fabs(along), 1.5f * speed);
  EXPECT_LT(std::fabs(across), 0.05f * speed) << "mean velocity across the motion " << across;
}

INSTANTIATE_TEST_SUITE_P(Directions, PhysicsDirectionGLTest,
                         ::testing::Values(DirectionCase{"Right", true, 0.5f}, DirectionCase{"Left", true, -0.5f},
                                           DirectionCase{"Up", false, 0.5f}, DirectionCase{"Down", false, -0.5f}),
                         [](const ::testing::TestParamInfo<DirectionCase>& info) { return info.param.name; });

TEST_F(PhysicsPassGLTest, AStillBodyHasNoVelocityAndItsSpringRingsDownNearOnePointSixHertz) {
  const CpuImage field = BarField(12.0f, true);
  CpuImage start = Constant(kW, kH, {0.0f, 0.0f, 0.05f, -0.03f});
  MakePairs(start, SpringAfter(field));
  // The same semi-implicit Euler spring on the CPU, in double.
  const double k = 101.0, d = 2.0 * 0.35 * std::sqrt(k);
  double dx = Physics().At(0, 0).b, vx = 0.0;
  std::vector<float> gpuTrace;
  for (int frame = 0; frame < 120; ++frame) {
    Step(field);
    vx += (-k * dx - d * vx) * kDt;
    dx = std::clamp(dx + vx * kDt, -0.08, 0.08);
    CpuImage out = Physics();
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        ASSERT_EQ(out.At(x, y).r, 0.0f) << "still input, no velocity";
        ASSERT_EQ(out.At(x, y).g, 0.0f);
      }
    }
    // Half-float state (spacing 3e-5 at 0.05) rounded every frame for two seconds.
    ASSERT_NEAR(out.At(5, 5).b, dx, 2e-4) << "frame " << frame;
    ASSERT_NEAR(out.At(17, 9).a, dx * -0.6, 2e-4) << "frame " << frame;
    gpuTrace.push_back(out.At(5, 5).b);
  }
  // Zero crossings of the displacement: half a damped period, 1 / (2 x 1.6 x sqrt(1 - 0.35^2))
  // s = 0.33 s, about 20 frames; the amplitude falls by exp(-0.35 x 2 pi x 1.6 x 0.33) = 0.31
  // per half period.
  std::vector<int> crossings;
  for (int i = 1; i < int(gpuTrace.size()); ++i)
    if ((gpuTrace[i - 1] > 0) != (gpuTrace[i] > 0)) crossings.push_back(i);
  ASSERT_GE(crossings.size(), 4u);
  for (size_t i = 1; i < crossings.size(); ++i) {
    int half = crossings[i] - crossings[i - 1];
    EXPECT_GE(half, 19);
    EXPECT_LE(half, 22);
  }
  float firstPeak = 0, secondPeak = 0;
  for (int i = crossings[0]; i < crossings[1]; ++i) firstPeak = std::max(firstPeak, std::fabs(gpuTrace[i]));
  for (int i = crossings[1]; i < crossings[2]; ++i) secondPeak = std::max(secondPeak, std::fabs(gpuTrace[i]));
  EXPECT_NEAR(secondPeak / firstPeak, 0.31f, 0.04f);
  EXPECT_LT(std::fabs(gpuTrace.back()), 2e-3f) << "settled after two seconds";
}

struct FarTexelCase {
  float g;       // mask small blur around the texel: 0 far outside, 1 deep inside
  float dt;
  float keep;    // exp(-dt x mix(4, 1.5, inside))
};

TEST_F(PhysicsPassGLTest, WithoutStructureVelocityIsTheNeighbourMixFadingWithKeep) {
  const FarTexelCase cases[] = {{0.0f, kDt, std::exp(-4.0f / 60.0f)},
                                {0.0f, 1.0f / 15.0f, 0.766f},
                                {1.0f, 1.0f / 15.0f, std::exp(-1.5f / 15.0f)}};
  for (const FarTexelCase& c : cases) {
    const CpuImage field = Constant(kW, kH, {c.g, c.g, c.g, 0.4f});  // flat: no gradient, tr = 0
    // A uniform velocity is its own neighbour mean; one texel at (6, 6) stands alone.
    CpuImage physics = Constant(kW, kH, {0.6f, -0.3f, 0.0f, 0.0f});
    for (int y = 0; y < kH; ++y)
      for (int x = 12; x < kW; ++x) physics.Put(x, y, {0, 0, 0, 0});
    physics.Put(18, 8, {1.0f, 0.5f, 0.0f, 0.0f});
    MakePairs(physics, SpringAfter(field));
    PhysicsResult expected = Step(field, 1.0f, c.dt);
    CpuImage out = Physics();
    // Half-float storage of the result, about 5e-4 relative.
    EXPECT_NEAR(out.At(3, 8).r, 0.6f * c.keep, 1e-3f) << "g " << c.g << " dt " << c.dt;
    EXPECT_NEAR(out.At(3, 8).g, -0.3f * c.keep, 1e-3f);
    // Alone: the neighbours' mean is 0, so only 0.35 of its own velocity stays.
    EXPECT_NEAR(out.At(18, 8).r, 0.35f * 1.0f * c.keep, 1e-3f);
    EXPECT_NEAR(out.At(18, 8).g, 0.35f * 0.5f * c.keep, 1e-3f);
    EXPECT_LE(WorstError(out, expected.physics, 2e-4f, 1e-3f), 1.0f);
  }
}

struct DriveCase {
  float speed;    // uniform old velocity along x, uv/s; far outside the body it fades
  float inertia;
  float accel;    // (speed x keep - speed) / dt, clamped to +-6
};

TEST_F(PhysicsPassGLTest, AccelerationIsClampedAtSixAndDrivesTheSpringByInertia) {
  const float keep = std::exp(-4.0f * kDt);
  const float unclamped = (0.5f * keep - 0.5f) / kDt;  // about -1.9
  const DriveCase cases[] = {{2.0f, 0.0f, -6.0f}, {2.0f, 1.0f, -6.0f}, {2.0f, 2.0f, -6.0f}, {0.5f, 1.0f, unclamped}};
  for (const DriveCase& c : cases) {
    const CpuImage field = Constant(kW, kH, {0.0f, 0.0f, 0.0f, 0.4f});
    MakePairs(Constant(kW, kH, {c.speed, 0.0f, 0.0f, 0.0f}), SpringAfter(field));
    Step(field, c.inertia);
    float sv = -3.0f * c.inertia * c.accel * kDt;  // from rest, no displacement yet
    Texel spring = Spring().At(10, 8), physics = Physics().At(10, 8);
    // Half-float storage of the result, about 5e-4 relative.
    EXPECT_NEAR(spring.r, sv, 1e-3f * std::fabs(sv) + 1e-6f) << "speed " << c.speed << " inertia " << c.inertia;
    EXPECT_EQ(spring.g, 0.0f);
    EXPECT_NEAR(physics.b, sv * kDt, 1e-3f * std::fabs(sv * kDt) + 1e-7f);
    EXPECT_EQ(physics.a, 0.0f);
  }
}

TEST_F(PhysicsPassGLTest, DisplacementIsLimitedToEightHundredthsPerAxis) {
  const CpuImage field = Constant(kW, kH, {0.0f, 0.0f, 0.0f, 0.4f});
  MakePairs(Constant(kW, kH, {0.0f, 0.0f, 0.079f, -0.079f}), SpringAfter(field, 5.0f, -5.0f));
  PhysicsResult expected = Step(field);
  Texel spring = Spring().At(4, 4), physics = Physics().At(4, 4);
  // 0.08 as a half float is 0.07996; the spring velocity itself is not limited.
  EXPECT_NEAR(physics.b, 0.08f, 1e-4f);
  EXPECT_NEAR(physics.a, -0.08f, 1e-4f);
  EXPECT_NEAR(spring.r, expected.spring.At(4, 4).r, 5e-3f);  // half float near 4.3
  EXPECT_GT(spring.r, 4.0f);
}

TEST_F(PhysicsPassGLTest, ColdStepsOutputZeroWhileTheSpringPairRecordsTheSignal) {
  // Stale state in both pairs must not leak through the two cold steps after a reset.
  MakePairs(Constant(kW, kH, {1.0f, -1.0f, 0.05f, 0.05f}), Constant(kW, kH, {2.0f, 2.0f, 0.5f, 0.5f}), false);
  for (int frame = 0; frame < 3; ++frame) {
    CpuImage field = BarField(8.0f + 0.5f * float(frame), true);
    Step(field);
    CpuImage physics = Physics(), spring = Spring();
    float largestVelocity = 0;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        largestVelocity = std::max(largestVelocity, std::fabs(physics.At(x, y).r));
        // The signal is the frame's field; filtering at a texel centre may move it by
        // one half-float step (2.4e-4 below 0.5).
        EXPECT_NEAR(spring.At(x, y).b, fieldStored_.At(x, y).g, 2.5e-4f);
        EXPECT_NEAR(spring.At(x, y).a, fieldStored_.At(x, y).a, 2.5e-4f);
        if (frame < 2) {
          ASSERT_EQ(physics.At(x, y).r, 0.0f) << "frame " << frame;
          ASSERT_EQ(physics.At(x, y).g, 0.0f);
          ASSERT_EQ(physics.At(x, y).b, 0.0f);
          ASSERT_EQ(physics.At(x, y).a, 0.0f);
          ASSERT_EQ(spring.At(x, y).r, 0.0f);
          ASSERT_EQ(spring.At(x, y).g, 0.0f);
        }
      }
    }
    if (frame == 2) {
      EXPECT_GT(largestVelocity, 0.1f) << "the first warm step measures the motion";
    }
  }
  EXPECT_EQ(physics_->warmUp, 0);
  EXPECT_EQ(spring_->warmUp, 0);
  EXPECT_EQ(physics_->current, spring_->current) << "the pairs flip together";
}

TEST_F(PhysicsPassGLTest, LeavesTheHostStateAsFound) {
  RenderTarget& host = Target(8, 8, GL_RGBA8);
  MakePairs(CpuImage(kW, kH), CpuImage(kW, kH));
  RenderTarget& field = Upload(BarField(10.0f, true), GL_RGBA16F);
  glBindFramebuffer(GL_FRAMEBUFFER, host.Framebuffer());
  glViewport(1, 2, 5, 6);
  passes::PhysicsPass::Uniforms u;
  u.fieldTexel[0] = 1.0f / float(kW);
  u.fieldTexel[1] = 1.0f / float(kH);
  pass_.Run(quad_, field.Texture(), *flowTerms_, *flowNeighbours_, *physics_, *spring_, u);
  ExpectStateAfterPass(host.Framebuffer(), {1, 2, 5, 6}, 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  EXPECT_NO_GL_ERROR("state check");
}

}  // namespace
}  // namespace vyr::test
