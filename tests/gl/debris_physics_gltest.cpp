// The debris step on the GPU: single live pieces against the CPU reference of one step,
// and births by their rules (chance per slot, body speed, drips, the newborn's state).
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/debris/debris_clock.h"
#include "framework/debris/debris_physics_pass.h"
#include "tests/gl/debris_hash_runner.h"
#include "tests/gl/debris_physics_reference.h"
#include "tests/gl/debris_pass_fixture.h"

namespace vyr::test {
namespace {

using debris::DebrisMaterial;
using debris::DebrisMaterials;
using debris::kPieceCount;

constexpr int kFieldW = 24, kFieldH = 16;
constexpr float kAspect = 16.0f / 9.0f;

const DebrisMaterial& Material(const char* label) {
  static const char* kRows[] = {"Fragment", "Solid", "Leaf Paper", "Water", "Viscous",
                                "Gas Fire", "Light", "Sparks",     "Sand Dust", "Digital"};
  for (int row = 0; row < debris::kDebrisMaterialCount; ++row) {
    if (std::string(kRows[row]) == label) return DebrisMaterials()[size_t(row)];
  }
  ADD_FAILURE() << "no material " << label;
  return DebrisMaterials()[0];
}

// What the pieces meet: mask field (r mask, g small blur, b wide blur), body velocity and the
// effect frame's alpha, each a function of the texel.
struct Scene {
  CpuImage mask = Constant(kFieldW, kFieldH, {0, 0, 0, 0});
  CpuImage phys = Constant(kFieldW, kFieldH, {0, 0, 0, 0});
  CpuImage effect = Constant(kFieldW, kFieldH, {1, 1, 1, 1});
  CpuImage motion;  // r motion history; none (width 0) when the framework computes no motion
};

// A body filling the right of the frame: inside the mask everywhere, the wide blur rising
// along x, so the outward normal points to -x.
Scene BodyToTheRight(float bodyVelocityX = 0.0f) {
  Scene scene;
  for (int y = 0; y < kFieldH; ++y) {
    for (int x = 0; x < kFieldW; ++x) scene.mask.Put(x, y, {1.0f, 0.7f, float(x) / float(kFieldW), 0});
  }
  scene.phys = Constant(kFieldW, kFieldH, {bodyVelocityX, 0, 0, 0});
  return scene;
}

// An outline everywhere (wide blur 0.5) over opaque effect, the body moving at `speed` uv/s
// along x; `b` may slope to make every point an underside (+) or an upper side (-).
Scene Outline(float speed, float slope = 0.0f) {
  Scene scene;
  for (int y = 0; y < kFieldH; ++y) {
    for (int x = 0; x < kFieldW; ++x) {
      scene.mask.Put(x, y, {0.5f, 0.5f, 0.5f + slope * (float(y) / float(kFieldH) - 0.5f), 0});
    }
  }
  scene.phys = Constant(kFieldW, kFieldH, {speed, 0, 0, 0});
  return scene;
}

class DebrisPhysicsGLTest : public DebrisPassGLTest<debris::DebrisPhysicsPass> {
 protected:

  // Every slot free except the given ones, in the current state.
  void Load(const std::vector<std::pair<int, DebrisPiece>>& pieces) {
    for (int s = 0; s < debris::kStateTextureCount; ++s) {
      CpuImage texture(kPieceCount, 1);
      for (const auto& [slot, piece] : pieces) texture.Put(slot, 0, piece.State(s));
      UploadTarget(state_.Current(s), texture.texels);
    }
  }

  // One step; returns every slot of the new state, which then becomes current. `scene`
  // returns as the GPU stored it.
  std::vector<DebrisPiece> Step(Scene& scene, const DebrisMaterial& material, debris::DebrisPhysicsPass::Uniforms u) {
    const gpu::RenderTarget& mask = Upload(scene.mask, GL_RGBA16F);
    const gpu::RenderTarget& phys = Upload(scene.phys, GL_RGBA16F);
    const gpu::RenderTarget& effect = Upload(scene.effect, GL_RGBA8);
    scene.mask = Read(mask);
    scene.phys = Read(phys);
    scene.effect = Read(effect);
    debris::DebrisPhysicsPass::Inputs inputs;
    inputs.effectFrame = effect.Texture();
    inputs.physField = phys.Texture();
    inputs.maskField = mask.Texture();
    if (scene.motion.width > 0) {
      const gpu::RenderTarget& motion = Upload(scene.motion, GL_RGBA16F);
      scene.motion = Read(motion);
      inputs.motionField = motion.Texture();
    }
    const GLint viewport[4] = {3, 5, 70, 40};
    glViewport(3, 5, 70, 40);
    pass_.Run(quad_, inputs, state_, u, material);
    EXPECT_NO_GL_ERROR("debris physics");
    ExpectStateAfterPass(0, viewport, 8);
    CpuImage s[4] = {Read(state_.Next(0)), Read(state_.Next(1)), Read(state_.Next(2)), Read(state_.Next(3))};
    state_.Flip();
    std::vector<DebrisPiece> pieces;
    for (int i = 0; i < kPieceCount; ++i) {
      const Texel texels[4] = {s[0].At(i, 0), s[1].At(i, 0), s[2].At(i, 0), s[3].At(i, 0)};
      pieces.push_back(DebrisPiece::FromState(texels));
    }
    return pieces;
  }

