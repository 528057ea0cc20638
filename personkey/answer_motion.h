#pragma once
// How far the picture has moved since the picture the network's answer was read from: the
// answer in use and the one being worked on (spread over frames, it is read from the picture
// of its first frame) each carry their own motion, composed frame by frame from the
// picture's motion, so the carried answer can be moved to where the person is now.
#include <GL/glew.h>

#include "framework/gpu/render_target.h"
#include "kit/ffglex/FFGLScreenQuad.h"
#include "personkey/motion_passes.h"

namespace vyr::personkey {

class AnswerMotion {
 public:
  bool Init() { return compose_.Init(); }
  void Clean();
  // Nothing has moved since either answer's picture.
  void Restart() { shownMoved_ = pendingMoved_ = false; }

  // One frame on: `frameMotion` (PictureMotion's, 0 for none) moves both answers' pictures;
  // `starts` a new answer is read from this frame's picture; `finished` the answer being
  // worked on is the one in use from this frame. False when a target cannot be made.
  bool Step(const ffglex::FFGLScreenQuad& quad, GLuint frameMotion, int width, int height, bool starts, bool finished);
  // The motion since the picture of the answer in use (as PictureMotion's); 0 for none.
  GLuint Shown() const { return shownMoved_ ? shown_.Texture() : 0; }

 private:
  // `field` carried on by `frameMotion`, through the spare target.
  void Carry(const ffglex::FFGLScreenQuad& quad, GLuint frameMotion, gpu::RenderTarget& field, bool& moved);

  MotionComposePass compose_;
  gpu::RenderTarget shown_;
  gpu::RenderTarget pending_;
  gpu::RenderTarget spare_;
  bool shownMoved_ = false;
  bool pendingMoved_ = false;
};

}  // namespace vyr::personkey
