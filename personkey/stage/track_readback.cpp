#include "personkey/stage/track_readback.h"

#include "framework/gpu/pass_scope.h"
#include "kit/ffglex/FFGLScopedBindings.h"
#include "personkey/stage/stage_track_state.h"

namespace vyr::personkey::stage {

namespace {
constexpr GLsizeiptr kStatusBytes = GLsizeiptr(kTrackSlots * 4 * sizeof(float));
}  // namespace

void TrackReadback::Reset() {
  for (Read& read : reads_) {
    read.fence.Reset();
    read.buffer.Reset();
  }
  next_ = 0;
  liveSlots_ = 0;
}

void TrackReadback::TakeFinished() {
  // The older read first, so the newer one's answer is what stays.
  for (int k = 0; k < 2; ++k) {
    Read& read = reads_[(next_ + k) % 2];
    if (!read.fence || !read.fence.Passed()) continue;
    read.fence.Reset();
    glBindBuffer(GL_PIXEL_PACK_BUFFER, read.buffer.Name());
    const auto* texels = static_cast<const float*>(glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, kStatusBytes, GL_MAP_READ_BIT));
    if (texels) {
      uint32_t live = 0;
      for (int slot = 0; slot < kTrackSlots; ++slot) {
        if (texels[slot * 4] > 0.5f) live |= 1u << slot;
      }
      liveSlots_ = live;
      glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  }
}

void TrackReadback::Request(const gpu::RenderTarget& trackState) {
  TakeFinished();
  Read& read = reads_[next_];
  if (read.fence) return;  // both reads still running: skip this frame's
  // Rows packed as written, whatever the host's pixel store says, into our own pack buffer.
  const ffglex::ScopedDefaultPixelStore tightlyPacked;
  if (!read.buffer) {
    read.buffer = ffglex::GLBuffer::Make();
    glBindBuffer(GL_PIXEL_PACK_BUFFER, read.buffer.Name());
    glBufferData(GL_PIXEL_PACK_BUFFER, kStatusBytes, nullptr, GL_STREAM_READ);
  } else {
    glBindBuffer(GL_PIXEL_PACK_BUFFER, read.buffer.Name());
  }
  {
    gpu::PassScope scope(trackState);
    glReadPixels(kStatusField, 0, 1, kTrackSlots, GL_RGBA, GL_FLOAT, nullptr);
  }
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  read.fence = ffglex::GLFenceSync::AfterCommandsSoFar();
  next_ ^= 1;
}

}  // namespace vyr::personkey::stage
