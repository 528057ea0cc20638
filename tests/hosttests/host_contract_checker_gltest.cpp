/*
 * Tests the host's contract checker against a live GL context. Each test hands
 * `ContractChecker::Run` a callable standing in for a plugin call and inspects the violation lines
 * it returns, each prefixed with the call's name. The fixture gives every test the same start:
 * contract state restored, checker attached, and the frame's output bound as the host framebuffer.
 * The tests cover a clean call, one broken rule per case, state put back between calls, and a
 * fault that was already present before the call.
 */
#include <GL/glew.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "host/core/contract_checker.h"
#include "host/core/frame_host.h"
#include "host/core/gl_state_contract.h"
#include "tests/support/gl_test.h"

namespace vyr::test {
namespace {

class HostContractCheckerGLTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    std::string error;
    ASSERT_TRUE(frame_.Create({8, 8, 0, 0, 16, 12}, &error)) << error;
    // The contract state is set up before attaching and binding, so the later cases' "the host
    // had" framebuffer and viewport are the ones `BindOutput` leaves.
    host::ResetGLStateToContract();
    checker_.Attach();
    frame_.BindOutput();
  }
  void TearDown() override {
    // The checker is detached first, then the state is reset and the default framebuffer bound,
    // before the frame that owns the bound output is destroyed.
    checker_.Detach();
    host::ResetGLStateToContract();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    frame_.Destroy();
    GLTest::TearDown();
  }
  // The smallest program that links, so it can be put in use.
  static GLuint LinkedProgram() {
    // Version 410 core matches the contract's context; the shader only has to link, it never
    // draws.
    const char* source = "#version 410 core\nvoid main() { gl_Position = vec4(0.0); }\n";
    GLuint shader = glCreateShader(GL_VERTEX_SHADER);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLuint program = glCreateProgram();
    glAttachShader(program, shader);
    glLinkProgram(program);
    // GL keeps a deleted shader alive while it is still attached, so the program stays usable; the
    // caller owns and deletes the program.
    glDeleteShader(shader);
    return program;
  }
  static bool Mentions(const std::vector<std::string>& lines, const std::string& text) {
    // Matches by substring anywhere in any line, because violation lines carry details after the
    // rule's wording.
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }

  host::FrameHost frame_;
  host::ContractChecker checker_;
};

TEST_F(HostContractCheckerGLTest, WellBehavedCallHasNoViolations) {
  auto violations = checker_.Run("ProcessFrame", [] {
    // Draw-like work that restores everything it touched.
    glEnable(GL_BLEND);
    glDisable(GL_BLEND);
  });
  EXPECT_TRUE(violations.empty()) << violations.front();
}

// `name` labels the trace, `call` breaks exactly one rule, and `expected` is the text that must
// follow "ProcessFrame: ".
struct BadCall {
  const char* name;
  std::function<void()> call;
  const char* expected;
};

TEST_F(HostContractCheckerGLTest, EachBrokenRuleIsReported) {
  GLuint texture = 0, buffer = 0, vertexArray = 0, program = 0;
  glGenTextures(1, &texture);
  glGenBuffers(1, &buffer);
  glGenVertexArrays(1, &vertexArray);
  const BadCall cases[] = {
      {"texture left bound on unit 3", [&] { glActiveTexture(GL_TEXTURE3); glBindTexture(GL_TEXTURE_CUBE_MAP_ARRAY, texture); glActiveTexture(GL_TEXTURE0); }, "texture unit 3 has CUBE_MAP_ARRAY texture"},
      {"active unit left at 2", [&] { glActiveTexture(GL_TEXTURE2); }, "active texture unit is 2"},
      {"blend left on", [&] { glEnable(GL_BLEND); }, "blend is enabled"},
      {"blend function changed", [&] { glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); }, "blend source factor (rgb) is SRC_ALPHA"},
      {"blend equation changed", [&] { glBlendEquation(GL_MAX); }, "blend equation (rgb) is MAX"},
      {"array buffer left bound", [&] { glBindBuffer(GL_ARRAY_BUFFER, buffer); }, "ARRAY_BUFFER has buffer"},
      {"uniform buffer left bound", [&] { glBindBuffer(GL_UNIFORM_BUFFER, buffer); }, "UNIFORM_BUFFER has buffer"},
      {"vertex array left bound", [&] { glBindVertexArray(vertexArray); }, "vertex array "},
      {"program left in use", [&] { program = LinkedProgram(); glUseProgram(program); }, "program "},
      {"polygon mode", [&] { glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); }, "polygon mode is LINE"},
      {"culling", [&] { glEnable(GL_CULL_FACE); }, "face culling is enabled"},
      {"front face", [&] { glFrontFace(GL_CW); }, "front face is CW"},
      {"depth test", [&] { glEnable(GL_DEPTH_TEST); }, "depth test is enabled"},
      {"depth function", [&] { glDepthFunc(GL_LEQUAL); }, "depth function is LEQUAL"},
      {"depth mask", [&] { glDepthMask(GL_FALSE); }, "depth write mask is off"},
      {"colour mask", [&] { glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE); }, "colour write mask is r-ba"},
      {"host framebuffer not restored", [&] { glBindFramebuffer(GL_FRAMEBUFFER, 0); }, "draw framebuffer is 0, the host had"},
      {"viewport not restored", [&] { glViewport(0, 0, 4, 4); }, "viewport is 0 0 4 4, the host had 0 0 16 12"},
      {"GL error raised", [&] { glEnable(GL_TEXTURE_2D); }, "GL error: "},
  };
  for (const BadCall& bad : cases) {
    SCOPED_TRACE(bad.name);
    auto violations = checker_.Run("ProcessFrame", bad.call);
    ASSERT_FALSE(violations.empty());
    EXPECT_TRUE(Mentions(violations, std::string("ProcessFrame: ") + bad.expected)) << violations.front();
    // Each case starts again from the contract with the output bound, so a case's leftovers are
    // not reported against the next one.
    host::ResetGLStateToContract();
    frame_.BindOutput();
  }
  // The program is made inside its case's lambda, which captures by reference, so it is deleted
  // here once every case has run.
  glDeleteProgram(program);
  glDeleteVertexArrays(1, &vertexArray);
  glDeleteBuffers(1, &buffer);
  glDeleteTextures(1, &texture);
}

TEST_F(HostContractCheckerGLTest, StateBrokenByACallIsPutBackForTheNextOne) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  EXPECT_FALSE(checker_.Run("ProcessFrame", [&] {
    glEnable(GL_BLEND);
    glActiveTexture(GL_TEXTURE5);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(1, 2, 3, 4);
  }).empty());
  // An empty call right after a faulty one finds nothing, which shows that `Run` put every broken
  // setting back itself.
  const auto next = checker_.Run("ProcessFrame", [] {});
  EXPECT_TRUE(next.empty()) << next.front();
  EXPECT_EQ(host::CaptureHostFramebufferState().drawFramebuffer, frame_.OutputFramebuffer());
  glDeleteTextures(1, &texture);
}

TEST_F(HostContractCheckerGLTest, BadHostStateBeforeTheCallIsTheHostsFault) {
  // Blend is left on by the host before the call and turned off by the call, so the only finding
  // is blamed on the host.
  glEnable(GL_BLEND);
  auto violations = checker_.Run("ProcessFrame", [] { glDisable(GL_BLEND); });
  ASSERT_EQ(violations.size(), 1u);
  EXPECT_EQ(violations[0], "host before ProcessFrame: blend is enabled");
}

}  // namespace
}  // namespace vyr::test
