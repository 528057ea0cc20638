/*
 * Counts contract violations by kind, where the kind is the message with each run of digits
 * replaced by one '#'. Only the first message of each kind is printed to stderr; later ones are
 * only counted, and Summary reports both totals.
 */
#include "host/cli/violation_log.h"

#include <cctype>
#include <cstdio>

namespace vyr::host::cli {

namespace {

// Numbers (object names, pixel counts, positions) vary between repeats of one fault.
std::string KindOf(const std::string& violation) {
  std::string kind;
  for (char c : violation) {
    const bool digit = std::isdigit(static_cast<unsigned char>(c)) != 0;
    if (!digit) kind += c;
    else if (kind.empty() || kind.back() != '#') kind += '#';
  }
  return kind;
}

}  // namespace

void ViolationLog::Add(int frame, const std::vector<std::string>& violations) {
  for (const std::string& violation : violations) {
    ++total_;
    // The post-increment reads the old count, so only a kind's first occurrence gets past this
    // test.
    if (kinds_[KindOf(violation)]++ > 0) continue;
    if (frame >= 0) std::fprintf(stderr, "contract: frame %d: %s\n", frame, violation.c_str());
    else std::fprintf(stderr, "contract: %s\n", violation.c_str());
  }
}

std::string ViolationLog::Summary() const {
  if (total_ == 0) return "contract: no violations";
  return "contract: " + std::to_string(total_) + " violation" + (total_ == 1 ? "" : "s") + " of " +
         std::to_string(kinds_.size()) + " kind" + (kinds_.size() == 1 ? "" : "s");
}

}  // namespace vyr::host::cli
