/*
 * Maps line numbers of one composed text back to its pieces. Add must be called in the order the
 * pieces appear in the text. It keeps a running count of line breaks and whether the text so far
 * ends on a break, and from these it derives each piece's first line. Locate then finds the last
 * piece starting at or before a line.
 */
#include "framework/compose/source_map.h"

#include <algorithm>

namespace vyr::compose {

void SourceMap::Add(std::string_view name, std::string_view text) {
  const int firstLine = lineBreaks_ + (atLineStart_ ? 1 : 2);
  pieces_.push_back({std::string(name), firstLine});
  lineBreaks_ += int(std::count(text.begin(), text.end(), '\n'));
  // An empty text leaves the line-start flag as it was, so a following piece gets the same first
  // line.
  if (!text.empty()) atLineStart_ = text.back() == '\n';
}

// Pieces are stored with non-decreasing first lines, so the scan stops at the first piece starting
// later. The last piece at or before `line` wins. The returned view points into `pieces_` and
// should not be kept past the next Add.
PieceLine SourceMap::Locate(int line) const {
  PieceLine found;
  for (const Piece& piece : pieces_) {
    if (piece.firstLine > line) break;
    found = {piece.name, line - piece.firstLine + 1};
  }
  return found;
}

std::string SourceMap::Describe(int line) const {
  const PieceLine at = Locate(line);
  if (at.piece.empty()) return {};
  return std::string(at.piece) + " line " + std::to_string(at.line);
}

}  // namespace vyr::compose
