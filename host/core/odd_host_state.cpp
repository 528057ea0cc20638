/*
 * Imitates hosts that leave unusual GL and input state in place when they call a plugin. The kinds
 * are bits, converted to and from a comma list by ParseOddKinds and OddKindNames. OddHostObjects
 * creates its own sampler, program, buffer and vertex array once. Apply sets the chosen kinds
 * before a plugin call and Undo sets them back afterwards. Apply and Undo also change FrameHost's
 * input range, padding and filtering. KeptState snapshots the values Apply touches that the
 * contract does not check. ChangedState compares two such snapshots taken around a call, reporting
 * what the plugin changed.
 */
#include "host/core/odd_host_state.h"

#include <GL/glew.h>

#include <sstream>

#include "host/core/gl_state_contract.h"

namespace vyr::host {

namespace {

struct KindName {
  OddHostKind kind;
  const char* name;
};
// This order fixes the order of names in OddKindNames and the match order in ParseOddKinds.
constexpr KindName kKindNames[] = {
    {kOddScissor, "scissor"}, {kOddSamplers, "samplers"},       {kOddActiveUnit, "unit"}, {kOddProgram, "program"},
    {kOddBuffers, "buffers"}, {kOddMultisample, "multisample"}, {kOddTopLeft, "top-left"},
    {kOddPixelStore, "pixel-store"}, {kOddPadding, "padding"},  {kOddFilters, "filters"},
    {kOddStencil, "stencil"}, {kOddOverBright, "over-bright"},
};

// Units a host may touch; the contract's unit checks cover the same 16.
constexpr int kUnits = 16;

// Buffer targets a host may leave bound; the pixel ones change what texture uploads read.
struct BufferTarget {
  // target is what glBindBuffer takes; binding names the matching query.
  GLenum target;
  GLenum binding;
  const char* name;
};
constexpr BufferTarget kBufferTargets[] = {
    {GL_ARRAY_BUFFER, GL_ARRAY_BUFFER_BINDING, "array buffer"},
    {GL_UNIFORM_BUFFER, GL_UNIFORM_BUFFER_BINDING, "uniform buffer"},
    {GL_PIXEL_UNPACK_BUFFER, GL_PIXEL_UNPACK_BUFFER_BINDING, "pixel unpack buffer"},
    {GL_PIXEL_PACK_BUFFER, GL_PIXEL_PACK_BUFFER_BINDING, "pixel pack buffer"},
};

// Uniform block binding points a host may leave its buffers on, each with a range of its own.
constexpr int kUniformPoints = 8;

// The pixel store of a host that uploads the lower half of a 4K picture from the middle of
// its rows, byte-swapped: an upload obeying it reads far past a small array.
struct PixelStoreSetting {
  // odd is applied by Apply; standard is the GL default that Undo restores, e.g. alignment 8 goes
  // back to 4.
  GLenum name;
  GLint odd;
  GLint standard;
  const char* label;
};
constexpr PixelStoreSetting kPixelStore[] = {
    {GL_UNPACK_SWAP_BYTES, GL_TRUE, GL_FALSE, "unpack swap bytes"},
    {GL_UNPACK_LSB_FIRST, GL_TRUE, GL_FALSE, "unpack lsb first"},
    {GL_UNPACK_ROW_LENGTH, 3840, 0, "unpack row length"},
    {GL_UNPACK_IMAGE_HEIGHT, 2160, 0, "unpack image height"},
    {GL_UNPACK_SKIP_ROWS, 540, 0, "unpack skip rows"},
    {GL_UNPACK_SKIP_PIXELS, 7, 0, "unpack skip pixels"},
    {GL_UNPACK_SKIP_IMAGES, 1, 0, "unpack skip images"},
    {GL_UNPACK_ALIGNMENT, 8, 4, "unpack alignment"},
    {GL_PACK_SWAP_BYTES, GL_TRUE, GL_FALSE, "pack swap bytes"},
    {GL_PACK_LSB_FIRST, GL_TRUE, GL_FALSE, "pack lsb first"},
    {GL_PACK_ROW_LENGTH, 3840, 0, "pack row length"},
    {GL_PACK_IMAGE_HEIGHT, 2160, 0, "pack image height"},
    {GL_PACK_SKIP_ROWS, 540, 0, "pack skip rows"},
    {GL_PACK_SKIP_PIXELS, 7, 0, "pack skip pixels"},
    {GL_PACK_SKIP_IMAGES, 1, 0, "pack skip images"},
    {GL_PACK_ALIGNMENT, 8, 4, "pack alignment"},
};

// Stale pixels a host leaves beyond the picture in a larger texture.
constexpr std::array<uint8_t, 4> kStalePadding = {255, 0, 255, 255};
constexpr std::array<uint8_t, 4> kClearPadding = {0, 0, 0, 0};

// A minimal program that only has to link; it is made current for a plugin to find, not to draw.
constexpr char kHostVertex[] = "#version 410 core\nvoid main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }\n";
constexpr char kHostFragment[] = "#version 410 core\nout vec4 c;\nvoid main() { c = vec4(1.0, 0.0, 1.0, 1.0); }\n";


// The compile status is not read here; Create judges success by the link status.
ffglex::GLShaderObject Compile(GLenum type, const char* text) {
  ffglex::GLShaderObject shader(glCreateShader(type));
  glShaderSource(shader.Name(), 1, &text, nullptr);
  glCompileShader(shader.Name());
  return shader;
}

}  // namespace

// Kinds scissor and stencil give "scissor+stencil"; zero gives "default".
std::string OddKindNames(unsigned kinds) {
  std::string names;
  for (const KindName& k : kKindNames) {
    if (!(kinds & k.kind)) continue;
    if (!names.empty()) names += '+';
    names += k.name;
  }
  return names.empty() ? "default" : names;
}

// Items are ORed together, so duplicates are harmless, and "all" sets every kind. An empty list
// yields no items, which gives 0 and true. An empty item, as in "scissor,,stencil", is unknown and
// fails.
bool ParseOddKinds(const std::string& list, unsigned* kinds, std::string* error) {
  *kinds = 0;
  std::istringstream items(list);
  std::string item;
  while (std::getline(items, item, ',')) {
    if (item == "all") {
      *kinds |= kEveryOddKind;
      continue;
    }
    bool known = false;
    for (const KindName& k : kKindNames) {
      if (item != k.name) continue;
      *kinds |= k.kind;
      known = true;
    }
    if (!known) {
      *error = "unknown host state \"" + item +
               "\" (scissor, samplers, unit, program, buffers, multisample, top-left, pixel-store, padding, filters, stencil, over-bright, all)";
      return false;
    }
  }
  return true;
}

bool OddHostObjects::Create(std::string* error) {
  sampler_ = ffglex::GLSampler::Make();
  // Nearest and repeating: the opposite of what the host's input texture says.
  glSamplerParameteri(sampler_.Name(), GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glSamplerParameteri(sampler_.Name(), GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glSamplerParameteri(sampler_.Name(), GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
  glSamplerParameteri(sampler_.Name(), GL_TEXTURE_WRAP_T, GL_REPEAT);

  program_ = ffglex::GLProgram::Make();
  const ffglex::GLShaderObject vertex = Compile(GL_VERTEX_SHADER, kHostVertex);
  const ffglex::GLShaderObject fragment = Compile(GL_FRAGMENT_SHADER, kHostFragment);
  glAttachShader(program_.Name(), vertex.Name());
  glAttachShader(program_.Name(), fragment.Name());
  glLinkProgram(program_.Name());
  glDetachShader(program_.Name(), vertex.Name());
  glDetachShader(program_.Name(), fragment.Name());
  GLint linked = GL_FALSE;
  glGetProgramiv(program_.Name(), GL_LINK_STATUS, &linked);

  buffer_ = ffglex::GLBuffer::Make();
  glBindBuffer(GL_ARRAY_BUFFER, buffer_.Name());
  const float junk[64] = {};
  // 64 floats are 256 bytes, more than the largest uniform range Apply binds (8 points times 16
  // bytes, 128 bytes).
  glBufferData(GL_ARRAY_BUFFER, sizeof junk, junk, GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  vertexArray_ = ffglex::GLVertexArray::Make();
  glBindVertexArray(vertexArray_.Name());
  // The element array binding is stored in the vertex array, so binding vertexArray_ later also
  // brings buffer_ in as an index buffer.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer_.Name());
  glBindVertexArray(0);

  // Success is checked only after everything is made; any failure resets all four objects.
  if (!sampler_ || linked != GL_TRUE || !buffer_ || !vertexArray_) {
    *error = "the host's own sampler, program or buffers could not be made";
    Reset();
    return false;
  }
  return true;
}

void OddHostObjects::Reset() {
  sampler_.Reset();
  program_.Reset();
  buffer_.Reset();
  vertexArray_.Reset();
}

void OddHostObjects::Apply(const OddHostState& state, FrameHost& input) const {
  // The host's own uploads first, before its pixel store and buffers are in the way; the
  // format before the levels and padding made in it.
  if (state.kinds & kOddOverBright) input.SetInputRange(FrameHost::InputRange::kOverBright);
  if (state.kinds & kOddPadding) input.FillInputPadding(kStalePadding);
  if (state.kinds & kOddFilters) input.SetStaleInputFiltering(true);
  if (state.kinds & kOddScissor) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(state.scissorBox[0], state.scissorBox[1], state.scissorBox[2], state.scissorBox[3]);
  }
  if (state.kinds & kOddSamplers) {
    // Sampler bindings are set by unit index, so the active unit does not matter here.
    for (int unit = 0; unit < kUnits; ++unit) glBindSampler(GLuint(unit), sampler_.Name());
  }
  if (state.kinds & kOddProgram) glUseProgram(program_.Name());
  if (state.kinds & kOddBuffers) {
    glBindVertexArray(vertexArray_.Name());
    for (int point = 0; point < kUniformPoints; ++point) {
      // Each point gets a range of its own: point 0 covers 16 bytes, point 7 covers 128.
      glBindBufferRange(GL_UNIFORM_BUFFER, GLuint(point), buffer_.Name(), 0, GLsizeiptr(16 * (point + 1)));
    }
    for (const BufferTarget& b : kBufferTargets) glBindBuffer(b.target, buffer_.Name());
  }
  if (state.kinds & kOddPixelStore) {
    for (const PixelStoreSetting& p : kPixelStore) glPixelStorei(p.name, p.odd);
  }
  if (state.kinds & kOddStencil) {
    // 1 inside the box, 0 elsewhere; the test passes where it is 1.
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(state.scissorBox[0], state.scissorBox[1], state.scissorBox[2], state.scissorBox[3]);
    glClearStencil(1);
    glClear(GL_STENCIL_BUFFER_BIT);
    glClearStencil(0);
    // Scissoring stays on only if the scissor kind was requested as well.
    if (!(state.kinds & kOddScissor)) glDisable(GL_SCISSOR_TEST);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  }
  // Done last, so no later step in Apply runs with this unit active.
  if (state.kinds & kOddActiveUnit) glActiveTexture(GLenum(GL_TEXTURE0 + state.activeUnit));
}

void OddHostObjects::Undo(const OddHostState& state, FrameHost& input) const {
  if (state.kinds & kOddScissor) glDisable(GL_SCISSOR_TEST);
  if (state.kinds & kOddSamplers) {
    for (int unit = 0; unit < kUnits; ++unit) glBindSampler(GLuint(unit), 0);
  }
  if (state.kinds & kOddProgram) glUseProgram(0);
  if (state.kinds & kOddBuffers) {
    glBindVertexArray(0);
    // Binding 0 at each point also clears the ranges set by Apply.
    for (int point = 0; point < kUniformPoints; ++point) glBindBufferBase(GL_UNIFORM_BUFFER, GLuint(point), 0);
    for (const BufferTarget& b : kBufferTargets) glBindBuffer(b.target, 0);
  }
  if (state.kinds & kOddPixelStore) {
    for (const PixelStoreSetting& p : kPixelStore) glPixelStorei(p.name, p.standard);
  }
  if (state.kinds & kOddStencil) {
    glDisable(GL_STENCIL_TEST);
    // Returns the stencil function to ALWAYS so later stencil state passes everywhere.
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
  }
  if (state.kinds & kOddActiveUnit) glActiveTexture(GL_TEXTURE0);
  // The input's padding, filtering and range go back only after the pixel store and buffers are
  // standard again, matching the order Apply keeps for its uploads.
  if (state.kinds & kOddPadding) input.FillInputPadding(kClearPadding);
  if (state.kinds & kOddFilters) input.SetStaleInputFiltering(false);
  if (state.kinds & kOddOverBright) input.SetInputRange(FrameHost::InputRange::kClipped);
}

std::vector<std::string> OddHostObjects::KeptState() const {
  std::vector<std::string> values;
  // Every entry is "name value", and ChangedState relies on that form.
  const auto add = [&](const std::string& name, GLint value) { values.push_back(name + " " + std::to_string(value)); };
  add("scissor test", glIsEnabled(GL_SCISSOR_TEST));
  add("stencil test", glIsEnabled(GL_STENCIL_TEST));
  add("stencil function", GLInteger(GL_STENCIL_FUNC));
  std::array<GLint, 4> box{};
  glGetIntegerv(GL_SCISSOR_BOX, box.data());
  for (size_t i = 0; i < box.size(); ++i) add("scissor box[" + std::to_string(i) + "]", box[i]);
  // Sampler bindings are read through the active unit, so that unit is saved here and restored
  // after the loop.
  const GLint activeUnit = GLInteger(GL_ACTIVE_TEXTURE);
  for (int unit = 0; unit < kUnits; ++unit) {
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    add("sampler on unit " + std::to_string(unit), GLInteger(GL_SAMPLER_BINDING));
  }
  glActiveTexture(GLenum(activeUnit));
  for (int point = 0; point < kUniformPoints; ++point) {
    const std::string at = " at uniform binding point " + std::to_string(point);
    GLint value = 0;
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, GLuint(point), &value);
    add("buffer" + at, value);
    GLint64 range = 0;
    glGetInteger64i_v(GL_UNIFORM_BUFFER_SIZE, GLuint(point), &range);
    add("range size" + at, GLint(range));
  }
  for (const PixelStoreSetting& p : kPixelStore) add(p.label, GLInteger(p.name));
  return values;
}

// Compares entry by entry, so both lists must come from KeptState in the same order. "scissor test
// 0" before and "scissor test 1" after gives "scissor test 0 became 1".
std::vector<std::string> ChangedState(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
    if (before[i] == after[i]) continue;
    lines.push_back(before[i] + " became " + after[i].substr(after[i].rfind(' ') + 1));
  }
  return lines;
}

}  // namespace vyr::host
