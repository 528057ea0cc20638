/*
 * Each PassScope constructor saves the viewport and, offscreen, the framebuffers (from the frame's
 * guard inside a frame), then sets the scissor test to its kind's rule and notes whether it
 * switched it. BindTexture records, per unit, the targets it bound and which units got the picture
 * sampler. The destructor walks those records to unbind, then restores the scissor, the
 * framebuffers and the viewport.
 */
#include "framework/gpu/pass_scope.h"

#include <cstddef>
#include <iterator>

#include "framework/gpu/frame_state_guard.h"

namespace vyr::gpu {

namespace {

// The texture targets a scope binds, each a bit of a unit's record.
constexpr GLenum kScopedTargets[] = {GL_TEXTURE_2D, GL_TEXTURE_2D_ARRAY};

// Maps a target to its bit by position: GL_TEXTURE_2D gives 1, GL_TEXTURE_2D_ARRAY gives 2, and
// anything else gives 0, which BindTexture refuses.
uint8_t TargetBit(GLenum target) {
  for (size_t i = 0; i < std::size(kScopedTargets); ++i) {
    if (kScopedTargets[i] == target) return uint8_t(1u << i);
  }
  return 0;
}

}  // namespace

PassScope::PassScope(const RenderTarget& target)
    : PassScope(target.Framebuffer(), target.Width(), target.Height()) {}

// Delegates so saving and scissor handling happen once, before the first target is bound.
PassScope::PassScope(GLuint framebuffer, uint32_t width, uint32_t height) : PassScope(OffscreenTargets{}) {
  SetTarget(framebuffer, width, height);
}

PassScope::PassScope(OffscreenTargets) : offscreen_(true), previousFramebuffers_(FramebuffersToRestore()) {
  ViewportToRestore(previousViewport_);
  if (ScissorEnabledNow()) {
    SetScissorNow(false);
    scissorSwitched_ = true;
  }
}

// The caller's framebuffers stay bound, so previousFramebuffers_ stays default and the destructor
// never binds it.
PassScope::PassScope(HostFramebuffer host) : offscreen_(false) {
  ViewportToRestore(previousViewport_);
  // With no box given, it draws at the viewport just saved.
  const GLint* box = host.viewport ? host.viewport : previousViewport_;
  glViewport(box[0], box[1], box[2], box[3]);
  // Switches only when the host wants the test and it is off now; if it is already on, nothing is
  // recorded and the destructor leaves it alone.
  if (HostScissorEnabled() && !ScissorEnabledNow()) {
    SetScissorNow(true);
    scissorSwitched_ = true;
  }
}

PassScope::~PassScope() {
  // Counts down from kTextureUnits - 1 to 0; the post-decrement test ends the loop at 0 without
  // reaching a wrapped value.
  for (unsigned unit = kTextureUnits; unit-- > 0;) {
    if (boundTargets_[unit] == 0) continue;
    glActiveTexture(GL_TEXTURE0 + unit);
    for (GLenum target : kScopedTargets) {
      if (boundTargets_[unit] & TargetBit(target)) glBindTexture(target, 0);
    }
  }
  glActiveTexture(GL_TEXTURE0);
  // Stops once no bit remains at or above `unit`; e.g. samplerUnits_ 0b101 visits units 0 to 2 and
  // unbinds 0 and 2.
  for (unsigned unit = 0; samplerUnits_ >> unit; ++unit) {
    if (samplerUnits_ & (1u << unit)) glBindSampler(unit, 0);
  }
  // Undoes the switch: offscreen turned the test off, so it goes back on; into the host's
  // framebuffer turned it on, so it goes off.
  if (scissorSwitched_) SetScissorNow(offscreen_);
  if (offscreen_) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, previousFramebuffers_.draw);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, previousFramebuffers_.read);
  }
  glViewport(previousViewport_[0], previousViewport_[1], previousViewport_[2], previousViewport_[3]);
}

void PassScope::SetTarget(GLuint framebuffer, uint32_t width, uint32_t height) {
  if (!offscreen_) return;
  // GL_FRAMEBUFFER sets both the draw and read bindings, which the destructor restores separately.
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, GLsizei(width), GLsizei(height));
}

void PassScope::BindTexture(unsigned unit, GLuint texture, GLenum target) {
  const uint8_t bit = TargetBit(target);
  // An unsupported target or unit is ignored with no GL call and no record.
  if (unit >= kTextureUnits || bit == 0) return;
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(target, texture);
  glActiveTexture(GL_TEXTURE0);
  boundTargets_[unit] |= bit;
  // The sampler overrides the filtering of whatever the unit holds: it stays with the picture.
  const GLuint sampler = target == GL_TEXTURE_2D ? PictureSamplerFor(texture) : 0;
  const uint32_t unitBit = 1u << unit;
  if (sampler != 0) {
    glBindSampler(unit, sampler);
    samplerUnits_ |= unitBit;
  } else if (samplerUnits_ & unitBit) {
    glBindSampler(unit, 0);
    samplerUnits_ &= ~unitBit;
  }
}

}  // namespace vyr::gpu
