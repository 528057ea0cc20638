/*
 * Scans a float RGBA frame for non-finite channels and for colour above alpha, and turns float
 * frames into 8-bit bytes, either premultiplied or straight. Each fault kind is folded into a
 * count and a first position, which becomes one report line. The checks and the conversions share
 * only the clamping in Byte, and nothing is kept between calls.
 */
#include "host/core/output_check.h"

#include <cmath>
#include <sstream>

namespace vyr::host {

namespace {

// Half-float output keeps about 11 bits; a colour equal to its alpha in the shader may
// land one step above it after the plugin's own arithmetic.
constexpr float kPremultipliedTolerance = 1.0f / 1024.0f;

// Tally for one fault kind: how many pixels showed it, and the index of the first one, counted row
// by row from the top left.
struct Fault {
  size_t count = 0;
  size_t firstPixel = 0;
};

std::string Line(const Fault& fault, const char* what, const std::vector<float>& rgba, int width) {
  const float* p = &rgba[fault.firstPixel * 4];
  std::ostringstream text;
  // A pixel index i becomes column i % width and row i / width; for example, width 10 and index 34
  // prints (4, 3).
  text << fault.count << " pixel" << (fault.count == 1 ? "" : "s") << " " << what << ", first at ("
       << fault.firstPixel % static_cast<size_t>(width) << ", " << fault.firstPixel / static_cast<size_t>(width)
       << "): " << p[0] << " " << p[1] << " " << p[2] << " " << p[3];
  return text.str();
}

uint8_t Byte(float v) {
  const float clamped = std::isfinite(v) ? std::fmin(std::fmax(v, 0.0f), 1.0f) : 0.0f;
  // Clamps to 0..1, then rounds half away from zero; for example, 0.5 gives 127.5, which becomes
  // 128.
  return static_cast<uint8_t>(std::lround(clamped * 255.0f));
}

void Count(Fault* fault, size_t pixel) {
  // The post-increment tests the old count, so only the first fault records its position.
  if (fault->count++ == 0) fault->firstPixel = pixel;
}

}  // namespace

std::vector<std::string> CheckPluginOutput(const std::vector<float>& rgba, int width, int height) {
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  Fault notFinite, aboveAlpha;
  // Stops at whichever ends first, the width x height pixels or the buffer, so a short buffer is
  // read only as far as it goes.
  for (size_t i = 0; i < pixels && i * 4 + 3 < rgba.size(); ++i) {
    const float* p = &rgba[i * 4];
    // A pixel with any non-finite channel counts only as not finite, never also as above alpha.
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]) || !std::isfinite(p[3])) {
      Count(&notFinite, i);
    } else if (std::fmax(p[0], std::fmax(p[1], p[2])) > p[3] + kPremultipliedTolerance) {
      Count(&aboveAlpha, i);
    }
  }
  std::vector<std::string> lines;
  if (notFinite.count) lines.push_back(Line(notFinite, "not finite", rgba, width));
  if (aboveAlpha.count) lines.push_back(Line(aboveAlpha, "with colour above alpha", rgba, width));
  return lines;
}

std::vector<uint8_t> ToRGBA8(const std::vector<float>& rgba) {
  std::vector<uint8_t> bytes(rgba.size());
  for (size_t i = 0; i < rgba.size(); ++i) bytes[i] = Byte(rgba[i]);
  return bytes;
}

std::vector<uint8_t> ToStraightRGBA8(const std::vector<float>& rgba) {
  std::vector<uint8_t> bytes(rgba.size());
  // Whole pixels only; a trailing group of fewer than four floats stays 0 from the vector's
  // construction.
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const float a = std::isfinite(rgba[i + 3]) ? std::fmin(std::fmax(rgba[i + 3], 0.0f), 1.0f) : 0.0f;
    // Divides by the clamped alpha, so an alpha above 1 divides by 1; for example, 0.25 with alpha
    // 0.5 gives 0.5, byte 128.
    for (size_t c = 0; c < 3; ++c) bytes[i + c] = a > 0.0f ? Byte(rgba[i + c] / a) : 0;
    bytes[i + 3] = Byte(a);
  }
  return bytes;
}

}  // namespace vyr::host
