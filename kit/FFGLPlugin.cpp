/*
 * Stores each host time as sent, and logs once each time the unit detector decides the unit or
 * reverses it.
 */
#include "kit/FFGLPlugin.h"

#include "kit/FFGLLog.h"

void CFFGLPlugin::SetHostTime(double sent) {
  hostTime_ = sent;
  if (!timeUnit_.Observe(sent)) return;
  ffgl::LogToHost(timeUnit_.Unit() == ffgl::HostTimeUnit::kMilliseconds
                      ? "host time arrives in milliseconds; converting to seconds."
                      : "host time arrives in seconds.");
}
