// GL objects over many instance lifetimes, and instances on two GL contexts that share
// nothing. VYR_GL_CYCLES lengthens the cycle run (the long soak uses 1,000).
#include <cstdlib>
#include <map>
#include <string>

#include "host/core/headless_gl_context.h"
#include "tests/hosttests/pipeline_host_fixture.h"

namespace vyr::test {
namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 36;

// Live objects of every kind the plugin makes, by probing names.
std::map<std::string, int> LiveObjects() {
  struct Kind {
    const char* name;
    GLboolean (*is)(GLuint);
    GLuint end;
  };
  const GLuint programsEnd = ProgramNamesEnd();
  const Kind kinds[] = {
      {"textures", [](GLuint n) { return glIsTexture(n); }, TextureNamesEnd()},
      {"framebuffers", [](GLuint n) { return glIsFramebuffer(n); }, NamesEnd(glGenFramebuffers, glDeleteFramebuffers)},
      {"renderbuffers", [](GLuint n) { return glIsRenderbuffer(n); },
       NamesEnd(glGenRenderbuffers, glDeleteRenderbuffers)},
      {"programs", [](GLuint n) { return glIsProgram(n); }, programsEnd},
      {"shaders", [](GLuint n) { return glIsShader(n); }, programsEnd},
      {"buffers", [](GLuint n) { return glIsBuffer(n); }, NamesEnd(glGenBuffers, glDeleteBuffers)},
      {"vertex arrays", [](GLuint n) { return glIsVertexArray(n); }, NamesEnd(glGenVertexArrays, glDeleteVertexArrays)},
      {"queries", [](GLuint n) { return glIsQuery(n); }, NamesEnd(glGenQueries, glDeleteQueries)},
      {"samplers", [](GLuint n) { return glIsSampler(n); }, NamesEnd(glGenSamplers, glDeleteSamplers)},
  };
  std::map<std::string, int> live;
  for (const Kind& kind : kinds) {
    int count = 0;
    for (GLuint n = 1; n < kind.end; ++n) count += kind.is(n) == GL_TRUE ? 1 : 0;
    live[kind.name] = count;
  }
  return live;
}

class PipelineGLObjectsGLTest : public PipelineHostGLTest {
 protected:
  void SetUp() override {
    PipelineHostGLTest::SetUp();
    MakeFrame(kWidth, kHeight);
  }

  // Every stage that makes objects of its own: a reduced render size (pooled target and
  // blit), the motion reveal (compiled on first use) and the relief.
  void UseEveryStage(FFInstanceID instance) {
    Set(instance, "Render_Scale", 0.5f);
    Set(instance, "Motion_Mode", 1.0f);
    Set(instance, "Motion", 1.0f);
    Set(instance, "Studio_3D", 1.0f);
  }
};

TEST_F(PipelineGLObjectsGLTest, InstanceCyclesLeaveTheSameLiveObjects) {
  const char* text = std::getenv("VYR_GL_CYCLES");
  const int cycles = text && *text ? std::atoi(text) : 8;
  const std::map<std::string, int> before = LiveObjects();
  for (int cycle = 0; cycle < cycles && !HasFailure(); ++cycle) {
    FFInstanceID instance = Instantiate();
    ASSERT_NE(instance, nullptr);
    UseEveryStage(instance);
    for (int f = 0; f < 3; ++f) RenderPerformerFrame(instance, FrameTime(cycle * 3 + f));
    Deinstantiate(instance);
    EXPECT_EQ(LiveObjects(), before) << "after cycle " << cycle;
  }
}

TEST_F(PipelineGLObjectsGLTest, InstanceOnASecondContextGetsNoObjectOfTheFirst) {
  // The first instance holds its programs and pooled target while the second, on a context
  // that shares nothing, renders the same frames: only its own objects are valid there, and
  // it draws exactly what the first drew.
  FFInstanceID first = Instantiate();
  UseEveryStage(first);
  std::vector<Picture> expected;
  for (int f = 0; f < 3; ++f) expected.push_back(RenderPerformerFrame(first, FrameTime(f)));

  host::HeadlessGLContext second;
  std::string error;
  ASSERT_TRUE(second.Create(&error)) << error;
  {
    host::FrameHost frame;
    ASSERT_TRUE(frame.Create({kWidth, kHeight, 0, 0, kWidth, kHeight}, &error)) << error;
    host::ResetGLStateToContract();
    host::ContractChecker checker;
    checker.Attach();
    auto checked = [&](const char* name, const std::function<void()>& call) {
      frame.BindOutput();
      for (const std::string& violation : checker.Run(name, call)) ADD_FAILURE() << "second context: " << violation;
    };
    FFInstanceID other = nullptr;
    checked("instantiate", [&] { other = driver_.Instantiate(frame.OutputViewport()); });
    ASSERT_NE(other, nullptr);
    for (const char* name : {"Render_Scale", "Motion_Mode", "Motion", "Studio_3D"})
      ASSERT_TRUE(driver_.SetParameter(other, parameterIndex_[name], std::string(name) == "Render_Scale" ? 0.5f : 1.0f));
    EXPECT_GT(LivePrograms(), 0) << "the second context compiles its own programs";
    for (int f = 0; f < 3; ++f) {
      std::vector<uint8_t> rgba;
      host::RenderPerformer(FrameTime(f), kWidth, kHeight, &rgba);
      frame.UploadInput(rgba);
      frame.ClearOutput();
      FFGLTextureStruct input = frame.InputTexture();
      ASSERT_TRUE(driver_.SetTime(other, FrameTime(f)));
      bool ok = false;
      checked("process", [&] { ok = driver_.ProcessFrame(other, {&input}, frame.OutputFramebuffer()); });
      EXPECT_TRUE(ok);
      std::vector<float> got;
      frame.ReadOutput(&got);
      host::ResetGLStateToContract();
      EXPECT_TRUE(got == expected[size_t(f)].rgba) << "frame " << f;
    }
    checked("deinstantiate", [&] { EXPECT_TRUE(driver_.Deinstantiate(other)); });
    checker.Detach();
    frame.Destroy();
  }
  second.Destroy();
  GLTest::SetUp();  // the test context current again, for the first instance's teardown
  RenderPerformerFrame(first, FrameTime(3));
}

}  // namespace
}  // namespace vyr::test
