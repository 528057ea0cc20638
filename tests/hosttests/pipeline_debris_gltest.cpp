// Debris end to end through plugMain with the built-in performer: when it runs, where the
// main pass draws, how the pieces live across pauses, size changes, instances and Clean,
// and what a debris program that does not build leaves.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/core/picture_difference.h"
#include "kit/ffglex/FFGLObject.h"
#include "tests/hosttests/pipeline_host_fixture.h"

namespace vyr::test {
namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 54;
constexpr float kSparks = 9.0f;  // "Material" option index
constexpr float kAuto = 1.0f;

// One piece as the debris state holds it.
struct Piece {
  float pos[2], vel[2];
  float life, grav, ang, spin;
  float size, sd, spawned, lifeS;
  float z, vz, tilt, tspd;
};

class PipelineDebrisGLTest : public PipelineHostGLTest {
 protected:
  void SetUp() override {
    PipelineHostGLTest::SetUp();
    MakeFrame(kWidth, kHeight);
  }

  FFInstanceID DebrisInstance(float material = kSparks, float amount = 1.0f) {
    FFInstanceID instance = Instantiate();
    Set(instance, "Material", material);
    Set(instance, "Debris", amount);
    return instance;
  }

  std::vector<Picture> Frames(FFInstanceID instance, int first, int count) {
    std::vector<Picture> pictures;
    for (int f = first; f < first + count; ++f) pictures.push_back(RenderPerformerFrame(instance, FrameTime(f)));
    return pictures;
  }

