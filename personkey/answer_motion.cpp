/*
 * Advances two motion fields each frame, one for the answer in use and one for the answer being
 * worked on. Each field is moved by composing the frame's motion into the spare target, and the
 * spare is then swapped in as the new field. Step also keeps the three targets sized to the
 * picture and applies the start and finish flags.
 */
#include "personkey/answer_motion.h"

#include <utility>

namespace vyr::personkey {

void AnswerMotion::Clean() {
  compose_.Clean();
  shown_.Destroy();
  pending_.Destroy();
  spare_.Destroy();
  Restart();
}

bool AnswerMotion::Step(const ffglex::FFGLScreenQuad& quad, GLuint frameMotion, int width, int height, bool starts,
                        bool finished) {
  // Only spare_ is tested because all three targets are destroyed and created together. A size
  // change also drops the motion carried so far.
  const bool sized = spare_.Exists() && int(spare_.Width()) == width && int(spare_.Height()) == height;
  if (!sized) {
    Restart();
    // A target that exists is not made again: all go first, for a picture of another size.
    shown_.Destroy();
    pending_.Destroy();
    spare_.Destroy();
    if (!shown_.Create(uint32_t(width), uint32_t(height), GL_RGBA32F) ||
        !pending_.Create(uint32_t(width), uint32_t(height), GL_RGBA32F) ||
        !spare_.Create(uint32_t(width), uint32_t(height), GL_RGBA32F)) {
      // Leaving spare_ empty makes the next Step see the targets as unsized and try creating them
      // again.
      spare_.Destroy();
      return false;
    }
  }
  if (starts) {
    pendingMoved_ = false;
  } else {
    Carry(quad, frameMotion, pending_, pendingMoved_);
  }
  if (finished) {
    // The finished answer's field becomes the one in use, and its moved flag goes with it. Pending
    // restarts with no motion.
    std::swap(shown_, pending_);
    shownMoved_ = std::exchange(pendingMoved_, false);
  } else {
    Carry(quad, frameMotion, shown_, shownMoved_);
  }
  return true;
}

void AnswerMotion::Carry(const ffglex::FFGLScreenQuad& quad, GLuint frameMotion, gpu::RenderTarget& field,
                         bool& moved) {
  // With no frame motion, the field and its flag stay as they are.
  if (!frameMotion) return;
  // An unmoved field passes 0, so the composition starts from this frame's motion alone. After the
  // swap, the old field becomes the next spare.
  compose_.Run(quad, frameMotion, moved ? field.Texture() : 0, spare_);
  std::swap(field, spare_);
  moved = true;
}

}  // namespace vyr::personkey
