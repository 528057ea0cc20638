#pragma once
// A sampler object for reading a host's picture as the passes expect it: linear, without
// mipmaps, clamped to the edge, whatever filtering the host gave its own texture (nearest,
// or mipmap levels it never filled). Needs a current context; empty when GL could not make one.
#include "kit/ffglex/FFGLObject.h"

namespace vyr::gpu {

ffglex::GLSampler MakePictureSampler();

}  // namespace vyr::gpu
