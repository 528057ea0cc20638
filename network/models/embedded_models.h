#pragma once
// The model files, embedded in the binary at build time.
#include <cstddef>

namespace vyr::network {

enum class PersonModel {
  FullBody,  // input 256x256: whole bodies and people further away
  Fast,      // input 144x256: cheaper, best for upper bodies
};

// Bytes with static storage, aligned to 16; never freed.
struct ModelBytes {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
};

ModelBytes EmbeddedModel(PersonModel model);

// The body-pose models: a person detector over the whole frame, and two landmark models of
// one interface (a 256x256 crop around a body in; landmarks, presence and the crop's
// segmentation out), the full one larger and more precise than the lite one.
enum class PoseModel {
  Detector,      // input 224x224, values in [-1, 1]; outputs Identity (boxes), Identity_1 (scores)
  LandmarkLite,  // input 256x256, RGB in [0, 1]
  LandmarkFull,  // the same interface, about twice the work
};

ModelBytes EmbeddedModel(PoseModel model);

}  // namespace vyr::network
