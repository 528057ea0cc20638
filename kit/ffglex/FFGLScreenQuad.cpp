/*
 * Builds the quad's vertex array and buffer, then draws the six vertices with that array bound
 * only for the call. Initialise first frees anything held, so a second call replaces the pair.
 * Draw does nothing until Initialise has succeeded, and Release frees the buffer before the array.
 */
#include "kit/ffglex/FFGLScreenQuad.h"

#include <cstddef>

#include "kit/ffglex/FFGLScopedBindings.h"

namespace ffglex {

namespace {

// (u, v, x, y, z) per vertex.
constexpr GLfloat kVertices[6][5] = {
    {0.0f, 1.0f, -1.0f, 1.0f, 0.0f},  {1.0f, 1.0f, 1.0f, 1.0f, 0.0f},  {0.0f, 0.0f, -1.0f, -1.0f, 0.0f},
    {0.0f, 0.0f, -1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f, 0.0f},  {1.0f, 0.0f, 1.0f, -1.0f, 0.0f},
};
constexpr GLsizei kStride = 5 * sizeof(GLfloat);
constexpr GLuint kPositionAttribute = 0;
constexpr GLuint kUVAttribute = 1;

}  // namespace

bool FFGLScreenQuad::Initialise() {
  Release();
  vertexArray_ = GLVertexArray::Make();
  vertexBuffer_ = GLBuffer::Make();
  // If either object could not be made, both are freed, so IsReady stays false.
  if (!vertexArray_ || !vertexBuffer_) {
    Release();
    return false;
  }
  // Passing 0 as the previous array skips reading it, so the binding goes back to 0 when the scope
  // ends; the attribute setup below is recorded into this vertex array.
  ScopedVAOBinding vaoBinding(vertexArray_.Name(), 0);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_.Name());
  glBufferData(GL_ARRAY_BUFFER, sizeof(kVertices), kVertices, GL_STATIC_DRAW);
  glEnableVertexAttribArray(kUVAttribute);
  glVertexAttribPointer(kUVAttribute, 2, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<const void*>(0));
  glEnableVertexAttribArray(kPositionAttribute);
  // Position starts after the two texture coordinate floats, at byte 8 of each 20-byte vertex.
  glVertexAttribPointer(kPositionAttribute, 3, GL_FLOAT, GL_FALSE, kStride,
                        reinterpret_cast<const void*>(2 * sizeof(GLfloat)));
  // The vertex array keeps the buffer it captured; the array buffer binding is global state.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return true;
}

void FFGLScreenQuad::Draw() const {
  if (!vertexArray_) return;
  ScopedVAOBinding vaoBinding(vertexArray_.Name(), 0);
  glDrawArrays(GL_TRIANGLES, 0, 6);
}

void FFGLScreenQuad::Release() {
  vertexBuffer_.Reset();
  vertexArray_.Reset();
}

}  // namespace ffglex
