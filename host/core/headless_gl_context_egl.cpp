#include "host/core/headless_gl_context.h"

#include <GL/glew.h>
#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace vyr::host {

namespace {

constexpr EGLint kPlatformSurfacelessMesa = 0x31DD;  // EGL_PLATFORM_SURFACELESS_MESA

// GLEW, built for GLX, reports "no GLX display" under EGL after it has loaded every
// core entry point; that result counts as success when the entry points are there.
bool InitGlew(std::string* error) {
  glewExperimental = GL_TRUE;
  GLenum result = glewInit();
  if (result != GLEW_OK && !(result == 4 && glGenFramebuffers && glCreateProgram && glGenVertexArrays)) {
    *error = "glewInit failed with code " + std::to_string(result);
    return false;
  }
  return true;
}

}  // namespace

HeadlessGLContext::~HeadlessGLContext() { Destroy(); }

bool HeadlessGLContext::Create(std::string* error) {
  Destroy();
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) {
    *error = "eglGetPlatformDisplayEXT is not available";
    return false;
  }
  EGLDisplay display = getPlatformDisplay(kPlatformSurfacelessMesa, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
    *error = "no EGL surfaceless display (is Mesa's libegl-mesa0 installed?)";
    return false;
  }
  display_ = display;
  if (!eglBindAPI(EGL_OPENGL_API)) {
    *error = "eglBindAPI(EGL_OPENGL_API) failed";
    Destroy();
    return false;
  }
  const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // Surfaceless contexts need no config; take one when offered, else none.
  if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) config = nullptr;
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 4,
                                      EGL_CONTEXT_MINOR_VERSION, 1,
                                      EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                      EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT) {
    *error = "eglCreateContext for OpenGL 4.1 core failed";
    Destroy();
    return false;
  }
  context_ = context;
  if (!MakeCurrent()) {
    *error = "eglMakeCurrent without a surface failed";
    Destroy();
    return false;
  }
  if (!InitGlew(error)) {
    Destroy();
    return false;
  }
  return true;
}

bool HeadlessGLContext::MakeCurrent() {
  if (!context_) return false;
  return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context_)) == EGL_TRUE;
}

void HeadlessGLContext::Destroy() {
  if (context_) {
    if (eglGetCurrentContext() == context_) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, static_cast<EGLContext>(context_));
    context_ = nullptr;
  }
  // The display is shared process-wide by EGL; terminating it would end other contexts too.
  display_ = nullptr;
}

}  // namespace vyr::host
