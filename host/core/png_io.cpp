/*
 * Reads and writes PNG files through libpng's simplified png_image API, always as tightly packed
 * 8-bit RGBA, and converts colour between straight and premultiplied in place. ReadPng checks the
 * header's size against kMaxFrameSide before allocating any pixels. Every error is returned as
 * text prefixed by the path, and the File deleter closes the stream on each return.
 */
#include "host/core/png_io.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "host/core/frame_limits.h"

namespace vyr::host {

namespace {

// Lets each early return close the stream without an explicit fclose.
struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

constexpr png_uint_32 kMaxSide = png_uint_32(kMaxFrameSide);

}  // namespace

bool ReadPng(const std::string& path, Image* image, std::string* error) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    *error = path + ": cannot open (" + std::strerror(errno) + ")";
    return false;
  }
  png_image png;
  // The simplified API needs a zeroed png_image with version set before its first call.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_stdio(&png, file.get())) {
    *error = path + ": not a readable PNG (" + png.message + ")";
    return false;
  }
  // Checked before PNG_IMAGE_SIZE sizes the buffer, so a header claiming a huge image allocates
  // nothing.
  if (png.width > kMaxSide || png.height > kMaxSide) {
    *error = path + ": " + std::to_string(png.width) + "x" + std::to_string(png.height) + " is larger than " +
             std::to_string(kMaxSide) + " pixels a side";
    png_image_free(&png);
    return false;
  }
  // Setting the format after begin_read asks libpng to convert grey, palette or 16-bit sources
  // into RGBA8.
  png.format = PNG_FORMAT_RGBA;
  image->width = static_cast<int>(png.width);
  image->height = static_cast<int>(png.height);
  image->rgba.assign(PNG_IMAGE_SIZE(png), 0);
  // A row stride of 0 means rows packed at width * 4 bytes, matching the buffer just sized.
  if (!png_image_finish_read(&png, nullptr, image->rgba.data(), 0, nullptr)) {
    *error = path + ": damaged PNG (" + png.message + ")";
    png_image_free(&png);
    return false;
  }
  return true;
}

bool WritePng(const std::string& path, const Image& image, std::string* error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    *error = path + ": cannot write (" + std::strerror(errno) + ")";
    return false;
  }
  // image.rgba must hold width * height * 4 bytes, packed the same way.
  if (!png_image_write_to_stdio(&png, file.get(), 0, image.rgba.data(), 0, nullptr)) {
    *error = path + ": PNG write failed (" + png.message + ")";
    return false;
  }
  // The deleter ignores fclose's result, so buffered write errors are caught here instead.
  if (std::fflush(file.get()) != 0) {
    *error = path + ": cannot write (" + std::strerror(errno) + ")";
    return false;
  }
  return true;
}

void Premultiply(std::vector<uint8_t>* rgba) {
  // A trailing partial pixel is skipped. Rounds to nearest: colour 200 at alpha 128 gives (25600 +
  // 127) / 255 = 100.
  for (size_t i = 0; i + 3 < rgba->size(); i += 4) {
    const unsigned a = (*rgba)[i + 3];
    for (size_t c = 0; c < 3; ++c) (*rgba)[i + c] = static_cast<uint8_t>(((*rgba)[i + c] * a + 127) / 255);
  }
}

void Unpremultiply(std::vector<uint8_t>* rgba) {
  for (size_t i = 0; i + 3 < rgba->size(); i += 4) {
    const unsigned a = (*rgba)[i + 3];
    // Zero alpha yields black; min clamps colours above alpha. Colour 100 at alpha 128 gives
    // (25500 + 64) / 128 = 199, so 200 comes back as 199 after a round trip.
    for (size_t c = 0; c < 3; ++c)
      (*rgba)[i + c] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255u, ((*rgba)[i + c] * 255u + a / 2) / a));
  }
}

}  // namespace vyr::host
