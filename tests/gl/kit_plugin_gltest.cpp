// The quick-start plugin's GL lifecycle in-process: a failed instantiation releases what it
// made and runs Clean; a frame sends the host uniforms and resets triggers afterwards.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>

#include "framework/gpu/render_target.h"
#include "kit/ffglqs/FFGLEffect.h"
#include "tests/gl/gpu_test_support.h"
#include "tests/support/gl_test.h"

namespace vyr::test {
namespace {

// Effect with one trigger parameter, Burst, at index 0, whose Init returns a result the test
// chooses; it counts Init and Clean calls and exposes whether its program and quad are ready.
class ProbeEffect : public ffglqs::Effect {
 public:
  ProbeEffect(const char* code, FFResult initResult) : initResult_(initResult) {
    AddParam(std::make_shared<ffglqs::ParamTrigger>("Burst"));
    SetFragmentShader(code);
  }
  bool ProgramReady() { return GetShader().IsReady(); }
  bool QuadReady() { return GetScreenQuad().IsReady(); }
  int initCalls = 0;
  int cleanCalls = 0;

 protected:
  FFResult Init() override {
    ++initCalls;
    return initResult_;
  }
  void Clean() override { ++cleanCalls; }

 private:
  FFResult initResult_;
};

// Writes Burst, frame / 255, bpm / 256 and phase to red, green, blue and alpha, so a float target
// shows each host value; for example bpm 128 reads 0.5 in blue.
constexpr char kProbeCode[] = "void main() { fragColor = vec4(Burst, float(frame) / 255.0, bpm / 256.0, phase); }\n";
// Missing semicolon, so this program fails to compile.
constexpr char kBrokenCode[] = "void main() { fragColor = vec4(1.0) }\n";
constexpr FFGLViewportStruct kViewport{0, 0, 4, 4};

using KitPluginGLTest = GLTest;

TEST_F(KitPluginGLTest, FailedInstantiationReleasesWhatItMadeRunsCleanAndStoresNoViewport) {
  struct Case {
    const char* what;
    const char* code;
    FFResult initResult;
    int initCalls;           // Init runs only after the program and quad exist
    const char* printed;     // expected on standard output
  };
  const Case cases[] = {
      {"main program does not compile", kBrokenCode, FF_SUCCESS, 0, "Fragment Shader error: "},
      {"Init fails", kProbeCode, FF_FAIL, 1, ""},
  };
  // Every failure path must run Clean exactly once, leave neither program nor quad ready, and keep
  // the viewport at zero width.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProbeEffect effect(c.code, c.initResult);
    // Capture starts before InitGL so that the compiler message is caught; an empty expected text
    // is always found.
    testing::internal::CaptureStdout();
    EXPECT_EQ(effect.InitGL(kViewport), FF_FAIL);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
    EXPECT_EQ(effect.initCalls, c.initCalls);
    EXPECT_EQ(effect.cleanCalls, 1);
    EXPECT_FALSE(effect.ProgramReady());
    EXPECT_FALSE(effect.QuadReady());
    EXPECT_EQ(effect.GetViewport().width, 0u);
  }
}

TEST_F(KitPluginGLTest, FrameSendsHostValuesAndATriggerIsSeenOnce) {
  ProbeEffect effect(kProbeCode, FF_SUCCESS);
  ASSERT_EQ(effect.InitGL(kViewport), FF_SUCCESS);
  EXPECT_EQ(effect.GetViewport().width, 4u);
  gpu::RenderTarget input, output;
  ASSERT_TRUE(input.Create(4, 4, GL_RGBA8));
  ASSERT_TRUE(output.Create(4, 4, GL_RGBA32F));
  FFGLTextureStruct texture{4, 4, 4, 4, input.Texture()};
  FFGLTextureStruct* inputs[] = {&texture};
  // One input texture and the output's framebuffer as the host framebuffer.
  ProcessOpenGLStruct frame{1, inputs, output.Framebuffer()};

  effect.SetBeatInfo(128.0f, 0.25f);
  // Fires the trigger once before the first frame.
  ASSERT_EQ(effect.SetFloatParameter(0, 1.0f), FF_SUCCESS);
  glBindFramebuffer(GL_FRAMEBUFFER, output.Framebuffer());
  glViewport(0, 0, 4, 4);
  struct Expected {
    float burst, frame;
  };
  // The first frame sees Burst 1 and frame 1; the trigger is reset after that frame, so the second
  // sees 0 and frame 2.
  for (Expected expected : {Expected{1, 1}, Expected{0, 2}}) {
    ASSERT_EQ(effect.ProcessOpenGL(frame), FF_SUCCESS);
    const std::vector<float> texels = ReadTarget(output);
    EXPECT_EQ(texels[0], expected.burst);
    EXPECT_NEAR(texels[1], expected.frame / 255.0f, 1e-6f);  // float target: exact up to division
    // 128 / 256 gives 0.5 exactly; phase 0.25 comes through unchanged.
    EXPECT_EQ(texels[2], 0.5f);
    EXPECT_EQ(texels[3], 0.25f);
  }
  GLint program = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  EXPECT_EQ(program, 0) << "the frame left its program bound";
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  EXPECT_EQ(effect.DeInitGL(), FF_SUCCESS);
  // DeInitGL runs Clean once and releases the program.
  EXPECT_EQ(effect.cleanCalls, 1);
  EXPECT_FALSE(effect.ProgramReady());
  input.Destroy();
  output.Destroy();
}

TEST_F(KitPluginGLTest, HostUniformLocationsFollowTheProgramTheyAreSentTo) {
  // Two programs that use different uniforms, so their locations differ; one set of
  // locations sent to each in turn must find them again.
  ProbeEffect effect(kProbeCode, FF_SUCCESS);
  // Both programs use the effect's vertex shader; one fragment shader reads only phase, so its
  // uniform locations differ from the full probe's.
  ffglex::FFGLShader phaseOnly, everything;
  ASSERT_TRUE(phaseOnly.Compile(effect.GetVertexShaderCode(),
                                effect.BuildFragmentSource("void main() { fragColor = vec4(phase); }\n")));
  ASSERT_TRUE(everything.Compile(effect.GetVertexShaderCode(), effect.BuildFragmentSource(kProbeCode)));
  effect.SetBeatInfo(128.0f, 0.25f);
  ASSERT_EQ(effect.SetFloatParameter(0, 1.0f), FF_SUCCESS);
  // One locations record shared across the sends; it stores the program it was filled for, and the
  // third send returns to phaseOnly to check that switching back finds that program's locations
  // again.
  ffglqs::HostUniformLocations locations;
  const auto uniform = [](const ffglex::FFGLShader& shader, const char* name) {
    // Starting at -1 shows a uniform that was never sent.
    GLfloat value = -1.0f;
    glGetUniformfv(shader.GetGLID(), glGetUniformLocation(shader.GetGLID(), name), &value);
    return value;
  };
  for (ffglex::FFGLShader* shader : {&phaseOnly, &everything, &phaseOnly}) {
    effect.SendHostUniforms(*shader, locations);
    EXPECT_EQ(locations.program, shader->GetGLID());
    EXPECT_EQ(uniform(*shader, "phase"), 0.25f);
  }
  // Values sent to the second program are still there after the third send went to another
  // program.
  EXPECT_EQ(uniform(everything, "bpm"), 128.0f);
  EXPECT_EQ(uniform(everything, "Burst"), 1.0f);
  phaseOnly.FreeGLResources();
  everything.FreeGLResources();
  EXPECT_NO_GL_ERROR("host uniforms sent to two programs");
}

}  // namespace
}  // namespace vyr::test
