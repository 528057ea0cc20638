// The soak's twin pair, run through the vyr-host program: a plugin whose pictures do not
// depend on the host's state passes under every odd state, and one whose offscreen pass
// obeys the host's scissor box is caught inside the box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/cli/exit_codes.h"
#include "tests/hosttests/host_cli_runner.h"

namespace vyr::test {
namespace {

using namespace vyr::host::cli;

struct SoakCase {
  const char* plugin;
  const char* odd;
  int exitCode;          // -1: not checked
  const char* expected;  // in stderr; empty: no twin finding at all
};

TEST(HostCliSoakTest, TwinsDifferOnlyWhereTheHostStateChangesThePicture) {
  const SoakCase cases[] = {
      // The test effect's clock view draws colour above alpha, which the soak reports too.
      {VYRTESTEFFECT_PATH, "all", -1, ""},
      // Multisampling is left out: the fixture's stretching blit cannot write to it.
      {VYR_SCISSOR_BLIND_FIXTURE_PATH, "samplers,unit,program,buffers", kExitOk, ""},
      {VYR_SCISSOR_BLIND_FIXTURE_PATH, "scissor", kExitViolations, ": twins: under scissor: "},
  };
  for (const SoakCase& c : cases) {
    const CliResult result = RunHost({"soak", "--plugin", c.plugin, "--frames", "120", "--seed", "3", "--max-side", "48",
                                      "--odd", c.odd, "--quiet"});
    const std::string label = std::string(c.plugin) + " --odd " + c.odd + "\n" + result.err;
    if (c.exitCode >= 0) {
      EXPECT_EQ(result.exitCode, c.exitCode) << label;
    }
    EXPECT_NE(result.out.find("soak: twins: "), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find(" 0 under odd host state"), std::string::npos) << "no odd frame\n" << result.out;
    if (*c.expected) {
      EXPECT_NE(result.err.find(c.expected), std::string::npos) << label;
      EXPECT_NE(result.err.find("inside the scissor box"), std::string::npos) << label;
    } else {
      EXPECT_EQ(result.err.find("twins:"), std::string::npos) << label;
    }
  }
}

TEST(HostCliSoakTest, AnUnknownHostStateIsAUsageError) {
  const CliResult result = RunHost({"soak", "--plugin", VYRTESTEFFECT_PATH, "--odd", "scissor,depth"});
  EXPECT_EQ(result.exitCode, kExitUsage);
  EXPECT_NE(result.err.find("unknown host state \"depth\""), std::string::npos) << result.err;
}

}  // namespace
}  // namespace vyr::test
