#pragma once
// The person-segmentation model files, embedded in the binary at build time.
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

}  // namespace vyr::network
