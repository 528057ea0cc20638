#pragma once
// Photographs of one person from Debian packages, each with the person's outline drawn by
// hand for these tests (polygons in image pixels, origin top-left): the ground truth the
// matte is measured against. The packages ship no masks; the outlines follow the body and
// leave out what the person holds (the helmet, the camera and tripod) and the blurred
// crowd behind the footballer.
#include <string>
#include <utility>
#include <vector>

namespace vyr::test {

struct PersonPhoto {
  const char* name;
  std::string path;  // a PNG; the JPEG of the footballer is converted by the build
  std::vector<std::pair<float, float>> outline;
};

const std::vector<PersonPhoto>& PersonPhotos();

// 1 inside the outline at the centre of pixel (x, y), top row first.
std::vector<float> OutlineMask(const PersonPhoto& photo, int width, int height);

}  // namespace vyr::test
