/*
 * Creates a 4.1 core context for Windows on a hidden window. The steps are: register the class,
 * create the window, choose its pixel format, and make a throwaway legacy context current so
 * wglCreateContextAttribsARB can be looked up. The core context is then created, the legacy one
 * deleted, the core context made current, and GLEW loaded for it. Every failure calls Destroy,
 * which deletes the context before the window, so a failed Create leaves nothing behind.
 */
#include "host/core/headless_gl_context.h"

#include <windows.h>

#include <GL/glew.h>
#include <GL/wglew.h>

// Windows: WGL needs a window's device context even for off-screen work, so the context lives
// on a hidden window. display_ holds the window; its class has CS_OWNDC, so GetDC returns the
// same device context every time and needs no release.
namespace vyr::host {

namespace {

constexpr wchar_t kWindowClass[] = L"VyrHeadlessGL";

bool RegisterWindowClass() {
  WNDCLASSW windowClass{};
  windowClass.style = CS_OWNDC;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kWindowClass;
  // A class that is already registered counts as success, so a second Create or a second instance
  // in the process still works.
  return RegisterClassW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HDC DeviceContext(void* window) { return GetDC(static_cast<HWND>(window)); }

}  // namespace

HeadlessGLContext::~HeadlessGLContext() { Destroy(); }

bool HeadlessGLContext::Create(std::string* error) {
  Destroy();
  if (!RegisterWindowClass()) {
    *error = "RegisterClassW failed";
    return false;
  }
  // The window is never shown; 64 by 64 only gives it a device context.
  HWND window = CreateWindowExW(0, kWindowClass, L"", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (!window) {
    *error = "CreateWindowExW failed (does wine have a display?)";
    return false;
  }
  display_ = window;
  HDC dc = DeviceContext(display_);
  PIXELFORMATDESCRIPTOR format{};
  format.nSize = sizeof(format);
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 32;
  format.cDepthBits = 24;
  format.cStencilBits = 8;
  format.iLayerType = PFD_MAIN_PLANE;
  const int formatIndex = ChoosePixelFormat(dc, &format);
  // The pixel format is set once, on the new window that each Create makes.
  if (formatIndex == 0 || !SetPixelFormat(dc, formatIndex, &format)) {
    *error = "no OpenGL pixel format for the hidden window";
    Destroy();
    return false;
  }
  // wglCreateContextAttribsARB is reached only through a current context of the old kind.
  HGLRC legacy = wglCreateContext(dc);
  if (!legacy || !wglMakeCurrent(dc, legacy)) {
    if (legacy) wglDeleteContext(legacy);
    *error = "wglCreateContext failed";
    Destroy();
    return false;
  }
  auto createContextAttribs = reinterpret_cast<PFNWGLCREATECONTEXTATTRIBSARBPROC>(
      reinterpret_cast<void*>(wglGetProcAddress("wglCreateContextAttribsARB")));
  const int attributes[] = {WGL_CONTEXT_MAJOR_VERSION_ARB, 4,
                            WGL_CONTEXT_MINOR_VERSION_ARB, 1,
                            WGL_CONTEXT_PROFILE_MASK_ARB, WGL_CONTEXT_CORE_PROFILE_BIT_ARB,
                            WGL_CONTEXT_FLAGS_ARB, WGL_CONTEXT_FORWARD_COMPATIBLE_BIT_ARB,
                            0};
  // No share context is passed, so the core context shares no objects with any other.
  HGLRC core = createContextAttribs ? createContextAttribs(dc, nullptr, attributes) : nullptr;
  // The legacy context is released and deleted in every outcome, before the core context becomes
  // current.
  wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(legacy);
  if (!core) {
    *error = createContextAttribs ? "wglCreateContextAttribsARB for OpenGL 4.1 core failed"
                                  : "wglCreateContextAttribsARB is not available";
    Destroy();
    return false;
  }
  context_ = core;
  if (!MakeCurrent()) {
    *error = "wglMakeCurrent for the 4.1 core context failed";
    Destroy();
    return false;
  }
  glewExperimental = GL_TRUE;
  // glewInit runs only after the core context is current, because it loads entry points for the
  // current context.
  if (GLenum result = glewInit(); result != GLEW_OK) {
    *error = "glewInit failed with code " + std::to_string(result);
    Destroy();
    return false;
  }
  return true;
}

bool HeadlessGLContext::MakeCurrent() {
  if (!context_) return false;
  return wglMakeCurrent(DeviceContext(display_), static_cast<HGLRC>(context_)) == TRUE;
}

void HeadlessGLContext::Destroy() {
  if (context_) {
    // The context is made not current first if this thread holds it, so deletion does not leave a
    // current context that is gone.
    if (wglGetCurrentContext() == context_) wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(static_cast<HGLRC>(context_));
    context_ = nullptr;
  }
  if (display_) {
    DestroyWindow(static_cast<HWND>(display_));
    display_ = nullptr;
  }
}

}  // namespace vyr::host
