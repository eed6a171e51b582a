#!/usr/bin/env bash
# Generates the game's content next to the committed scripts: the sounds, with the
# project's own sound tool, and every level source content/levels/NAME.txt built into
# content/NAME.lvl with the level tool. Prints one line per step; a level that does
# not build stops the script with the tool's message and a failure status. Last, the
# game's script interface as content/as.predefined, which editors opened on content/ read.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ -x "$build/soundtool" ]; then
  "$build/soundtool" content
  echo "content: sounds ready"
else
  echo "content: no sound tool built; sounds not generated" >&2
fi

if [ ! -x "$build/lvltool" ]; then
  echo "content: no level tool at $build/lvltool; build it first" >&2
  exit 1
fi
shopt -s nullglob
sources=(content/levels/*.txt)
if [ ${#sources[@]} -eq 0 ]; then
  echo "content: no level sources in content/levels" >&2
  exit 1
fi
for source in "${sources[@]}"; do
  name=$(basename "$source" .txt)
  if ! "$build/lvltool" build "$source" -o "content/$name.lvl"; then
    echo "content: level $name failed to build" >&2
    exit 1
  fi
  echo "content: level $name built"
done

if [ -x "$build/kestrunel" ]; then
  "$build/kestrunel" --api > content/as.predefined.tmp
  mv content/as.predefined.tmp content/as.predefined
  echo "content: as.predefined written"
else
  echo "content: no game built at $build/kestrunel; as.predefined not written" >&2
fi