  // The pieces of the one instance with debris on the context, after `simulated` debris
  // frames: the state is eight 96 x 1 float textures, made in the order S0..S3 of the first
  // copy, then of the second; the newest copy alternates from the second on.
  static std::vector<Piece> Pieces(int simulated) {
    const std::vector<GLuint> names = TexturesOf(96, 1, GL_RGBA32F);
    EXPECT_EQ(names.size(), 8u) << "one debris state";
    std::vector<Piece> pieces(96);
    if (names.size() != 8u) return pieces;
    const size_t copy = size_t(simulated % 2);
    std::vector<float> texels(96 * 4);
    for (size_t s = 0; s < 4; ++s) {
      glBindTexture(GL_TEXTURE_2D, names[copy * 4 + s]);
      glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
      for (size_t i = 0; i < 96; ++i) std::memcpy(reinterpret_cast<float*>(&pieces[i]) + s * 4, &texels[i * 4], 16);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return pieces;
  }
  static int Alive(const std::vector<Piece>& pieces) {
    return int(std::count_if(pieces.begin(), pieces.end(), [](const Piece& p) { return p.life > 0.0f; }));
  }
};

void ExpectSameFrames(const std::vector<Picture>& got, const std::vector<Picture>& expected, const char* what) {
  ASSERT_EQ(got.size(), expected.size()) << what;
  for (size_t f = 0; f < got.size(); ++f) EXPECT_TRUE(got[f].rgba == expected[f].rgba) << what << ", frame " << f;
}

bool SamePieces(const std::vector<Piece>& a, const std::vector<Piece>& b) {
  return std::memcmp(a.data(), b.data(), a.size() * sizeof(Piece)) == 0;
}

TEST_F(PipelineDebrisGLTest, DebrisOffInEveryWayDrawsTheFramesOfAnInstanceWithoutIt) {
  FFInstanceID plain = Instantiate();  // "Material" "None", "Debris" 0.35
  const std::vector<Picture> expected = Frames(plain, 0, 4);
  Deinstantiate(plain);
  struct Case {
    const char* what;
    float material;
    float amount;
  };
  for (const Case& c : {Case{"None at Debris 1", 0.0f, 1.0f}, Case{"Sparks at Debris 0", kSparks, 0.0f},
                        Case{"Sparks at Debris 0.001", kSparks, 0.001f}}) {
    FFInstanceID instance = DebrisInstance(c.material, c.amount);
    ExpectSameFrames(Frames(instance, 0, 4), expected, c.what);
    EXPECT_TRUE(TexturesOf(96, 1, GL_RGBA32F).empty()) << c.what << ": no debris state made";
    Deinstantiate(instance);
  }
}

TEST_F(PipelineDebrisGLTest, TheBodyAndItsPiecesDrawTheSameFramesUnderGL41sMinimumLimits) {
  // Nothing the light body or its debris draws hangs on a limit a driver may set lower: its
  // counts are fixed at or below GL 4.1's minimums and checked there (four targets at most,
  // units below 16; no uniform blocks, no array textures), and its targets are at most the
  // frame's size, which the host's own texture has already. So an instance made under the
  // minimums draws what one made under the context's limits does, pieces and all.
  constexpr int kFrames = 16;
  auto run = [&](bool minimum, int* alive) {
    if (minimum) setenv("VYR_GL_LIMITS", "minimum", 1);
    FFInstanceID instance = DebrisInstance();
    unsetenv("VYR_GL_LIMITS");
    const std::vector<Picture> pictures = Frames(instance, 0, kFrames);
    *alive = Alive(Pieces(kFrames));
    Deinstantiate(instance);
    return pictures;
  };
  int aliveAtContextLimits = 0, aliveAtMinimumLimits = 0;
  const std::vector<Picture> atContextLimits = run(false, &aliveAtContextLimits);
  const std::vector<Picture> atMinimumLimits = run(true, &aliveAtMinimumLimits);
  ASSERT_GT(aliveAtContextLimits, 0) << "the frames compared hold flying pieces";
  EXPECT_EQ(aliveAtMinimumLimits, aliveAtContextLimits);
  ExpectSameFrames(atMinimumLimits, atContextLimits, "under GL 4.1's minimum limits");
}

TEST_F(PipelineDebrisGLTest, SparksAtFullDebrisBreakOffTheMovingBodyWithinASecond) {
  FFInstanceID instance = DebrisInstance();
  int born = 0;
  for (int f = 0; f < 30 && born == 0; ++f) {
    RenderPerformerFrame(instance, FrameTime(f));
    const std::vector<Piece> pieces = Pieces(f + 1);
    std::vector<uint8_t> performer;
    host::RenderPerformer(FrameTime(f), kWidth, kHeight, &performer);
    for (const Piece& p : pieces) {
      if (p.spawned != 1.0f) continue;
      ++born;
      // Born on the figure's outline: some of the performer within two pixels.
      const int cx = int(p.pos[0] * kWidth), cy = kHeight - 1 - int(p.pos[1] * kHeight);
      int covered = 0;
      for (int y = std::max(cy - 2, 0); y <= std::min(cy + 2, kHeight - 1); ++y)
        for (int x = std::max(cx - 2, 0); x <= std::min(cx + 2, kWidth - 1); ++x)
          covered += performer[(size_t(y) * kWidth + size_t(x)) * 4 + 3] > 0 ? 1 : 0;
      EXPECT_GT(covered, 0) << "a piece born at " << p.pos[0] << ", " << p.pos[1] << " in frame " << f;
      EXPECT_EQ(p.life, 1.0f);
    }
  }
  EXPECT_GT(born, 0) << "no piece within the first 30 frames at 30 fps";
}

TEST_F(PipelineDebrisGLTest, AHostScissorBoxClipsOnlyTheOutputWhilePiecesFly) {
  // Pieces fly over most of this frame; the box covers the figure's middle and one edge.
  MakeFrame(320, 180);
  const std::array<int, 4> box{90, 40, 160, 110};
  constexpr int kFrames = 24;
  auto run = [&](bool scissor, std::vector<int>* alive) {
    FFInstanceID instance = DebrisInstance();
    std::vector<Picture> pictures;
    for (int f = 0; f < kFrames; ++f) {
      ShowPerformer(FrameTime(f));
      frame_.ClearOutput();
      EXPECT_TRUE(driver_.SetTime(instance, FrameTime(f)));
      FFGLTextureStruct input = frame_.InputTexture();
      BindHostOutput();
      if (scissor) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(box[0], box[1], box[2], box[3]);
      }
      Checked("process", [&] { EXPECT_TRUE(driver_.ProcessFrame(instance, {&input}, frame_.OutputFramebuffer())); });
      glDisable(GL_SCISSOR_TEST);
      pictures.push_back(Output());
      if (alive) alive->push_back(Alive(Pieces(f + 1)));
    }
    Deinstantiate(instance);
    return pictures;
  };
  std::vector<int> alive;
  const std::vector<Picture> expected = run(false, &alive);
  const std::vector<Picture> clipped = run(true, nullptr);
  int framesWithPieces = 0;
  for (int f = 0; f < kFrames; ++f) {
    framesWithPieces += alive[size_t(f)] > 0 ? 1 : 0;
    // The scissor box counts rows from the bottom, the pictures from the top.
    const host::PictureDifference inBox = host::ComparePictures(clipped[size_t(f)].rgba, expected[size_t(f)].rgba, 320,
                                                                180, {box[0], 180 - box[1] - box[3], box[2], box[3]});
    EXPECT_EQ(inBox.pixels, 0) << "frame " << f << " with " << alive[size_t(f)] << " pieces alive; first at "
                               << inBox.firstX << "," << inBox.firstY;
  }
  EXPECT_GE(framesWithPieces, kFrames / 2) << "too few frames with pieces to show anything";
}

TEST_F(PipelineDebrisGLTest, AMultisampledHostFramebufferGetsTheFramesOfASingleSampledOne) {
  constexpr int kFrames = 12;
  ffglex::GLRenderbuffer colour = ffglex::GLRenderbuffer::Make();
  glBindRenderbuffer(GL_RENDERBUFFER, colour.Name());
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_RGBA8, kWidth, kHeight);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  ffglex::GLFramebuffer multisampled = ffglex::GLFramebuffer::Make();
  glBindFramebuffer(GL_FRAMEBUFFER, multisampled.Name());
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour.Name());
  ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
  GLint samples = 0;
  glGetIntegerv(GL_SAMPLES, &samples);
  ASSERT_GT(samples, 1);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  struct Case {
    const char* what;
    float renderScale;  // "Render_Scale" option index
    float tolerance;
    bool alternate;  // the host draws every other frame into its single-sampled framebuffer
  };
  // The pieces' areas end inside pixels, where a multisampled output resolves samples from
  // both sides; they differ there by less than one 8-bit step. Scaled up, the draw filters the
  // same texels with the same weights as a blit would.
  for (const Case& c : {Case{"full size", 1.0f, 1.0f / 255.0f, false}, Case{"half size", 3.0f, 1.0f / 255.0f, false},
                        Case{"half size, host switching framebuffers", 3.0f, 1.0f / 255.0f, true}}) {
    SCOPED_TRACE(c.what);
    FFInstanceID plain = DebrisInstance();
    Set(plain, "Render_Scale", c.renderScale);
    const std::vector<Picture> expected = Frames(plain, 0, kFrames);
    Deinstantiate(plain);

    FFInstanceID instance = DebrisInstance();
    Set(instance, "Render_Scale", c.renderScale);
    int piecesSeen = 0;
    for (int f = 0; f < kFrames; ++f) {
      ShowPerformer(FrameTime(f));
      EXPECT_TRUE(driver_.SetTime(instance, FrameTime(f)));
      FFGLTextureStruct input = frame_.InputTexture();
      const GLuint target = c.alternate && f % 2 == 0 ? frame_.OutputFramebuffer() : multisampled.Name();
      glBindFramebuffer(GL_FRAMEBUFFER, target);
      glViewport(0, 0, kWidth, kHeight);
      const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      glClearBufferfv(GL_COLOR, 0, none);
      Checked("process", [&] { EXPECT_TRUE(driver_.ProcessFrame(instance, {&input}, target)); });
      if (target == multisampled.Name()) {
        // The plugin draws no edge inside a pixel, so every sample of a pixel holds its value.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame_.OutputFramebuffer());
        glBlitFramebuffer(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      }
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      EXPECT_NO_GL_ERROR("a frame into a multisampled framebuffer");
      piecesSeen += Alive(Pieces(f + 1));
      const Picture got = Output();
      float worst = 0.0f;
      for (size_t i = 0; i < got.rgba.size(); ++i)
        worst = std::max(worst, std::fabs(got.rgba[i] - expected[size_t(f)].rgba[i]));
      EXPECT_LE(worst, c.tolerance) << "frame " << f;
    }
    EXPECT_GT(piecesSeen, 0);
    Deinstantiate(instance);
  }
}

