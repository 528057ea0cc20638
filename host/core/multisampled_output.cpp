/*
 * Owns a multisampled RGBA16F renderbuffer attached to a framebuffer of its own. Create builds
 * both and checks completeness. BindAndClear prepares the framebuffer for a plugin to draw into.
 * ResolveInto averages the samples into a single-sample framebuffer of the same size.
 */
#include "host/core/multisampled_output.h"

#include <GL/glew.h>

#include <algorithm>

namespace vyr::host {

bool MultisampledOutput::Create(int width, int height, int samples, std::string* error) {
  Reset();
  GLint maxSamples = 1;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  colour_ = ffglex::GLRenderbuffer::Make();
  glBindRenderbuffer(GL_RENDERBUFFER, colour_.Name());
  // The sample count is clamped, e.g. 8 requested with a maximum of 4 allocates 4.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, std::min(samples, int(maxSamples)), GL_RGBA16F, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  framebuffer_ = ffglex::GLFramebuffer::Make();
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.Name());
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_.Name());
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    *error = "the multisampled output framebuffer is incomplete";
    // An incomplete framebuffer leaves nothing allocated, and Matches stays false.
    Reset();
    return false;
  }
  width_ = width;
  height_ = height;
  return true;
}

void MultisampledOutput::Reset() {
  framebuffer_.Reset();
  colour_.Reset();
  width_ = height_ = 0;
}

void MultisampledOutput::BindAndClear() const {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.Name());
  glViewport(0, 0, width_, height_);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

void MultisampledOutput::ResolveInto(uint32_t framebuffer) const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_.Name());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
  // The source and destination rectangles are equal, as a resolve from a multisampled source
  // requires.
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // Leaves the target bound for both draw and read.
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

}  // namespace vyr::host
