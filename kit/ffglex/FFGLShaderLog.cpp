/*
 * Parses driver log lines for the source line they point at and rebuilds the log with origins
 * appended. AnnotateShaderLog splits the log on newlines and strips any trailing carriage return.
 * It hands each line to LogSourceLine, asks the namer about positive results, and restores the
 * line endings exactly as they were.
 */
#include "kit/ffglex/FFGLShaderLog.h"

#include <cctype>

namespace ffglex {

namespace {

bool ReadNumber(std::string_view text, size_t& pos, int& value) {
  const size_t start = pos;
  value = 0;
  // Reads at most nine digits, so the value stays below 1000000000 and fits an int; a tenth digit
  // is left unread and the following match then fails.
  while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) && pos - start < 9) {
    value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  return pos > start;
}

bool Skip(std::string_view text, size_t& pos, std::string_view expected) {
  if (text.substr(pos, expected.size()) != expected) return false;
  pos += expected.size();
  return true;
}

void SkipSpaces(std::string_view text, size_t& pos) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
}

}  // namespace

int LogSourceLine(std::string_view logLine) {
  size_t pos = 0;
  SkipSpaces(logLine, pos);
  if (Skip(logLine, pos, "ERROR:") || Skip(logLine, pos, "WARNING:")) SkipSpaces(logLine, pos);
  int sourceString = 0, line = 0;
  if (!ReadNumber(logLine, pos, sourceString)) return 0;
  if (Skip(logLine, pos, ":")) {
    // "0:123(45):" or "0:123:"
    if (!ReadNumber(logLine, pos, line)) return 0;
    // For "0:123(45):" the result is 123 because '(' follows; a following ':' covers "0:123:", and
    // anything else yields 0.
    return pos < logLine.size() && (logLine[pos] == '(' || logLine[pos] == ':') ? line : 0;
  }
  // "0(123) :"
  if (!Skip(logLine, pos, "(") || !ReadNumber(logLine, pos, line) || !Skip(logLine, pos, ")")) return 0;
  SkipSpaces(logLine, pos);
  return Skip(logLine, pos, ":") ? line : 0;
}

std::string AnnotateShaderLog(std::string_view log, const SourceLineNamer& namer) {
  std::string out;
  out.reserve(log.size());
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    const bool lineBreak = end != std::string_view::npos;
    if (!lineBreak) end = log.size();
    std::string_view line = log.substr(start, end - start);
    const bool carriageReturn = !line.empty() && line.back() == '\r';
    if (carriageReturn) line.remove_suffix(1);
    out.append(line);
    const int sourceLine = namer ? LogSourceLine(line) : 0;
    if (sourceLine > 0) {
      const std::string origin = namer(sourceLine);
      if (!origin.empty()) out.append(" (in ").append(origin).append(")");
    }
    if (carriageReturn) out.push_back('\r');
    if (lineBreak) out.push_back('\n');
    // Steps past the newline; after the last line, end equals the size and the loop stops.
    start = end + 1;
  }
  return out;
}

}  // namespace ffglex
