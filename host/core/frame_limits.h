#pragma once

namespace vyr::host {

// The largest texture side every GL 4.1 driver accepts. Inputs are checked against it before
// any pixel memory is allocated: a few bytes of file header can declare a far larger image.
constexpr int kMaxFrameSide = 16384;

}  // namespace vyr::host
