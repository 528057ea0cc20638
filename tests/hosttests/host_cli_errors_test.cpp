// vyr-host's argument handling, its errors and their exit codes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/cli/exit_codes.h"
#include "host/core/png_io.h"
#include "tests/hosttests/host_cli_runner.h"

namespace vyr::test {
namespace {

using namespace vyr::host::cli;

struct ErrorCase {
  const char* what;
  std::vector<std::string> args;
  int exitCode;
  const char* message;  // part of stderr
};

class HostCliErrorsTest : public ScratchFolderTest {
 protected:

  // Writes into a file under scratch_. Any subfolder must already exist, which is why
  // UnreadableInputs makes "broken" before writing into it.
  void WriteText(const std::string& name, const std::string& text) {
    std::ofstream(scratch_ + "/" + name) << text;
  }

  // The message only has to appear somewhere in stderr, and every failure prints the whole stderr.
  void ExpectCases(const std::vector<ErrorCase>& cases) {
    for (const ErrorCase& c : cases) {
      SCOPED_TRACE(c.what);
      const CliResult result = RunHost(c.args);
      EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
      EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
  }

};

TEST_F(HostCliErrorsTest, HelpDocumentsCommandsAndExitCodes) {
  // Help at the top level, as a command, and for the render subcommand must all print the full
  // command list and exit codes.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"help"}, {"render", "--help"}}) {
    const CliResult result = RunHost(args);
    EXPECT_EQ(result.exitCode, kExitOk);
    for (const char* text : {"info", "render", "sheet", "bench", "exit codes", "9 contract violations with --strict"})
      EXPECT_NE(result.out.find(text), std::string::npos) << text;
  }
}

TEST_F(HostCliErrorsTest, UsageErrors) {
  // Every case names a real plugin, so only the argument under test is at fault.
  const std::string plugin = VYRTESTEFFECT_PATH;
  const std::string png = scratch_ + "/out";
  ExpectCases({
      {"no command", {}, kExitUsage, "usage: vyr-host"},
      {"unknown command", {"paint"}, kExitUsage, "unknown command \"paint\""},
      {"unknown option", {"render", "--plugin", plugin, "--png", png, "--colour", "red"}, kExitUsage, "unknown option --colour"},
      {"option without value", {"render", "--plugin", plugin, "--png"}, kExitUsage, "--png needs a value"},
      {"flag with value", {"render", "--plugin", plugin, "--png", png, "--strict=yes"}, kExitUsage, "--strict takes no value"},
      {"stray argument", {"render", "extra"}, kExitUsage, "unexpected argument \"extra\""},
      {"bad size", {"render", "--plugin", plugin, "--png", png, "--size", "12by9"}, kExitUsage, "--size needs WIDTHxHEIGHT"},
      {"zero frames", {"render", "--plugin", plugin, "--png", png, "--frames", "0"}, kExitUsage, "--frames needs a whole number of at least 1"},
      {"bad rate", {"render", "--plugin", plugin, "--png", png, "--rate", "-5"}, kExitUsage, "--rate needs frames per second"},
      {"bad time unit", {"render", "--plugin", plugin, "--png", png, "--time-unit", "us"}, kExitUsage, "--time-unit needs s or ms"},
      {"bad number", {"render", "--plugin", plugin, "--png", png, "--bpm", "fast"}, kExitUsage, "--bpm needs a number"},
      {"no output", {"render", "--plugin", plugin}, kExitUsage, "render needs --png FOLDER and/or --video FILE"},
      {"sheet without out", {"sheet", "--plugin", plugin}, kExitUsage, "sheet needs --out FILE.png"},
  });
}

TEST_F(HostCliErrorsTest, PluginThatDoesNotLoadOrLacksPlugMain) {
  // A .so file that exists but holds text, so the load fails on its content rather than on a
  // missing file.
  WriteText("not_a_library.so", "plain text, not an ELF file\n");
  const std::string png = scratch_ + "/out";
  ExpectCases({
      {"missing file", {"info", "--plugin", scratch_ + "/nothing.so"}, kExitPlugin, "nothing.so does not load: "},
      {"not a library", {"render", "--plugin", scratch_ + "/not_a_library.so", "--png", png}, kExitPlugin,
       "not_a_library.so does not load: "},
      {"no plugMain", {"info", "--plugin", VYR_NO_PLUGMAIN_FIXTURE_PATH}, kExitPlugin, "has no plugMain"},
      {"no plugMain, render", {"render", "--plugin", VYR_NO_PLUGMAIN_FIXTURE_PATH, "--png", png}, kExitPlugin,
       "has no plugMain"},
  });
}

TEST_F(HostCliErrorsTest, ParameterErrorsNameTheValidChoices) {
  const std::string plugin = VYRTESTEFFECT_PATH;
  const std::string png = scratch_ + "/out";
  // One 16x16 frame keeps the valid run at the end of the test short.
  const std::vector<std::string> render = {"render", "--plugin", plugin, "--png", png, "--frames", "1", "--size", "16x16"};
  // Copies the base render arguments and appends the extra ones.
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = render;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  // The expected messages name the test effect's parameters: Gain with range 0 .. 2, and Show with
  // options Input (0) and Clock (1).
  ExpectCases({
      {"unknown name", with({"--set", "Brightness=1"}), kExitParameter,
       "unknown parameter \"Brightness\"; valid names: Gain, Show"},
      {"above range", with({"--set", "Gain=2.5"}), kExitParameter, "value 2.5 for \"Gain\" is outside its range 0 .. 2"},
      {"below range", with({"--set", "Gain=-0.1"}), kExitParameter, "outside its range 0 .. 2"},
      {"not a number", with({"--set", "Gain=loud"}), kExitParameter, "value \"loud\" for \"Gain\" is not a number"},
      {"unknown option", with({"--set", "Show=Depth"}), kExitParameter,
       "is not one of its options: Input (0), Clock (1)"},
      {"ramp end outside", with({"--ramp", "Gain=0:3"}), kExitParameter, "value 3 for \"Gain\" is outside its range"},
      {"malformed ramp", with({"--ramp", "Gain=0"}), kExitParameter, "a ramp is NAME=FROM:TO"},
      {"per-bar unknown", with({"--per-bar", "Speed=1,2"}), kExitParameter, "unknown parameter \"Speed\""},
      {"no equals sign", with({"--set", "Gain"}), kExitParameter, "expected NAME=VALUE"},
      {"sweep unknown", {"sheet", "--plugin", plugin, "--out", scratch_ + "/s.png", "--sweep", "Hue"}, kExitParameter,
       "unknown parameter \"Hue\"; valid names: Gain, Show"},
  });
  // Case and option labels are forgiving; a valid set renders.
  const CliResult ok = RunHost(with({"--set", "gain=1.5", "--set", "show=input"}));
  EXPECT_EQ(ok.exitCode, kExitOk) << ok.err;
}

TEST_F(HostCliErrorsTest, UnreadableInputs) {
  const std::string plugin = VYRTESTEFFECT_PATH;
  const std::string png = scratch_ + "/out";
  // An empty folder, for the no-PNG case.
  ASSERT_EQ(mkdir((scratch_ + "/empty").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((scratch_ + "/broken").c_str(), 0755), 0);
  // A file named like a frame that holds no PNG data.
  WriteText("broken/frame_000.png", "not a png");
  ASSERT_EQ(mkdir((scratch_ + "/mixed").c_str(), 0755), 0);
  std::string error;
  // 4x4 RGBA is 64 bytes and 8x4 is 128. Their sizes differ, so the second image found is reported
  // against the first.
  ASSERT_TRUE(host::WritePng(scratch_ + "/mixed/a.png", {4, 4, std::vector<uint8_t>(64, 255)}, &error)) << error;
  ASSERT_TRUE(host::WritePng(scratch_ + "/mixed/b.png", {8, 4, std::vector<uint8_t>(128, 255)}, &error)) << error;
  ASSERT_EQ(mkdir((scratch_ + "/huge").c_str(), 0755), 0);
  // 16385 pixels wide, one over the 16384-a-side limit the message names.
  ASSERT_TRUE(host::WritePng(scratch_ + "/huge/wide.png", {16385, 1, std::vector<uint8_t>(16385 * 4, 255)}, &error))
      << error;
  WriteText("garbage.mp4", "this is no video at all");
  auto render = [&](const std::string& input) {
    return std::vector<std::string>{"render", "--plugin", plugin, "--input", input, "--png", png};
  };
  ExpectCases({
      {"missing input", render(scratch_ + "/missing.mov"), kExitInput, "missing.mov: cannot read the input"},
      {"folder without PNGs", render(scratch_ + "/empty"), kExitInput, "no .png images in the folder"},
      {"damaged PNG", render(scratch_ + "/broken"), kExitInput, "frame_000.png: not a readable PNG"},
      {"PNG sizes differ", render(scratch_ + "/mixed"), kExitInput, "b.png: 8x4, but the folder's first image is 4x4"},
      {"PNG too large", render(scratch_ + "/huge"), kExitInput, "wide.png: 16385x1 is larger than 16384 pixels a side"},
      {"not a video", render(scratch_ + "/garbage.mp4"), kExitInput, "garbage.mp4: not a readable video"},
  });
}

TEST_F(HostCliErrorsTest, MissingFfmpegWhenVideoIsAskedFor) {
  const std::string plugin = VYRTESTEFFECT_PATH;
  WriteText("clip.mp4", "whatever");
  // An empty PATH, so that ffmpeg cannot be found.
  const std::map<std::string, std::string> noPath = {{"PATH", ""}};
  // Both writing a video and reading a video input need ffmpeg.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"render", "--plugin", plugin, "--video", scratch_ + "/out.mp4"},
        {"render", "--plugin", plugin, "--input", scratch_ + "/clip.mp4", "--png", scratch_ + "/out"}}) {
    const CliResult result = RunHost(args, noPath);
    EXPECT_EQ(result.exitCode, kExitNoFfmpeg) << result.err;
    EXPECT_NE(result.err.find("video needs the ffmpeg command line, but ffmpeg was not found on PATH"), std::string::npos)
        << result.err;
  }
  // PNG frames need no ffmpeg.
  const CliResult pngOnly = RunHost({"render", "--plugin", plugin, "--png", scratch_ + "/out", "--frames", "1", "--size", "8x8"}, noPath);
  EXPECT_EQ(pngOnly.exitCode, kExitOk) << pngOnly.err;
}

TEST_F(HostCliErrorsTest, VideoDecoderThatFailsAfterSomeFramesIsAnInputError) {
  // Stand-ins for the ffmpeg tools: an 8x8 video whose decoder writes three frames and
  // then exits with an error, as with a file cut short.
  const std::string tools = scratch_ + "/tools";
  std::filesystem::create_directories(tools);
  // ffprobe reports 8x8. ffmpeg writes 768 bytes of zeros, which is three 8 · 8 · 4 byte frames,
  // and then exits with 1.
  WriteText("tools/ffprobe", "#!/bin/sh\necho 8x8\n");
  WriteText("tools/ffmpeg", "#!/bin/sh\nhead -c 768 /dev/zero\nexit 1\n");
  for (const char* tool : {"ffprobe", "ffmpeg"})
    std::filesystem::permissions(tools + "/" + tool, std::filesystem::perms::owner_all);
  WriteText("clip.mp4", "whatever");
  const CliResult result = RunHost({"render", "--plugin", VYRTESTEFFECT_PATH, "--input", scratch_ + "/clip.mp4", "--png",
                                    scratch_ + "/out"},
                                   {{"PATH", tools + ":/usr/bin:/bin"}});
  EXPECT_EQ(result.exitCode, kExitInput) << result.err;
  EXPECT_NE(result.err.find("clip.mp4: ffmpeg failed after 3 frames (exit 1)"), std::string::npos) << result.err;
}

TEST_F(HostCliErrorsTest, UnwritableOutput) {
  WriteText("file", "x");
  // "file" is a plain file, so the folder "file/frames" cannot be created under it.
  const CliResult result = RunHost({"render", "--plugin", VYRTESTEFFECT_PATH, "--png", scratch_ + "/file/frames", "--frames", "1"});
  EXPECT_EQ(result.exitCode, kExitOutput) << result.err;
  EXPECT_NE(result.err.find("cannot create the folder"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace vyr::test
