#!/usr/bin/env bash
# make fuzz: builds the libFuzzer targets with clang, gathers their seeds from the game's
# content and the tests, and runs every target for FUZZ_SECONDS (all at once, each in
# one process). An input that crashed, leaked, ran out of memory or timed out is copied
# into fuzz/regressions/<target>/, which `make test` replays.
#
# Environment: FUZZ_SECONDS (600), FUZZ_TARGETS (all), FUZZ_TIMEOUT (10, seconds per
# input), FUZZ_RSS_MB (2560), FUZZ_DIR (build-fuzz), BUILD_DIR (build, for lvltool).
# FUZZ_KEEP_GOING=1 runs on past crashes (in a child process per batch), to find more than
# the first. To see what a kept input does: FUZZ_VERBOSE=1 build-fuzz/fuzz/fuzz_<target> FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${FUZZ_SECONDS:-600}
timeout=${FUZZ_TIMEOUT:-10}
rss=${FUZZ_RSS_MB:-2560}
fuzz_dir=$root/${FUZZ_DIR:-build-fuzz}
build=$root/${BUILD_DIR:-build}
targets=${FUZZ_TARGETS:-level_parse level_source script_reload}

# clang and its libFuzzer runtime are needed only here, so make setup leaves them out.
missing=()
for package in clang-14 libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "fuzz: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi

echo "fuzz: configuring $fuzz_dir with clang-14"
CC=clang-14 CXX=clang++-14 cmake -S . -B "$fuzz_dir" -DKESTRUNEL_FUZZ=ON -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
echo "fuzz: compiling"
binaries=()
for target in $targets; do binaries+=("fuzz_$target"); done
if ! cmake --build "$fuzz_dir" -j "$(nproc)" --target "${binaries[@]}" lvltool >"$fuzz_dir/build.log" 2>&1; then
  tail -n 30 "$fuzz_dir/build.log"
  exit 1
fi

# Seeds are made afresh each run; the corpus each target grows stays between runs.
seeds=$fuzz_dir/seeds
rm -rf "$seeds"
mkdir -p "$seeds/level_parse" "$seeds/level_source" "$seeds/script_reload"
lvltool=$build/lvltool
[ -x "$lvltool" ] || lvltool=$fuzz_dir/lvltool
shopt -s nullglob
for level in content/*.lvl; do cp "$level" "$seeds/level_parse/"; done
for folder in tests/tools/lvltool content/levels; do
  for source in "$folder"/*.txt; do
    name=$(echo "$source" | tr '/' '_')
    cp "$source" "$seeds/level_source/$name"
    "$lvltool" build "$source" -o "$seeds/level_parse/${name%.txt}.lvl" \
      >/dev/null 2>&1 || echo "fuzz: $source does not build; not a seed" >&2
  done
done
# A script alone (reloaded with the default script) and reloaded with its own text.
for script in content/Game/*.as content/levels/*.as tests/scripts/*.as \
  tests/tools/lvltool/scripts/*.as; do
  name=$(echo "$script" | tr '/' '_')
  cp "$script" "$seeds/script_reload/$name"
  { cat "$script"; printf '\0'; cat "$script"; } \
    >"$seeds/script_reload/twice_$name"
done
# Written for the targets (fuzz/seeds/), and every input kept so far.
for target in $targets; do
  for seed in fuzz/seeds/"$target"/* fuzz/regressions/"$target"/*; do cp "$seed" "$seeds/$target/"; done
done

# Leaks are looked for after every input that allocated more than it freed. The script
# engine keeps a little for each build of an initializer list, so every reload input would
# pay for a full leak scan; that target is checked once at exit instead, and on a leak
# its corpus is replayed with the per-input check to find the input.
per_input_leaks() { [ "$1" = script_reload ] && echo 0 || echo 1; }

fuzz_env() {
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
  LSAN_OPTIONS=suppressions=$root/fuzz/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 "$@"
}

run_target() {
  local target=$1
  local corpus=$fuzz_dir/corpus/$target artifacts=$fuzz_dir/artifacts/$target
  local log=$fuzz_dir/$target.log
  mkdir -p "$corpus" "$artifacts"
  local dict=()
  [ -f "fuzz/dictionaries/$target.dict" ] && dict=("-dict=$root/fuzz/dictionaries/$target.dict")
  local options=(-timeout="$timeout" -rss_limit_mb="$rss" -artifact_prefix="$artifacts/")
  local going=()
  [ -n "${FUZZ_KEEP_GOING:-}" ] &&
    going=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  local status=0
  fuzz_env "$fuzz_dir/fuzz/fuzz_$target" "${options[@]}" -max_total_time="$seconds" \
    -detect_leaks="$(per_input_leaks "$target")" -print_final_stats=1 "${dict[@]}" "${going[@]}" \
    "$corpus" "$seeds/$target" >"$log" 2>&1 || status=$?
  if [ "$(per_input_leaks "$target")" = 0 ] && grep -aq 'ERROR: LeakSanitizer' "$log"; then
    echo "fuzz: $target leaked; replaying its corpus to find the input" >>"$log"
    fuzz_env "$fuzz_dir/fuzz/fuzz_$target" "${options[@]}" -detect_leaks=1 -runs=0 \
      "$corpus" "$seeds/$target" >>"$log" 2>&1 || true
  fi
  return "$status"
}

echo "fuzz: running $targets for ${seconds}s each, logs in $fuzz_dir/<target>.log"
declare -A pids
for target in $targets; do
  run_target "$target" &
  pids[$target]=$!
done
failed=0
for target in $targets; do
  status=0
  wait "${pids[$target]}" || status=$?
  runs=$(grep -ao 'stat::number_of_executed_units: [0-9]*' "$fuzz_dir/$target.log" | grep -o '[0-9]*$' || true)
  echo "fuzz: $target finished with status $status after ${runs:-?} inputs"
  for artifact in "$fuzz_dir/artifacts/$target"/{crash,leak,timeout,oom}-*; do
    kept=fuzz/regressions/$target/$(basename "$artifact")
    mkdir -p "fuzz/regressions/$target"
    cp "$artifact" "$kept"
    rm "$artifact"
    echo "fuzz: $target: kept $kept; commit it (git add $kept) so that make test replays it"
    failed=1
  done
  if [ "$status" -ne 0 ]; then
    failed=1
    echo "fuzz: $target: see $fuzz_dir/$target.log"
    grep -a -m 20 -E 'ERROR|SUMMARY|fuzz: |==[0-9]+==' "$fuzz_dir/$target.log" || true
  fi
done
exit $failed
