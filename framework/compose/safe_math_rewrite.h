#pragma once
// Redirects GLSL maths calls whose results can be undefined (pow, sqrt, log, log2, atan,
// normalize, smoothstep) to the fx-prefixed safe versions of the safe-math library.
// Plain text work: no GL, no allocation beyond the result.
#include <string>

namespace vyr::compose {

// Rewrites every call of the listed built-ins in `text` and returns the result; the
// argument is consumed. A name counts as a call when it is not part of a longer identifier
// or a member access and is followed, after optional spaces or tabs on the same line, by
// "(". Comments are rewritten like code.
std::string RewriteSafeMath(std::string&& text);

}  // namespace vyr::compose
