/*
 * Reads the current context's limits with glGetIntegerv and, for planning, can narrow them to GL
 * 4.1's guaranteed values, so a plan made here also fits the least capable driver. Fields ties the
 * members in one fixed order so equality compares them all as a tuple.
 */
#include "framework/gpu/gl_limits.h"

#include <GL/glew.h>

#include <algorithm>
#include <string>
#include <tuple>

#include "platform/platform.h"

namespace vyr::gpu {

namespace {

// Ties all nine members as references, and operator== compares the two tuples element by element;
// a member added to GLLimits but not listed here would be ignored by ==.
auto Fields(const GLLimits& l) {
  return std::tie(l.uniformBlockBytes, l.uniformBufferBindings, l.uniformOffsetAlignment, l.fragmentUniformBlocks,
                  l.drawBuffers, l.colorAttachments, l.arrayTextureLayers, l.textureSize, l.textureUnits);
}

int Integer(GLenum name) {
  // Starts at 0, so a name glGetIntegerv rejects leaves 0 rather than an indeterminate value.
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

}  // namespace

bool GLLimits::operator==(const GLLimits& o) const { return Fields(*this) == Fields(o); }

GLLimits QueryGLLimits() {
  GLLimits l;
  l.uniformBlockBytes = Integer(GL_MAX_UNIFORM_BLOCK_SIZE);
  l.uniformBufferBindings = Integer(GL_MAX_UNIFORM_BUFFER_BINDINGS);
  l.uniformOffsetAlignment = Integer(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT);
  l.fragmentUniformBlocks = Integer(GL_MAX_FRAGMENT_UNIFORM_BLOCKS);
  l.drawBuffers = Integer(GL_MAX_DRAW_BUFFERS);
  l.colorAttachments = Integer(GL_MAX_COLOR_ATTACHMENTS);
  l.arrayTextureLayers = Integer(GL_MAX_ARRAY_TEXTURE_LAYERS);
  l.textureSize = Integer(GL_MAX_TEXTURE_SIZE);
  l.textureUnits = Integer(GL_MAX_TEXTURE_IMAGE_UNITS);
  return l;
}

GLLimits Narrowest(const GLLimits& a, const GLLimits& b) {
  GLLimits l;
  l.uniformBlockBytes = std::min(a.uniformBlockBytes, b.uniformBlockBytes);
  l.uniformBufferBindings = std::min(a.uniformBufferBindings, b.uniformBufferBindings);
  // The alignment is a most, and the larger alignment is the stricter one, so this takes the max;
  // e.g. 64 and 256 give 256.
  l.uniformOffsetAlignment = std::max(a.uniformOffsetAlignment, b.uniformOffsetAlignment);
  l.fragmentUniformBlocks = std::min(a.fragmentUniformBlocks, b.fragmentUniformBlocks);
  l.drawBuffers = std::min(a.drawBuffers, b.drawBuffers);
  l.colorAttachments = std::min(a.colorAttachments, b.colorAttachments);
  l.arrayTextureLayers = std::min(a.arrayTextureLayers, b.arrayTextureLayers);
  l.textureSize = std::min(a.textureSize, b.textureSize);
  l.textureUnits = std::min(a.textureUnits, b.textureUnits);
  return l;
}

GLLimits PlanningLimits() {
  // The context is queried even when narrowing, since Narrowest keeps whichever value is smaller;
  // e.g. textureSize 32768 and 16384 gives 16384.
  const GLLimits context = QueryGLLimits();
  std::string wanted;
  // An unset variable, or any other value, plans with the context's own limits.
  if (platform::GetEnvironmentVariable("VYR_GL_LIMITS", &wanted) && wanted == "minimum")
    return Narrowest(context, GL41Minimums());
  return context;
}

}  // namespace vyr::gpu
