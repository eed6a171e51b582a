#!/usr/bin/env bash
# Generates the game's sounds into content/ with the project's own sound tool.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ -x "$build/soundtool" ]; then
  "$build/soundtool" content
  echo "content: sounds ready"
else
  echo "content: no sound tool built; sounds not generated" >&2
fi
