#pragma once
// The built-in performer: a deterministic walking figure (head, torso, arms, legs as
// soft-edged shapes with swinging limbs), moving to and fro across the frame, shaded so
// luma varies inside the body, on a transparent background. Plain CPU code: the same
// seconds and size always give the same bytes.
#include <cstdint>
#include <vector>

namespace vyr::host {

// Renders the figure at `seconds` (hosts pass frame / rate) into width x height RGBA8
// pixels, premultiplied, top row first. The figure stands about 0.8 of the frame height
// tall; one walk there and back takes kPerformerLoopSeconds.
void RenderPerformer(double seconds, int width, int height, std::vector<uint8_t>* rgba);

constexpr double kPerformerLoopSeconds = 9.0;

}  // namespace vyr::host