TEST_F(PipelineDebrisGLTest, AutoUnderTheLightBodyLookIsSparks) {
  FFInstanceID sparks = DebrisInstance(kSparks);
  const std::vector<Picture> expected = Frames(sparks, 0, 12);
  Deinstantiate(sparks);
  FFInstanceID automatic = DebrisInstance(kAuto);
  ExpectSameFrames(Frames(automatic, 0, 12), expected, "Auto");
}

TEST_F(PipelineDebrisGLTest, WithDebrisTheMainPassDrawsIntoTheEffectFrameAndNoBlitRuns) {
  // A small framebuffer stands in for the 1920 x 1080 output (drawing beyond it clips).
  MakeFrame(64, 36);
  hostViewport_ = std::array<int, 4>{0, 0, 1920, 1080};
  FFInstanceID instance = DebrisInstance();
  Set(instance, "Render_Scale", 2.0f);  // "75%"
  for (int f = 0; f < 2; ++f) {
    ShowPerformer(FrameTime(f));
    ASSERT_TRUE(Process(instance, FrameTime(f)));
  }
  EXPECT_EQ(TexturesOf(1440, 810, GL_RGBA8).size(), 1u) << "the effect frame";
  const std::array<float, 2> resolution = MainResolution();
  EXPECT_EQ(resolution[0], 1440.0f);
  EXPECT_EQ(resolution[1], 810.0f);
  // The blit program (a "src" without the field blur's "dir") is built on its first use only.
  const GLuint programsEnd = ProgramNamesEnd();
  for (GLuint name = 1; name < programsEnd; ++name) {
    if (!glIsProgram(name) || glGetUniformLocation(name, "dir") >= 0) continue;
    EXPECT_LT(glGetUniformLocation(name, "src"), 0) << "a blit program exists";
  }
  Deinstantiate(instance);
  EXPECT_TRUE(TexturesOf(1440, 810, GL_RGBA8).empty()) << "the effect frame goes with its instance";
}

