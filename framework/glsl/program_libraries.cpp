/*
 * Fills a ProgramLibraries with the embedded GLSL: safe math, the common library, and the main
 * bodies for the wrapper, memory and pre programs.
 */
#include "framework/glsl/program_libraries.h"

#include "glsl/kCommonGLSL.h"
#include "glsl/kPreMainGLSL.h"
#include "glsl/kSafeMathGLSL.h"
#include "glsl/kStateMainGLSL.h"
#include "glsl/kWrapperMainGLSL.h"

namespace vyr::glsl {

compose::ProgramLibraries FrameworkLibraries() {
  compose::ProgramLibraries libraries;
  libraries.safeMath = kSafeMathGLSL;
  libraries.common = kCommonGLSL;
  libraries.wrapperMain = kWrapperMainGLSL;
  libraries.memoryMain = kStateMainGLSL;
  libraries.preMain = kPreMainGLSL;
  return libraries;
}

}  // namespace vyr::glsl
