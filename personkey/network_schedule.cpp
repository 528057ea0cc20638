/*
 * Tells each frame whether a network answer starts and how much of its work should be done by the
 * frame's end.
 */
#include "personkey/network_schedule.h"

#include <algorithm>

namespace vyr::personkey {

NetworkSchedule::Share NetworkSchedule::ThisFrame(int interval) {
  interval = std::max(interval, 1);
  if (frameOfAnswer_ < 0) {
    frameOfAnswer_ = 0;
    return Share{true, 1.0f};
  }
  Share share;
  share.starts = frameOfAnswer_ == 0;
  // With interval 3, places 0, 1 and 2 give 1/3, 2/3 and 1; reaching 1 sets the place back to 0,
  // so the next frame starts an answer.
  share.workDone = std::min(1.0f, float(frameOfAnswer_ + 1) / float(interval));
  frameOfAnswer_ = share.workDone >= 1.0f ? 0 : frameOfAnswer_ + 1;
  return share;
}

}  // namespace vyr::personkey
