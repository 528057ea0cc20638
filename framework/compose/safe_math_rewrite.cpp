#include "framework/compose/safe_math_rewrite.h"

#include <string_view>
#include <utility>

namespace vyr::compose {
namespace {

struct RewriteRow {
  std::string_view name;
  std::string_view replacement;
};

// Applied in this order, each over the text the previous rows left. The inversesqrt row
// changes nothing; it is kept so the table reads as the full list of names considered.
constexpr RewriteRow kRewriteTable[] = {
    {"smoothstep", "fxSmoothstep"}, {"normalize", "fxNormalize"}, {"inversesqrt", "inversesqrt"},
    {"sqrt", "fxSqrt"},             {"pow", "fxPow"},             {"atan", "fxAtan"},
    {"log2", "fxLog2"},             {"log", "fxLog"},
};

bool ContinuesIdentifier(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.';
}

bool IsCallAt(const std::string& text, size_t pos, size_t nameLength) {
  if (pos > 0 && ContinuesIdentifier(text[pos - 1])) return false;
  size_t next = pos + nameLength;
  // Line breaks are deliberately not skipped: only same-line calls are rewritten.
  while (next < text.size() && (text[next] == ' ' || text[next] == '\t')) ++next;
  return next < text.size() && text[next] == '(';
}

// One linear pass for one row: copies the text into `out` with the row's calls replaced.
void RewriteRowInto(const std::string& text, const RewriteRow& row, std::string& out) {
  out.clear();
  size_t copied = 0;
  size_t pos = text.find(row.name.data(), 0, row.name.size());
  while (pos != std::string::npos) {
    size_t resume = pos + 1;
    if (IsCallAt(text, pos, row.name.size())) {
      out.append(text, copied, pos - copied);
      out.append(row.replacement);
      copied = pos + row.name.size();
      resume = copied;
    }
    pos = text.find(row.name.data(), resume, row.name.size());
  }
  out.append(text, copied, std::string::npos);
}

}  // namespace

std::string RewriteSafeMath(std::string&& text) {
  std::string scratch;
  scratch.reserve(text.size() + text.size() / 8);
  for (const RewriteRow& row : kRewriteTable) {
    RewriteRowInto(text, row, scratch);
    text.swap(scratch);
  }
  return std::move(text);
}

}  // namespace vyr::compose
