/*
 * Loads test photographs, reads person outlines from a text file, rasterises them into a 0/1 truth
 * mask, and scores a model's matte against that mask. A typical path is LoadPhoto and
 * ReadPersonPolygons, then RasterisePolygons at the photo's size, MatteAtSize to bring the network
 * output to that same size, and IntersectionOverUnion or FractionAbove over the two pixel arrays.
 */
#include "tests/support/person_photos.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "host/cli/frame_source.h"
#include "tests/support/network_reference.h"

namespace vyr::test {

bool LoadPhoto(const std::string& path, Photo& photo, std::string& error) {
  int exitCode = 0;
  // Only the first frame is taken. Width and height are filled before Next, so if Next or Finish
  // fails, photo has a size but no matching pixels.
  auto source = host::cli::OpenFrameSource(path, 0, 0, 1, &exitCode, &error);
  if (!source) return false;
  photo.width = source->width();
  photo.height = source->height();
  if (!source->Next(0.0, &photo.rgba, &error)) return false;
  return source->Finish(&error);
}

// Each line is a name followed by whitespace-separated x,y vertices, e.g. "camera 10,20 30,20
// 20,40". A name may repeat, and each such line adds one polygon under it. On error, polygons
// keeps the lines read before the bad one.
bool ReadPersonPolygons(const std::string& path, std::map<std::string, std::vector<Polygon>>& polygons,
                        std::string& error) {
  std::ifstream file(path);
  if (!file) {
    error = "cannot open " + path;
    return false;
  }
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string name, vertex;
    words >> name;
    Polygon polygon;
    while (words >> vertex) {
      float x, y;
      char comma;
      std::istringstream pair(vertex);
      if (!(pair >> x >> comma >> y) || comma != ',') {
        error = path + ": bad vertex '" + vertex + "'";
        return false;
      }
      polygon.push_back({x, y});
    }
    if (polygon.size() < 3) {
      error = path + ": a polygon of " + name + " has fewer than three vertices";
      return false;
    }
    polygons[name].push_back(polygon);
  }
  return true;
}

std::vector<uint8_t> RasterisePolygons(const std::vector<Polygon>& polygons, int width, int height) {
  std::vector<uint8_t> mask(size_t(width) * height, 0);
  std::vector<uint8_t> parity(size_t(width), 0);
  for (const Polygon& polygon : polygons) {
    for (int y = 0; y < height; ++y) {
      const float cy = float(y) + 0.5f;
      std::fill(parity.begin(), parity.end(), 0);
      for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const auto [x0, y0] = polygon[j];
        const auto [x1, y1] = polygon[i];
        // Half-open test: an edge counts only when its two ends lie on opposite sides of the
        // pixel-centre row. Horizontal edges are therefore skipped, and a vertex lying exactly on
        // the row is crossed once, not twice.
        if ((y0 > cy) == (y1 > cy)) continue;
        // Every pixel centre right of the crossing flips: the crossings' parity fills.
        const float crossing = x0 + (cy - y0) * (x1 - x0) / (y1 - y0);
        for (int x = 0; x < width; ++x) parity[size_t(x)] ^= uint8_t(float(x) + 0.5f > crossing);
      }
      // OR keeps the union of all polygons. Example: a square with x from 1 to 3 flips centres
      // 1.5, 2.5, 3.5, … at its left edge and 3.5, … at its right edge, leaving only pixels 1 and
      // 2 set.
      for (int x = 0; x < width; ++x) mask[size_t(y) * width + x] |= parity[size_t(x)];
    }
  }
  return mask;
}

std::vector<float> MatteAtSize(const network::Tensor& output, int width, int height) {
  return reference::ResizeBilinear(output, height, width, false, true).values;
}

double IntersectionOverUnion(const std::vector<float>& matte, float threshold, const std::vector<uint8_t>& truth) {
  int64_t both = 0, either = 0;
  for (size_t i = 0; i < matte.size(); ++i) {
    const bool person = matte[i] > threshold;
    both += person && truth[i];
    either += person || truth[i];
  }
  // truth must hold at least matte.size() entries. An empty union, with no person in either,
  // scores 1.
  return either ? double(both) / double(either) : 1.0;
}

double FractionAbove(const std::vector<float>& matte, float threshold) {
  int64_t above = 0;
  for (float v : matte) above += v > threshold;
  // An empty matte gives 0 instead of dividing by zero.
  return matte.empty() ? 0.0 : double(above) / double(matte.size());
}

}  // namespace vyr::test
