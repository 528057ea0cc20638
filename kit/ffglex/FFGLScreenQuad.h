#pragma once
// Two triangles covering clip space, vertices interleaved as (u, v, x, y, z): attribute 1
// is the texture coordinate (offset 0), attribute 0 the position (offset 8), stride 20.
// Texture coordinate (0, 0) is the bottom-left corner. Move-only; owns one VAO and one VBO
// from Initialise until Release or destruction.
#include <GL/glew.h>

#include "kit/ffglex/FFGLObject.h"

namespace ffglex {

class FFGLScreenQuad {
 public:
  // Both expect and leave vertex array 0 bound, as the state contract keeps it.
  // Creates the buffers; leaves the array buffer binding at 0.
  bool Initialise();
  // glDrawArrays(GL_TRIANGLES, 0, 6) with the quad's vertex array bound for the call.
  void Draw() const;
  void Release();

  bool IsReady() const { return bool(vertexArray_); }

 private:
  GLVertexArray vertexArray_;
  GLBuffer vertexBuffer_;
};

}  // namespace ffglex
