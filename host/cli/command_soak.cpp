/*
 * Implements the soak command. It parses the soak limits into SoakOptions, opens one plugin and
 * passes it to SoakPlugin, which fills SoakCounts. The session is closed before its violation log
 * is read, and then the counts and findings are printed to stdout. Any finding gives the
 * violations exit code; soak has no --strict flag that changes this.
 */
#include <cinttypes>
#include <cstdio>

#include "host/cli/command_common.h"
#include "host/cli/commands.h"
#include "host/cli/exit_codes.h"
#include "host/cli/soak_run.h"

namespace vyr::host::cli {

int RunSoak(const std::vector<std::string>& args) {
  Arguments options;
  std::string error;
  if (!options.Parse(args, {"plugin", "frames", "seed", "instances", "max-side", "odd"}, {"quiet", "no-twins"}, &error))
    return Fail(kExitUsage, error);
  SoakOptions soak;
  int seed = 0;
  // The defaults are 1000 frames, seed 1, up to 4 instances and sides up to 4096. The seed must be
  // 0 or more and is widened to 64 bits for SoakOptions.
  if (!options.Int("frames", 1000, 1, &soak.frames, &error) || !options.Int("seed", 1, 0, &seed, &error) ||
      !options.Int("instances", 4, 1, &soak.maxInstances, &error) ||
      !options.Int("max-side", 4096, 1, &soak.maxSide, &error))
    return Fail(kExitUsage, error);
  soak.seed = uint64_t(seed);
  soak.quiet = options.Has("quiet");
  // Twin runs are on unless --no-twins is given, and their line is printed only when they are on.
  soak.twins = !options.Has("no-twins");
  if (options.Has("odd") && !ParseOddKinds(options.Value("odd"), &soak.oddKinds, &error)) return Fail(kExitUsage, error);

  PluginSession session;
  if (const int code = session.Open(options.Value("plugin", DefaultPluginPath()), false, &error)) return Fail(code, error);
  SoakCounts counts;
  if (const int code = SoakPlugin(&session, soak, &counts, &error)) return Fail(code, error);
  session.Close();
  const ViolationLog& log = session.violations();
  std::printf("soak: seed %" PRIu64 ", %ld frames, %ld calls, %ld instances (%ld re-instantiated), %ld resizes, "
              "%ld refused on extreme sizes\n",
              soak.seed, counts.frames, counts.calls, counts.instancesCreated, counts.reinstantiations, counts.resizes,
              counts.refused);
  if (soak.twins)
    std::printf("soak: twins: %ld pairs, %ld frames, %ld under odd host state, %ld differed\n", counts.twins.pairs,
                counts.twins.frames, counts.twins.oddFrames, counts.twins.differences);
  std::printf("soak: findings: %zu (%s)\n", log.total(), log.Summary().c_str());
  return log.total() > 0 ? kExitViolations : kExitOk;
}

}  // namespace vyr::host::cli
