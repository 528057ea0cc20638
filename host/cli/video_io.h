#pragma once
// Video files through the ffmpeg command line: raw RGBA frames over a pipe, so the host
// carries no codec code. Frames are RGBA8, premultiplied, top row first.
#include <cstdint>
#include <string>
#include <vector>

#include "host/cli/subprocess.h"

namespace vyr::host::cli {

// True when the file name goes on past `extension` (lower case, with its dot) and ends in it, in any case.
bool HasExtension(const std::string& path, const std::string& extension);

// Empty when ffmpeg and ffprobe are on PATH, else the message for the user.
std::string MissingFfmpegMessage();

// Width and height of the first video stream (ffprobe).
bool ProbeVideoSize(const std::string& path, int* width, int* height, std::string* error);

class VideoReader {
 public:
  // maxFrames 0 reads to the end.
  bool Open(const std::string& path, int width, int height, int maxFrames, std::string* error);
  // False at the end of the video.
  bool ReadFrame(std::vector<uint8_t>* rgba);
  // Fails when ffmpeg could not decode the file (then no frame was read).
  bool Close(std::string* error);

 private:
  Subprocess ffmpeg_;
  std::string path_;
  int width_ = 0, height_ = 0;
  int framesRead_ = 0;
  bool ended_ = false;
};

class VideoWriter {
 public:
  // The codec follows the file name's extension (ffmpeg's choice); output is composited
  // over black, since the common video formats carry no alpha.
  bool Open(const std::string& path, int width, int height, double rate, std::string* error);
  bool WriteFrame(const std::vector<uint8_t>& rgba);
  bool Close(std::string* error);

 private:
  Subprocess ffmpeg_;
  std::string path_;
  std::vector<uint8_t> rgb_;
  bool failed_ = false;
};

}  // namespace vyr::host::cli
