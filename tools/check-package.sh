#!/usr/bin/env bash
# Checks the Debian package as a player gets it: unpacked into a temporary root (dpkg -x), the installed
# game is run from another folder with no source tree to fall back on.
#
#   tools/check-package.sh [build/package/voltisle_<version>_<arch>.deb]
#
# The menu entry passes desktop-file-validate, the icons are PNGs of their sizes, the content folder holds
# every file of assets/ (the game reads all its content from that one folder), both programs' --version
# is the package's version, a headless game buys a solar panel through its interface and saves, the installed
# save inspector reads the file, the window opens on the build menu without a complaint, and without its
# content folder the game refuses to start, naming it.
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD

deb=${1:-}
if [ -z "$deb" ]; then
  debs=(build/package/voltisle_*.deb)
  [ -e "${debs[0]}" ] || { echo "no package under build/package: run ./build.sh package" >&2; exit 1; }
  deb=${debs[-1]}
fi
deb=$(realpath "$deb")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
dpkg -x "$deb" "$root"
mkdir "$work/elsewhere"
cd "$work/elsewhere"
unset VOLTISLE_ASSETS

fail() {
  echo "check-package: $*" >&2
  exit 1
}
# Every line a run logged to log.txt is information: no missing file, no warning.
no_complaints() {
  if grep -v '^\[info\]' log.txt | grep -q .; then
    cat log.txt >&2
    fail "the installed game's $1 logged warnings or errors"
  fi
}

desktop-file-validate "$root/usr/share/applications/voltisle.desktop"

for size in 16 22 24 32 48 64 128 256; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/voltisle.png
  file -b "$icon" | grep -q "^PNG image data, $size x $size," || fail "$icon: $(file -b "$icon")"
done
for page in man6/voltisle.6.gz man1/voltisle-save.1.gz; do
  gzip -t "$root/usr/share/man/$page" || fail "$page is not a gzipped man page"
done

diff -r "$source/assets" "$root/usr/share/voltisle" || fail "the installed content differs from assets/"
if grep -qF "$source" "$root/usr/bin/voltisle"; then
  fail "the installed voltisle names the source tree $source"
fi

version=$(dpkg-deb -f "$deb" Version)
for program in voltisle voltisle-save; do
  said=$("$root/usr/bin/$program" --version)
  [ "$said" = "$program $version" ] || fail "$program --version says '$said', the package is $version"
done

# A short game as the README plays it: the build menu, a solar panel dragged to a free spot, bought.
cat > buy.txt <<'EOF'
press MenuFrame/SafeArea/LeftMenu/Mask/BuildButton
seconds 1.1
press WindowManager/BuildMenuWindow/Panel/Scroll/Viewport/Content/Item_Solar_Small
seconds 1.1
drag 960 543 700 430
press WindowManager/BuildWindow/Panel/Ok_
seconds 1
state
quit
EOF
"$root/usr/bin/voltisle" --headless --strict --pref BasicTutorial=1 --script buy.txt --data-dir "$work/data" --config-dir "$work/config" \
  > state.txt 2> log.txt || { cat log.txt >&2; fail "the installed game failed"; }
no_complaints "headless run"
python3 - state.txt <<'EOF' || fail "unexpected state line"
import json, sys
state = json.loads(open(sys.argv[1]).read().strip().splitlines()[-1])
records = [b["record"] for b in state["buildings"]]
assert not state["loading"] and state["saveLoad"] == "newGame", state["saveLoad"]
assert records.count("Solar_Small") == 1, records
assert state["money"] < 20000, state["money"]
print("installed game: %d buildings, money %g" % (len(records), state["money"]))
EOF
"$root/usr/bin/voltisle-save" "$work/data/savegame.data" > /dev/null

# The window: the build menu's icons, the interface's font, the sounds and the window's icon load.
if command -v xvfb-run > /dev/null; then
  echo "press MenuFrame/SafeArea/LeftMenu/Mask/BuildButton" > menu.txt
  ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 1280x720x24" "$root/usr/bin/voltisle" --pref BasicTutorial=1 --script menu.txt \
    --screenshot "$work/menu.png" --after 10 --data-dir "$work/data-window" --config-dir "$work/config-window" \
    2> log.txt || { cat log.txt >&2; fail "the installed game's window run failed"; }
  no_complaints "window run"
fi

# No content folder: the game must not find content anywhere else.
mv "$root/usr/share/voltisle" "$root/usr/share/voltisle.away"
if "$root/usr/bin/voltisle" --headless --script buy.txt --data-dir "$work/data2" --config-dir "$work/config2" \
     > /dev/null 2> log.txt; then
  fail "the installed game started without its content folder"
fi
grep -qF "under $root/usr/share/voltisle/" log.txt || { cat log.txt >&2; fail "the error does not name the content folder"; }

echo "package $(basename "$deb"): installed into a temporary root and played"
