#!/usr/bin/env bash
# deb_test.sh BUILD: checks the Debian packages that `make package` left in
# BUILD (`make check-package` runs it): lintian, what each package holds, and
# the library and programs used from the packages' files unpacked into a
# scratch folder. Installing them with apt-get needs root and changes the
# system, so that stays a step by hand (README).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
work=$build/deb-test
rm -rf "$work"
mkdir -p "$work"

shopt -s nullglob
debs=("$build"/*.deb)
[ ${#debs[@]} -gt 0 ] || { echo "no .deb in $build" >&2; exit 1; }
dev=$(ls "$build"/libkelvrmla-dev_*.deb)
examples=$(ls "$build"/kel-vrml-examples_*.deb)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
libdir=usr/lib/$multiarch

step() { echo; echo "== $*"; }
# Reads all of its input, unlike grep -q, whose early exit would fail the
# command before it under pipefail.
matches() { grep -E "$1" > /dev/null; }
fail() { echo "FAILED: $*" >&2; exit 1; }

step "lintian"
lintian --fail-on error,warning --display-info --tag-display-limit 0 "${debs[@]}" | tee "$work/lintian.txt"
echo "lintian: no errors or warnings"

step "package contents"
for deb in "${debs[@]}"; do
  package=$(dpkg-deb -f "$deb" Package)
  dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort > "$work/$package.files"
  for doc in copyright changelog.Debian.gz; do
    grep -qx "usr/share/doc/$package/$doc" "$work/$package.files" || fail "$package has no $doc"
  done
  echo "$package: $(wc -l < "$work/$package.files") files"
done
# Each file in exactly one package, and every installed file in one.
sort "$work"/*.files | uniq -d > "$work/twice.txt"
[ ! -s "$work/twice.txt" ] || fail "files in more than one package: $(cat "$work/twice.txt")"
DESTDIR=$work/staged cmake --install "$build" --prefix /usr > /dev/null
(cd "$work/staged" && find . -type f -o -type l | sed 's|^\./||' | sort) > "$work/installed.txt"
sort "$work"/*.files > "$work/packaged.txt"
diff "$work/installed.txt" "$work/packaged.txt" || fail "the packages hold other files than an install"
grep -qx "usr/include/KelVrmlA/KelVrmlA.h" "$work/libkelvrmla-dev.files" || fail "no headers in libkelvrmla-dev"
grep -qx "usr/share/man/man1/kel_vrml_scene.1.gz" "$work/kel-vrml-examples.files" || fail "no manual page"

step "unpacked into $work/root"
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$work/root"; done
root=$work/root

# The static library without debug information: a program built against it
# carries none either, and stays small.
archive=$root/$libdir/libKelVrmlA.a
if [ -f "$archive" ]; then
  ! readelf -S -W "$archive" | matches '\.debug_' || fail "$archive has debug sections"
fi

step "CMake consumer"
cmake -S "$here/consumer" -B "$work/cmake-consumer" -DCMAKE_PREFIX_PATH="$root/usr" > /dev/null
cmake --build "$work/cmake-consumer" -j 2 > /dev/null
consumer=$work/cmake-consumer/consumer
LD_LIBRARY_PATH=$root/$libdir "$consumer" | cmp - "$here/expected.wrl"
! readelf -S -W "$consumer" | matches '\.debug_' || fail "the consumer carries debug information"
echo "the consumer ($(stat -c %s "$consumer") bytes) wrote the expected scene"

step "pkg-config consumer"
pc=$root/$libdir/pkgconfig/kelvrmla.pc
cat "$pc"
! grep -q '\.\.' "$pc" || fail "kelvrmla.pc has relative paths"
[ "$(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --variable=prefix kelvrmla)" = /usr ] || fail "prefix is not /usr"
# The sysroot puts the unpacked /usr in place of the system's.
flags=$(PKG_CONFIG_SYSROOT_DIR=$root PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --cflags --libs kelvrmla)
echo "flags: $flags"
# shellcheck disable=SC2086 # the flags are separate words
g++ -std=c++20 -Werror "$here/consumer/main.cpp" $flags -o "$work/pkg-config-consumer"
LD_LIBRARY_PATH=$root/$libdir "$work/pkg-config-consumer" | cmp - "$here/expected.wrl"
echo "the pkg-config consumer wrote the expected scene"

step "programs"
export LD_LIBRARY_PATH=$root/$libdir
for program in kel_vrml_scene kel_vrml_test; do
  binary=$root/usr/bin/$program
  # Debian's hardening: immediate binding and fortified functions.
  readelf -d "$binary" | matches 'FLAGS.*\bNOW\b' || fail "$program is not linked with -z now"
  nm -D "$binary" | matches ' U __[a-z]+_chk' || fail "$program calls no fortified functions"
  man -l "$root/usr/share/man/man1/$program.1.gz" > /dev/null
done
"$root/usr/bin/kel_vrml_scene" 42 -o "$work/surface.x3dz"
[ "$(gzip -dc "$work/surface.x3dz" | head -c 5)" = "<?xml" ] || fail "kel_vrml_scene wrote no X3D"
cmp <("$root/usr/bin/kel_vrml_scene" 2) <("$build/bin/kel_vrml_scene" 2)
desktop-file-validate "$root/usr/share/applications/kel_vrml_test.desktop"
# The window starts on a display and runs until it is ended.
status=0
HOME=$work/home xvfb-run -a timeout 5 "$root/usr/bin/kel_vrml_test" || status=$?
[ "$status" -eq 124 ] || fail "kel_vrml_test ended with status $status instead of running"
echo "kel_vrml_test ran on Xvfb until stopped"

step "Python module"
PYTHONPATH=$root/usr/lib/python3/dist-packages /usr/bin/python3 -c '
import numpy, kelvrmla
d = kelvrmla.Document()
d.add_surface(numpy.zeros((3, 3)))
assert d.text().startswith("#VRML V2.0 utf8")
print("kelvrmla", kelvrmla.__file__)'

echo
echo "All package checks passed."
