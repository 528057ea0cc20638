#pragma once
// The host's picture as the stage passes sample it.
#include <GL/glew.h>

namespace vyr::personkey::stage {

struct StagePicture {
  GLuint texture = 0;           // premultiplied RGBA, origin bottom-left
  float maxUV[2] = {1, 1};      // its visible part
  float halfTexel[2] = {0, 0};  // half a texel of it, in texture coordinates
  float aspect = 1;             // width over height of the visible part
};

}  // namespace vyr::personkey::stage
