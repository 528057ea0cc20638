#pragma once
// Where each piece of a composed program text begins, so that a line number from the GLSL
// compiler can be traced back to the piece it came from (the look, the common library, ...)
// and to the line within that piece. Plain text work, no GL.
#include <string>
#include <string_view>
#include <vector>

namespace vyr::compose {

struct PieceLine {
  std::string_view piece;  // empty when the line is in no recorded piece
  int line = 0;            // 1-based line within the piece
};

class SourceMap {
 public:
  // Records that `text`, called `name`, follows everything recorded so far. A piece that
  // begins in the middle of a line (after a text without a final line break) begins, for
  // the map, on the next line: the partial line belongs to the piece before.
  void Add(std::string_view name, std::string_view text);

  // Line `line` (1-based) of the whole text: the piece it lies in, and its line there.
  PieceLine Locate(int line) const;

  // "look line 12"; empty when the line is in no piece.
  std::string Describe(int line) const;

 private:
  struct Piece {
    std::string name;
    int firstLine = 1;
  };
  std::vector<Piece> pieces_;
  int lineBreaks_ = 0;
  bool atLineStart_ = true;
};

}  // namespace vyr::compose
