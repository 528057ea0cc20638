#pragma once
// A contact sheet: labelled frames in a grid under a title, each frame shown over black
// (as on a stage). Plain CPU code.
#include <string>
#include <vector>

#include "host/core/png_io.h"

namespace vyr::host::cli {

struct SheetCell {
  std::vector<uint8_t> rgba;  // cellWidth x cellHeight, premultiplied
  std::string label;
};

// `columns` 0 puts every cell in one row.
Image ComposeContactSheet(const std::string& title, const std::vector<SheetCell>& cells, int cellWidth, int cellHeight,
                          int columns);

}  // namespace vyr::host::cli
