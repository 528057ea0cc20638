#pragma once
// Host-side checks of a plugin's output frame and its conversion to 8-bit pixels. Plain
// CPU code. Buffers are RGBA floats, premultiplied, top row first.
#include <cstdint>
#include <string>
#include <vector>

namespace vyr::host {

// One line per kind of fault ("12 pixels with colour above alpha, first at (3, 4): ...",
// "2 pixels not finite, ..."); empty when the frame is premultiplied and finite.
std::vector<std::string> CheckPluginOutput(const std::vector<float>& rgba, int width, int height);

// Premultiplied bytes, clamped to 0..1 and rounded; non-finite values become 0.
std::vector<uint8_t> ToRGBA8(const std::vector<float>& rgba);
// Straight-colour bytes (rgb / a where a > 0, else black), as PNG files hold them.
std::vector<uint8_t> ToStraightRGBA8(const std::vector<float>& rgba);

}  // namespace vyr::host
