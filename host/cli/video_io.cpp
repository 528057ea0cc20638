/*
 * Runs the ffmpeg and ffprobe command-line tools through Subprocess to measure, decode and encode
 * video. ProbeVideoSize parses ffprobe's one-line "WxH" answer. VideoReader::Open starts ffmpeg
 * writing raw RGBA to its stdout; ReadFrame then reads exactly one frame's bytes at a time and
 * premultiplies them. VideoWriter::Open starts ffmpeg reading raw rgb24 from its stdin; WriteFrame
 * drops alpha. Open must come before the frame calls, and Close reaps ffmpeg and turns its exit
 * status and the frame count into the error text. Every path reaches ffmpeg through FileUrl.
 */
#include "host/cli/video_io.h"

#include <cctype>
#include <cstdio>
#include <sstream>

#include "host/core/frame_limits.h"
#include "host/core/png_io.h"

namespace vyr::host::cli {

namespace {

// ffmpeg reads a name as a protocol ("pipe:", "http:") or an option ("-x") unless told it is a file.
std::string FileUrl(const std::string& path) { return "file:" + path; }

}  // namespace

bool HasExtension(const std::string& path, const std::string& extension) {
  // The `<=` means a name that is only the extension, such as ".mp4", does not match.
  if (path.size() <= extension.size()) return false;
  std::string tail = path.substr(path.size() - extension.size());
  // tolower needs a value that fits in unsigned char, so bytes above 127 are cast first.
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == extension;
}

std::string MissingFfmpegMessage() {
  for (const char* tool : {"ffmpeg", "ffprobe"})
    if (FindOnPath(tool).empty())
      return std::string("video needs the ffmpeg command line, but ") + tool +
             " was not found on PATH (Debian: apt-get install ffmpeg)";
  return "";
}

bool ProbeVideoSize(const std::string& path, int* width, int* height, std::string* error) {
  Subprocess ffprobe;
  // "csv=p=0:s=x" prints only the two numbers, joined by "x", such as "1920x1080", which is what
  // sscanf reads below.
  if (!ffprobe.Start({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height",
                      "-of", "csv=p=0:s=x", FileUrl(path)},
                     Subprocess::Pipe::kFromChildStdout, error))
    return false;
  const std::string answer = ffprobe.ReadAll();
  const int status = ffprobe.Finish();
  // A non-zero exit, an unparsable answer and a size below 1 all give the same message.
  if (status != 0 || std::sscanf(answer.c_str(), "%dx%d", width, height) != 2 || *width < 1 || *height < 1) {
    *error = path + ": not a readable video";
    return false;
  }
  if (*width > kMaxFrameSide || *height > kMaxFrameSide) {
    *error = path + ": " + std::to_string(*width) + "x" + std::to_string(*height) + " is larger than " +
             std::to_string(kMaxFrameSide) + " pixels a side";
    return false;
  }
  return true;
}

bool VideoReader::Open(const std::string& path, int width, int height, int maxFrames, std::string* error) {
  path_ = path;
  width_ = width;
  height_ = height;
  // "-map 0:v:0" takes only the first video stream, the one ProbeVideoSize measures. width and
  // height must be that stream's size, because ReadFrame cuts the byte stream into frames of
  // exactly that many bytes.
  std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-i", FileUrl(path), "-map", "0:v:0"};
  // With maxFrames 0 or less, no -frames:v is added and ffmpeg decodes to the end.
  if (maxFrames > 0) {
    argv.push_back("-frames:v");
    argv.push_back(std::to_string(maxFrames));
  }
  // The trailing "-" sends the raw frames to stdout, the pipe end this process reads.
  for (const char* a : {"-f", "rawvideo", "-pix_fmt", "rgba", "-"}) argv.push_back(a);
  return ffmpeg_.Start(argv, Subprocess::Pipe::kFromChildStdout, error);
}

bool VideoReader::ReadFrame(std::vector<uint8_t>* rgba) {
  if (ended_) return false;
  // The cast happens before the multiply, so it is done in size_t; for example, 1920x1080 gives
  // 8,294,400 bytes.
  rgba->resize(static_cast<size_t>(width_) * height_ * 4);
  if (!ffmpeg_.ReadExactly(rgba->data(), rgba->size())) {
    // A short read also ends the video; the partial frame is not counted.
    ended_ = true;
    return false;
  }
  ++framesRead_;
  Premultiply(rgba);  // decoded alpha is straight (255 for video without alpha)
  return true;
}

bool VideoReader::Close(std::string* error) {
  const int status = ffmpeg_.Finish();
  // Stopping before the end closes the pipe under ffmpeg, which then fails: only an ffmpeg
  // that ended the stream by itself tells with its status whether the decode went well.
  if (framesRead_ == 0) {
    *error = path_ + ": ffmpeg could not decode a frame" + (status ? " (exit " + std::to_string(status) + ")" : "");
    return false;
  }
  // If the caller stopped early, ended_ is false and the status is ignored.
  if (ended_ && status != 0) {
    *error = path_ + ": ffmpeg failed after " + std::to_string(framesRead_) + " frames (exit " +
             std::to_string(status) + ")";
    return false;
  }
  return true;
}

bool VideoWriter::Open(const std::string& path, int width, int height, double rate, std::string* error) {
  path_ = path;
  std::ostringstream size, fps;
  size << width << "x" << height;
  // Ten digits keep a rate such as 30000/1001 as "29.97002997"; the default precision of 6 would
  // give "29.97".
  fps.precision(10);
  fps << rate;
  // "-y" overwrites an existing output file without asking.
  std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-y", "-v", "error", "-f", "rawvideo", "-pix_fmt", "rgb24",
                                   "-s", size.str(), "-r", fps.str(), "-i", "-"};
  if (HasExtension(path, ".mp4") || HasExtension(path, ".mov") || HasExtension(path, ".mkv")) {
    // Players expect 4:2:0, which needs even sides.
    for (const char* a : {"-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2", "-pix_fmt", "yuv420p"}) argv.push_back(a);
  }
  argv.push_back(FileUrl(path));
  // rgb_ is sized once, three bytes a pixel, and is reused for every frame.
  rgb_.resize(static_cast<size_t>(width) * height * 3);
  return ffmpeg_.Start(argv, Subprocess::Pipe::kToChildStdin, error);
}

bool VideoWriter::WriteFrame(const std::vector<uint8_t>& rgba) {
  // Premultiplied colour over black is the colour itself.
  for (size_t i = 0, o = 0; o < rgb_.size() && i + 3 < rgba.size(); i += 4, o += 3) {
    rgb_[o] = rgba[i];
    rgb_[o + 1] = rgba[i + 1];
    rgb_[o + 2] = rgba[i + 2];
  }
  // failed_ is never cleared, so after one failed write every later WriteFrame returns false, and
  // Close reports failure.
  if (!ffmpeg_.Write(rgb_.data(), rgb_.size())) failed_ = true;
  return !failed_;
}

bool VideoWriter::Close(std::string* error) {
  const int status = ffmpeg_.Finish();
  if (failed_ || status != 0) {
    *error = path_ + ": ffmpeg could not write the video" + (status ? " (exit " + std::to_string(status) + ")" : "");
    return false;
  }
  return true;
}

}  // namespace vyr::host::cli
