#pragma once
// Photographs from Debian packages, hand-drawn person outlines over them, and how well a
// matte covers an outline.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "network/model/graph.h"

namespace vyr::test {

struct Photo {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // premultiplied (opaque here), top row first
};

// Any picture ffmpeg reads (JPEG, PNG, grey or colour).
bool LoadPhoto(const std::string& path, Photo& photo, std::string& error);

using Polygon = std::vector<std::pair<float, float>>;  // vertices in pixels, y down
// The outlines of tests/fixtures/person_photos/person_polygons.txt, by picture name.
bool ReadPersonPolygons(const std::string& path, std::map<std::string, std::vector<Polygon>>& polygons,
                        std::string& error);
// 1 where a pixel's centre is inside any of the polygons (each filled even-odd), else 0.
std::vector<uint8_t> RasterisePolygons(const std::vector<Polygon>& polygons, int width, int height);

// The model's one-channel output enlarged to the picture by plain bilinear interpolation.
std::vector<float> MatteAtSize(const network::Tensor& output, int width, int height);
// Pixels where both matte > threshold and truth, over pixels where either.
double IntersectionOverUnion(const std::vector<float>& matte, float threshold, const std::vector<uint8_t>& truth);
double FractionAbove(const std::vector<float>& matte, float threshold);

}  // namespace vyr::test
