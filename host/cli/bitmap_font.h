#pragma once
// A tiny 5x7 bitmap font of our own for contact-sheet labels: upper-case letters (lower
// case is shown upper case), digits and common punctuation; anything else shows as '?'.
#include <cstdint>
#include <string>

#include "host/core/png_io.h"

namespace vyr::host::cli {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kGlyphAdvance = 6;

int TextWidth(const std::string& text, int scale);
// Draws opaque `rgb` text with its top-left corner at (x, y), clipped to the image.
void DrawText(Image* image, int x, int y, const std::string& text, int scale, const uint8_t rgb[3]);

}  // namespace vyr::host::cli
