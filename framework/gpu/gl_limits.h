#pragma once
// What the GL context allows, as plans use it: queried once when an instance starts, never
// assumed from the driver the code happens to be tested on. Tests and the reference host run
// the plugins under OpenGL 4.1's guaranteed minimums, the least any driver may give.
namespace vyr::gpu {

struct GLLimits {
  int uniformBlockBytes = 0;       // GL_MAX_UNIFORM_BLOCK_SIZE
  int uniformBufferBindings = 0;   // GL_MAX_UNIFORM_BUFFER_BINDINGS
  int uniformOffsetAlignment = 0;  // GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT (a most, not a least)
  int fragmentUniformBlocks = 0;   // GL_MAX_FRAGMENT_UNIFORM_BLOCKS
  int drawBuffers = 0;             // GL_MAX_DRAW_BUFFERS
  int colorAttachments = 0;        // GL_MAX_COLOR_ATTACHMENTS
  int arrayTextureLayers = 0;      // GL_MAX_ARRAY_TEXTURE_LAYERS
  int textureSize = 0;             // GL_MAX_TEXTURE_SIZE
  int textureUnits = 0;            // GL_MAX_TEXTURE_IMAGE_UNITS, of the fragment stage
  bool operator==(const GLLimits& o) const;
};

// OpenGL 4.1 core's guarantees: every count at its least, the alignment at its most.
constexpr GLLimits GL41Minimums() { return {16384, 60, 256, 12, 8, 8, 256, 16384, 16}; }

// The current context's own values.
GLLimits QueryGLLimits();

// The limits an instance plans with: the current context's, or GL 4.1's minimums where those
// are smaller when the environment variable VYR_GL_LIMITS is "minimum".
GLLimits PlanningLimits();

// Each count the smaller of the two, the alignment the larger.
GLLimits Narrowest(const GLLimits& a, const GLLimits& b);

}  // namespace vyr::gpu
