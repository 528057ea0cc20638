#include "tests/support/person_photos.h"

namespace vyr::test {

const std::vector<PersonPhoto>& PersonPhotos() {
  static const std::vector<PersonPhoto> photos = {
      {"astronaut",
       "/usr/lib/python3/dist-packages/skimage/data/astronaut.png",
       {{228, 15}, {262, 20}, {290, 42}, {300, 75}, {297, 110}, {288, 140}, {300, 175}, {305, 225}, {335, 262},
        {352, 290}, {360, 320}, {362, 345}, {318, 352}, {295, 375}, {283, 420}, {278, 470}, {280, 512}, {22, 512},
        {18, 450}, {20, 400}, {25, 330}, {35, 290}, {60, 258}, {100, 238}, {112, 215}, {115, 185}, {135, 160},
        {165, 142}, {158, 115}, {152, 80}, {160, 50}, {185, 25}}},
      {"camera",
       "/usr/lib/python3/dist-packages/skimage/data/camera.png",
       {{160, 95}, {205, 66}, {245, 73}, {265, 100}, {258, 140}, {258, 160}, {255, 185}, {248, 195}, {275, 192},
        {300, 180}, {330, 182}, {332, 208}, {300, 225}, {285, 250}, {290, 275}, {272, 300}, {215, 310}, {165, 330},
        {152, 400}, {150, 512}, {0, 512}, {0, 235}, {40, 190}, {100, 150}, {130, 118}}},
      {"messi5",
       VYR_MESSI5_PNG,
       {{70, 92},   {100, 100}, {130, 112}, {160, 118}, {205, 100}, {210, 78},  {222, 64},  {242, 62},  {258, 76},
        {262, 100}, {285, 112}, {305, 135}, {322, 150}, {345, 157}, {376, 160}, {372, 172}, {345, 172}, {315, 166},
        {298, 162}, {295, 185}, {300, 210}, {320, 215}, {342, 235}, {366, 238}, {395, 250}, {422, 258}, {442, 262},
        {456, 276}, {440, 288}, {420, 276}, {390, 268}, {365, 263}, {335, 266}, {318, 263}, {298, 268}, {270, 276},
        {258, 290}, {266, 300}, {292, 312}, {306, 318}, {302, 332}, {258, 334}, {248, 322}, {238, 305}, {224, 286},
        {220, 268}, {230, 250}, {224, 225}, {206, 178}, {190, 142}, {160, 132}, {130, 126}, {100, 110}, {72, 106}}},
  };
  return photos;
}

std::vector<float> OutlineMask(const PersonPhoto& photo, int width, int height) {
  std::vector<float> mask(size_t(width) * size_t(height), 0.0f);
  const auto& points = photo.outline;
  for (int y = 0; y < height; ++y) {
    const float py = float(y) + 0.5f;
    for (int x = 0; x < width; ++x) {
      const float px = float(x) + 0.5f;
      bool inside = false;  // even-odd rule
      for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const auto [xi, yi] = points[i];
        const auto [xj, yj] = points[j];
        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) inside = !inside;
      }
      mask[size_t(y) * size_t(width) + size_t(x)] = inside ? 1.0f : 0.0f;
    }
  }
  return mask;
}

}  // namespace vyr::test
