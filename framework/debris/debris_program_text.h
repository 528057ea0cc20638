#pragma once
// Debris fragment programs share the hash: each is the version line, the hash, then its body.
#include <string>

#include "glsl/kDebrisHashGLSL.h"

namespace vyr::debris {

inline std::string DebrisProgramText(const char* body) {
  return std::string("#version 410 core\n") + glsl::kDebrisHashGLSL + body;
}

}  // namespace vyr::debris
