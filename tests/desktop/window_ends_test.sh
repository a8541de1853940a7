#!/usr/bin/env bash
# How a window game ends when the machine ends it, on a virtual X display of its own:
#   - a second copy on the same data folder refuses to start (headless and in a window);
#   - SIGHUP (the terminal closed) quits as closing the window does: the game saves;
#   - the X server killed during the loading screen, and during play: the game ends with status 1, never
#     a crash, and a game killed during play has saved what it had.
#   tests/desktop/window_ends_test.sh [GAME] [INSPECTOR] [ROUNDS]   defaults: build/debug/voltisle, .../voltisle-save, 3
# Exit code 77 (skipped) without Xvfb.
set -uo pipefail
cd "$(dirname "$0")/../.."
game=${1:-build/debug/voltisle}
inspect=${2:-build/debug/voltisle-save}
rounds=${3:-3}
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb is not installed: skipped"; exit 77; }
work=$(mktemp -d /tmp/voltisle-window-ends.XXXXXX)
xpid=""
gpid=""
cleanup() {
  [ -n "$gpid" ] && kill -KILL "$gpid" 2>/dev/null
  [ -n "$xpid" ] && kill -KILL "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export LP_NUM_THREADS=2 ALSOFT_DRIVERS=null ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
"$inspect" --write-schema "$work/schema.json" >/dev/null 2>&1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

start_x() {
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xpid=$!
  for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$work/display")"
}
stop_x() {
  [ -n "$xpid" ] && kill -TERM "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  xpid=""
}
# start_game NAME: the window game on a fresh data folder, with a script that sets the money once the game
# runs and then marks the settings (the marker shows that the game runs with it).
start_game() {
  rm -rf "$work/data" "$work/config"
  printf 'set money 777777\npref ScriptRan 1\n' > "$work/script.txt"
  "$game" --size 640x360 --script "$work/script.txt" --data-dir "$work/data" --config-dir "$work/config" \
    >"$work/$1.out" 2>"$work/$1.err" &
  gpid=$!
}
wait_until_playing() {
  for _ in $(seq 1 1200); do
    grep -q ScriptRan "$work/config/settings.json" 2>/dev/null && return 0
    kill -0 "$gpid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
# wait_game: the game's exit status
wait_game() {
  wait "$gpid"
  local status=$?
  gpid=""
  return $status
}
saved_money() {
  "$inspect" --schema "$work/schema.json" "$work/data/savegame.data" 2>/dev/null |
    python3 -c 'import json,sys; print(int(json.load(sys.stdin)["money"]))' 2>/dev/null || echo none
}
crashed() { grep -Eq 'double free|corrupted|AddressSanitizer|runtime error:|Segmentation|Aborted' "$work/$1.err"; }

start_x

# Two copies on one data folder.
start_game first
if wait_until_playing; then
  "$game" --headless --data-dir "$work/data" --config-dir "$work/config2" </dev/null >/dev/null 2>"$work/second.err"
  status=$?
  [ "$status" -eq 1 ] || fail "a headless second copy exited with $status"
  grep -q "another copy of the game is running" "$work/second.err" || fail "the second copy did not say why: $(cat "$work/second.err")"
  timeout 60 "$game" --size 640x360 --data-dir "$work/data" --config-dir "$work/config2" >/dev/null 2>"$work/second.err" &
  second=$!
  # The second window copy shows a message box and waits for it: its refusal is on standard error first.
  for _ in $(seq 1 300); do grep -q "another copy" "$work/second.err" && break; sleep 0.1; done
  grep -q "another copy of the game is running" "$work/second.err" || fail "a window second copy did not refuse"
  kill -KILL "$second" 2>/dev/null; wait "$second" 2>/dev/null
  echo "two copies: the second refused"
else
  fail "the first copy did not start: $(tail -3 "$work/first.err")"
fi
# SIGHUP: the first copy quits and saves.
kill -HUP "$gpid" 2>/dev/null
wait_game
status=$?
money=$(saved_money)
echo "SIGHUP: status $status, the file holds money $money"
[ "$status" -eq 0 ] || fail "SIGHUP ended the window game with status $status"
[ "$money" = 777777 ] || fail "SIGHUP: the game did not save (money $money)"

# The display killed during the loading screen, and during play.
for round in $(seq 1 "$rounds"); do
  start_game loading
  sleep "$(awk -v s="$RANDOM" 'BEGIN { srand(s); printf "%.2f", 0.3 + rand() * 4 }')"
  playing=no
  grep -q ScriptRan "$work/config/settings.json" 2>/dev/null && playing=yes
  stop_x
  wait_game
  status=$?
  echo "round $round, loading screen (already playing: $playing): status $status"
  [ "$status" -eq 1 ] || fail "round $round: the display killed while loading ended the game with status $status"
  crashed loading && fail "round $round: $(grep -Em1 'double free|corrupted|AddressSanitizer|runtime error:' "$work/loading.err")"
  start_x

  start_game playing
  if ! wait_until_playing; then
    fail "round $round: the game did not start: $(tail -3 "$work/playing.err")"
    continue
  fi
  sleep "$(awk -v s="$RANDOM" 'BEGIN { srand(s); printf "%.2f", rand() * 2 }')"
  stop_x
  wait_game
  status=$?
  money=$(saved_money)
  echo "round $round, playing: status $status, the file holds money $money"
  [ "$status" -eq 1 ] || fail "round $round: the display killed during play ended the game with status $status"
  crashed playing && fail "round $round: $(grep -Em1 'double free|corrupted|AddressSanitizer|runtime error:' "$work/playing.err")"
  grep -q "the display went away" "$work/playing.err" || fail "round $round: the loss of the display was not told"
  [ "$money" = 777777 ] || fail "round $round: the game did not save when its display went away (money $money)"
  start_x
done
stop_x

if [ "$failures" -ne 0 ]; then
  echo "window-ends-test: $failures failures" >&2
  exit 1
fi
echo "window-ends-test: two copies, SIGHUP, and $rounds rounds of a lost display while loading and while playing"
