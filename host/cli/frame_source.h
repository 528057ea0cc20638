#pragma once
// Where input frames come from: the built-in performer, a folder of PNG images (in name
// order) or a video file through ffmpeg. Frames are RGBA8, premultiplied, top row first.
#include <memory>
#include <string>
#include <vector>

namespace vyr::host::cli {

class FrameSource {
 public:
  virtual ~FrameSource() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // Frames available; 0 when unknown before reading (video).
  virtual int frameCount() const = 0;
  // The next frame (the performer draws the given host seconds). False at the end or on an
  // error, which then is in *error.
  virtual bool Next(double seconds, std::vector<uint8_t>* rgba, std::string* error) = 0;
  // Ends reading; fails when the input turned out unreadable.
  virtual bool Finish(std::string* error) = 0;
};

// `input` is "performer" or a path. The performer draws at the given size; files keep
// their own size. maxFrames 0 means all. Returns null with an ExitCode in *exitCode.
std::unique_ptr<FrameSource> OpenFrameSource(const std::string& input, int performerWidth, int performerHeight,
                                             int maxFrames, int* exitCode, std::string* error);

// The input's name in a report ("performer", the file name).
bool IsPerformerInput(const std::string& input);

}  // namespace vyr::host::cli
