#pragma once
// Network tensors as the runner stores them, made from values, and framebuffers read back:
// for the stage passes' tests, benchmarks and the networks standing in for the runner.
#include <GL/glew.h>

#include <vector>

#include "kit/ffglex/FFGLObject.h"
#include "kit/ffglex/FFGLScopedBindings.h"

namespace vyr::test {

// A tensor [height, width, channels] (row 0 first) as an RGBA32F array texture: texel
// (x, y) the tensor's pixel (x, y), four channels a layer, nearest filtering.
inline ffglex::GLTexture TensorTexture(int width, int height, int channels, const std::vector<float>& hwc) {
  const int layers = (channels + 3) / 4;
  std::vector<float> texels(size_t(width) * size_t(height) * size_t(layers) * 4, 0.0f);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < channels; ++c) {
        const size_t texel = (size_t(c / 4) * size_t(height) + size_t(y)) * size_t(width) + size_t(x);
        texels[texel * 4 + size_t(c % 4)] = hwc[(size_t(y) * size_t(width) + size_t(x)) * size_t(channels) + size_t(c)];
      }
    }
  }
  ffglex::GLTexture texture = ffglex::GLTexture::Make();
  glBindTexture(GL_TEXTURE_2D_ARRAY, texture.Name());
  glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA32F, width, height, layers, 0, GL_RGBA, GL_FLOAT, texels.data());
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
  return texture;
}

// RGBA float texels of a framebuffer's first colour attachment, rows bottom first.
inline std::vector<float> ReadFramebuffer(GLuint framebuffer, int width, int height) {
  std::vector<float> texels(size_t(width) * size_t(height) * 4);
  ffglex::ScopedFBOBinding binding(framebuffer);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, texels.data());
  return texels;
}

}  // namespace vyr::test
