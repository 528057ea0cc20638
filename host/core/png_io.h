#pragma once
// PNG files through libpng. Pixels are RGBA8, top row first, as stored in the file; the
// host treats them as premultiplied (PNG itself stores straight colour, see below).
#include <cstdint>
#include <string>
#include <vector>

namespace vyr::host {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4
};

// Reads any PNG (grey, palette, 16-bit, with or without alpha) as straight RGBA8.
bool ReadPng(const std::string& path, Image* image, std::string* error);
// Writes straight RGBA8.
bool WritePng(const std::string& path, const Image& image, std::string* error);

// PNG holds straight colour; plugins take and give premultiplied colour.
void Premultiply(std::vector<uint8_t>* rgba);
void Unpremultiply(std::vector<uint8_t>* rgba);

}  // namespace vyr::host
