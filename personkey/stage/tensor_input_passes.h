#pragma once
// The passes that write a network's input tensor (layer 0 of its array texture, owned by
// the network): the detector's letterboxed frame and a track's crop for the landmark model.
#include <GL/glew.h>

#include "framework/passes/pass_unit.h"
#include "kit/ffglex/FFGLObject.h"
#include "kit/ffglex/FFGLScreenQuad.h"
#include "personkey/stage/stage_picture.h"

namespace vyr::personkey::stage {

// A framebuffer on layer 0 of an array texture someone else owns; made again when the
// texture changes. Owns only the framebuffer.
class TensorLayerTarget {
 public:
  // False when GL cannot make a complete framebuffer on it.
  bool Attach(GLuint arrayTexture, int width, int height);
  void Reset();
  GLuint Framebuffer() const { return framebuffer_.Name(); }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  ffglex::GLFramebuffer framebuffer_;
  GLuint texture_ = 0;
  int width_ = 0, height_ = 0;
};

class DetectorInputPass : public passes::PassUnit {
 public:
  bool Init();
  void Run(const ffglex::FFGLScreenQuad& quad, const StagePicture& picture, const TensorLayerTarget& target);
};

class CropPass : public passes::PassUnit {
 public:
  bool Init();
  // The crop of `slot` in `trackState`.
  void Run(const ffglex::FFGLScreenQuad& quad, const StagePicture& picture, GLuint trackState, int slot,
           const TensorLayerTarget& target);
};

}  // namespace vyr::personkey::stage
