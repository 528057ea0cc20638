#pragma once
// The built VyrLumiveil binary driven through plugMain on the headless context, as a host
// drives it: the built-in performer as input, host times set per frame, and the state
// contract, host framebuffer and viewport checked around every GL call.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/core/contract_checker.h"
#include "host/core/frame_host.h"
#include "host/core/gl_state_contract.h"
#include "host/core/output_check.h"
#include "host/core/performer.h"
#include "host/core/plugin_driver.h"
#include "tests/support/gl_test.h"

namespace vyr::test {

// RGBA floats, top row first, as FrameHost reads them.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<float> rgba;

  const float* At(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

// A texture that exists on the context, found by asking GL about every name in turn.
struct LiveTexture {
  GLuint name = 0;
  int width = 0;
  int height = 0;
  GLint format = 0;
};

// The plugin's GL objects are not reachable from a host, so the scans ask about every name
// up to one GL hands out now: this driver's names rise over the whole test run, so every
// live object's name lies below it. The first 32768 are always covered, should a driver
// hand out freed names again.
constexpr GLuint kNamesAlwaysScanned = 32768;

// The end of the names to scan for objects that `generate` names and `free` frees.
template <class Generate, class Free>
GLuint NamesEnd(Generate generate, Free free) {
  GLuint fresh = 0;
  generate(1, &fresh);
  free(1, &fresh);
  return std::max(fresh, kNamesAlwaysScanned);
}
inline GLuint TextureNamesEnd() { return NamesEnd(glGenTextures, glDeleteTextures); }
// Programs and shaders: one space of names on this driver.
inline GLuint ProgramNamesEnd() {
  const GLuint fresh = glCreateProgram();
  glDeleteProgram(fresh);
  return std::max(fresh, kNamesAlwaysScanned);
}

inline std::vector<LiveTexture> LiveTextures() {
  std::vector<LiveTexture> textures;
  const GLuint end = TextureNamesEnd();
  for (GLuint name = 1; name < end; ++name) {
    if (!glIsTexture(name)) continue;
    LiveTexture t{name};
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &t.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &t.height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &t.format);
    textures.push_back(t);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  return textures;
}

// Names of the live textures of one size and format.
inline std::vector<GLuint> TexturesOf(int width, int height, GLint format) {
  std::vector<GLuint> names;
  for (const LiveTexture& t : LiveTextures()) {
    if (t.width == width && t.height == height && t.format == format) names.push_back(t.name);
  }
  return names;
}

inline int LivePrograms() {
  int count = 0;
  const GLuint end = ProgramNamesEnd();
  for (GLuint name = 1; name < end; ++name) count += glIsProgram(name) ? 1 : 0;
  return count;
}

// The main programs are the ones that draw the look's sky ("Stars"); the full one also
// samples the motion reveal, the lean one (relief and reveal compiled out) does not.
inline GLuint MainProgram(bool full) {
  const GLuint end = ProgramNamesEnd();
  for (GLuint name = 1; name < end; ++name) {
    if (!glIsProgram(name) || glGetUniformLocation(name, "Stars") < 0) continue;
    if ((glGetUniformLocation(name, "revealField") >= 0) == full) return name;
  }
  return 0;
}

// The `resolution` of the lean main program's last frame (with the relief and the reveal off).
inline std::array<float, 2> MainResolution() {
  std::array<float, 2> resolution{0.0f, 0.0f};
  const GLuint program = MainProgram(false);
  EXPECT_NE(program, 0u) << "no lean main program on the context";
  if (program) glGetUniformfv(program, glGetUniformLocation(program, "resolution"), resolution.data());
  return resolution;
}

class PipelineHostGLTest : public GLTest {
 protected:
  // The binary under test; the light body unless a fixture says otherwise.
  virtual const char* PluginPath() const { return VYRLUMIVEIL_PATH; }

  void SetUp() override {
    GLTest::SetUp();
    // Frames follow the host time, so runs can be compared frame by frame.
    setenv("FX_DEMO_CLOCK", "1", 0);
    std::string error;
    ASSERT_TRUE(driver_.Load(PluginPath(), &error)) << error;
    ASSERT_TRUE(driver_.Initialise());
    std::vector<host::ParameterInfo> table;
    ASSERT_TRUE(driver_.GetParameterTable(&table, &error)) << error;
    for (const auto& info : table) parameterIndex_[info.name] = info.index;
    host::ResetGLStateToContract();
    checker_.Attach();
  }

  void TearDown() override {
    for (FFInstanceID instance : instances_) {
      if (instance) Deinstantiate(instance);
    }
    EXPECT_TRUE(driver_.Deinitialise());
    checker_.Detach();
    host::ResetGLStateToContract();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    frame_.Destroy();
    GLTest::TearDown();
  }

  // The host's input and output textures; the input shows the performer. The input's
  // texture is allocated larger by `padding` columns and rows.
  void MakeFrame(int width, int height, int inputWidth = 0, int inputHeight = 0, std::array<int, 2> padding = {}) {
    frame_.Destroy();
    std::string error;
    host::FrameHostSize size;
    size.inputWidth = inputWidth ? inputWidth : width;
    size.inputHeight = inputHeight ? inputHeight : height;
    size.inputHardwareWidth = size.inputWidth + padding[0];
    size.inputHardwareHeight = size.inputHeight + padding[1];
    size.outputWidth = width;
    size.outputHeight = height;
    ASSERT_TRUE(frame_.Create(size, &error)) << error;
    host::ResetGLStateToContract();
  }

  // Every GL call goes through the checker; any broken rule fails the test.
  template <class Call>
  void Checked(const char* name, Call call) {
    for (const std::string& violation : checker_.Run(name, call)) ADD_FAILURE() << violation;
  }

  // The host's framebuffer and viewport as the host sets them before every call: the
  // output, at the whole output unless a viewport is given.
  void BindHostOutput() {
    frame_.BindOutput();
    if (hostViewport_) glViewport((*hostViewport_)[0], (*hostViewport_)[1], (*hostViewport_)[2], (*hostViewport_)[3]);
  }
  FFGLViewportStruct HostViewport() const {
    if (!hostViewport_) return frame_.OutputViewport();
    const auto& v = *hostViewport_;
    return FFGLViewportStruct{uint32_t(v[0]), uint32_t(v[1]), uint32_t(v[2]), uint32_t(v[3])};
  }

  FFInstanceID Instantiate() {
    FFInstanceID instance = nullptr;
    BindHostOutput();
    Checked("instantiate", [&] { instance = driver_.Instantiate(HostViewport()); });
    EXPECT_NE(instance, nullptr);
    instances_.push_back(instance);
    return instance;
  }

  void Deinstantiate(FFInstanceID instance) {
    BindHostOutput();
    Checked("deinstantiate", [&] { EXPECT_TRUE(driver_.Deinstantiate(instance)); });
    for (FFInstanceID& held : instances_) {
      if (held == instance) held = nullptr;
    }
  }

  void Set(FFInstanceID instance, const std::string& name, float value) {
    ASSERT_EQ(parameterIndex_.count(name), 1u) << name;
    ASSERT_TRUE(driver_.SetParameter(instance, parameterIndex_[name], value)) << name;
  }

  void ShowPerformer(double seconds) {
    std::vector<uint8_t> rgba;
    host::RenderPerformer(seconds, frame_.size().inputWidth, frame_.size().inputHeight, &rgba);
    frame_.UploadInput(rgba);
  }

  // One frame at host time `seconds` with the input as it stands; the output is cleared
  // first so that every pixel the plugin leaves out shows. True when the plugin succeeded.
  bool Process(FFInstanceID instance, double seconds) {
    FFGLTextureStruct input = frame_.InputTexture();
    return ProcessWith(instance, seconds, {&input});
  }
  bool ProcessWith(FFInstanceID instance, double seconds, const std::vector<FFGLTextureStruct*>& inputs) {
    EXPECT_TRUE(driver_.SetTime(instance, seconds));
    return ProcessUntimed(instance, inputs);
  }
  // A frame with no set-time call before it.
  bool ProcessUntimed(FFInstanceID instance, const std::vector<FFGLTextureStruct*>& inputs) {
    frame_.ClearOutput();
    bool succeeded = false;
    BindHostOutput();
    Checked("process", [&] { succeeded = driver_.ProcessFrame(instance, inputs, frame_.OutputFramebuffer()); });
    return succeeded;
  }

  // The performer at `seconds`, processed and read back.
  Picture RenderPerformerFrame(FFInstanceID instance, double seconds) {
    ShowPerformer(seconds);
    EXPECT_TRUE(Process(instance, seconds));
    return Output();
  }

  Picture Output() {
    Picture picture{frame_.size().outputWidth, frame_.size().outputHeight, {}};
    frame_.ReadOutput(&picture.rgba);
    for (const std::string& fault : host::CheckPluginOutput(picture.rgba, picture.width, picture.height)) {
      ADD_FAILURE() << fault;
    }
    return picture;
  }

  host::PluginDriver driver_;
  host::FrameHost frame_;
  host::ContractChecker checker_;
  std::optional<std::array<int, 4>> hostViewport_;  // x, y, width, height
  std::map<std::string, uint32_t> parameterIndex_;
  std::vector<FFInstanceID> instances_;
};

// Frames of a host running at 30 frames per second.
inline double FrameTime(int frame) { return 1.0 + frame / 30.0; }

}  // namespace vyr::test