TEST_F(PipelineDebrisGLTest, PiecesStandStillWhileDebrisIsOffAndAcrossViewportChanges) {
  FFInstanceID instance = DebrisInstance();
  int simulated = 0;
  for (; simulated < 20; ++simulated) RenderPerformerFrame(instance, FrameTime(simulated));
  const std::vector<Piece> before = Pieces(simulated);
  ASSERT_GT(Alive(before), 0);

  struct Pause {
    const char* what;
    const char* parameter;
    float off, on;
  };
  int frame = simulated;
  for (const Pause& p : {Pause{"Debris 0", "Debris", 0.0f, 1.0f}, Pause{"Material None", "Material", 0.0f, kSparks}}) {
    const std::vector<Piece> held = Pieces(simulated);
    Set(instance, p.parameter, p.off);
    for (int f = 0; f < 5; ++f) RenderPerformerFrame(instance, FrameTime(frame++));
    EXPECT_TRUE(SamePieces(Pieces(simulated), held)) << p.what << ": the pieces moved while off";
    Set(instance, p.parameter, p.on);
    RenderPerformerFrame(instance, FrameTime(frame++));
    ++simulated;
    const std::vector<Piece> resumed = Pieces(simulated);
    int continued = 0;
    for (size_t i = 0; i < held.size(); ++i) {
      // A piece alive before the pause goes on from where it was: one step older.
      if (held[i].life > 0.2f && resumed[i].spawned == 0.0f) {
        EXPECT_LT(resumed[i].life, held[i].life) << p.what << " slot " << i;
        EXPECT_GT(resumed[i].life, held[i].life - 0.1f) << p.what << " slot " << i;
        ++continued;
      }
    }
    EXPECT_GT(continued, 0) << p.what;
  }

  // A new host viewport: the effect frame follows it, the pieces stay.
  const std::vector<Piece> held = Pieces(simulated);
  hostViewport_ = std::array<int, 4>{8, 4, 80, 45};
  RenderPerformerFrame(instance, FrameTime(frame++));
  ++simulated;
  EXPECT_EQ(TexturesOf(80, 45, GL_RGBA8).size(), 1u) << "the effect frame at the new size";
  const std::vector<Piece> after = Pieces(simulated);
  int kept = 0;
  for (size_t i = 0; i < held.size(); ++i) {
    if (held[i].life > 0.2f && after[i].spawned == 0.0f) {
      EXPECT_NEAR(after[i].life, held[i].life, 0.1f) << "slot " << i;
      ++kept;
    }
  }
  EXPECT_GT(kept, 0);
}

