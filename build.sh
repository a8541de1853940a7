#!/usr/bin/env bash
# Voltisle set-up and build driver.
#   ./build.sh play [game args]   install what is missing, build (release) and start the game
#   ./build.sh test               install what is missing, build (debug) and run every test
#   ./build.sh sanitize           the tests again, built with AddressSanitizer + UBSan
#   ./build.sh bench [filter]     release build, run the benchmarks, the island's frames (`island`: only those)
#                                 and the scripted first game hour (`first-hour`: only that)
#   ./build.sh package            the Debian package: build/package/voltisle_<version>_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(build-essential cmake ninja-build pkg-config clang-14 libclang-rt-14-dev googletest libgtest-dev
  libgmock-dev libbenchmark-dev libsdl2-dev libx11-dev libepoxy-dev libimgui-dev libglm-dev libbullet-dev libopenal-dev
  libstb-dev nlohmann-json3-dev libfmt-dev fonts-dejavu-core fonts-dejavu-extra xvfb xauth libgl1-mesa-dri
  libegl-mesa0 python3 dpkg-dev file desktop-file-utils)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# configure_build PRESET [cmake --build options...]
configure_build() {
  local preset=$1
  shift
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" "$@"
}

cmd=${1:-play}
[ $# -gt 0 ] && shift
case "$cmd" in
  play)
    # The game only: a player needs neither the tests nor the benchmarks.
    install_missing
    configure_build release --target voltisle
    exec ./build/release/voltisle "$@"
    ;;
  test)
    install_missing
    configure_build debug
    ctest --preset debug -j "$(nproc)"
    ;;
  sanitize)
    install_missing
    configure_build sanitize
    ASAN_OPTIONS=detect_leaks=0 ctest --preset sanitize -j "$(nproc)"
    ;;
  bench)
    install_missing
    configure_build release
    # `bench first-hour`: only the scripted first game hour against the balance model (a few minutes).
    if [ "${1:-}" = first-hour ]; then
      exec python3 tools/first_hour.py
    fi
    # `bench island`: only the island's frames; another filter: only the benchmarks it matches.
    [ "${1:-}" = island ] || ./build/release/bench/voltisle_bench ${1:+--benchmark_filter="$1"}
    [ -z "${1:-}" ] || [ "${1:-}" = island ] || exit 0
    # The island's frames, pass by pass: with a display, or under xvfb-run (one at a time: llvmpipe
    # takes every core). 200 buildings with a first start's settings and with the lowest preset, the same
    # start view at 1920×1080, then 1,000, then 1,000 with the whole island in view.
    island=(./build/release/voltisle_island_bench)
    if [ -z "${DISPLAY:-}" ]; then
      if command -v xvfb-run >/dev/null; then
        island=(xvfb-run -a -s "-screen 0 1920x1080x24" "${island[@]}")
      else
        echo "island frames skipped: no display and no xvfb-run"
        exit 0
      fi
    fi
    "${island[@]}" --buildings 200
    "${island[@]}" --buildings 200 --quality 0
    "${island[@]}" --buildings 200 --size 1920x1080
    "${island[@]}" --buildings 1000
    "${island[@]}" --buildings 1000 --view far
    [ -n "${1:-}" ] || python3 tools/first_hour.py
    ;;
  package)
    # A release build for installing: it reads its content from beside the executable only, never from
    # this source tree. CPack's Debian generator names the libraries it links (dpkg-shlibdeps).
    install_missing
    configure_build package
    (cd build/package && cpack -G DEB)
    ;;
  *)
    echo "usage: $0 play|test|sanitize|bench|package" >&2
    exit 1
    ;;
esac
