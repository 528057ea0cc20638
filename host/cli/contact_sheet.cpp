/*
 * Lays the cells out in a grid under a one-line title, with each cell's label beneath it, on an
 * opaque grey background. The sheet's size is worked out first from the cell count, the column
 * count and the text scales. The background, title and cells are then drawn in that order.
 */
#include "host/cli/contact_sheet.h"

#include <algorithm>
#include <cstring>

#include "host/cli/bitmap_font.h"

namespace vyr::host::cli {

namespace {

constexpr int kMargin = 8;
constexpr uint8_t kBackground[3] = {32, 32, 36};
constexpr uint8_t kTitleColour[3] = {235, 235, 235};
constexpr uint8_t kLabelColour[3] = {190, 190, 200};

}  // namespace

Image ComposeContactSheet(const std::string& title, const std::vector<SheetCell>& cells, int cellWidth, int cellHeight,
                          int columns) {
  const int count = static_cast<int>(cells.size());
  // A column count outside 1..count becomes count, which gives one row, and zero cells still give
  // one column and one row. For example, 6 cells with 4 columns give 2 rows.
  if (columns <= 0 || columns > count) columns = std::max(count, 1);
  const int rows = std::max((count + columns - 1) / columns, 1);
  const int labelScale = cellWidth >= 240 ? 2 : 1;
  // For 6 cells 320 wide in one row, the sheet is 8 + 6*328 = 1976 pixels wide.
  const int sheetWidth = kMargin + columns * (cellWidth + kMargin);
  // A title too wide for the sheet is drawn small, then clipped.
  const int titleScale = TextWidth(title, 2) <= sheetWidth - 2 * kMargin ? 2 : 1;
  const int titleHeight = kGlyphHeight * titleScale + kMargin;
  const int labelHeight = kGlyphHeight * labelScale + 6;

  Image sheet;
  sheet.width = sheetWidth;
  sheet.height = kMargin + titleHeight + rows * (cellHeight + labelHeight + kMargin);
  sheet.rgba.resize(static_cast<size_t>(sheet.width) * sheet.height * 4);
  for (size_t i = 0; i < sheet.rgba.size(); i += 4) {
    std::memcpy(&sheet.rgba[i], kBackground, 3);
    sheet.rgba[i + 3] = 255;
  }
  DrawText(&sheet, kMargin, kMargin, title, titleScale, kTitleColour);

  for (int i = 0; i < count; ++i) {
    const int left = kMargin + (i % columns) * (cellWidth + kMargin);
    const int top = kMargin + titleHeight + (i / columns) * (cellHeight + labelHeight + kMargin);
    const SheetCell& cell = cells[static_cast<size_t>(i)];
    for (int y = 0; y < cellHeight; ++y) {
      for (int x = 0; x < cellWidth; ++x) {
        const size_t from = (static_cast<size_t>(y) * cellWidth + x) * 4;
        // A cell buffer smaller than cellWidth x cellHeight leaves the missing pixels black, and
        // every pixel is made opaque.
        uint8_t* to = &sheet.rgba[(static_cast<size_t>(top + y) * sheet.width + left + x) * 4];
        // Premultiplied colour over black is the colour itself.
        if (from + 3 < cell.rgba.size()) std::memcpy(to, &cell.rgba[from], 3);
        else std::memset(to, 0, 3);
        to[3] = 255;
      }
    }
    // The label sits 4 pixels below the cell, inside a label band that is the glyph height plus 6.
    DrawText(&sheet, left, top + cellHeight + 4, cell.label, labelScale, kLabelColour);
  }
  return sheet;
}

}  // namespace vyr::host::cli
