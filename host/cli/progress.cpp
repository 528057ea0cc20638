/*
 * Draws a progress line on stderr, rewritten in place with '\r', only when stderr is a terminal
 * and the user did not pass --quiet.
 */
#include "host/cli/progress.h"

#include <unistd.h>

#include <cstdio>

namespace vyr::host::cli {

Progress::Progress(const char* what, int total, bool quiet)
    : what_(what), total_(total), enabled_(!quiet && isatty(STDERR_FILENO) == 1) {}

Progress::~Progress() { Done(); }

void Progress::Update(int done) {
  if (!enabled_) return;
  shown_ = true;
  if (total_ <= 0) {
    std::fprintf(stderr, "\r%s %d", what_, done);
  } else {
    constexpr int kWidth = 30;
    // For example, 15 of 60 done fills 15 * 30 / 60 = 7 of the 30 cells.
    const int filled = done >= total_ ? kWidth : done * kWidth / total_;
    char bar[kWidth + 1];
    for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '.';
    bar[kWidth] = '\0';
    std::fprintf(stderr, "\r[%s] %d/%d %s", bar, done, total_, what_);
  }
  std::fflush(stderr);
}

void Progress::Done() {
  // Ends the line only if one was drawn, so that calling it twice (once, then again from the
  // destructor) prints one newline.
  if (!shown_) return;
  std::fprintf(stderr, "\n");
  shown_ = false;
}

}  // namespace vyr::host::cli
