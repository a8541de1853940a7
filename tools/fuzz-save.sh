#!/usr/bin/env bash
# Fuzzes the save-file reader with libFuzzer (clang-14, AddressSanitizer, UndefinedBehaviorSanitizer),
# seeded with files the game writes: half the time changing bytes, half changing one value of a file that
# reads (the structured mode, tests/fuzz/SaveFileFuzz.cpp).
#   tools/fuzz-save.sh [SECONDS] [more libFuzzer options]     default 50 seconds, shared by the modes
#   tools/fuzz-save.sh 0 -runs=10000000                       a fixed number of runs in each mode instead
#   FUZZ_MODES=structured tools/fuzz-save.sh 600              one mode only
# Needs the game built (build/debug, as `./build.sh test` leaves it). Work files go to build/fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-50}
[ $# -gt 0 ] && shift
out=build/fuzz
game=build/debug/voltisle
inspect=build/debug/voltisle-save
[ -x "$game" ] && [ -x "$inspect" ] || { echo "fuzz-save: build the game first (./build.sh test)" >&2; exit 2; }
mkdir -p "$out/corpus" "$out/seed"

# The fuzzer alone: the reader and the byte helpers it uses, nothing of the engine.
clang++-14 -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -DGLM_FORCE_XYZW_ONLY -DGLM_ENABLE_EXPERIMENTAL -Isrc \
  tests/fuzz/SaveFileFuzz.cpp src/persistence/SaveFile.cpp src/persistence/SaveBytes.cpp src/platform/Device.cpp \
  -lfmt -o "$out/save_fuzz"

# Seeds: files the game writes (a first start, a network of every building kind there is, links on both maps).
"$inspect" --write-schema "$out/schema.json" 2>/dev/null
seed() {
  local name=$1 script=$2
  local dir="$out/seed/$name"
  rm -rf "$dir"
  printf '%b' "$script" | "$game" --headless --data-dir "$dir/data" --config-dir "$dir/config" >/dev/null 2>&1
  cp "$dir/data/savegame.data" "$out/corpus/$name.data"
}
seed centrals 'save\n'
seed network 'spawn Transformator_Small\nspawn Solar_Small\nspawn Eolic_Small\nspawn ResearchCenter_Small\nlink 3 2\nlink 4 2\nlink 2 0\nticks 2\nsave\n'
seed bigger 'spawn Transformator_Big\nspawn Transformator_Medium\nspawn Solar_Big\nspawn Eolic_Medium\nlink 4 2\nlink 5 3\nlink 3 2\nlink 2 0\nticks 1\nseconds 6\nsave\n'

modes=(${FUZZ_MODES:-bytes structured})
for mode in "${modes[@]}"; do
  args=(-max_len=65536 -rss_limit_mb=2048 -timeout=10 -print_final_stats=1)
  [ "$seconds" != 0 ] && args+=(-max_total_time="$(( (seconds + ${#modes[@]} - 1) / ${#modes[@]} ))")
  echo "fuzz-save: $mode mode"
  VOLTISLE_FUZZ_MODE=$mode VOLTISLE_FUZZ_SCHEMA="$out/schema.json" "$out/save_fuzz" "${args[@]}" "$@" "$out/corpus"
done
