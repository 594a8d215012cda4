#!/usr/bin/env bash
# The layer check on copies of src/: the tree as it is passes; each case below breaks one rule and
# must stop the check with a message naming the file (or folder) and the include.
#   layer_check_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir=$1
work=$2
check="$source_dir/cmake/CheckLayers.cmake"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

fresh_tree() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree"
  cp -r "$source_dir/src" "$work/tree/src"
}

failures=0
fresh_tree
if ! out=$(cmake -DGAME_LAYER_TREE="$work/tree" -P "$check" 2>&1); then
  echo "FAIL: the tree as it is does not pass the check:"
  echo "$out"
  failures=$((failures + 1))
fi

# name | file to write (under src/) | its text | what the message must hold
cases=(
  "system up into a higher system folder|audio/UpIntoMenus.cpp|#include \"menus/NMenu.h\"|src/audio/UpIntoMenus.cpp: #include \"menus/NMenu.h\": audio may include only folders below it, and menus is above it"
  "system into app|menus/IntoApp.cpp|#include \"app/Game.h\"|src/menus/IntoApp.cpp: #include \"app/Game.h\": menus may include only folders below it, and app is above it"
  "platform into system|platform/core/IntoSystem.h|#include \"audio/MusicPlayer.h\"|platform/core may include only folders below it, and audio is above it"
  "platform kind up into a higher kind|platform/window/IntoGui.cpp|  #  include \"platform/gui/Gui.h\"|src/platform/window/IntoGui.cpp: #  include \"platform/gui/Gui.h\": platform/window may include only folders below it, and platform/gui is above it"
  "a folder with no rank|shop/Shop.cpp|#include \"platform/core/Engine.h\"|src/shop has no rank: give it its place in cmake/CheckLayers.cmake"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name file text expected <<<"$c"
  fresh_tree
  mkdir -p "$(dirname "$work/tree/src/$file")"
  printf '%s\n' "$text" >"$work/tree/src/$file"
  if out=$(cmake -DGAME_LAYER_TREE="$work/tree" -P "$check" 2>&1); then
    echo "FAIL: $name: the check passed"
    failures=$((failures + 1))
  elif [[ $(tr -s ' \n' ' ' <<<"$out") != *"$(tr -s ' ' <<<"$expected")"* ]]; then
    echo "FAIL: $name: the message does not say \"$expected\":"
    echo "$out"
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
done
exit $((failures > 0))