// A new "Material" acts from the next frame on the pieces already flying as well as the new
// ones: they age at the new material's lifetime, while what each piece drew at its birth
// (size, lifetime factor, phase, gravity) stays.
TEST_F(PipelineDebrisGLTest, SwitchingMaterialWhilePiecesFlyKeepsWhatTheyWereBornWith) {
  constexpr float kSolid = 3.0f;  // "Material" option index
  constexpr float kSolidLife = 2.2f, kSolidGravity = 4.9f, kSparksGravity = 2.2f;
  FFInstanceID instance = DebrisInstance(kSparks);
  int simulated = 0;
  for (; simulated < 15; ++simulated) RenderPerformerFrame(instance, FrameTime(simulated));
  const std::vector<Piece> held = Pieces(simulated);
  for (const Piece& p : held) {
    if (p.life > 0.0f) {
      EXPECT_NEAR(p.grav, kSparksGravity, 0.2f * kSparksGravity + 1e-6f) << "a Sparks piece";
    }
  }
  Set(instance, "Material", kSolid);
  RenderPerformerFrame(instance, FrameTime(simulated));
  ++simulated;
  const std::vector<Piece> after = Pieces(simulated);
  int flying = 0;
  for (size_t i = 0; i < held.size(); ++i) {
    const Piece& p = after[i];
    if (p.spawned == 1.0f || held[i].life <= 0.0f || p.life <= 0.0f) continue;
    ++flying;
    EXPECT_EQ(p.size, held[i].size) << "slot " << i;
    EXPECT_EQ(p.lifeS, held[i].lifeS) << "slot " << i;
    EXPECT_EQ(p.sd, held[i].sd) << "slot " << i;
    EXPECT_EQ(p.grav, held[i].grav) << "slot " << i;
    // One step of 1/30 s at Solid's lifetime, not Sparks' 0.9 s (which takes 2.4 times more).
    EXPECT_NEAR(p.life, held[i].life - (1.0f / 30.0f) / (kSolidLife * held[i].lifeS), 1e-5f) << "slot " << i;
  }
  EXPECT_GT(flying, 5);
  // The pieces born from then on are Solid's.
  int born = 0;
  for (int frame = 0; frame < 20 && born == 0; ++frame) {
    if (frame > 0) RenderPerformerFrame(instance, FrameTime(simulated++));
    for (const Piece& p : Pieces(simulated)) {
      if (p.spawned != 1.0f) continue;
      ++born;
      EXPECT_NEAR(p.grav, kSolidGravity, 0.2f * kSolidGravity + 1e-6f) << "born of Solid";
    }
  }
  EXPECT_GT(born, 0);
}

