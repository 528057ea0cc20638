#pragma once
// What the CPU knows of the tracks: which slots are live, read from the track state through
// a pixel buffer after the frame that wrote it and taken only once its fence has passed, so
// no frame waits for the GPU. The answer is a frame or two old: it decides which slots'
// landmark models run and whether the detector looks, while the GPU state itself decides
// what is keyed. Owns two pixel buffers and their fences; Reset needs the context current.
#include <GL/glew.h>

#include <cstdint>

#include "framework/gpu/render_target.h"
#include "kit/ffglex/FFGLFenceSync.h"
#include "kit/ffglex/FFGLObject.h"

namespace vyr::personkey::stage {

class TrackReadback {
 public:
  // Takes any read that has finished, then starts reading `trackState`'s status column.
  // Drawn from a frame, with no pixel buffer bound.
  void Request(const gpu::RenderTarget& trackState);
  // Bit k set: slot k was live in the newest state read so far.
  uint32_t LiveSlots() const { return liveSlots_; }
  // Forgets every read (the tracks start again).
  void Reset();

 private:
  struct Read {
    ffglex::GLBuffer buffer;
    ffglex::GLFenceSync fence;  // empty: no read under way
  };
  void TakeFinished();

  Read reads_[2];
  int next_ = 0;
  uint32_t liveSlots_ = 0;
};

}  // namespace vyr::personkey::stage
