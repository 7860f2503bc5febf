#!/bin/sh
# package_test.sh BUILD_DIR TEST_DATA APPSTREAM_ID
#
# Packs the build tree with CPack's Debian generator, unpacks the package with
# dpkg-deb into a temporary root and checks it as a technician would find it:
# the files are in place, kivora-sketch exports the same sketch as the built
# one, the installed build script compiles that sketch, the launcher starts the
# studio and it stays up; then the distribution's own checkers judge the
# desktop entry, the AppStream metadata and the package (when installed).
set -eu

build=$(cd "$1" && pwd)
data=$2
appstream_id=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/kivora-package.XXXXXX")
studio_pid=
cleanup() {
    if [ -n "$studio_pid" ]; then
        kill "$studio_pid" 2>/dev/null || true
        wait "$studio_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A home of its own: the studio keeps its folder there.
export HOME="$work/home"
mkdir -p "$HOME"

echo "== cpack"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack could not build the package"; }
set -- "$work"/out/kivorastudio_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "expected one kivorastudio_*.deb, found: $*"
deb=$1
echo "package: $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# Every package named in Depends, alternatives included, without versions.
depended=$(echo "$depends" | tr ',|' '\n\n' | sed 's/^ *//; s/[ (:].*//' | grep -v '^$')
# A library is found under its own name or under the name Debian 13 gave it
# for 64-bit time ("libqt5widgets5t64"), or as a package that provides it.
provides_of() {
    dpkg-query -W -f='${Provides}' "$1" 2>/dev/null | tr ',' '\n' | sed 's/^ *//; s/[ (:].*//'
}
depends_on() {
    echo "$depended" | grep -Fxq -e "$1" -e "${1}t64" && return 0
    for package in $depended; do
        provides_of "$package" | grep -Fxq "$1" && return 0
    done
    return 1
}
for needed in python3 g++ qttranslations5-l10n libqt5widgets5 libqt5serialport5 libstdc++6; do
    depends_on "$needed" || fail "Depends lacks $needed"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
usr=$root/usr

for file in bin/kivorastudio bin/kivora-sketch lib/kivorastudio/KivoraStudio \
    lib/kivorastudio/run-platformio.py lib/kivorastudio/ground_station_sim.py; do
    [ -x "$usr/$file" ] || fail "$file is missing or not executable"
done
for file in lib/kivorastudio/images/code_icon.png lib/kivorastudio/images/save_icon.png \
    lib/kivorastudio/images/play_icon.png lib/kivorastudio/images/flight_icon.png \
    lib/kivorastudio/include/Arduino.h \
    lib/kivorastudio/include/VantorCore.h lib/kivorastudio/include/VantorFlightModel.h \
    lib/kivorastudio/sim/vantor_sim.cpp \
    share/applications/kivorastudio.desktop share/icons/hicolor/64x64/apps/kivorastudio.png \
    share/man/man1/kivorastudio.1.gz share/man/man1/kivora-sketch.1.gz \
    "share/metainfo/$appstream_id.metainfo.xml" share/doc/kivorastudio/copyright \
    share/doc/kivorastudio/changelog.Debian.gz; do
    [ -f "$usr/$file" ] || fail "$file is missing"
done
if command -v file >/dev/null; then
    file -L "$usr/lib/kivorastudio/KivoraStudio" "$usr/bin/kivora-sketch" | grep -v ", stripped" &&
        fail "a program is not stripped"
fi

echo "== kivora-sketch"
project=$data/storage/sketch_worked_example.kvsp
"$usr/bin/kivora-sketch" "$project" "Vantor v7" >"$work/installed.ino" ||
    fail "the installed kivora-sketch failed"
"$build/tools/kivora-sketch/kivora-sketch" "$project" "Vantor v7" >"$work/built.ino"
grep -q "^#define VANTOR_V7 1" "$work/installed.ino" || fail "the sketch lacks the board define"
cmp "$work/built.ino" "$work/installed.ino" ||
    fail "the installed kivora-sketch exports another sketch than the built one"

echo "== installed build script"
mkdir -p "$work/sketch"
cp "$work/installed.ino" "$work/sketch/sketch.ino"
python3 "$usr/lib/kivorastudio/run-platformio.py" -i 127.0.0.1 -p 3333 -c 8266 \
    -f "$work/sketch/sketch.ino" -b VANTOR_V7 -t build >"$work/build.log" 2>&1 ||
    { cat "$work/build.log" >&2; fail "the installed build script could not build the sketch"; }
grep -q "Checking size" "$work/build.log" || fail "the build script did not report the size"

echo "== studio"
# Started through the launcher, from the home folder, as the desktop entry does.
(cd "$HOME" && QT_QPA_PLATFORM=offscreen exec "$usr/bin/kivorastudio") >"$work/studio.log" 2>&1 &
studio_pid=$!
sleep 2
if ! kill -0 "$studio_pid" 2>/dev/null; then
    cat "$work/studio.log" >&2
    studio_pid=
    fail "the installed studio did not stay up"
fi
exe=$(readlink "/proc/$studio_pid/exe")
[ "$exe" = "$usr/lib/kivorastudio/KivoraStudio" ] ||
    fail "the launcher started $exe, not the unpacked program"
kill "$studio_pid"
wait "$studio_pid" 2>/dev/null || true
studio_pid=

echo "== desktop-file-validate"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$usr/share/applications/kivorastudio.desktop" ||
        fail "desktop-file-validate rejects the desktop entry"
else
    echo "not installed, skipped"
fi

echo "== appstreamcli validate"
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net --pedantic "$usr/share/metainfo/$appstream_id.metainfo.xml" ||
        fail "appstreamcli rejects the metadata"
else
    echo "not installed, skipped"
fi

echo "== lintian"
if command -v lintian >/dev/null; then
    lintian --fail-on error --display-info "$deb" || fail "lintian reports errors"
else
    echo "not installed, skipped"
fi
echo "package test passed"
