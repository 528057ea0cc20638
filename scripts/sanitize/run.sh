#!/usr/bin/env bash
# The plugin, the reference host and the Linux tests built with AddressSanitizer (leak
# detection on) and UndefinedBehaviorSanitizer in build-sanitize/, then every test, the
# entry-point fuzzer and a 2,000-frame soak of four instances at small sizes, then a shorter
# one of the person key (each of its frames runs the network).
set -euo pipefail
cd "$(dirname "$0")/../.."
here="$(pwd)/scripts/sanitize"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DVYR_SANITIZE=ON
cmake --build build-sanitize -j"$(nproc)"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Symbol exports are checked in the plain build; the sanitizer runtime adds its own.
# LeakSanitizer's tracer now and then crashes while it stops llvmpipe's threads at exit
# ("Tracer caught signal 11"), after every test passed: a failing binary runs once more.
(cd build-sanitize && ctest --output-on-failure --repeat until-pass:2 -E _exports)
MESA_GL_VERSION_OVERRIDE=4.1 MESA_GLSL_VERSION_OVERRIDE=410 \
  build-sanitize/host/vyr-host soak --frames 2000 --seed 7 --instances 4 --max-side 64 --quiet
MESA_GL_VERSION_OVERRIDE=4.1 MESA_GLSL_VERSION_OVERRIDE=410 \
  build-sanitize/host/vyr-host soak --plugin build-sanitize/plugin/VyrPersonKey.so \
  --frames 200 --seed 7 --instances 3 --max-side 64 --quiet
