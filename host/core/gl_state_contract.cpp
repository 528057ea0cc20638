/*
 * Checks the GL state a plugin call must find and leave, and can put that state back. A caller
 * captures the host's framebuffers and viewport with CaptureHostFramebufferState before the call
 * and passes them to CheckGLStateContract afterwards. That function reads the program, every
 * texture unit's bindings, the buffer and vertex array bindings, the raster and blend settings,
 * and then the framebuffer state, in that order. A private Report gathers one line per mismatch.
 * ResetGLStateToContract sets the same rules back to their required values but leaves the
 * framebuffer and viewport alone.
 */
#include "host/core/gl_state_contract.h"

#include <GL/glew.h>

#include <sstream>

namespace vyr::host {

namespace {

// Pairs a GL enum with the short name used in report lines.
struct NamedEnum {
  GLenum value;
  const char* name;
};

// Every texture target of a 4.1 core context (cube map arrays are core since 4.0).
constexpr NamedEnum kTextureBindings[] = {
    {GL_TEXTURE_BINDING_1D, "1D"},
    {GL_TEXTURE_BINDING_2D, "2D"},
    {GL_TEXTURE_BINDING_3D, "3D"},
    {GL_TEXTURE_BINDING_1D_ARRAY, "1D_ARRAY"},
    {GL_TEXTURE_BINDING_2D_ARRAY, "2D_ARRAY"},
    {GL_TEXTURE_BINDING_RECTANGLE, "RECTANGLE"},
    {GL_TEXTURE_BINDING_CUBE_MAP, "CUBE_MAP"},
    {GL_TEXTURE_BINDING_CUBE_MAP_ARRAY, "CUBE_MAP_ARRAY"},
    {GL_TEXTURE_BINDING_BUFFER, "BUFFER"},
    {GL_TEXTURE_BINDING_2D_MULTISAMPLE, "2D_MULTISAMPLE"},
    {GL_TEXTURE_BINDING_2D_MULTISAMPLE_ARRAY, "2D_MULTISAMPLE_ARRAY"},
};

// The targets that match kTextureBindings entry for entry; the binding queries read state, and
// these targets are what glBindTexture needs to clear it.
constexpr NamedEnum kTextureTargets[] = {
    {GL_TEXTURE_1D, "1D"},
    {GL_TEXTURE_2D, "2D"},
    {GL_TEXTURE_3D, "3D"},
    {GL_TEXTURE_1D_ARRAY, "1D_ARRAY"},
    {GL_TEXTURE_2D_ARRAY, "2D_ARRAY"},
    {GL_TEXTURE_RECTANGLE, "RECTANGLE"},
    {GL_TEXTURE_CUBE_MAP, "CUBE_MAP"},
    {GL_TEXTURE_CUBE_MAP_ARRAY, "CUBE_MAP_ARRAY"},
    {GL_TEXTURE_BUFFER, "BUFFER"},
    {GL_TEXTURE_2D_MULTISAMPLE, "2D_MULTISAMPLE"},
    {GL_TEXTURE_2D_MULTISAMPLE_ARRAY, "2D_MULTISAMPLE_ARRAY"},
};

// The binding enum is what glGetIntegerv reads; the target enum is what glBindBuffer needs to
// unbind it.
struct BufferBinding {
  GLenum binding;
  GLenum target;
  const char* name;
};

constexpr BufferBinding kBufferBindings[] = {
    {GL_ARRAY_BUFFER_BINDING, GL_ARRAY_BUFFER, "ARRAY_BUFFER"},
    {GL_ELEMENT_ARRAY_BUFFER_BINDING, GL_ELEMENT_ARRAY_BUFFER, "ELEMENT_ARRAY_BUFFER"},
    {GL_UNIFORM_BUFFER_BINDING, GL_UNIFORM_BUFFER, "UNIFORM_BUFFER"},
    {GL_DRAW_INDIRECT_BUFFER_BINDING, GL_DRAW_INDIRECT_BUFFER, "DRAW_INDIRECT_BUFFER"},
    {GL_PIXEL_PACK_BUFFER_BINDING, GL_PIXEL_PACK_BUFFER, "PIXEL_PACK_BUFFER"},
    {GL_PIXEL_UNPACK_BUFFER_BINDING, GL_PIXEL_UNPACK_BUFFER, "PIXEL_UNPACK_BUFFER"},
    {GL_TRANSFORM_FEEDBACK_BUFFER_BINDING, GL_TRANSFORM_FEEDBACK_BUFFER, "TRANSFORM_FEEDBACK_BUFFER"},
};


// Returns nullptr for values not listed, so Describe can fall back to hex.
const char* EnumName(GLint value) {
  switch (value) {
    case GL_FILL: return "FILL";
    case GL_LINE: return "LINE";
    case GL_POINT: return "POINT";
    case GL_CW: return "CW";
    case GL_CCW: return "CCW";
    case GL_FUNC_ADD: return "FUNC_ADD";
    case GL_FUNC_SUBTRACT: return "FUNC_SUBTRACT";
    case GL_FUNC_REVERSE_SUBTRACT: return "FUNC_REVERSE_SUBTRACT";
    case GL_MIN: return "MIN";
    case GL_MAX: return "MAX";
    case GL_ZERO: return "ZERO";
    case GL_ONE: return "ONE";
    case GL_SRC_ALPHA: return "SRC_ALPHA";
    case GL_ONE_MINUS_SRC_ALPHA: return "ONE_MINUS_SRC_ALPHA";
    case GL_DST_ALPHA: return "DST_ALPHA";
    case GL_ONE_MINUS_DST_ALPHA: return "ONE_MINUS_DST_ALPHA";
    case GL_SRC_COLOR: return "SRC_COLOR";
    case GL_DST_COLOR: return "DST_COLOR";
    case GL_NEVER: return "NEVER";
    case GL_LESS: return "LESS";
    case GL_LEQUAL: return "LEQUAL";
    case GL_EQUAL: return "EQUAL";
    case GL_GREATER: return "GREATER";
    case GL_GEQUAL: return "GEQUAL";
    case GL_NOTEQUAL: return "NOTEQUAL";
    case GL_ALWAYS: return "ALWAYS";
    default: return nullptr;
  }
}

// A listed value gives its name, e.g. GL_CCW gives "CCW"; any other value gives hex text such as
// "0x1234".
std::string Describe(GLint value) {
  const char* name = EnumName(value);
  if (name) return name;
  std::ostringstream text;
  text << "0x" << std::hex << value;
  return text.str();
}

// Collects report lines in the order the checks run. ExpectEnum produces lines like "front face is
// CW, not CCW".
class Report {
 public:
  void ExpectEnum(GLenum query, GLint required, const char* what) {
    const GLint actual = GLInteger(query);
    if (actual != required) lines_.push_back(std::string(what) + " is " + Describe(actual) + ", not " + Describe(required));
  }
  void ExpectDisabled(GLenum capability, const char* what) {
    if (glIsEnabled(capability)) lines_.push_back(std::string(what) + " is enabled");
  }
  void Add(std::string line) { lines_.push_back(std::move(line)); }
  // Moves the lines out, so the Report is meant to be read once.
  std::vector<std::string> Take() { return std::move(lines_); }

