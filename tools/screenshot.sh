#!/bin/sh
# Photographs the studio in a real window: starts a virtual X server (Xvfb),
# opens a sample project in KivoraStudio from the build tree, opens the code
# browser panel when xdotool is installed, and saves the screen as PNG.
#
#     tools/screenshot.sh [BUILD_DIR [OUTPUT.png [PROJECT.kvsp]]]
#
# Defaults: build, docs/screenshot.png and tests/data/storage/worked_example.kvsp.
# Needs xvfb; the build must contain KivoraStudio and kivora-grab
# (cmake --build BUILD_DIR --target KivoraStudio kivora-grab).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
output=${2:-$root/docs/screenshot.png}
project=${3:-$root/tests/data/storage/worked_example.kvsp}
width=1280
height=720
display=:${KIVORA_SCREENSHOT_DISPLAY:-97}

for tool in Xvfb "$build/KivoraStudio" "$build/tools/kivora-grab/kivora-grab"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "screenshot: $tool is missing" >&2
        exit 1
    fi
done

# A home of its own: no preferences of the user are read or written; the
# window is given the whole screen through a preferences file.
home=$(mktemp -d)
mkdir -p "$home/KivoraStudioForVantor"
cat >"$home/KivoraStudioForVantor/prefs.json" <<PREFS
{
    "window_position_x": 0,
    "window_position_y": 0,
    "window_width": $width,
    "window_height": $height,
    "ui_scale_factor": 1.0,
    "last_project_path": "",
    "last_selected_board": "Vantor v7",
    "last_selected_serial_port": ""
}
PREFS
cp "$project" "$home/flight.kvsp"

Xvfb "$display" -screen 0 ${width}x${height}x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
studio=
cleanup() {
    [ -n "$studio" ] && kill "$studio" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$home"
}
trap cleanup EXIT INT TERM
sleep 1

export DISPLAY="$display" HOME="$home" QT_QPA_PLATFORM=xcb LANG=ru_RU.UTF-8
"$build/KivoraStudio" "$home/flight.kvsp" >/dev/null 2>&1 &
studio=$!
sleep 3

if command -v xdotool >/dev/null 2>&1; then
    # The code browser's ticket: 25 px from the right edge, 45 px from the top.
    xdotool mousemove $((width - 25)) 45 click 1
    xdotool mousemove $((width / 2)) $((height - 40))
    sleep 1
fi

mkdir -p "$(dirname "$output")"
"$build/tools/kivora-grab/kivora-grab" "$output"
echo "screenshot: $output"
