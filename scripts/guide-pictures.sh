#!/usr/bin/env bash
# Lists the pictures a markdown guide shows, one path a line as the guide writes it
# (relative to the guide's folder), each once, in the order they first appear.
# Usage: guide-pictures.sh GUIDE.md
set -euo pipefail
{ grep -o '!\[[^]]*\]([^)]*)' "$1" || true; } | sed 's/^.*](\([^) ]*\).*$/\1/' | awk '!seen[$0]++'
