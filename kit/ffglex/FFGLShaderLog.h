#pragma once
// Driver compile logs point at lines of the text the driver was given. When that text was
// assembled from pieces, a namer turns such a line into where it came from, and the log
// is annotated with it.
#include <functional>
#include <string>
#include <string_view>

namespace ffglex {

// Names the origin of line `line` (1-based) of a compiled source, e.g. "look line 12";
// empty when it knows none.
using SourceLineNamer = std::function<std::string(int line)>;

// The source line one line of a driver log refers to, 0 when it names none. Understands
// "0:123(45): error: ..." (Mesa), "ERROR: 0:123: ..." (AMD, Intel, Apple) and
// "0(123) : error ..." (NVIDIA).
int LogSourceLine(std::string_view logLine);

// The log with " (in <origin>)" appended to each line that refers to a source line the
// namer knows; every other line is kept as it was.
std::string AnnotateShaderLog(std::string_view log, const SourceLineNamer& namer);

}  // namespace ffglex
