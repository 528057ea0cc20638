#pragma once
// An OpenGL 4.1 core context with no window, made current on the calling thread, with
// GLEW's entry points loaded. Linux: EGL on Mesa's surfaceless platform.
#include <string>

namespace vyr::host {

class HeadlessGLContext {
 public:
  HeadlessGLContext() = default;
  ~HeadlessGLContext();
  HeadlessGLContext(const HeadlessGLContext&) = delete;
  HeadlessGLContext& operator=(const HeadlessGLContext&) = delete;

  // Creates the context and makes it current. On failure returns false and says why in *error.
  bool Create(std::string* error);
  // Makes this context current on the calling thread (after another one was).
  bool MakeCurrent();
  void Destroy();
  bool IsValid() const { return context_ != nullptr; }

  // "4.5 (Core Profile) Mesa ..." and the renderer name, for reports.
  std::string VersionString() const;
  std::string RendererString() const;

 private:
  void* display_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace vyr::host