 private:
  std::vector<std::string> lines_;
};

void CheckTextures(Report* report) {
  // The active unit is read before the loop changes it. Unit 3, for example, gives "active texture
  // unit is 3, not 0".
  const GLint activeUnit = GLInteger(GL_ACTIVE_TEXTURE);
  if (activeUnit != GL_TEXTURE0) report->Add("active texture unit is " + std::to_string(activeUnit - GL_TEXTURE0) + ", not 0");
  const GLint units = GLInteger(GL_MAX_TEXTURE_IMAGE_UNITS);
  for (GLint unit = 0; unit < units; ++unit) {
    // Texture binding queries answer for the active unit only, so each unit is made active in
    // turn.
    glActiveTexture(GL_TEXTURE0 + unit);
    for (const NamedEnum& binding : kTextureBindings) {
      const GLint texture = GLInteger(binding.value);
      if (texture != 0)
        report->Add("texture unit " + std::to_string(unit) + " has " + binding.name + " texture " +
                    std::to_string(texture) + " bound");
    }
  }
  // Restores the unit that was active, so the check leaves the state as it found it.
  glActiveTexture(activeUnit);
}

void CheckBuffers(Report* report) {
  for (const BufferBinding& buffer : kBufferBindings) {
    const GLint bound = GLInteger(buffer.binding);
    if (bound != 0) report->Add(std::string(buffer.name) + " has buffer " + std::to_string(bound) + " bound");
  }
  const GLint vertexArray = GLInteger(GL_VERTEX_ARRAY_BINDING);
  if (vertexArray != 0) report->Add("vertex array " + std::to_string(vertexArray) + " is bound");
}

void CheckFixedFunction(Report* report) {
  GLint polygonMode[2] = {GL_FILL, GL_FILL};
  // Two values are read, but only the first one is compared with FILL.
  glGetIntegerv(GL_POLYGON_MODE, polygonMode);
  if (polygonMode[0] != GL_FILL) report->Add("polygon mode is " + Describe(polygonMode[0]) + ", not FILL");
  report->ExpectDisabled(GL_CULL_FACE, "face culling");
  report->ExpectEnum(GL_FRONT_FACE, GL_CCW, "front face");
  report->ExpectDisabled(GL_BLEND, "blend");
  report->ExpectEnum(GL_BLEND_EQUATION_RGB, GL_FUNC_ADD, "blend equation (rgb)");
  report->ExpectEnum(GL_BLEND_EQUATION_ALPHA, GL_FUNC_ADD, "blend equation (alpha)");
  report->ExpectEnum(GL_BLEND_SRC_RGB, GL_ONE, "blend source factor (rgb)");
  report->ExpectEnum(GL_BLEND_SRC_ALPHA, GL_ONE, "blend source factor (alpha)");
  report->ExpectEnum(GL_BLEND_DST_RGB, GL_ZERO, "blend destination factor (rgb)");
  report->ExpectEnum(GL_BLEND_DST_ALPHA, GL_ZERO, "blend destination factor (alpha)");
  report->ExpectDisabled(GL_DEPTH_TEST, "depth test");
  report->ExpectEnum(GL_DEPTH_FUNC, GL_LESS, "depth function");
  GLboolean depthMask = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
  if (!depthMask) report->Add("depth write mask is off");
  GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
  glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
  // One line names the write mask; e.g. alpha off gives "colour write mask is rgb-, not rgba".
  if (!(colourMask[0] && colourMask[1] && colourMask[2] && colourMask[3])) {
    report->Add(std::string("colour write mask is ") + (colourMask[0] ? "r" : "-") + (colourMask[1] ? "g" : "-") +
                (colourMask[2] ? "b" : "-") + (colourMask[3] ? "a" : "-") + ", not rgba");
  }
}

std::string ViewportText(const std::array<int, 4>& v) {
  return std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]) + " " + std::to_string(v[3]);
}

