#!/usr/bin/env bash
# Screenshots of the four main windows on the demo data for the README, at a
# device pixel ratio of 1 (screen 1920x1080) and 2 (QT_SCALE_FACTOR=2, screen
# 3840x2160): doc/screenshots/<program>.png and <program>@2x.png, each the
# window with its frame, reduced to a 256-colour palette.
#
# Then every window and dialog of the four programs and the shared dialogs,
# at both ratios: the layout tests open each of them as a user would and,
# run here under the window manager, keep a picture of each with its title
# bar: BUILD_DIR/dialogs/ratio1/ and ratio2/ (<program>-<caption>.png; not
# for the README). A test that finds a layout fault under the window manager
# is named; its output is beside the pictures.
#
# Builds the four programs (Release) in their own build folder, runs each
# under Xvfb (display :11) with openbox, with a throw-away HOME
# (/tmp/Quellwerk-Demo, holding a copy of the demo data) and XDG_CONFIG_HOME,
# so that no real settings or data are read or touched.
#
#   scripts/screenshots.sh [BUILD_DIR]     (default: build/screenshots)
#   JOBS=N scripts/screenshots.sh          (build with N jobs; default: all cores)
#
# Needs Xvfb, openbox, xdotool and ImageMagick (Debian: xvfb openbox xdotool
# imagemagick). Set KEEP_RAW=1 to keep the full-colour captures beside them.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build/screenshots}")
out=$root/doc/screenshots
display=:11

missing=()
for tool in Xvfb openbox xdotool xwininfo import convert cmake ninja; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]})); then
  echo "screenshots.sh: missing programs: ${missing[*]}" >&2
  echo "  Debian: apt-get install xvfb openbox xdotool x11-utils imagemagick cmake ninja-build" >&2
  exit 1
fi
if [ -e "/tmp/.X11-unix/X${display#:}" ] || [ -e "/tmp/.X${display#:}-lock" ]; then
  echo "screenshots.sh: display $display is in use; stop its server first" >&2
  exit 1
fi

echo "== Building (Release) in $build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
# The layout tests of the four programs and of the shared dialogs.
layout_tests=(nimbar/Nimbar_ui_tst_layout brisko/Brisko_ui_tst_hwlayout tabulo/Tabulo_ui_tst_csvlayout
  stavio/Stavio_ui_tst_wslayout common/common_tst_layout)
targets=(Nimbar Brisko Tabulo Stavio)
for t in "${layout_tests[@]}"; do targets+=("${t#*/}"); done
cmake --build "$build" --target "${targets[@]}" -j"${JOBS:-$(nproc)}"
bin=$build/bin
dialogs=$build/dialogs

# Everything runs in one throw-away home with a plain name, as the windows
# show its paths: the demo data copied into its documents folder.
work=/tmp/Quellwerk-Demo
if [ -e "$work" ] && [ ! -e "$work/.screenshots" ]; then
  echo "screenshots.sh: $work exists and is not this script's; remove it first" >&2
  exit 1
fi
rm -rf "$work"
mkdir -p "$work/Documents/Wetter" "$work/Documents/HeavyWeather" "$work/Documents/Station" "$work/run"
touch "$work/.screenshots"
chmod 700 "$work/run"
docs=$work/Documents
cp "$root"/demo/W*.WDT "$docs/Wetter/"
history_src=$root/brisko/demo/history.dat
[ -f "$history_src" ] || history_src=$root/demo/history.dat
cp "$history_src" "$docs/HeavyWeather/history.dat"
station_src=$root/stavio/demo
[ -d "$station_src" ] || station_src=$root/demo
cp "$station_src"/WS_*.dat "$docs/Station/"
cp "$root/tabulo/demo/Tageswerte.csv" "$docs/Tageswerte.csv"
archive=$docs/Wetter
history=$docs/HeavyWeather/history.dat
station=$docs/Station
csv=$docs/Tageswerte.csv

xvfb_pid=""
wm_pid=""
app_pid=""
cleanup() {
  for p in $app_pid $wm_pid $xvfb_pid; do
    kill "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

start_display() {  # width height
  Xvfb "$display" -screen 0 "${1}x${2}x24" -nolisten tcp -dpi 96 >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do
    DISPLAY=$display xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.1
  done
  DISPLAY=$display openbox >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  sleep 1
}

stop_display() {
  for p in $wm_pid $xvfb_pid; do
    kill "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  wm_pid=""
  xvfb_pid=""
}

# The settings each program starts with: the demo month, and nothing that
# opens beside the main window.
seed_settings() {  # program config-folder
  local ini=$2/Quellwerk/$1.ini
  mkdir -p "$2/Quellwerk"
  case $1 in
    Nimbar) printf '[Daten]\nJahr=2024\nMonat=3\nVergleichsJahr=2023\n[MinMax]\nVisible=0\n' >"$ini" ;;
    Brisko) printf '[Data]\nHwData=%s\nExportPath=%s/\nWsPath=%s/\nMonth=5\nYear=2025\n' "$history" "$archive" "$station" >"$ini" ;;
    Tabulo) printf '[Config]\nLastFile=%s\n' "$csv" >"$ini" ;;
    Stavio) printf '[Data]\nDataPath=%s/\nNimbardata=%s/\nMonth=3\nYear=2024\n' "$station" "$archive" >"$ini" ;;
  esac
}

