#pragma once
// Two triangles covering clip space, vertices interleaved as (u, v, x, y, z): attribute 1
// is the texture coordinate (offset 0), attribute 0 the position (offset 8), stride 20.
// Texture coordinate (0, 0) is the bottom-left corner. Owns one VAO and one VBO from
// Initialise until Release; the destructor makes no GL call.
#include <GL/glew.h>

namespace ffglex {

class FFGLScreenQuad {
 public:
  FFGLScreenQuad() = default;
  ~FFGLScreenQuad() = default;
  FFGLScreenQuad(const FFGLScreenQuad&) = delete;
  FFGLScreenQuad& operator=(const FFGLScreenQuad&) = delete;

  // Both expect and leave vertex array 0 bound, as the state contract keeps it.
  // Creates the buffers; leaves the array buffer binding at 0.
  bool Initialise();
  // glDrawArrays(GL_TRIANGLES, 0, 6) with the quad's vertex array bound for the call.
  void Draw() const;
  void Release();

  bool IsReady() const { return vertexArray_ != 0; }

 private:
  GLuint vertexArray_ = 0;
  GLuint vertexBuffer_ = 0;
};

}  // namespace ffglex
