// A steady frame reads back only the host state it must restore: on drivers that run GL on
// another thread every read is a stall. This binary defines the GL 1.x getters (exported
// to the plugin through the linker's dynamic list) and swaps GLEW's pointers for the later
// ones, so every state read the plugin makes passes through a counter while a frame runs.
#if defined(__linux__)
#include <dlfcn.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tests/hosttests/pipeline_host_fixture.h"

namespace {

bool counting = false;
// What each read asked for, in call order: the getter and its parameter name.
std::vector<std::pair<std::string, GLenum>> reads;

void Count(const char* getter, GLenum name) {
  if (counting) reads.emplace_back(getter, name);
}

template <class Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// GLEW's pointers for the getters it loads, swapped for counting ones while a frame runs.
PFNGLGETINTEGERI_VPROC realGetIntegeri = nullptr;
PFNGLGETBOOLEANI_VPROC realGetBooleani = nullptr;
PFNGLGETINTEGER64VPROC realGetInteger64 = nullptr;
PFNGLISENABLEDIPROC realIsEnabledi = nullptr;
PFNGLGETUNIFORMLOCATIONPROC realGetUniformLocation = nullptr;

void GLAPIENTRY CountedGetIntegeri(GLenum name, GLuint index, GLint* data) {
  Count("glGetIntegeri_v", name);
  realGetIntegeri(name, index, data);
}
void GLAPIENTRY CountedGetBooleani(GLenum name, GLuint index, GLboolean* data) {
  Count("glGetBooleani_v", name);
  realGetBooleani(name, index, data);
}
void GLAPIENTRY CountedGetInteger64(GLenum name, GLint64* data) {
  Count("glGetInteger64v", name);
  realGetInteger64(name, data);
}
GLboolean GLAPIENTRY CountedIsEnabledi(GLenum capability, GLuint index) {
  Count("glIsEnabledi", capability);
  return realIsEnabledi(capability, index);
}
GLint GLAPIENTRY CountedGetUniformLocation(GLuint program, const GLchar* name) {
  Count("glGetUniformLocation", 0);
  return realGetUniformLocation(program, name);
}

}  // namespace

#define VYR_EXPORTED __attribute__((visibility("default")))

extern "C" {

VYR_EXPORTED void glGetIntegerv(GLenum name, GLint* data) {
  static const auto real = Next<void (*)(GLenum, GLint*)>("glGetIntegerv");
  Count("glGetIntegerv", name);
  real(name, data);
}
VYR_EXPORTED void glGetFloatv(GLenum name, GLfloat* data) {
  static const auto real = Next<void (*)(GLenum, GLfloat*)>("glGetFloatv");
  Count("glGetFloatv", name);
  real(name, data);
}
VYR_EXPORTED void glGetBooleanv(GLenum name, GLboolean* data) {
  static const auto real = Next<void (*)(GLenum, GLboolean*)>("glGetBooleanv");
  Count("glGetBooleanv", name);
  real(name, data);
}
VYR_EXPORTED void glGetDoublev(GLenum name, GLdouble* data) {
  static const auto real = Next<void (*)(GLenum, GLdouble*)>("glGetDoublev");
  Count("glGetDoublev", name);
  real(name, data);
}
VYR_EXPORTED GLboolean glIsEnabled(GLenum capability) {
  static const auto real = Next<GLboolean (*)(GLenum)>("glIsEnabled");
  Count("glIsEnabled", capability);
  return real(capability);
}

}  // extern "C"

namespace vyr::test {
namespace {

// Counts the reads made inside one call; GLEW's pointers are the plugin's too (one shared
// GLEW in the process), so swapping them here reaches its calls.
class ReadCounter {
 public:
  ReadCounter() {
    realGetIntegeri = std::exchange(__glewGetIntegeri_v, CountedGetIntegeri);
    realGetBooleani = std::exchange(__glewGetBooleani_v, CountedGetBooleani);
    realGetInteger64 = std::exchange(__glewGetInteger64v, CountedGetInteger64);
    realIsEnabledi = std::exchange(__glewIsEnabledi, CountedIsEnabledi);
    realGetUniformLocation = std::exchange(__glewGetUniformLocation, CountedGetUniformLocation);
    reads.clear();
    reads.reserve(256);
    counting = true;
  }
  ~ReadCounter() {
    counting = false;
    __glewGetIntegeri_v = realGetIntegeri;
    __glewGetBooleani_v = realGetBooleani;
    __glewGetInteger64v = realGetInteger64;
    __glewIsEnabledi = realIsEnabledi;
    __glewGetUniformLocation = realGetUniformLocation;
  }
  ReadCounter(const ReadCounter&) = delete;
  ReadCounter& operator=(const ReadCounter&) = delete;
};

std::string Listed(const std::vector<std::pair<std::string, GLenum>>& made) {
  std::string text;
  char name[16];
  for (const auto& [getter, what] : made) {
    std::snprintf(name, sizeof name, "0x%04X", unsigned(what));
    text += "  " + getter + " " + name + "\n";
  }
  return text;
}

class PipelineStateReadsGLTest : public PipelineHostGLTest {};

TEST_F(PipelineStateReadsGLTest, SteadyFrameReadsOnlyTheHostStateItRestores) {
  // The host's framebuffers, viewport and scissor test, its two pixel buffers, and the
  // sampler binding of every unit the framework may sample from (a host sampler left on any
  // of them would change a picture), whatever the look turns on; with debris, the host's
  // stencil test too (a stencilled output is composed by drawing, not by a blit).
  struct Case {
    const char* name;
    float material;  // 9: "Sparks"
    size_t allowed;
  };
  MakeFrame(96, 54);
  for (const Case& c : {Case{"default look", 0.0f, 4 + 2 + 16}, Case{"debris on", 9.0f, 4 + 2 + 16 + 1}}) {
    SCOPED_TRACE(c.name);
    FFInstanceID instance = Instantiate();
    Set(instance, "Material", c.material);
    Set(instance, "Debris", 1.0f);
    for (int f = 0; f < 4; ++f) RenderPerformerFrame(instance, FrameTime(f));

    FFGLTextureStruct input = frame_.InputTexture();
    for (int f = 4; f < 7; ++f) {
      ShowPerformer(FrameTime(f));
      EXPECT_TRUE(driver_.SetTime(instance, FrameTime(f)));
      BindHostOutput();
      std::vector<std::pair<std::string, GLenum>> made;
      {
        ReadCounter counter;
        EXPECT_TRUE(driver_.ProcessFrame(instance, {&input}, frame_.OutputFramebuffer()));
        made = reads;
      }
      EXPECT_LE(made.size(), c.allowed) << "frame " << f << " read:\n" << Listed(made);
      for (const auto& read : made) EXPECT_NE(read.first, "glGetUniformLocation") << "a uniform looked up by name";
      if (f == 6) std::printf("%s: %zu state reads in a steady frame\n", c.name, made.size());
    }
    Deinstantiate(instance);
  }
}

}  // namespace
}  // namespace vyr::test

#endif  // __linux__