  GlslRunner hashRunner_;
};

// ---- Live pieces --------------------------------------------------------------------------

struct LiveCase {
  const char* name;
  const char* material;
  DebrisPiece piece;
  Scene (*scene)();
  float collide = 1.0f;
  float ground = 1.0f;
  float dt = 1.0f / 60.0f;
  // What the case is about, beyond matching the reference.
  bool (*shows)(const DebrisPiece& before, const DebrisPiece& after) = nullptr;
};

void PrintTo(const LiveCase& c, std::ostream* os) { *os << c.name; }

// A Sparks piece in mid-air, alive for a while, away from the body's plane.
DebrisPiece Flying() {
  DebrisPiece p;
  p.posX = 0.5f, p.posY = 0.6f, p.velX = 0.1f, p.velY = 0.2f;
  p.life = 0.8f, p.grav = 2.2f, p.ang = 0.3f, p.spin = 1.0f;
  p.size = 0.007f, p.sd = 12.0f, p.lifeS = 1.2f;
  p.z = 0.5f, p.vz = 0.3f, p.tilt = 0.4f, p.tspd = 2.0f;
  return p;
}
DebrisPiece With(DebrisPiece p, void (*change)(DebrisPiece&)) {
  change(p);
  return p;
}
Scene Empty() { return Scene{}; }
Scene StillBody() { return BodyToTheRight(); }
Scene MovingBody() { return BodyToTheRight(-0.3f); }  // coming at the piece
// Near the body's plane and old enough to meet it (0.2 of 0.9 s times 1.2 = 0.216 s lived).
DebrisPiece AtBody(float velX) {
  DebrisPiece p = Flying();
  p.posX = 0.5f, p.velX = velX, p.velY = 0.0f, p.z = 0.1f, p.vz = 0.0f;
  return p;
}

const LiveCase kLiveCases[] = {
    {"GravityWithDrag", "Sparks", Flying(), Empty},
    {"GravityWithDragSmallPieceShortTau", "Sparks", With(Flying(), [](DebrisPiece& p) { p.size = 0.001f; }), Empty},
    {"GravityWithDragLargePieceLongTau", "Sparks", With(Flying(), [](DebrisPiece& p) { p.size = 0.05f; }), Empty},
    {"Turbulence", "Gas Fire", With(Flying(), [](DebrisPiece& p) { p.grav = -0.9f, p.size = 0.03f; }), Empty},
    {"FloorBounceLaysTiltFlat", "Sparks", With(Flying(), [](DebrisPiece& p) { p.posY = 0.031f, p.velY = -1.0f; }),
     Empty, 1, 1, 1.0f / 60.0f,
     [](const DebrisPiece& b, const DebrisPiece& a) { return a.velY > 0.0f && std::fabs(a.tilt) < std::fabs(b.tilt); }},
    {"FloorSettlesBelowTheThreshold", "Sparks",
     With(Flying(), [](DebrisPiece& p) { p.posY = 0.032f, p.velY = -0.1f, p.tilt = 3.0f; }), Empty, 1, 1, 1.0f / 60.0f,
     [](const DebrisPiece&, const DebrisPiece& a) { return a.velY == 0.0f && a.tilt > 3.0f; }},
    // At 15 fps a resting Solid piece sinks 0.3 uv/s a frame; its rebound of 0.15 is no bounce.
    {"RestingPieceStaysSettledAt15Fps", "Solid",
     With(Flying(), [](DebrisPiece& p) { p.posY = 0.03f + 0.0035f, p.velX = 0, p.velY = 0, p.grav = 4.9f; }), Empty,
     1, 1, 1.0f / 15.0f, [](const DebrisPiece& b, const DebrisPiece& a) { return a.velY == 0.0f && a.posY == b.posY; }},
    {"LeftWall", "Sparks", With(Flying(), [](DebrisPiece& p) { p.posX = 0.001f, p.velX = -0.5f; }), Empty, 1, 1,
     1.0f / 60.0f, [](const DebrisPiece&, const DebrisPiece& a) { return a.posX == 0.0f && a.velX > 0.0f; }},
    {"RightWall", "Sparks", With(Flying(), [](DebrisPiece& p) { p.posX = 0.999f, p.velX = 0.5f; }), Empty, 1, 1,
     1.0f / 60.0f, [](const DebrisPiece&, const DebrisPiece& a) { return a.posX == 1.0f && a.velX < 0.0f; }},
    {"NoCeiling", "Sparks", With(Flying(), [](DebrisPiece& p) { p.posY = 0.999f, p.velY = 2.0f; }), Empty, 1, 1,
     1.0f / 60.0f, [](const DebrisPiece&, const DebrisPiece& a) { return a.posY > 1.0f && a.life > 0.0f; }},
    {"Collide0PassesFloorAndWalls", "Sparks",
     With(Flying(), [](DebrisPiece& p) { p.posX = 0.001f, p.velX = -0.5f, p.posY = 0.031f, p.velY = -1.0f; }), Empty,
     0, 1, 1.0f / 60.0f, [](const DebrisPiece&, const DebrisPiece& a) { return a.posX < 0.0f && a.posY < 0.03f; }},
    {"Collide0PassesTheBody", "Sparks", AtBody(0.5f), StillBody, 0, 1, 1.0f / 60.0f,
     [](const DebrisPiece& b, const DebrisPiece& a) { return a.velX > 0.9f * b.velX; }},
    {"LightNeverCollides", "Light", With(AtBody(0.5f), [](DebrisPiece& p) { p.grav = 0.1f; }), StillBody, 1, 1,
     1.0f / 60.0f, [](const DebrisPiece& b, const DebrisPiece& a) { return a.velX > 0.9f * b.velX; }},
    {"GroundOffKeepsWalls", "Sparks",
     With(Flying(), [](DebrisPiece& p) { p.posX = 0.001f, p.velX = -0.5f, p.posY = 0.031f, p.velY = -1.0f; }), Empty,
     1, 0.5f, 1.0f / 60.0f, [](const DebrisPiece&, const DebrisPiece& a) { return a.posX == 0.0f && a.posY < 0.03f; }},
    {"GroundOffKeepsTheBody", "Sparks", AtBody(0.5f), StillBody, 1, 0.5f, 1.0f / 60.0f,
     [](const DebrisPiece&, const DebrisPiece& a) { return a.velX < 0.0f; }},
    {"SmallGravityNeverLands", "Fragment",
     With(Flying(), [](DebrisPiece& p) { p.posY = 0.02f, p.velY = -0.1f, p.grav = 0.05f, p.size = 0.02f; }), Empty, 1,
     1, 1.0f / 60.0f, [](const DebrisPiece&, const DebrisPiece& a) { return a.posY < 0.02f; }},
    {"RisingNeverLands", "Gas Fire",
     With(Flying(), [](DebrisPiece& p) { p.posY = 0.02f, p.velY = -0.1f, p.grav = -0.9f, p.size = 0.03f; }), Empty,
     1, 1, 1.0f / 60.0f, [](const DebrisPiece&, const DebrisPiece& a) { return a.posY < 0.02f; }},
    {"BodyBouncesAPieceMovingIn", "Sparks", AtBody(0.5f), StillBody, 1, 1, 1.0f / 60.0f,
     [](const DebrisPiece& b, const DebrisPiece& a) { return a.velX < 0.0f && a.posX < b.posX + 0.5f / 60.0f; }},
    {"BodyMovingAtThePieceBouncesIt", "Sparks", AtBody(0.2f), MovingBody, 1, 1, 1.0f / 60.0f,
     [](const DebrisPiece&, const DebrisPiece& a) { return a.velX < 0.0f; }},
    {"BodyOnlyPushesAPieceMovingOut", "Sparks", AtBody(-0.5f), StillBody, 1, 1, 1.0f / 60.0f,
     [](const DebrisPiece& b, const DebrisPiece& a) { return a.velX < 0.0f && a.posX < b.posX - 0.5f / 60.0f; }},
    // 0.1 of life at a factor 0.6 is 0.054 s lived, although 0.1 of mLife is 0.09 s.
    {"BodyIgnoresAPieceYoungerThan80ms", "Sparks",
     With(AtBody(0.5f), [](DebrisPiece& p) { p.life = 0.9f, p.lifeS = 0.6f; }), StillBody, 1, 1, 1.0f / 60.0f,
     [](const DebrisPiece& b, const DebrisPiece& a) { return a.velX > 0.9f * b.velX; }},
    {"BodyIgnoresAPieceOffItsPlane", "Sparks", With(AtBody(0.5f), [](DebrisPiece& p) { p.z = 0.3f; }), StillBody, 1,
     1, 1.0f / 60.0f, [](const DebrisPiece& b, const DebrisPiece& a) { return a.velX > 0.9f * b.velX; }},
    // "Collide" between 0 and 1 scales the body's restitution, friction and push; the floor and
    // the walls keep the material's own bounce as long as it is above 0.
    {"HalfCollideBouncesOffTheBodyAtHalfTheRestitution", "Sparks", AtBody(0.5f), StillBody, 0.5f, 1, 1.0f / 60.0f,
     [](const DebrisPiece&, const DebrisPiece& a) { return a.velX < -0.1f && a.velX > -0.15f; }},
    {"HalfCollideMovingOutIsPushedHalfAsFar", "Sparks", AtBody(-0.5f), StillBody, 0.5f, 1, 1.0f / 60.0f,
     [](const DebrisPiece& b, const DebrisPiece& a) {
       // Beyond its own drift (tau 0.7 s), half the push (0.004 + 0.2 * 0.03) out along -x.
       const float drift = -0.5f * 0.7f * (1.0f - std::exp(-(1.0f / 60.0f) / 0.7f));
       return std::fabs(a.posX - b.posX - drift + 0.5f * 0.01f / kAspect) < 1e-4f;
     }},
    {"SmallCollideKeepsTheFullFloorBounce", "Sparks",
     With(Flying(), [](DebrisPiece& p) { p.posY = 0.031f, p.velY = -1.0f; }), Empty, 0.1f, 1, 1.0f / 60.0f,
     [](const DebrisPiece&, const DebrisPiece& a) { return a.velY > 0.45f; }},
    {"SmallCollideKeepsTheFullWallBounce", "Sparks",
     With(Flying(), [](DebrisPiece& p) { p.posX = 0.001f, p.velX = -0.5f; }), Empty, 0.1f, 1, 1.0f / 60.0f,
     [](const DebrisPiece&, const DebrisPiece& a) { return a.posX == 0.0f && a.velX > 0.2f; }},
    {"LeavingTheBoxDies", "Sparks", With(Flying(), [](DebrisPiece& p) { p.posX = 1.199f, p.velX = 1.0f; }), Empty,
     0, 1, 1.0f / 60.0f, [](const DebrisPiece&, const DebrisPiece& a) { return a.life == 0.0f; }},
    {"HighAboveTheFrameSurvives", "Sparks", With(Flying(), [](DebrisPiece& p) { p.posY = 1.34f, p.velY = 0.0f; }),
     Empty, 1, 1, 1.0f / 60.0f, [](const DebrisPiece&, const DebrisPiece& a) { return a.life > 0.0f; }},
    {"AgesWithItsLifetimeFactor", "Sparks", With(Flying(), [](DebrisPiece& p) { p.lifeS = 0.6f; }), Empty, 1, 1,
     1.0f / 60.0f, [](const DebrisPiece& b, const DebrisPiece& a) {
       return std::fabs((b.life - a.life) - (1.0f / 60.0f) / (0.9f * 0.6f)) < 1e-5f;
     }},
    {"UnusedLifetimeFactorReadsAsOne", "Sparks", With(Flying(), [](DebrisPiece& p) { p.lifeS = 0.0f; }), Empty, 1, 1,
     1.0f / 60.0f, [](const DebrisPiece&, const DebrisPiece& a) { return a.lifeS == 1.0f; }},
};

class DebrisLiveStepGLTest : public DebrisPhysicsGLTest, public ::testing::WithParamInterface<LiveCase> {};

TEST_P(DebrisLiveStepGLTest, MatchesTheReferenceStep) {
  const LiveCase& c = GetParam();
  constexpr int kSlot = 37;
  const DebrisMaterial& material = Material(c.material);
  const float seed = debris::DebrisClock::SeedAt(4321);
  Load({{kSlot, c.piece}});
  Scene scene = c.scene();
  debris::DebrisPhysicsPass::Uniforms u;
  u.dt = c.dt;
  u.amount = 0.0f;  // no births beside the piece
  u.seed = seed;
  u.aspect = kAspect;
  u.collide = c.collide;
  u.ground = c.ground;
  const std::vector<DebrisPiece> out = Step(scene, material, u);

  DebrisStepValues values;
  values.dt = c.dt;
  values.aspect = kAspect;
  values.collide = c.collide;
  values.ground = c.ground;
  const std::vector<float> turbulence = GpuHash(hashRunner_, {{float(kSlot), seed}, {seed, float(kSlot) + 5.0f}});
  ASSERT_EQ(turbulence.size(), 2u);
  values.turbulenceX = turbulence[0];
  values.turbulenceY = turbulence[1];
  const DebrisPiece expected = DebrisLiveStep(c.piece, scene.mask, scene.phys, material, values);

  for (int s = 0; s < 4; ++s) {
    const Texel got = out[kSlot].State(s), want = expected.State(s);
    const float g[4] = {got.r, got.g, got.b, got.a}, w[4] = {want.r, want.g, want.b, want.a};
    // GPU exp and sqrt are within a few ulp of the C library's; the gradient at the body
    // comes from filtered reads with 8-bit weights, but only its direction is used.
    for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(g[ch], w[ch], 2e-5f + 2e-4f * std::fabs(w[ch])) << "S" << s << "." << ch;
  }
  if (c.shows) {
    EXPECT_TRUE(c.shows(c.piece, out[kSlot])) << "the case's point";
  }
  for (int i = 0; i < kPieceCount; ++i) {
    if (i == kSlot) continue;
    EXPECT_EQ(out[i].life, 0.0f) << "slot " << i << " was born with Debris 0";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DebrisLiveStepGLTest, ::testing::ValuesIn(kLiveCases),
                         [](const ::testing::TestParamInfo<LiveCase>& info) { return info.param.name; });

// ---- Births -------------------------------------------------------------------------------

debris::DebrisPhysicsPass::Uniforms BirthUniforms(uint64_t counter, float amount) {
  debris::DebrisPhysicsPass::Uniforms u;
  u.amount = amount;
  u.seed = debris::DebrisClock::SeedAt(counter);
  u.aspect = kAspect;
  return u;
}

TEST_F(DebrisPhysicsGLTest, AFreeSlotTriesWithTheCappedChanceAndBornPiecesStartAsDesigned) {
  struct Case {
    const char* material;
    float amount;
    float chance;  // of a slot trying, per frame
  };
  // Sparks at Debris 1 would be 1.2: the cap holds it at 0.95.
  for (const Case& c : {Case{"Sparks", 1.0f, 0.95f}, Case{"Fragment", 0.5f, 0.3f}, Case{"Light", 1.0f, 0.95f}}) {
    const DebrisMaterial& m = Material(c.material);
    int above = 0;
    for (uint64_t counter : {1u, 2u, 3u, 9973u, 9974u}) {
      Load({});
      Scene scene = Outline(1.0f);
      const auto u = BirthUniforms(counter, c.amount);
      const std::vector<DebrisPiece> out = Step(scene, m, u);
      std::vector<std::pair<float, float>> draws;
      for (int i = 0; i < kPieceCount; ++i) draws.push_back({float(i), u.seed});
      const std::vector<float> chance = GpuHash(hashRunner_, draws);
      ASSERT_EQ(chance.size(), size_t(kPieceCount));
      for (int i = 0; i < kPieceCount; ++i) {
        const DebrisPiece& p = out[i];
        // Every candidate passes in this scene, so a slot is born exactly when it tries.
        EXPECT_EQ(p.life == 1.0f, chance[i] < c.chance) << c.material << " slot " << i << " counter " << counter;
        above += chance[i] >= c.chance && chance[i] < 1.2f * c.chance ? 1 : 0;
        if (p.life != 1.0f) continue;
        EXPECT_EQ(p.spawned, 1.0f);
        EXPECT_EQ(p.z, 0.0f);
        EXPECT_EQ(p.ang, 0.0f);
        EXPECT_EQ(p.tilt, 0.0f);
        EXPECT_TRUE(p.posX >= 0 && p.posX <= 1 && p.posY >= 0 && p.posY <= 1);
        EXPECT_TRUE(p.lifeS >= 0.6f && p.lifeS <= 1.4f) << p.lifeS;
        EXPECT_TRUE(p.sd >= 0.0f && p.sd < 97.0f) << p.sd;
        EXPECT_TRUE(p.size >= 0.4f * m.mSizeMin && p.size <= 2.0f * m.mSizeMax) << p.size;
        if (m.mG >= 0.0f && m.mG < 0.5f) {
          EXPECT_TRUE(p.grav >= 0.02f && p.grav <= 0.14f) << p.grav;
        } else {
          EXPECT_TRUE(p.grav >= 0.8f * m.mG && p.grav <= 1.2f * m.mG) << p.grav;
        }
      }
    }
    if (c.chance == 0.95f && c.amount * 0.6f * m.mSpawn > 0.95f) {
      EXPECT_GT(above, 0) << c.material << ": some slot drew above the cap and stayed free";
    }
  }
}

TEST_F(DebrisPhysicsGLTest, PiecesAreSpawnedOnlyInTheirBirthFrame) {
  Load({});
  Scene scene = Outline(1.0f);
  std::vector<DebrisPiece> born = Step(scene, Material("Sparks"), BirthUniforms(10, 1.0f));
  int count = 0;
  for (const DebrisPiece& p : born) count += p.spawned == 1.0f ? 1 : 0;
  ASSERT_GT(count, 80);
  std::vector<DebrisPiece> next = Step(scene, Material("Sparks"), BirthUniforms(11, 0.0f));
  for (int i = 0; i < kPieceCount; ++i) {
    EXPECT_EQ(next[i].spawned, 0.0f) << "slot " << i;
    if (born[i].life != 1.0f) continue;
    EXPECT_LT(next[i].life, 1.0f) << "slot " << i;
  }
}

TEST_F(DebrisPhysicsGLTest, ASlowBodyShedsNothingButDripsOnItsUndersides) {
  struct Case {
    const char* name;
    const char* material;
    float slope;  // + makes every point an underside, - an upper side
    bool drips;
  };
  // 0.05 uv/s is 0.14 in aspect space: slow.
  for (const Case& c : {Case{"Sparks, flat", "Sparks", 0.0f, false}, Case{"Sparks, underside", "Sparks", 0.8f, false},
                        Case{"Water, upper side", "Water", -0.8f, false}, Case{"Water, flat", "Water", 0.0f, false},
                        Case{"Water, underside", "Water", 0.5f, true}, Case{"Viscous, underside", "Viscous", 0.5f, true}}) {
    int born = 0;
    for (uint64_t counter = 100; counter < 110; ++counter) {
      Load({});
      Scene scene = Outline(0.05f, c.slope);
      for (const DebrisPiece& p : Step(scene, Material(c.material), BirthUniforms(counter, 1.0f))) {
        if (p.life <= 0.0f) continue;
        ++born;
        EXPECT_EQ(p.velX, 0.0f) << c.name;
        EXPECT_EQ(p.velY, -0.05f) << c.name << ": a drip falls off";
        EXPECT_EQ(p.vz, 0.0f) << c.name;
      }
    }
    EXPECT_EQ(born > 0, c.drips) << c.name << ": " << born << " born";
  }
}

TEST_F(DebrisPhysicsGLTest, OneDripCandidateInFourIsAccepted) {
  // Only a band at the left of the frame is opaque, so only some candidates can pass.
  Scene band = Outline(0.05f, 0.5f);
  for (int y = 0; y < kFieldH; ++y)
    for (int x = 0; x < kFieldW; ++x) band.effect.Put(x, y, x < 3 ? Texel{1, 1, 1, 1} : Texel{0, 0, 0, 0});
  int tries = 0, born = 0;
  Scene stored;
  for (uint64_t counter = 200; counter < 230; ++counter) {
    Load({});
    stored = band;
    const auto u = BirthUniforms(counter, 1.0f);
    const std::vector<DebrisPiece> out = Step(stored, Material("Water"), u);
    std::vector<std::pair<float, float>> draws;
    for (int i = 0; i < kPieceCount; ++i) draws.push_back({float(i), u.seed});
    const std::vector<float> chance = GpuHash(hashRunner_, draws);
    for (int i = 0; i < kPieceCount; ++i) {
      if (chance[i] >= 0.95f) continue;
      ++tries;
      if (out[i].life <= 0.0f) continue;
      ++born;
      EXPECT_LT(out[i].posX, 3.0f / float(kFieldW)) << "born where the effect is opaque";
    }
  }
  // The share q of the frame where a drip candidate passes every test but the accepting
  // draw, from the scene as stored: opaque, on the outline, an underside.
  int passing = 0, points = 0;
  for (float v = 0.0005f; v < 1.0f; v += 0.001f) {
    for (float x = 0.0005f; x < 1.0f; x += 0.001f, ++points) {
      const float e = 0.004f;
      const float gnX = stored.mask.Sample(x + e, v).b - stored.mask.Sample(x - e, v).b;
      const float gnY = stored.mask.Sample(x, v + e).b - stored.mask.Sample(x, v - e).b;
      const float gl = std::hypot(gnX, gnY);
      const bool underside = gl > 1e-5f && -gnY / gl < -0.55f;
      const bool edge = 1.0f - std::fabs(stored.mask.Sample(x, v).b - 0.5f) * 2.0f >= 0.35f;
      passing += underside && edge && stored.effect.Sample(x, v).a >= 0.6f ? 1 : 0;
    }
  }
  const double q = double(passing) / double(points);
  ASSERT_GT(q, 0.08);
  ASSERT_LT(q, 0.16);
  // Each of 24 candidates is accepted with q / 4: about half the tries are born. One
  // accepting draw per slot and frame would give 0.25 (1 - (1 - q)^24), about a quarter.
  const double expected = 1.0 - std::pow(1.0 - q / 4.0, 24.0);
  const double rate = double(born) / double(tries);
  // About 2700 tries: three standard errors are 0.03.
  EXPECT_NEAR(rate, expected, 0.05) << born << " of " << tries << ", q " << q;
}

TEST_F(DebrisPhysicsGLTest, SizeAndDepthSpeedOfNewbornsAreIndependent) {
  std::vector<double> sizes, depthSpeeds;
  for (uint64_t counter = 300; counter < 315; ++counter) {
    Load({});
    Scene scene = Outline(1.0f);
    for (const DebrisPiece& p : Step(scene, Material("Sparks"), BirthUniforms(counter, 1.0f))) {
      if (p.life != 1.0f) continue;
      sizes.push_back(std::log(p.size));
      depthSpeeds.push_back(p.vz);
    }
  }
  ASSERT_GT(sizes.size(), 1000u);
  double ms = 0, mv = 0;
  for (size_t i = 0; i < sizes.size(); ++i) ms += sizes[i], mv += depthSpeeds[i];
  ms /= double(sizes.size()), mv /= double(sizes.size());
  double cov = 0, vs = 0, vv = 0;
  for (size_t i = 0; i < sizes.size(); ++i) {
    cov += (sizes[i] - ms) * (depthSpeeds[i] - mv);
    vs += (sizes[i] - ms) * (sizes[i] - ms);
    vv += (depthSpeeds[i] - mv) * (depthSpeeds[i] - mv);
  }
  // One shared draw made them correlate at about +0.9; independent draws stay near 0
  // (about 0.03 standard error over 1300 births).
  EXPECT_LT(std::fabs(cov / std::sqrt(vs * vv)), 0.12);
}


// ---- Newborns and where they are born ------------------------------------------------------

// Near an integer a fraction may wrap on one side and not on the other.
bool NearWrap(float v) { return std::fabs(v - std::round(v)) < 1e-4f; }

// Fields fine enough that the 0.004 difference of the wide blur never falls inside one texel.
constexpr int kFineW = 256, kFineH = 144;

// An outline everywhere: the wide blur 0.5 + 0.4 * slope * (coordinate - 0.5) along `axis`
// (0: x, 1: y), so the outward normal is -sign(slope) along it; the body moves at (vx, vy).
Scene SlopedOutline(int axis, float slope, float vx, float vy) {
  Scene scene;
  scene.mask = CpuImage(kFineW, kFineH);
  for (int y = 0; y < kFineH; ++y) {
    for (int x = 0; x < kFineW; ++x) {
      const float t = axis == 0 ? scene.mask.U(x) : scene.mask.V(y);
      scene.mask.Put(x, y, {0.5f, 0.5f, 0.5f + 0.4f * slope * (t - 0.5f), 0});
    }
  }
  scene.phys = Constant(kFineW, kFineH, {vx, vy, 0, 0});
  scene.effect = Constant(kFineW, kFineH, {1, 1, 1, 1});
  return scene;
}

TEST_F(DebrisPhysicsGLTest, NewbornsTakeTheBodysMotionAPopAlongTheOutlineAndTheirSizeFromTheirDraws) {
  struct Case {
    const char* name;
    const char* material;
    float inertia;
    float vx, vy;      // body velocity, uv/s
    int axis;
    float slope;       // the outward normal is -sign(slope) along the axis
  };
  const Case cases[] = {
      {"Sparks flung right off a left side", "Sparks", 1.0f, 0.75f, 0.0f, 0, 1.0f},
      {"Solid off a top, body moving up-left", "Solid", 1.0f, -0.5f, 0.25f, 1, -1.0f},
      {"Water at half inertia off a top, body falling", "Water", 0.5f, 0.0f, -1.0f, 1, -1.0f},
      {"Gas Fire at inertia 2 off a right side", "Gas Fire", 2.0f, 0.25f, 0.5f, 0, -1.0f},
      {"Light, a gentle move", "Light", 1.0f, 0.1f, 0.0f, 0, 1.0f},
      {"Fragment at inertia 0: only the scatter", "Fragment", 0.0f, -0.75f, -0.75f, 1, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DebrisMaterial& m = Material(c.material);
    int compared = 0;
    for (uint64_t counter : {40u, 41u}) {
      Load({});
      Scene scene = SlopedOutline(c.axis, c.slope, c.vx, c.vy);
      debris::DebrisPhysicsPass::Uniforms u = BirthUniforms(counter, 1.0f);
      u.inertia = c.inertia;
      const std::vector<DebrisPiece> out = Step(scene, m, u);
      const Texel body = scene.phys.At(0, 0);  // as stored
      const float outX = c.axis == 0 ? -c.slope : 0.0f, outY = c.axis == 1 ? -c.slope : 0.0f;

      std::vector<std::pair<float, float>> arguments;
      for (int i = 0; i < kPieceCount; ++i) {
        const float fi = float(i), seed = u.seed;
        for (std::pair<float, float> a : {std::pair{fi, seed + 7.0f}, {fi + 9.0f, seed}, {seed, fi * 3.0f},
                                          {seed * 0.7f, fi + 11.0f}, {fi + 13.0f, seed * 1.3f}})
          arguments.push_back(a);
      }
      const std::vector<float> draws = GpuHash(hashRunner_, arguments);
      ASSERT_EQ(draws.size(), arguments.size());
      for (int i = 0; i < kPieceCount; ++i) {
        const DebrisPiece& got = out[i];
        if (got.life != 1.0f) continue;
        const float* h = &draws[size_t(i) * 5];
        const NewbornDraws d{h[0], h[1], h[2], h[3], h[4]};
        const DebrisPiece want =
            DebrisNewborn(got.posX, got.posY, body.r, body.g, outX, outY, d, m, c.inertia, kAspect);
        const bool lagWraps = NearWrap(d.hy * 5.3f), lifeWraps = NearWrap(d.hx * 7.31f + d.hw);
        ++compared;
        for (int s = 0; s < 4; ++s) {
          const Texel g = got.State(s), w = want.State(s);
          const float gv[4] = {g.r, g.g, g.b, g.a}, wv[4] = {w.r, w.g, w.b, w.a};
          for (int ch = 0; ch < 4; ++ch) {
            if ((s == 0 && ch >= 2 && lagWraps) || (s == 2 && ch == 3 && lifeWraps)) continue;
            // GPU exp, sqrt and the smoothstep are within a few ulp of the C library's.
            EXPECT_NEAR(gv[ch], wv[ch], 1e-6f + 2e-5f * std::fabs(wv[ch])) << "slot " << i << " S" << s << "." << ch;
          }
        }
        if (c.inertia == 0.0f) {
          EXPECT_EQ(got.vz, 0.0f) << "slot " << i << ": no depth speed without inertia";
        }
      }
    }
    EXPECT_GT(compared, 60);
  }
}

// The scenes below make one rule decide where pieces are born; every other test passes.
struct SpawnScene {
  const char* name;
  Scene scene;
  bool anyRejected;  // some slot's first candidate fails
};

std::vector<SpawnScene> SpawnScenes() {
  std::vector<SpawnScene> scenes;
  // Outline only where the wide blur is within 0.325 of 0.5: u from 0.175 to 0.825.
  scenes.push_back({"edge", SlopedOutline(0, 2.5f, 0.75f, 0.0f), true});
  // Motion history at least 0.3 from u 0.3 on.
  Scene moving = SlopedOutline(0, 0.0f, 0.75f, 0.0f);
  moving.motion = CpuImage(kFineW, kFineH);
  for (int y = 0; y < kFineH; ++y)
    for (int x = 0; x < kFineW; ++x) moving.motion.Put(x, y, {moving.motion.U(x), 0, 0, 0});
  scenes.push_back({"motion", moving, true});
  // No motion field: its sampler reads the mask field, whose r of 0.1 would reject every
  // candidate were it taken for motion.
  Scene unmoving = SlopedOutline(0, 0.0f, 0.75f, 0.0f);
  for (int y = 0; y < kFineH; ++y)
    for (int x = 0; x < kFineW; ++x) unmoving.mask.Put(x, y, {0.1f, 0.5f, 0.5f, 0});
  scenes.push_back({"no motion field", unmoving, false});
  // The effect opaque enough (alpha 0.6) from v 0.6 up.
  Scene covered = SlopedOutline(0, 0.0f, 0.75f, 0.0f);
  for (int y = 0; y < kFineH; ++y)
    for (int x = 0; x < kFineW; ++x) covered.effect.Put(x, y, {1, 1, 1, covered.effect.V(y)});
  scenes.push_back({"coverage", covered, true});
  // The body fast enough (0.15 in aspect space) from u 0.26 on.
  Scene speeding = SlopedOutline(0, 0.0f, 0.0f, 0.0f);
  for (int y = 0; y < kFineH; ++y)
    for (int x = 0; x < kFineW; ++x) speeding.phys.Put(x, y, {0.2f * speeding.phys.U(x), 0, 0, 0});
  scenes.push_back({"body speed", speeding, true});
  return scenes;
}

TEST_F(DebrisPhysicsGLTest, ASlotIsBornAtItsFirstCandidateOnAnOutlineThatMovesFastUnderOpaqueEffect) {
  const DebrisMaterial& sparks = Material("Sparks");  // no drips
  for (const SpawnScene& spawn : SpawnScenes()) {
    SCOPED_TRACE(spawn.name);
    int compared = 0, laterCandidate = 0, stayedFree = 0;
    for (uint64_t counter : {60u, 61u, 62u}) {
      Load({});
      Scene scene = spawn.scene;
      const auto u = BirthUniforms(counter, 1.0f);
      const std::vector<DebrisPiece> out = Step(scene, sparks, u);
      std::vector<std::pair<float, float>> chanceArguments;
      for (int i = 0; i < kPieceCount; ++i) chanceArguments.push_back({float(i), u.seed});
      const std::vector<float> chance = GpuHash(hashRunner_, chanceArguments);
      const std::vector<std::pair<float, float>> candidates = GpuSpawnCandidates(hashRunner_, u.seed, kPieceCount);
      ASSERT_EQ(candidates.size(), size_t(kPieceCount) * 24);
      for (int i = 0; i < kPieceCount; ++i) {
        if (chance[size_t(i)] >= 0.95f) {
          EXPECT_EQ(out[i].life, 0.0f) << "slot " << i << " did not try";
          continue;
        }
        // The first candidate that passes, from the scene as stored; a value within filtering
        // error of its threshold could go either way, so such slots are left out.
        int chosen = -1;
        bool unsure = false;
        for (int k = 0; k < 24 && chosen < 0 && !unsure; ++k) {
          const auto [x, y] = candidates[size_t(i) * 24 + size_t(k)];
          const float edge = 1.0f - std::fabs(scene.mask.Sample(x, y).b - 0.5f) * 2.0f;
          const float mot = scene.motion.width > 0 ? scene.motion.Sample(x, y).r : 1.0f;
          const float alpha = scene.effect.Sample(x, y).a;
          const Texel body = scene.phys.Sample(x, y);
          const float spd = std::hypot(body.r * 1.6f * kAspect, body.g * 1.6f);
          unsure = std::fabs(edge - 0.35f) < 2e-3f || std::fabs(mot - 0.3f) < 2e-3f ||
                   std::fabs(alpha - 0.6f) < 2e-3f || std::fabs(spd - 0.15f) < 2e-3f;
          if (!unsure && edge >= 0.35f && mot >= 0.3f && alpha >= 0.6f && spd >= 0.15f) chosen = k;
        }
        if (unsure) continue;
        ++compared;
        if (chosen < 0) {
          ++stayedFree;
          EXPECT_EQ(out[i].life, 0.0f) << "slot " << i << ": no candidate passes";
          continue;
        }
        laterCandidate += chosen > 0 ? 1 : 0;
        const auto [x, y] = candidates[size_t(i) * 24 + size_t(chosen)];
        EXPECT_EQ(out[i].life, 1.0f) << "slot " << i;
        EXPECT_EQ(out[i].posX, x) << "slot " << i << " candidate " << chosen;
        EXPECT_EQ(out[i].posY, y) << "slot " << i << " candidate " << chosen;
      }
    }
    EXPECT_GT(compared, 200);
    EXPECT_EQ(laterCandidate > 0, spawn.anyRejected) << laterCandidate << " slots passed over a candidate";
    // At least 0.4 of the frame passes: 24 failing candidates are a chance of 5e-6.
    EXPECT_EQ(stayedFree, 0);
  }
}

}  // namespace
}  // namespace vyr::test
