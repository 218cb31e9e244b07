#!/bin/sh
# Takes a PNG screenshot of the main window under a virtual X display (Xvfb).
# Usage: scripts/screenshot.sh OUTPUT.png [PROGRAM]
# PROGRAM defaults to build/bin/kvelmora-migrate; nothing is built here.
# Needs xvfb-run (xvfb) and ImageMagick's import; xwininfo (x11-utils), when present,
# lets it wait exactly until the window is up.
set -eu
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (Debian package xvfb)" >&2; exit 1; }
command -v import >/dev/null || { echo "import is missing (Debian package imagemagick)" >&2; exit 1; }
out=${1:?usage: $0 OUTPUT.png [PROGRAM]}
here=$(cd "$(dirname "$0")/.." && pwd)
program=${2:-$here/build/bin/kvelmora-migrate}
[ -x "$program" ] || { echo "no program at $program: build it first" >&2; exit 1; }
case $out in /*) ;; *) out=$(pwd)/$out ;; esac

# Inside the virtual display: start the program, wait for its window, photograph the
# whole screen, and end the program.
xvfb-run -a -s "-screen 0 800x600x24" sh -c '
    "$1" & pid=$!
    if command -v xwininfo >/dev/null; then
        for i in $(seq 1 50); do
            if xwininfo -root -tree 2>/dev/null | grep -q "Tolvik"; then break; fi
            sleep 0.2
        done
    else
        sleep 3
    fi
    sleep 1
    import -window root "$2"
    kill $pid
    wait $pid 2>/dev/null || true
' screenshot "$program" "$out"
echo "$out"
