#pragma once
// The plugin's version: what hosts are told, and what the release package is named after
// (CMake and scripts/package.sh read these two lines).
#define VYR_VERSION_MAJOR 1
#define VYR_VERSION_MINOR 0
