#pragma once
// Stand-ins for the stage mode's networks in tracker tests, on scenes of bright upright
// ellipses ("people") over a dark stage: each reads its input tensor back and answers in
// C++ as the real model would for such a scene. The detector finds every bright blob; the
// landmark model keys the blob nearest its crop's centre, exactly, and puts the auxiliary
// hip at the blob's centre and the top above it; the selfie answer keys a given mask.
// Test-only: they read back and wait.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kit/ffglex/FFGLObject.h"
#include "kit/ffglex/FFGLScopedBindings.h"
#include "personkey/stage/detector_decoding.h"
#include "personkey/stage/landmark_outputs.h"
#include "personkey/stage/stage_network.h"
#include "tests/support/stage_tensor_textures.h"

namespace vyr::test {

// A bright blob of a thresholded tensor: its pixels, centre and extent.
struct Blob {
  std::vector<int> pixels;  // y * size + x
  float cx = 0, cy = 0, left = 0, right = 0, top = 0, bottom = 0;
};

inline std::vector<Blob> FindBlobs(const std::vector<bool>& bright, int size, int minPixels) {
  std::vector<Blob> blobs;
  std::vector<bool> seen(bright.size(), false);
  for (int start = 0; start < int(bright.size()); ++start) {
    if (!bright[size_t(start)] || seen[size_t(start)]) continue;
    Blob blob;
    std::vector<int> stack = {start};
    seen[size_t(start)] = true;
    while (!stack.empty()) {
      const int p = stack.back();
      stack.pop_back();
      blob.pixels.push_back(p);
      const int x = p % size, y = p / size;
      const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
      for (const auto& n : next) {
        if (n[0] < 0 || n[1] < 0 || n[0] >= size || n[1] >= size) continue;
        const int q = n[1] * size + n[0];
        if (bright[size_t(q)] && !seen[size_t(q)]) {
          seen[size_t(q)] = true;
          stack.push_back(q);
        }
      }
    }
    if (int(blob.pixels.size()) < minPixels) continue;
    blob.left = blob.top = 1e9f;
    blob.right = blob.bottom = -1e9f;
    for (int p : blob.pixels) {
      const float x = float(p % size) + 0.5f, y = float(p / size) + 0.5f;
      blob.cx += x;
      blob.cy += y;
      blob.left = std::min(blob.left, x - 0.5f);
      blob.right = std::max(blob.right, x + 0.5f);
      blob.top = std::min(blob.top, y - 0.5f);
      blob.bottom = std::max(blob.bottom, y + 0.5f);
    }
    blob.cx /= float(blob.pixels.size());
    blob.cy /= float(blob.pixels.size());
    blobs.push_back(std::move(blob));
  }
  return blobs;
}

// Shared by both stand-ins: an input tensor of one layer and a way to read it.
class FakeNetworkBase : public personkey::stage::StageNetwork {
 public:
  explicit FakeNetworkBase(int size) : size_(size) {
    input_ = TensorTexture(size, size, 4, std::vector<float>(size_t(size) * size_t(size) * 4, 0.0f));
    reader_ = ffglex::GLFramebuffer::Make();
    ffglex::ScopedFBOBinding binding(reader_.Name());
    glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, input_.Name(), 0, 0);
  }
  GLuint InputTensor() const override { return input_.Name(); }
  int InputSize() const override { return size_; }
  GLuint Output(int index) const override { return outputs_[size_t(index)].Name(); }
  int Runs() const { return runs_; }

 protected:
  // Channel 0 of the input, row 0 the top, above `threshold`.
  std::vector<bool> BrightInput(float threshold) {
    ++runs_;
    const std::vector<float> texels = ReadFramebuffer(reader_.Name(), size_, size_);
    std::vector<bool> bright(size_t(size_) * size_t(size_));
    for (size_t i = 0; i < bright.size(); ++i) bright[i] = texels[i * 4] > threshold;
    return bright;
  }

  int size_;
  ffglex::GLTexture input_;
  ffglex::GLFramebuffer reader_;
  std::vector<ffglex::GLTexture> outputs_;
  int runs_ = 0;
};

// Bodies' circles reach this part of their blob's height from the centre.
constexpr float kFakeBodyRadius = 0.55f;

