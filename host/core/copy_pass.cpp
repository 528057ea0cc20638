/*
 * Builds the GL program that copies the input texture to the bound framebuffer. The vertex shader
 * uses vertices 0, 1 and 2 to make corners (0,0), (2,0) and (0,2): one triangle whose clipped part
 * covers the viewport, with uv running from 0 to 1 across it. Create compiles and links the
 * program, points the sampler at unit 0, looks up maxUV and makes an empty vertex array, since a
 * core profile draws only with one bound. Create calls Destroy first, so calling it again releases
 * the previous objects.
 */
#include "host/core/copy_pass.h"

#include <GL/glew.h>

namespace vyr::host {

namespace {

// One triangle covering the viewport, from gl_VertexID alone.
constexpr const char* kCopyVS = R"(#version 410 core
out vec2 uv;
void main() {
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  uv = corner;
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// uv times maxUV confines sampling to the picture inside a padded texture; a 1280-wide picture in
// a 2048-wide allocation gives 0.625.
constexpr const char* kCopyFS = R"(#version 410 core
uniform sampler2D inputTexture;
uniform vec2 maxUV;
in vec2 uv;
out vec4 fragColor;
void main() { fragColor = texture(inputTexture, uv * maxUV); }
)";

GLuint Compile(GLenum stage, const char* source, std::string* error) {
  GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    // Passing one less than the size keeps the zero-filled last byte as a terminator.
    glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
    *error = std::string("copy pass shader: ") + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

bool CopyPass::Create(std::string* error) {
  Destroy();
  const GLuint vertex = Compile(GL_VERTEX_SHADER, kCopyVS, error);
  // The fragment stage is compiled only if the vertex stage compiled, so `error` holds the first
  // failure.
  const GLuint fragment = vertex ? Compile(GL_FRAGMENT_SHADER, kCopyFS, error) : 0;
  if (!fragment) {
    if (vertex) glDeleteShader(vertex);
    return false;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vertex);
  glAttachShader(program_, fragment);
  glLinkProgram(program_);
  // Deleting the shaders after the link is allowed; the program keeps working without them.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint linked = GL_FALSE;
  glGetProgramiv(program_, GL_LINK_STATUS, &linked);
  if (!linked) {
    *error = "copy pass program does not link";
    Destroy();
    return false;
  }
  glUseProgram(program_);
  // glUniform applies to the program in use, hence the glUseProgram around it.
  glUniform1i(glGetUniformLocation(program_, "inputTexture"), 0);
  maxUVLocation_ = glGetUniformLocation(program_, "maxUV");
  glUseProgram(0);
  glGenVertexArrays(1, &vertexArray_);
  return true;
}

void CopyPass::Destroy() {
  if (program_) glDeleteProgram(program_);
  if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
  program_ = vertexArray_ = 0;
}

void CopyPass::Draw(const FFGLTextureStruct& input) const {
  glUseProgram(program_);
  glUniform2f(maxUVLocation_, static_cast<float>(input.Width) / static_cast<float>(input.HardwareWidth),
              static_cast<float>(input.Height) / static_cast<float>(input.HardwareHeight));
  // The texture goes to the active unit, and the sampler reads unit 0, so this relies on unit 0
  // being active.
  glBindTexture(GL_TEXTURE_2D, input.Handle);
  glBindVertexArray(vertexArray_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
}

}  // namespace vyr::host