// Compares the live bindings and viewport with the values captured before the plugin call.
void CheckHostFramebuffer(const HostFramebufferState& expected, Report* report) {
  const HostFramebufferState actual = CaptureHostFramebufferState();
  if (actual.drawFramebuffer != expected.drawFramebuffer)
    report->Add("draw framebuffer is " + std::to_string(actual.drawFramebuffer) + ", the host had " +
                std::to_string(expected.drawFramebuffer));
  if (actual.readFramebuffer != expected.readFramebuffer)
    report->Add("read framebuffer is " + std::to_string(actual.readFramebuffer) + ", the host had " +
                std::to_string(expected.readFramebuffer));
  if (actual.viewport != expected.viewport)
    report->Add("viewport is " + ViewportText(actual.viewport) + ", the host had " + ViewportText(expected.viewport));
}

}  // namespace

int GLInteger(unsigned name) {
  GLint value = 0;
  // A query that raises a GL error writes nothing, so the result stays 0.
  glGetIntegerv(name, &value);
  return value;
}

// Call this before the plugin runs; the result is the expected state that CheckGLStateContract
// compares against.
HostFramebufferState CaptureHostFramebufferState() {
  HostFramebufferState state;
  state.drawFramebuffer = static_cast<uint32_t>(GLInteger(GL_DRAW_FRAMEBUFFER_BINDING));
  state.readFramebuffer = static_cast<uint32_t>(GLInteger(GL_READ_FRAMEBUFFER_BINDING));
  glGetIntegerv(GL_VIEWPORT, state.viewport.data());
  return state;
}

// An empty result means every rule holds.
std::vector<std::string> CheckGLStateContract(const HostFramebufferState& expected) {
  Report report;
  const GLint program = GLInteger(GL_CURRENT_PROGRAM);
  if (program != 0) report.Add("program " + std::to_string(program) + " is in use");
  CheckTextures(&report);
  CheckBuffers(&report);
  CheckFixedFunction(&report);
  CheckHostFramebuffer(expected, &report);
  return report.Take();
}

void ResetGLStateToContract() {
  glUseProgram(0);
  const GLint units = GLInteger(GL_MAX_TEXTURE_IMAGE_UNITS);
  // Every target is unbound on every unit, because a texture bound on one target does not show on
  // another.
  for (GLint unit = 0; unit < units; ++unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    for (const NamedEnum& target : kTextureTargets) glBindTexture(target.value, 0);
  }
  // Unit 0 is made active after the loop, as the contract requires.
  glActiveTexture(GL_TEXTURE0);
  // The vertex array is unbound before the buffers. The element array binding belongs to the bound
  // vertex array, so clearing it first would change a plugin's array.
  glBindVertexArray(0);
  for (const BufferBinding& buffer : kBufferBindings) glBindBuffer(buffer.target, 0);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glDisable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Sets both the rgb and the alpha factors, covering all four blend factor checks.
  glBlendFunc(GL_ONE, GL_ZERO);
  glDisable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

}  // namespace vyr::host