# The largest visible window of a process: its main window.
main_window() {  # pid
  local best="" best_area=0 id w h
  for id in $(DISPLAY=$display xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    w=$(DISPLAY=$display xwininfo -id "$id" | awk '/Width:/ {print $2}')
    h=$(DISPLAY=$display xwininfo -id "$id" | awk '/Height:/ {print $2}')
    if ((w * h > best_area)); then
      best=$id
      best_area=$((w * h))
    fi
  done
  echo "$best"
}

shoot() {  # program scale target argument...
  local prog=$1 scale=$2 target=$3
  shift 3
  # Settings of their own for each run: none is left from the one before.
  local config=$work/.config-$prog-$scale
  seed_settings "$prog" "$config"
  (
    cd "$work"
    exec env DISPLAY=$display HOME="$work" XDG_CONFIG_HOME="$config" XDG_DATA_HOME="$work/.local/share" \
      XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 \
      LANGUAGE=de "$bin/$prog" "$@"
  ) >"$work/$prog-$scale.log" 2>&1 &
  app_pid=$!
  local id=""
  for _ in $(seq 100); do
    id=$(main_window "$app_pid")
    [ -n "$id" ] && break
    sleep 0.1
  done
  if [ -z "$id" ]; then
    echo "screenshots.sh: $prog showed no window; its output:" >&2
    cat "$work/$prog-$scale.log" >&2
    exit 1
  fi
  # Let the first load and the window manager's placing finish.
  sleep 4
  id=$(main_window "$app_pid")
  # A message box the start opened would cover the window: it is named and
  # answered with Enter (its default button).
  local others
  others=$(DISPLAY=$display xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | grep -vx "$id" || true)
  for o in $others; do
    echo "  note: $prog opened a window \"$(DISPLAY=$display xdotool getwindowname "$o")\" at start; answered with Enter" >&2
    DISPLAY=$display xdotool windowactivate --sync "$o" key Return >/dev/null 2>&1 || true
    sleep 1
  done
  DISPLAY=$display xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
  sleep 1
  local raw=$work/.$prog-$scale-raw.png
  DISPLAY=$display import -window "$id" -frame "$raw"
  convert "$raw" -strip -colors 256 "PNG8:$target"
  if [ -n "${KEEP_RAW:-}" ]; then cp "$raw" "${target%.png}.raw.png"; fi
  echo "  $target: $(DISPLAY=$display xwininfo -id "$id" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}') client area"
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}

# Every window and dialog, through the layout tests: each runs in a home of
# its own, as under ctest, and keeps a picture of every window it checks.
shoot_dialogs() {  # scale
  local into=$dialogs/ratio$1 t name home
  rm -rf "$into"
  mkdir -p "$into"
  for t in "${layout_tests[@]}"; do
    name=${t#*/}
    home=$work/testhome-$name-$1
    mkdir -p "$home/.config" "$home/run"
    chmod 700 "$home/run"
    if ! (
      cd "$work"
      exec env DISPLAY=$display QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$1" HOME="$home" XDG_CONFIG_HOME="$home/.config" \
        XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run" LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 LANGUAGE=de \
        QW_SCREENSHOT_DIR="$into" "$build/$t"
    ) >"$into/$name.log" 2>&1; then
      echo "  note: $name found layout faults under the window manager: $into/$name.log" >&2
    fi
  done
  echo "  $into: $(find "$into" -name '*.png' | wc -l) windows and dialogs"
}

mkdir -p "$out"
for scale in 1 2; do
  if [ "$scale" = 1 ]; then
    start_display 1920 1080
    suffix=""
  else
    start_display 3840 2160
    suffix="@2x"
  fi
  echo "== Device pixel ratio $scale"
  shoot Nimbar "$scale" "$out/nimbar$suffix.png" "$archive"
  shoot Brisko "$scale" "$out/brisko$suffix.png" "$history"
  shoot Tabulo "$scale" "$out/tabulo$suffix.png" "$csv"
  shoot Stavio "$scale" "$out/stavio$suffix.png" "$station"
  shoot_dialogs "$scale"
  stop_display
done
echo "== Done: $out and $dialogs"
