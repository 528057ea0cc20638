/*
 * Makes the sampler and gives it linear minification and magnification, which need no mipmap
 * levels, and edge clamping on S and T. When GL yields no sampler, it is returned empty without
 * parameter calls.
 */
#include "framework/gpu/picture_sampler.h"

namespace vyr::gpu {

ffglex::GLSampler MakePictureSampler() {
  ffglex::GLSampler sampler = ffglex::GLSampler::Make();
  if (!sampler) return sampler;
  glSamplerParameteri(sampler.Name(), GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(sampler.Name(), GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(sampler.Name(), GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(sampler.Name(), GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return sampler;
}

}  // namespace vyr::gpu