TEST_F(PipelineDebrisGLTest, TwoInstancesShareDebrisProgramsAndACleanStartsAnEmptyPool) {
  const int programsBefore = LivePrograms();
  FFInstanceID a = DebrisInstance();
  Frames(a, 0, 10);
  const int programsOfOne = LivePrograms();
  EXPECT_GE(programsOfOne, programsBefore + 3) << "physics, atlas and render programs";
  FFInstanceID b = DebrisInstance();
  Frames(b, 0, 2);
  EXPECT_EQ(LivePrograms(), programsOfOne) << "the second instance compiles nothing";
  Deinstantiate(b);
  EXPECT_EQ(LivePrograms(), programsOfOne);
  ASSERT_GT(Alive(Pieces(10)), 0);

  Deinstantiate(a);  // Clean
  EXPECT_TRUE(TexturesOf(96, 1, GL_RGBA32F).empty()) << "Clean releases the state";
  EXPECT_TRUE(TexturesOf(384, 256, GL_RGBA8).empty()) << "Clean releases the atlas";
  EXPECT_EQ(LivePrograms(), programsBefore);
  FFInstanceID fresh = DebrisInstance();
  RenderPerformerFrame(fresh, FrameTime(10));
  for (const Piece& p : Pieces(1)) {
    if (p.life <= 0.0f) continue;
    EXPECT_EQ(p.spawned, 1.0f) << "only this frame's newborns";
  }
}

#if defined(__linux__)
// Replaces the physics program's text (the only one with "mSizeBy") with one that does not
// compile. The Linux plugin reaches GL through the same shared GLEW as this test; the
// Windows DLL links its own GLEW statically, out of a host's reach.
PFNGLSHADERSOURCEPROC realShaderSource = nullptr;
void GLAPIENTRY BrokenPhysicsSource(GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths) {
  for (GLsizei i = 0; i < count; ++i) {
    if (std::strstr(strings[i], "mSizeBy")) {
      const GLchar* broken = "#version 410 core\nvoid main() { not glsl }\n";
      realShaderSource(shader, 1, &broken, nullptr);
      return;
    }
  }
  realShaderSource(shader, count, strings, lengths);
}

TEST_F(PipelineDebrisGLTest, ADebrisProgramThatDoesNotBuildLeavesFramesWithoutDebrisUntilClean) {
  FFInstanceID plain = Instantiate();
  const std::vector<Picture> expected = Frames(plain, 0, 4);
  Deinstantiate(plain);
  FFGLTextureStruct input = frame_.InputTexture();

  FFInstanceID broken = DebrisInstance();
  realShaderSource = __glewShaderSource;
  __glewShaderSource = BrokenPhysicsSource;
  // The failed compile's log comes through GL debug output, which the contract checker
  // reports as a GL error; nothing else may break in this frame.
  ShowPerformer(FrameTime(0));
  frame_.ClearOutput();
  EXPECT_TRUE(driver_.SetTime(broken, FrameTime(0)));
  BindHostOutput();
  for (const std::string& violation : checker_.Run("process", [&] {
         EXPECT_TRUE(driver_.ProcessFrame(broken, {&input}, frame_.OutputFramebuffer()));
       })) {
    EXPECT_NE(violation.find("syntax error"), std::string::npos) << violation;
  }
  std::vector<Picture> got{Output()};
  // Built once, failed, not tried again: no debris even once it would build.
  for (Picture& p : Frames(broken, 1, 2)) got.push_back(std::move(p));
  __glewShaderSource = realShaderSource;
  for (Picture& p : Frames(broken, 3, 1)) got.push_back(std::move(p));
  ExpectSameFrames(got, expected, "failed debris program");
  EXPECT_TRUE(TexturesOf(96, 1, GL_RGBA32F).empty());
  Deinstantiate(broken);  // Clean clears the failure

  FFInstanceID again = DebrisInstance();
  Frames(again, 0, 2);
  EXPECT_EQ(TexturesOf(96, 1, GL_RGBA32F).size(), 8u) << "debris runs after Clean";
}

#endif  // __linux__

}  // namespace
}  // namespace vyr::test
