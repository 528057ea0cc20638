#include "personkey/network_schedule.h"

namespace vyr::personkey {

bool NetworkSchedule::RunsThisFrame(int interval) {
  if (interval < 1) interval = 1;
  if (framesSinceRun_ < 0 || framesSinceRun_ + 1 >= interval) {
    framesSinceRun_ = 0;
    return true;
  }
  ++framesSinceRun_;
  return false;
}

}  // namespace vyr::personkey
