/*
 * Owns the host's GL objects for one plugin frame: an input texture and an output framebuffer with
 * an RGBA16F colour texture and a depth-stencil renderbuffer. UploadInput stores the picture in GL
 * row order in inputRows_, and UploadRows sends it in the texture's present format. SetInputRange
 * can reallocate the texture as RGBA32F or RGBA8 and re-send inputRows_, which is why the last
 * picture is kept. FillInputPadding and SetStaleInputFiltering change that same texture, and
 * ReadOutput reads the output as floats and flips it back. Create comes first; Destroy resets the
 * range and stale levels, but not topLeftOrigin_.
 */
#include "host/core/frame_host.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstring>

namespace vyr::host {

namespace {

// Source row y goes to destination row rows-1-y; with 3 rows, 0 goes to 2, 1 stays at 1 and 2 goes
// to 0. The buffers must not overlap, since memcpy is used.
void FlipRows(const void* source, void* destination, int rowBytes, int rows) {
  const auto* from = static_cast<const uint8_t*>(source);
  auto* to = static_cast<uint8_t*>(destination);
  for (int y = 0; y < rows; ++y)
    std::memcpy(to + static_cast<size_t>(rows - 1 - y) * rowBytes, from + static_cast<size_t>(y) * rowBytes, rowBytes);
}

// A null data pointer only allocates level 0. With a non-mipmap minifying filter, that single
// level makes the texture complete.
GLuint MakeTexture(GLenum internalFormat, int width, int height, GLenum type) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, GL_RGBA, type, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

}  // namespace

bool FrameHost::Create(const FrameHostSize& size, std::string* error) {
  Destroy();
  size_ = size;
  // A hardware size of 0 means the same as the picture.
  if (size_.inputHardwareWidth == 0) size_.inputHardwareWidth = size_.inputWidth;
  if (size_.inputHardwareHeight == 0) size_.inputHardwareHeight = size_.inputHeight;
  if (size_.inputWidth < 1 || size_.inputHeight < 1 || size_.outputWidth < 1 || size_.outputHeight < 1 ||
      size_.inputHardwareWidth < size_.inputWidth || size_.inputHardwareHeight < size_.inputHeight) {
    *error = "frame sizes must be positive (and the allocated input at least the input)";
    return false;
  }
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (size_.inputHardwareWidth > maxSize || size_.inputHardwareHeight > maxSize || size_.outputWidth > maxSize ||
      size_.outputHeight > maxSize) {
    *error = "frame size above the GL limit of " + std::to_string(maxSize);
    return false;
  }
  // Destroy has just reset range_ to kBytes, which matches this RGBA8 allocation.
  inputTexture_ = MakeTexture(GL_RGBA8, size_.inputHardwareWidth, size_.inputHardwareHeight, GL_UNSIGNED_BYTE);
  outputTexture_ = MakeTexture(GL_RGBA16F, size_.outputWidth, size_.outputHeight, GL_FLOAT);
  glGenRenderbuffers(1, &outputStencil_);
  glBindRenderbuffer(GL_RENDERBUFFER, outputStencil_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size_.outputWidth, size_.outputHeight);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glGenFramebuffers(1, &outputFramebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, outputFramebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, outputTexture_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, outputStencil_);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    *error = "the output framebuffer is incomplete";
    // Destroy frees the textures and renderbuffer already made, not only the framebuffer.
    Destroy();
    return false;
  }
  // Padding of a larger allocation starts transparent, not undefined.
  if (size_.inputHardwareWidth != size_.inputWidth || size_.inputHardwareHeight != size_.inputHeight) {
    // The whole allocation is zeroed, for example 2048x2048 around a 1920x1080 picture; the
    // picture area is overwritten on upload.
    std::vector<uint8_t> zeros(static_cast<size_t>(size_.inputHardwareWidth) * size_.inputHardwareHeight * 4, 0);
    glBindTexture(GL_TEXTURE_2D, inputTexture_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size_.inputHardwareWidth, size_.inputHardwareHeight, GL_RGBA,
                    GL_UNSIGNED_BYTE, zeros.data());
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  return true;
}

void FrameHost::Destroy() {
  if (outputFramebuffer_) glDeleteFramebuffers(1, &outputFramebuffer_);
  if (outputStencil_) glDeleteRenderbuffers(1, &outputStencil_);
  if (outputTexture_) glDeleteTextures(1, &outputTexture_);
  if (inputTexture_) glDeleteTextures(1, &inputTexture_);
  outputFramebuffer_ = outputTexture_ = inputTexture_ = outputStencil_ = 0;
  staleLevelsMade_ = false;
  range_ = InputRange::kBytes;
  inputRows_.clear();
}

void FrameHost::UploadInput(const std::vector<uint8_t>& rgba) {
  const int rowBytes = size_.inputWidth * 4;
  // `rgba` must hold at least inputWidth*inputHeight*4 bytes; only the picture is kept, not the
  // padding.
  inputRows_.resize(static_cast<size_t>(rowBytes) * size_.inputHeight);
  if (topLeftOrigin_) inputRows_.assign(rgba.begin(), rgba.begin() + long(inputRows_.size()));
  else FlipRows(rgba.data(), inputRows_.data(), rowBytes, size_.inputHeight);
  UploadRows();
}

void FrameHost::UploadRows() const {
  // This is set on every upload rather than trusting the alignment left by other code.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, inputTexture_);
  // Both float ranges rebuild their floats from the stored bytes on each upload.
  if (range_ != InputRange::kBytes) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size_.inputWidth, size_.inputHeight, GL_RGBA, GL_FLOAT,
                    DoubledTexels().data());
  } else {
    // Only the picture area is written; the padding keeps what it had.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size_.inputWidth, size_.inputHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                    inputRows_.data());
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

std::vector<float> FrameHost::DoubledTexels() const {
  std::vector<float> texels(inputRows_.size());
  for (size_t i = 0; i < inputRows_.size(); i += 4) {
    const float alpha = float(inputRows_[i + 3]) / 255.0f;
    for (size_t c = 0; c < 3; ++c) {
      const float doubled = 2.0f * float(inputRows_[i + c]) / 255.0f;
      // For example, byte 200 with alpha 255 doubles to 1.569; kClipped makes it 1.0 and
      // kOverBright keeps 1.569. Byte 100 with alpha 128 (0.502) gives 0.784, which is clipped to
      // 0.502.
      texels[i + c] = range_ == InputRange::kClipped ? std::min(doubled, alpha) : doubled;
    }
    texels[i + 3] = alpha;
  }
  return texels;
}

void FrameHost::SetInputRange(InputRange range) {
  if (range == range_) return;
  // Only a move between kBytes and a float range changes the format; kClipped to kOverBright stays
  // RGBA32F and only re-sends the picture.
  const bool formatChanges = (range == InputRange::kBytes) != (range_ == InputRange::kBytes);
  range_ = range;
  if (!formatChanges) {
    if (!inputRows_.empty()) UploadRows();
    return;
  }
  const bool on = range != InputRange::kBytes;
  // A new format: the padding starts transparent again and the picture goes in anew.
  const int width = size_.inputHardwareWidth, height = size_.inputHardwareHeight;
  const std::vector<float> zeros(static_cast<size_t>(width) * height * 4, 0.0f);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, inputTexture_);
  // Reallocating level 0 wipes any earlier FillInputPadding colour as well as the picture; zero
  // floats are valid data for either internal format.
  glTexImage2D(GL_TEXTURE_2D, 0, on ? GL_RGBA32F : GL_RGBA8, width, height, 0, GL_RGBA, GL_FLOAT, zeros.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  // Stale levels in the other format would leave a mipmapped texture incomplete: remake them.
  staleLevelsMade_ = false;
  if (!inputRows_.empty()) UploadRows();
}

FFGLTextureStruct FrameHost::InputTexture() const {
  FFGLTextureStruct texture{};
  texture.Width = static_cast<uint32_t>(size_.inputWidth);
  texture.Height = static_cast<uint32_t>(size_.inputHeight);
  texture.HardwareWidth = static_cast<uint32_t>(size_.inputHardwareWidth);
  texture.HardwareHeight = static_cast<uint32_t>(size_.inputHardwareHeight);
  texture.Handle = inputTexture_;
  return texture;
}

void FrameHost::FillInputPadding(const std::array<uint8_t, 4>& rgba) {
  const int width = size_.inputHardwareWidth, height = size_.inputHardwareHeight;
  if (width == size_.inputWidth && height == size_.inputHeight) return;
  // One buffer the size of the whole texture serves as the source for both strips, each of which
  // is smaller.
  std::vector<uint8_t> fill(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < fill.size(); i += 4) std::copy(rgba.begin(), rgba.end(), fill.begin() + long(i));
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, inputTexture_);
  // The picture takes GL rows 0 to inputHeight - 1 in either orientation.
  if (width > size_.inputWidth) {
    // This is the right strip, covering every row, including the corner.
    glTexSubImage2D(GL_TEXTURE_2D, 0, size_.inputWidth, 0, width - size_.inputWidth, height, GL_RGBA, GL_UNSIGNED_BYTE,
                    fill.data());
  }
  if (height > size_.inputHeight) {
    // This is the strip above the picture in GL rows, at full width; the corner is written again
    // with the same colour.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, size_.inputHeight, width, height - size_.inputHeight, GL_RGBA,
                    GL_UNSIGNED_BYTE, fill.data());
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

void FrameHost::SetStaleInputFiltering(bool on) {
  glBindTexture(GL_TEXTURE_2D, inputTexture_);
  if (on && !staleLevelsMade_) {
    // Every level below the first, in a colour of its own, so the texture is complete.
    int width = size_.inputHardwareWidth, height = size_.inputHardwareHeight;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Halving continues down to 1x1; for 4x2, level 1 is 2x1 and level 2 is 1x1.
    for (int level = 1; width > 1 || height > 1; ++level) {
      width = std::max(width / 2, 1);
      height = std::max(height / 2, 1);
      // The shade is 40 times the level, truncated to a byte: level 1 is 40 and level 2 is 80.
      const uint8_t shade = uint8_t(40 * level);
      std::vector<uint8_t> stale(static_cast<size_t>(width) * height * 4, shade);
      for (size_t i = 3; i < stale.size(); i += 4) stale[i] = 255;
      // Each level uses level 0's present internal format, matching what SetInputRange allocated.
      glTexImage2D(GL_TEXTURE_2D, level, range_ != InputRange::kBytes ? GL_RGBA32F : GL_RGBA8, width, height, 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, stale.data());
    }
    staleLevelsMade_ = true;
  }
  // When on, minification samples the stale levels instead of the picture. When off, LINEAR
  // ignores the levels, which stay allocated.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, on ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, on ? GL_NEAREST : GL_LINEAR);
  glBindTexture(GL_TEXTURE_2D, 0);
}

FFGLViewportStruct FrameHost::OutputViewport() const {
  return FFGLViewportStruct{0, 0, static_cast<uint32_t>(size_.outputWidth), static_cast<uint32_t>(size_.outputHeight)};
}

// GL_FRAMEBUFFER sets both the draw and the read binding.
void FrameHost::BindOutput() const {
  glBindFramebuffer(GL_FRAMEBUFFER, outputFramebuffer_);
  glViewport(0, 0, size_.outputWidth, size_.outputHeight);
}

void FrameHost::ClearOutput() const {
  BindOutput();
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

void FrameHost::ReadOutput(std::vector<float>* rgba) const {
  // The stride is in bytes for FlipRows: 16 bytes a pixel.
  const int rowBytes = size_.outputWidth * 4 * static_cast<int>(sizeof(float));
  std::vector<float> glRows(static_cast<size_t>(size_.outputWidth) * size_.outputHeight * 4);
  BindOutput();
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, size_.outputWidth, size_.outputHeight, GL_RGBA, GL_FLOAT, glRows.data());
  if (topLeftOrigin_) {
    *rgba = std::move(glRows);
    return;
  }
  rgba->resize(glRows.size());
  FlipRows(glRows.data(), rgba->data(), rowBytes, size_.outputHeight);
}

}  // namespace vyr::host
