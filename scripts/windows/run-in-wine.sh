#!/usr/bin/env bash
# Runs a Windows program under wine, in a wine prefix inside the build folder and with an
# X server of its own (wine has no headless path to an OpenGL core context).
# Usage: run-in-wine.sh BUILD_DIR LOG_FILE PROGRAM.exe [ARGS...]
# ARGS that are absolute Unix paths reach the program as Windows paths.
# The program's output goes to LOG_FILE (a pipe would be held open by wine's background
# processes); the exit code is the program's, 124 when it ran out of time.
set -euo pipefail

build_dir=$(cd "$1" && pwd)
log_file=$2
program=$3
shift 3

export WINEPREFIX=$build_dir/wineprefix
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
time_limit=${VYR_WINE_TIMEOUT:-600}

xvfb_pid=""
cleanup() {
  wineserver -k 2>/dev/null || true
  if [[ -n $xvfb_pid ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

# The first display number that no other X server holds; Xvfb refuses a taken one, so a
# lost race moves on to the next number.
start_xvfb() {
  local n socket
  for n in $(seq 90 190); do
    socket=/tmp/.X11-unix/X$n
    [[ -e $socket || -e /tmp/.X$n-lock ]] && continue
    Xvfb ":$n" -nolisten tcp -screen 0 1280x1024x24 >"$build_dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
      [[ -S $socket ]] && { export DISPLAY=":$n"; return 0; }
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  done
  echo "no X server could be started (see $build_dir/xvfb.log)" >&2
  return 1
}

start_xvfb

# A fresh prefix takes some seconds; it is kept for later runs once fully set up. Crashes
# must end the program instead of waiting in wine's debugger dialog.
ready_mark=$WINEPREFIX/.vyr-prefix-ready
if [[ ! -f $ready_mark ]]; then
  start=$(date +%s)
  rm -rf "$WINEPREFIX"
  timeout 300 wineboot -i >"$build_dir/wineboot.log" 2>&1
  timeout 60 wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    >>"$build_dir/wineboot.log" 2>&1
  timeout 120 wineserver -w
  touch "$ready_mark"
  echo "wine prefix made in $(($(date +%s) - start)) s"
fi

arguments=()
for argument in "$@"; do
  if [[ $argument == /* ]]; then argument=$(winepath -w "$argument"); fi
  arguments+=("$argument")
done

# Mesa reports exactly what the product may use: OpenGL 4.1 core, GLSL 4.10.
status=0
MESA_GL_VERSION_OVERRIDE=4.1 MESA_GLSL_VERSION_OVERRIDE=410 \
  timeout "$time_limit" wine "$program" "${arguments[@]}" >"$log_file" 2>&1 || status=$?
exit $status
