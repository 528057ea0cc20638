/*
 * Checks the CLI contact sheet composer and its bitmap font. A sheet built from three
 * premultiplied cells must lay them out in a two-column grid over black, with a label under each
 * cell, and must come out fully opaque. Every supported character must render to its own distinct
 * bitmap, lower-case letters must draw exactly like upper-case ones, and text width must follow
 * the glyph advance and the scale.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host/cli/bitmap_font.h"
#include "host/cli/contact_sheet.h"

namespace vyr::test {
namespace {

using namespace vyr::host::cli;

// Counts pixels in the half-open rectangle [x0,x1) by [y0,y1) whose RGB differs from the given
// colour; alpha is ignored. It reads rgba as 4 bytes per pixel with a row stride of width*4 and
// checks no bounds, so the rectangle must lie inside the image.
int CountNot(const vyr::host::Image& image, int x0, int y0, int x1, int y1, uint8_t r, uint8_t g, uint8_t b) {
  int count = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
      count += !(p[0] == r && p[1] == g && p[2] == b);
    }
  return count;
}

TEST(HostCliContactSheetTest, CellsSitInAGridOverBlackWithTheirLabels) {
  const int w = 20, h = 10;
  std::vector<SheetCell> cells;
  for (int i = 0; i < 3; ++i) {
    // Half-transparent grey, premultiplied: shown over black as the colour itself.
    cells.push_back({std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 0), "CELL " + std::to_string(i)});
    // Green and alpha become 100 while red and blue stay 0. The premultiplied pixel (0,100,0,100)
    // over black is therefore exactly (0,100,0), the colour the cell check below expects.
    for (size_t p = 0; p < cells.back().rgba.size(); p += 4) cells.back().rgba[p + 1] = cells.back().rgba[p + 3] = 100;
  }
  const vyr::host::Image sheet = ComposeContactSheet("T", cells, w, h, 2);
  const int labelHeight = kGlyphHeight + 6, titleHeight = 2 * kGlyphHeight + 8;
  // Worked: with w = 20 and two columns, the width is 8 + 2*(20+8) = 64, and three cells need two
  // rows.
  EXPECT_EQ(sheet.width, 8 + 2 * (w + 8));
  EXPECT_EQ(sheet.height, 8 + titleHeight + 2 * (h + labelHeight + 8));
  const int top = 8 + titleHeight;
  // The third cell wraps to the second row.
  for (auto [left, cellTop] : {std::pair{8, top}, {8 + w + 8, top}, {8, top + h + labelHeight + 8}}) {
    EXPECT_EQ(CountNot(sheet, left, cellTop, left + w, cellTop + h, 0, 100, 0), 0);
    // The label band starts 4 px below the cell. More than 5 pixels differing from (32,32,36), the
    // colour the test treats as the bare band, means text was drawn there.
    EXPECT_GT(CountNot(sheet, left, cellTop + h + 4, left + w, cellTop + h + 4 + kGlyphHeight, 32, 32, 36), 5) << "label";
  }
  // Starting at byte 3 and stepping by 4 visits each pixel's alpha byte.
  for (size_t i = 3; i < sheet.rgba.size(); i += 4) ASSERT_EQ(sheet.rgba[i], 255) << "the sheet is opaque";
}

TEST(HostCliContactSheetTest, FontGlyphsAreDistinctAndLowerCaseReadsAsUpperCase) {
  const std::string characters = " !\"#%'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]_|";
  std::set<std::vector<uint8_t>> seen;
  for (char c : characters) {
    // A canvas of exactly one glyph, zero-filled, so two characters can be compared by their whole
    // byte buffers.
    vyr::host::Image image{kGlyphWidth, kGlyphHeight, std::vector<uint8_t>(kGlyphWidth * kGlyphHeight * 4, 0)};
    const uint8_t white[3] = {255, 255, 255};
    DrawText(&image, 0, 0, std::string(1, c), 1, white);
    // The set is keyed on the full RGBA buffer, so insert reports false when an identical bitmap
    // was already drawn.
    EXPECT_TRUE(seen.insert(image.rgba).second) << "glyph '" << c << "' repeats another";
    if (c >= 'A' && c <= 'Z') {
      vyr::host::Image lower{kGlyphWidth, kGlyphHeight, std::vector<uint8_t>(kGlyphWidth * kGlyphHeight * 4, 0)};
      // c - 'A' + 'a' gives the matching lower-case ASCII letter.
      DrawText(&lower, 0, 0, std::string(1, static_cast<char>(c - 'A' + 'a')), 1, white);
      EXPECT_EQ(lower.rgba, image.rgba) << c;
    }
  }
  // Two glyphs are one column narrower than two full advances, and the scale then multiplies that
  // width. Empty text is 0 wide at any scale.
  EXPECT_EQ(TextWidth("AB", 2), (2 * kGlyphAdvance - 1) * 2);
  EXPECT_EQ(TextWidth("", 3), 0);
}

}  // namespace
}  // namespace vyr::test
