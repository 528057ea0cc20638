#pragma once
// Saves the host's GL state once when a frame starts and puts it back when the frame ends,
// on every return path. It reads back only what the state contract leaves open: the
// framebuffers, the viewport, the scissor test, the pixel buffers and the sampler objects on
// every unit the framework uses; the selected unit and the textures are at the contract's defaults
// (unit 0, none bound) on entry and the passes leave them so.
// While it lives no sampler object is bound on those units (a host's sampler would override
// the filtering every pass relies on), no pixel buffer is bound (a texture allocation would
// read from it) and the scissor test is off, so it cannot clip the
// offscreen passes; a pass into the host's framebuffer turns the host's back on while it
// draws (see PassScope).
// The passes of the frame restore what the guard knows instead of reading GL again (every
// read can stall a driver that runs GL on another thread): see the functions below.
#include <GL/glew.h>

#include "framework/gpu/texture_units.h"
#include "kit/ffglex/FFGLScopedBindings.h"

namespace vyr::gpu {

class FrameStateGuard {
 public:
  // `callerProgram`: the program current on entry (the kit's main program).
  explicit FrameStateGuard(GLuint callerProgram);
  ~FrameStateGuard();
  FrameStateGuard(const FrameStateGuard&) = delete;
  FrameStateGuard& operator=(const FrameStateGuard&) = delete;

  // The guard of the frame running on this thread; null outside a frame.
  static const FrameStateGuard* Running();

  ffglex::FramebufferBindings HostFramebuffers() const { return framebuffers_; }
  const GLint* HostViewport() const { return viewport_; }
  GLuint CallerProgram() const { return program_; }
  bool HostScissorEnabled() const { return scissor_; }
  // The host's picture of this frame, read through `sampler` (linear, no mipmaps, clamped)
  // by every pass that binds it: a host's texture filters as the host set it up.
  void ReadPictureThrough(GLuint picture, GLuint sampler) {
    picture_ = picture;
    pictureSampler_ = sampler;
  }
  GLuint Picture() const { return picture_; }
  GLuint PictureSampler() const { return pictureSampler_; }
  // The scissor test as it stands now.
  bool ScissorEnabled() const { return scissorOn_; }
  void SetScissor(bool on) const;

 private:
  const FrameStateGuard* outer_;
  ffglex::ScopedPixelBuffersUnbound pixelBuffers_;
  ffglex::FramebufferBindings framebuffers_;
  GLint viewport_[4] = {};
  GLuint program_;
  GLint samplers_[kTextureUnits] = {};
  bool scissor_ = false;
  mutable bool scissorOn_ = false;
  GLuint picture_ = 0;
  GLuint pictureSampler_ = 0;
};

// What a pass puts back: in a frame, what the frame's guard knows; outside one (a pass
// driven on its own) read from GL.
ffglex::FramebufferBindings FramebuffersToRestore();
void ViewportToRestore(GLint box[4]);
GLuint ProgramToRestore();
bool ScissorEnabledNow();
// The host's scissor test: in a frame as the host left it, outside one as it stands.
bool HostScissorEnabled();
// Turns the scissor test on or off, keeping the frame's guard informed.
void SetScissorNow(bool on);
// The sampler object to read `texture` through: in a frame, the picture sampler for the host's
// picture; else 0, its own settings.
GLuint PictureSamplerFor(GLuint texture);

}  // namespace vyr::gpu
