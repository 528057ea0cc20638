// vyr-host driving real plugins: PNG folders and video files in and out, host time and the
// demo clock, the contract checks on a faulty plugin, info, sheet and bench.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/cli/exit_codes.h"
#include "host/cli/subprocess.h"
#include "host/core/png_io.h"
#include "tests/hosttests/host_cli_runner.h"
#include "tests/support/lumiveil_parameters.h"

namespace vyr::test {
namespace {

using namespace vyr::host::cli;
using vyr::host::Image;

class HostCliRenderTest : public ScratchFolderTest {
 protected:

  static Image Load(const std::string& path) {
    Image image;
    std::string error;
    EXPECT_TRUE(host::ReadPng(path, &image, &error)) << error;
    return image;
  }

  static int MaxDifference(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height) return 256;
    int worst = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) worst = std::max(worst, std::abs(a.rgba[i] - b.rgba[i]));
    return worst;
  }

  static int Ffmpeg(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
    argv.insert(argv.end(), args.begin(), args.end());
    Subprocess ffmpeg;
    std::string error;
    if (!ffmpeg.Start(argv, Subprocess::Pipe::kFromChildStdout, &error)) return -1;
    ffmpeg.ReadAll();
    return ffmpeg.Finish();
  }

};

TEST_F(HostCliRenderTest, PngFolderThroughTheTestEffectKeepsTheFrames) {
  // Three distinct frames with straight alpha, so the premultiply round trip is exercised.
  const std::string in = scratch_ + "/in";
  ASSERT_EQ(mkdir(in.c_str(), 0755), 0);
  std::vector<Image> frames;
  for (int f = 0; f < 3; ++f) {
    Image image{24, 16, {}};
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 24; ++x)
        for (uint8_t v : {static_cast<uint8_t>(x * 10), static_cast<uint8_t>(y * 15), static_cast<uint8_t>(80 * f), uint8_t{255}})
          image.rgba.push_back(v);
    std::string error;
    ASSERT_TRUE(host::WritePng(in + "/f" + std::to_string(f) + ".png", image, &error)) << error;
    frames.push_back(image);
  }
  const std::string out = scratch_ + "/out";
  const CliResult result = RunHost({"render", "--plugin", VYRTESTEFFECT_PATH, "--input", in, "--png", out, "--strict"});
  ASSERT_EQ(result.exitCode, kExitOk) << result.err;
  EXPECT_NE(result.err.find("rendered 3 frames at 24x16"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("contract: no violations"), std::string::npos) << result.err;
  for (int f = 0; f < 3; ++f) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%05d.png", f);
    // Gain 1 passes the input through; one step for the half-float output rounding.
    EXPECT_LE(MaxDifference(Load(out + name), frames[static_cast<size_t>(f)]), 1) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(out + "/frame_00003.png"));
}

