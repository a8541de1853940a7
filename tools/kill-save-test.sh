#!/usr/bin/env bash
# Kill safety of the save file: the game saves in a loop and is killed with SIGKILL at a random moment,
# again and again; after every kill the file on disk must read completely (voltisle-save) and hold one of
# the states the game wrote, old or new, never a damaged one; the game must load it, and that clean start
# leaves no temporary file of the killed save behind.
#   tools/kill-save-test.sh [GAME] [INSPECTOR] [ROUNDS]    defaults: build/debug/voltisle, .../voltisle-save, 25
set -euo pipefail
cd "$(dirname "$0")/.."
game=${1:-build/debug/voltisle}
inspect=${2:-build/debug/voltisle-save}
rounds=${3:-25}
work=$(mktemp -d /tmp/voltisle-kill.XXXXXX)
trap 'rm -rf "$work"' EXIT

# A loop of saves, each with its own money (an integer the file must then hold), and some buildings.
{
  echo "spawn Transformator_Small"
  echo "spawn Solar_Small"
  echo "link 3 2"
  echo "link 2 0"
  for i in $(seq 1 400); do
    echo "set money $((100000 + i))"
    echo "save"
    [ $((i % 50)) -eq 0 ] && echo "spawn Eolic_Small"
  done
  echo "seconds 600"
} > "$work/loop.txt"

"$inspect" --write-schema "$work/schema.json" >/dev/null 2>&1
failures=0
for round in $(seq 1 "$rounds"); do
  "$game" --headless --pref BasicTutorial=1 --script "$work/loop.txt" --data-dir "$work/data" --config-dir "$work/config" >/dev/null 2>&1 &
  pid=$!
  # Anywhere from the loading screen to deep in the loop of saves.
  sleep "$(awk -v s="$RANDOM" 'BEGIN { srand(s); printf "%.3f", 0.2 + rand() * 2.5 }')"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  file="$work/data/savegame.data"
  [ -s "$file" ] || { echo "round $round: no save yet"; continue; }
  if ! json=$("$inspect" --schema "$work/schema.json" "$file" 2>"$work/err"); then
    echo "round $round: DAMAGED: $(cat "$work/err")"
    failures=$((failures + 1))
    continue
  fi
  money=$(printf '%s' "$json" | python3 -c 'import json,sys; print(int(json.load(sys.stdin)["money"]))')
  # One of the loop's amounts, or more once the loop is over and the economy runs (it only earns here).
  if [ "$money" -ne 20000 ] && [ "$money" -lt 100001 ]; then
    echo "round $round: money $money is none the game wrote"
    failures=$((failures + 1))
  fi
  loaded=$(printf 'state\n' | "$game" --headless --pref BasicTutorial=1 --data-dir "$work/data" --config-dir "$work/config" 2>/dev/null |
    python3 -c 'import json,sys; s=json.loads(sys.stdin.readline()); print(s["saveLoad"], int(s["money"]))')
  echo "round $round: file holds money $money; the game $loaded"
  case "$loaded" in "loaded $money"|"newGame 20000") ;; *) failures=$((failures + 1)) ;; esac
  # The clean start removed what the killed save left half-written.
  left=$(find "$work/data" -name 'savegame.data*.tmp*' | wc -l)
  [ "$left" -eq 0 ] || { echo "round $round: $left temporary files left after a clean start: $(find "$work/data" -name 'savegame.data*.tmp*' -printf "%f ")"; failures=$((failures + 1)); }
  rm -rf "$work/data.damaged"*
done
# SIGTERM (and SIGINT) end a run as a quit does: the game saves what it has.
rm -rf "$work/data"
printf 'set money 777777\nseconds 36000\n' > "$work/term.txt"
"$game" --headless --pref BasicTutorial=1 --script "$work/term.txt" --data-dir "$work/data" --config-dir "$work/config" >/dev/null 2>&1 &
pid=$!
# Once the loading screen has read the (missing) save file, and a moment more for the first commands.
for _ in $(seq 1 300); do [ -e "$work/data/savegame.data" ] && break; sleep 0.1; done
sleep 1
kill -TERM "$pid" 2>/dev/null || true  # (a run that ended on its own has saved as well)
wait "$pid" || true
money=$("$inspect" --schema "$work/schema.json" "$work/data/savegame.data" 2>/dev/null |
  python3 -c 'import json,sys; print(int(json.load(sys.stdin)["money"]))' || echo none)
echo "SIGTERM: the file holds money $money"
[ "$money" = 777777 ] || failures=$((failures + 1))

if [ "$failures" -ne 0 ]; then
  echo "kill-save-test: $failures of $rounds rounds failed" >&2
  exit 1
fi
echo "kill-save-test: $rounds rounds, the file always read (old or new state)"
