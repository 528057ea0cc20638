/*
 * Provides the three inputs behind OpenFrameSource: the performer drawn at any time, a folder of
 * PNG images, and a video, which needs ffmpeg. Each source exposes its size, a frame count of 0
 * when its length is unknown, Next to fetch one RGBA8 frame, and Finish to report errors at the
 * end. When Next returns false with no error, the input has ended. OpenFrameSource picks the
 * source from the input string and from whether the path is a folder.
 */
#include "host/cli/frame_source.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/cli/exit_codes.h"
#include "host/cli/video_io.h"
#include "host/core/performer.h"
#include "host/core/png_io.h"

namespace vyr::host::cli {

namespace {

class PerformerSource : public FrameSource {
 public:
  // Draws each frame from the requested seconds, so it never runs out and reports frameCount 0.
  PerformerSource(int width, int height) : width_(width), height_(height) {}
  int width() const override { return width_; }
  int height() const override { return height_; }
  int frameCount() const override { return 0; }
  bool Next(double seconds, std::vector<uint8_t>* rgba, std::string*) override {
    RenderPerformer(seconds, width_, height_, rgba);
    return true;
  }
  bool Finish(std::string*) override { return true; }

 private:
  int width_, height_;
};

class PngFolderSource : public FrameSource {
 public:
  // Every name ending in .png is taken, sorted by name and cut to maxFrames when that is positive.
  // The first image sets the size that all the others must match.
  bool Open(const std::string& folder, int maxFrames, std::string* error) {
    DIR* directory = opendir(folder.c_str());
    if (!directory) {
      *error = folder + ": cannot read the folder (" + std::strerror(errno) + ")";
      return false;
    }
    while (dirent* entry = readdir(directory)) {
      const std::string name = entry->d_name;
      if (HasExtension(name, ".png")) files_.push_back(folder + "/" + name);
    }
    closedir(directory);
    std::sort(files_.begin(), files_.end());
    if (files_.empty()) {
      *error = folder + ": no .png images in the folder";
      return false;
    }
    if (maxFrames > 0 && static_cast<int>(files_.size()) > maxFrames) files_.resize(static_cast<size_t>(maxFrames));
    Image first;
    if (!ReadPng(files_[0], &first, error)) return false;
    width_ = first.width;
    height_ = first.height;
    return true;
  }
  int width() const override { return width_; }
  int height() const override { return height_; }
  int frameCount() const override { return static_cast<int>(files_.size()); }
  bool Next(double, std::vector<uint8_t>* rgba, std::string* error) override {
    // Past the last file it returns false with no error, which callers treat as the end of input.
    if (next_ >= files_.size()) return false;
    Image image;
    const std::string& path = files_[next_++];
    if (!ReadPng(path, &image, error)) return false;
    // An image whose size differs from the first one is an error, and the message names both
    // sizes.
    if (image.width != width_ || image.height != height_) {
      *error = path + ": " + std::to_string(image.width) + "x" + std::to_string(image.height) +
               ", but the folder's first image is " + std::to_string(width_) + "x" + std::to_string(height_);
      return false;
    }
    // Folder images are premultiplied before they are passed on.
    Premultiply(&image.rgba);
    *rgba = std::move(image.rgba);
    return true;
  }
  bool Finish(std::string*) override { return true; }

 private:
  std::vector<std::string> files_;
  size_t next_ = 0;
  int width_ = 0, height_ = 0;
};

class VideoSource : public FrameSource {
 public:
  bool Open(const std::string& path, int maxFrames, std::string* error) {
    // The size is probed first because the reader is opened with it.
    if (!ProbeVideoSize(path, &width_, &height_, error)) return false;
    return reader_.Open(path, width_, height_, maxFrames, error);
  }
  int width() const override { return width_; }
  int height() const override { return height_; }
  int frameCount() const override { return 0; }
  // Read failures are not reported here; Finish returns the reader's closing error.
  bool Next(double, std::vector<uint8_t>* rgba, std::string*) override { return reader_.ReadFrame(rgba); }
  bool Finish(std::string* error) override { return reader_.Close(error); }

 private:
  VideoReader reader_;
  int width_ = 0, height_ = 0;
};

}  // namespace

bool IsPerformerInput(const std::string& input) { return input.empty() || input == "performer"; }

std::unique_ptr<FrameSource> OpenFrameSource(const std::string& input, int performerWidth, int performerHeight,
                                             int maxFrames, int* exitCode, std::string* error) {
  *exitCode = kExitInput;
  if (IsPerformerInput(input)) return std::make_unique<PerformerSource>(performerWidth, performerHeight);
  struct stat info;
  // stat checks that the path exists and access that it is readable, and each reports the system's
  // reason on failure.
  if (stat(input.c_str(), &info) != 0) {
    *error = input + ": cannot read the input (" + std::strerror(errno) + ")";
    return nullptr;
  }
  if (access(input.c_str(), R_OK) != 0) {
    *error = input + ": cannot read the input (" + std::strerror(errno) + ")";
    return nullptr;
  }
  // A folder is read as PNG images; anything else is treated as a video, which needs ffmpeg.
  if (S_ISDIR(info.st_mode)) {
    auto folder = std::make_unique<PngFolderSource>();
    if (!folder->Open(input, maxFrames, error)) return nullptr;
    return folder;
  }
  const std::string missing = MissingFfmpegMessage();
  if (!missing.empty()) {
    *exitCode = kExitNoFfmpeg;
    *error = missing;
    return nullptr;
  }
  auto video = std::make_unique<VideoSource>();
  if (!video->Open(input, maxFrames, error)) return nullptr;
  return video;
}

}  // namespace vyr::host::cli