TEST_F(HostCliRenderTest, VideoFileInAndOutThroughFfmpeg) {
  const std::string clip = scratch_ + "/clip.mkv";
  ASSERT_EQ(Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10", "-frames:v", "5", "-c:v", "ffv1", clip}), 0);
  ASSERT_EQ(Ffmpeg({"-i", clip, "-frames:v", "1", scratch_ + "/first.png"}), 0);
  const std::string out = scratch_ + "/out", video = scratch_ + "/out.mp4";
  const CliResult result = RunHost({"render", "--plugin", VYRTESTEFFECT_PATH, "--input", clip, "--png", out, "--video",
                                    video, "--rate", "10", "--strict", "--quiet"});
  ASSERT_EQ(result.exitCode, kExitOk) << result.err;
  // Every frame of the clip came through, at its size.
  EXPECT_TRUE(std::filesystem::exists(out + "/frame_00004.png"));
  EXPECT_FALSE(std::filesystem::exists(out + "/frame_00005.png"));
  EXPECT_LE(MaxDifference(Load(out + "/frame_00000.png"), Load(scratch_ + "/first.png")), 1);
  // The written video decodes to the same number of frames and size.
  ASSERT_EQ(Ffmpeg({"-i", video, scratch_ + "/back_%02d.png"}), 0);
  EXPECT_TRUE(std::filesystem::exists(scratch_ + "/back_05.png"));
  EXPECT_FALSE(std::filesystem::exists(scratch_ + "/back_06.png"));
  EXPECT_EQ(Load(scratch_ + "/back_01.png").width, 64);
}

TEST_F(HostCliRenderTest, VideoLargerThanATextureIsRefusedBeforeDecoding) {
  // A few kilobytes of video can declare a frame of any size; the host refuses it from the
  // probed size instead of allocating frame buffers for it.
  const std::string clip = scratch_ + "/wide.mkv";
  ASSERT_EQ(Ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=16400x2:r=10", "-frames:v", "2", "-c:v", "ffv1", clip}), 0);
  const CliResult result =
      RunHost({"render", "--plugin", VYRTESTEFFECT_PATH, "--input", clip, "--png", scratch_ + "/out", "--quiet"});
  EXPECT_EQ(result.exitCode, kExitInput) << result.err;
  EXPECT_NE(result.err.find("wide.mkv: 16400x2 is larger than 16384 pixels a side"), std::string::npos) << result.err;
  EXPECT_FALSE(std::filesystem::exists(scratch_ + "/out/frame_00000.png"));
}

TEST_F(HostCliRenderTest, HostTimeIsFrameOverRateUnderTheDemoClockInEitherUnit) {
  // The test effect's "Clock" view writes frame / 255, time and deltaTime as colour, and
  // the viewport width / 1024 as alpha (1 at this width, so colour is not divided).
  struct Unit {
    const char* option;
    const char* logLine;
    int firstSameFrame;  // a milliseconds host is known as one from its second time on
  };
  const Unit units[] = {{"s", "plugin: Vyr Test Effect: host time arrives in seconds.\n", 0},
                        {"ms", "plugin: Vyr Test Effect: host time arrives in milliseconds; converting to seconds.\n", 2}};
  for (const Unit& unit : units) {
    const std::string out = scratch_ + "/out_" + unit.option;
    const CliResult result =
        RunHost({"render", "--plugin", VYRTESTEFFECT_PATH, "--set", "Show=Clock", "--size", "1024x4", "--frames", "4",
                 "--rate", "10", "--start", "0.2", "--time-unit", unit.option, "--png", out},
                {{"FX_DEMO_CLOCK", ""}});
    ASSERT_EQ(result.exitCode, kExitOk) << result.err;
    EXPECT_NE(result.err.find(unit.logLine), std::string::npos) << result.err;
    for (int f = 0; f < 4; ++f) {
      char name[32];
      std::snprintf(name, sizeof name, "/frame_%05d.png", f);
      const Image image = Load(out + name);
      ASSERT_EQ(image.width, 1024);
      const uint8_t* p = image.rgba.data();
      EXPECT_NEAR(p[0], f + 1, 1) << "frame counter";
      EXPECT_EQ(p[3], 255);
      if (f < unit.firstSameFrame) continue;
      EXPECT_NEAR(p[1] / 255.0, 0.2 + f / 10.0, 1.0 / 255) << unit.option << ": time follows the host time";
      EXPECT_NEAR(p[2] / 255.0, f == 0 ? 0.2 : 0.1, 1.0 / 255) << unit.option << ": deltaTime";
    }
  }
}

TEST_F(HostCliRenderTest, PluginsGivenInTurnFeedEachOther) {
  // The test effect scales every channel by Gain, so the chain's alpha is the product of its
  // plugins' gains: the largest alpha of the performer (opaque) shows how many ran.
  struct Chain {
    std::vector<std::string> plugins;
    int largestAlpha;
  };
  const Chain chains[] = {{{VYRTESTEFFECT_PATH}, 128}, {{VYRTESTEFFECT_PATH, VYRTESTEFFECT_PATH}, 64}};
  for (const Chain& chain : chains) {
    const std::string out = scratch_ + "/chain" + std::to_string(chain.plugins.size());
    std::vector<std::string> args = {"render", "--set", "Gain=0.5", "--size", "64x36", "--frames", "1", "--png", out,
                                     "--strict"};
    for (const std::string& plugin : chain.plugins) args.insert(args.end(), {"--plugin", plugin});
    const CliResult result = RunHost(args);
    ASSERT_EQ(result.exitCode, kExitOk) << result.err;
    const Image image = Load(out + "/frame_00000.png");
    int largest = 0;
    for (size_t i = 3; i < image.rgba.size(); i += 4) largest = std::max(largest, int(image.rgba[i]));
    EXPECT_NEAR(largest, chain.largestAlpha, 1) << chain.plugins.size() << " plugins";
  }
  // A parameter none of the chain's plugins has is refused.
  const CliResult unknown = RunHost({"render", "--plugin", VYRTESTEFFECT_PATH, "--plugin", VYRTESTEFFECT_PATH, "--set",
                                     "Nope=1", "--frames", "1", "--png", scratch_ + "/unknown"});
  EXPECT_EQ(unknown.exitCode, kExitParameter);
  EXPECT_NE(unknown.err.find("unknown parameter \"Nope\""), std::string::npos) << unknown.err;
}

TEST_F(HostCliRenderTest, ContractViolationsAreReportedAndStrictFails) {
  const std::vector<std::string> args = {"render", "--plugin", VYR_LEAKY_FIXTURE_PATH, "--size", "32x16", "--frames", "3",
                                         "--png", scratch_ + "/out"};
  const CliResult lenient = RunHost(args);
  EXPECT_EQ(lenient.exitCode, kExitOk) << lenient.err;
  for (const char* expected : {"contract: frame 0: ProcessFrame: blend is enabled",
                               "contract: frame 0: ProcessFrame: texture unit 0 has 2D texture",
                               "contract: frame 0: output: 512 pixels with colour above alpha"})
    EXPECT_NE(lenient.err.find(expected), std::string::npos) << expected << "\n" << lenient.err;
  // Each kind once, then counted; the host puts the state back, so no fault is blamed on it.
  EXPECT_EQ(lenient.err.find("frame 1:"), std::string::npos) << lenient.err;
  EXPECT_EQ(lenient.err.find("host before"), std::string::npos) << lenient.err;
  EXPECT_NE(lenient.err.find("violations of"), std::string::npos) << lenient.err;

  std::vector<std::string> strict = args;
  strict.push_back("--strict");
  EXPECT_EQ(RunHost(strict).exitCode, kExitViolations);
}

TEST_F(HostCliRenderTest, InfoListsIdentityAndParameterTable) {
  const CliResult result = RunHost({"info", "--plugin", VYRTESTEFFECT_PATH});
  ASSERT_EQ(result.exitCode, kExitOk) << result.err;
  for (const char* text : {"Vyr Test Effect (VTST), effect", "FFGL API     2.1", "Inputs       1 to 1", "Gain", "standard",
                           "0 .. 2", "Show", "option", "Input (0), Clock (1)"})
    EXPECT_NE(result.out.find(text), std::string::npos) << text << "\n" << result.out;
}

TEST_F(HostCliRenderTest, InfoListsEachParameterUnderItsGroup) {
  const CliResult result = RunHost({"info", "--plugin", VYRLUMIVEIL_PATH});
  ASSERT_EQ(result.exitCode, kExitOk) << result.err;
  // Table columns are padded with two spaces or more; a group name holds single spaces.
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) {
    static const std::regex columnGap("  +");
    rows.emplace_back(std::sregex_token_iterator(line.begin(), line.end(), columnGap, -1),
                      std::sregex_token_iterator());
  }
  for (size_t i = 0; i < kLumiveilParams.size(); ++i) {
    const std::vector<std::string> start = {std::to_string(i), kLumiveilParams[i].group, kLumiveilParams[i].name};
    const bool listed = std::any_of(rows.begin(), rows.end(), [&](const std::vector<std::string>& row) {
      return row.size() > 3 && std::equal(start.begin(), start.end(), row.begin());
    });
    EXPECT_TRUE(listed) << kLumiveilParams[i].name << " under " << kLumiveilParams[i].group << "\n" << result.out;
  }
}

TEST_F(HostCliRenderTest, SheetStripAndSweepAreLaidOutPerCell) {
  const std::string strip = scratch_ + "/strip.png", sweep = scratch_ + "/sweep.png";
  const CliResult stripRun = RunHost({"sheet", "--plugin", VYRTESTEFFECT_PATH, "--out", strip, "--cells", "3", "--every",
                                      "2", "--cell-size", "40x30", "--strict"});
  ASSERT_EQ(stripRun.exitCode, kExitOk) << stripRun.err;
  // Margins of 8 around and between cells.
  EXPECT_EQ(Load(strip).width, 8 + 3 * (40 + 8));
  const CliResult sweepRun = RunHost({"sheet", "--plugin", VYRTESTEFFECT_PATH, "--out", sweep, "--sweep", "Gain", "--values",
                                      "0,1,2", "--columns", "2", "--at-frame", "1", "--cell-size", "40x30"});
  ASSERT_EQ(sweepRun.exitCode, kExitOk) << sweepRun.err;
  const Image sheet = Load(sweep);
  EXPECT_EQ(sheet.width, 8 + 2 * (40 + 8));
  // Gain 0 leaves its cell black; gain 2 is brighter than gain 1.
  auto cellSum = [&](int column, int row) {
    long sum = 0;
    const int top = sheet.height - 2 * (30 + 7 + 6 + 8) + row * (30 + 7 + 6 + 8);
    for (int y = top; y < top + 30; ++y)
      for (int x = 8 + column * 48; x < 8 + column * 48 + 40; ++x) sum += sheet.rgba[(static_cast<size_t>(y) * sheet.width + x) * 4 + 1];
    return sum;
  };
  EXPECT_EQ(cellSum(0, 0), 0);
  EXPECT_GT(cellSum(0, 1), cellSum(1, 0));
  EXPECT_GT(cellSum(1, 0), 0);
}

TEST_F(HostCliRenderTest, SweepAtTheFirstFrameTakesTheStartOfARamp) {
  // One frame per run: the ramp stands at its start, Gain 0, so every cell is black.
  const std::string sweep = scratch_ + "/first.png";
  const CliResult run = RunHost({"sheet", "--plugin", VYRTESTEFFECT_PATH, "--out", sweep, "--sweep", "Show", "--values",
                                 "0", "--at-frame", "0", "--ramp", "Gain=0:2", "--cell-size", "40x30", "--strict"});
  ASSERT_EQ(run.exitCode, kExitOk) << run.err;
  const Image sheet = Load(sweep);
  const int top = sheet.height - (30 + 7 + 6 + 8);
  long sum = 0;
  for (int y = top; y < top + 30; ++y)
    for (int x = 8; x < 48; ++x) sum += sheet.rgba[(static_cast<size_t>(y) * sheet.width + x) * 4 + 1];
  EXPECT_EQ(sum, 0);
}

TEST_F(HostCliRenderTest, BenchPrintsBothRunsAndTheirRatios) {
  const CliResult result = RunHost({"bench", "--plugin", VYRTESTEFFECT_PATH, "--size", "64x36", "--frames", "2", "--warmup",
                                    "1", "--set", "Gain=0.5"});
  ASSERT_EQ(result.exitCode, kExitOk) << result.err;
  for (const char* text : {"at 64x36, 2 frames after 1 warm-up, glFinish timing", "plugin ms/frame", "copy ms/frame",
                           "ratio", "default parameters", "Gain=0.5"})
    EXPECT_NE(result.out.find(text), std::string::npos) << text << "\n" << result.out;
}

TEST_F(HostCliRenderTest, BenchStagesTabulatesThePluginsPassTimer) {
  // One frame and one warm-up frame asked, a whole pass timer line (30) of each run.
  const CliResult result =
      RunHost({"bench", "--stages", "--plugin", VYRLUMIVEIL_PATH, "--size", "64x36", "--frames", "1", "--warmup", "1"});
  ASSERT_EQ(result.exitCode, kExitOk) << result.err;
  EXPECT_NE(result.out.find("at 64x36, 30 frames after 30 warm-up"), std::string::npos) << result.out;
  const size_t table = result.out.find("GPU ms/frame per stage");
  ASSERT_NE(table, std::string::npos) << result.out;
  size_t at = table;
  for (const char* column : {"stab", "fields", "hist", "pre", "state", "main", "blit", "debris", "plugin", "copy"}) {
    at = result.out.find(column, at);
    EXPECT_NE(at, std::string::npos) << column << "\n" << result.out;
  }
  EXPECT_NE(result.out.find("default parameters", table), std::string::npos) << result.out;
  // The lines went into the table, not to the user.
  EXPECT_EQ(result.err.find("passes ms:"), std::string::npos) << result.err;
}

TEST_F(HostCliRenderTest, BenchStagesFailsForAPluginWithoutPassTimer) {
  const CliResult result =
      RunHost({"bench", "--stages", "--plugin", VYRTESTEFFECT_PATH, "--size", "64x36", "--frames", "1", "--warmup", "0"});
  EXPECT_EQ(result.exitCode, kExitPlugin);
  EXPECT_NE(result.err.find("printed 0 pass timer lines in 30 frames"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace vyr::test