class FakeDetector : public FakeNetworkBase {
 public:
  FakeDetector() : FakeNetworkBase(personkey::stage::kDetectorInputSize) {}
  // A blind detector finds nobody, as the real one misses a bent-over body.
  bool blind = false;
  bool Run() override {
    using namespace personkey::stage;
    std::vector<Blob> blobs = FindBlobs(BrightInput(0.3f), size_, 6);
    if (blind) blobs.clear();
    std::vector<float> boxes(size_t(kAnchorCount) * kDetectionValues, 0.0f), scores(size_t(kAnchorCount), -100.0f);
    const float s = float(size_);
    for (const Blob& blob : blobs) {
      // The stride-8 anchor under the blob's centre answers for it.
      const int col = std::clamp(int(blob.cx / 8.0f), 0, 27), row = std::clamp(int(blob.cy / 8.0f), 0, 27);
      const int anchor = 2 * (row * 28 + col);
      const Point a = DetectorAnchors()[size_t(anchor)];
      const float height = blob.bottom - blob.top;
      const float values[kDetectionValues] = {
          (blob.left + blob.right) / 2 - a.x * s, (blob.top + blob.bottom) / 2 - a.y * s, blob.right - blob.left, height,
          blob.cx - a.x * s, blob.cy - a.y * s, blob.cx - a.x * s, blob.cy - kFakeBodyRadius * height - a.y * s,
          0, 0, 0, 0};
      std::copy(values, values + kDetectionValues, &boxes[size_t(anchor) * kDetectionValues]);
      scores[size_t(anchor)] = 5.0f;
    }
    outputs_.clear();
    outputs_.push_back(TensorTexture(kAnchorCount, 1, kDetectionValues, boxes));
    outputs_.push_back(TensorTexture(kAnchorCount, 1, 1, scores));
    return true;
  }
};

class FakeLandmarkModel : public FakeNetworkBase {
 public:
  FakeLandmarkModel() : FakeNetworkBase(personkey::stage::kLandmarkInputSize) {}
  bool Run() override {
    using namespace personkey::stage;
    const std::vector<Blob> blobs = FindBlobs(BrightInput(0.5f), size_, 30);
    const float centre = float(size_) / 2;
    const Blob* body = nullptr;
    float nearest = 1e9f;
    for (const Blob& blob : blobs) {
      const float d = std::hypot(blob.cx - centre, blob.cy - centre);
      if (d < nearest) nearest = d, body = &blob;
    }
    std::vector<float> landmarks(size_t(kLandmarkPoints) * kValuesPerPoint, 0.0f);
    std::vector<float> logits(size_t(kSegmentationSize) * kSegmentationSize, -12.0f);
    float presence = 0.05f;
    if (body) {
      presence = 0.95f;
      const float height = body->bottom - body->top;
      landmarks[kAuxiliaryHip * kValuesPerPoint] = body->cx;
      landmarks[kAuxiliaryHip * kValuesPerPoint + 1] = body->cy;
      landmarks[kAuxiliaryTop * kValuesPerPoint] = body->cx;
      landmarks[kAuxiliaryTop * kValuesPerPoint + 1] = body->cy - kFakeBodyRadius * height;
      for (int p : body->pixels) logits[size_t(p)] = 12.0f;
    }
    outputs_.clear();
    outputs_.push_back(TensorTexture(1, 1, int(landmarks.size()), landmarks));
    outputs_.push_back(TensorTexture(1, 1, 1, {presence}));
    outputs_.push_back(TensorTexture(kSegmentationSize, kSegmentationSize, 1, logits));
    return true;
  }
};

// A whole-frame selfie answer that keys exactly the given frame-shaped mask (rows up the
// frame, one value a texel).
class FakeWholeFrameMatte : public personkey::stage::WholeFrameMatte {
 public:
  void SetMask(int width, int height, const std::vector<float>& mask) {
    texture_ = ffglex::GLTexture::Make();
    glBindTexture(GL_TEXTURE_2D, texture_.Name());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, width, height, 0, GL_RED, GL_FLOAT, mask.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  GLuint Probability(const personkey::stage::StagePicture&) override {
    ++asked_;
    return texture_.Name();
  }
  int Asked() const { return asked_; }

 private:
  ffglex::GLTexture texture_;
  int asked_ = 0;
};

}  // namespace vyr::test
