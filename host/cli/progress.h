#pragma once
// A one-line progress bar on standard error, only when that is a terminal.

namespace vyr::host::cli {

class Progress {
 public:
  // total 0: unknown (a count without a bar).
  Progress(const char* what, int total, bool quiet);
  ~Progress();
  void Update(int done);
  void Done();

 private:
  const char* what_;
  int total_;
  bool enabled_;
  bool shown_ = false;
};

}  // namespace vyr::host::cli
