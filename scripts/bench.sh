#!/usr/bin/env bash
# Runs the benchmarks and prints the figures the closing notes quote.
# Best on an otherwise idle machine.
set -eu
bin=${1:-build/bin}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

echo "== Number forms and vector list text"
"$bin/kelvrml_format_bench" --benchmark_min_time=0.5 --benchmark_repetitions=10 \
  --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true

echo "== Formatter against the exact reference (long run)"
"$bin/format_exactness"

echo "== Saving against write() of the same bytes, encodings and gzip; the gzip sink against zlib at levels 1, 6 and 9 (CPU time)"
"$bin/kelvrml_save_speed" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true

echo "== Colored surface from the caller's arrays: KelVrmlA (borrowed and copied) against Coin3D,"
echo "   built and saved to /dev/shm (CPU time, 5 runs each)"
shm=$(mktemp -d /dev/shm/kelvrml-bench-XXXXXX)
trap 'rm -rf "$out" "$shm"' EXIT
for n in 300 1000; do
  for kind in ifs grid; do
    for run in 1 2 3 4 5; do
      "$bin/kelvrml_surface_write" "$kind" "$n" "$shm/kel.wrl" borrow | sed 's/^/kelvrmla: /'
      "$bin/kelvrml_surface_write" "$kind" "$n" "$shm/kel.wrl" copy | sed 's/^/kelvrmla: /'
      "$bin/coin_surface_write" "$kind" "$n" "$shm/coin.wrl" | sed 's/^/coin3d:   /'
    done
  done
done

echo "== Peak memory, borrowed face set N=1000 saved: the arrays alone, then built and saved"
/usr/bin/time -v "$bin/kelvrml_surface_write" ifs 1000 none borrow 2>&1 | grep 'Maximum resident' | sed 's/^/arrays: /'
/usr/bin/time -v "$bin/kelvrml_surface_write" ifs 1000 "$shm/mem.wrl" borrow 2>&1 | grep 'Maximum resident' | sed 's/^/saved: /'

echo "== The public headers: preprocessed lines and parse time (CPU s, 5 runs) against the"
echo "   standard headers they are made of"
include=$(dirname "$0")/../KelVrmlA/include
printf '#include <string>\n#include <vector>\n#include <memory>\n#include <span>\n' >"$out/std.cpp"
echo '#include <KelVrmlA/KelVrmlA.h>' >"$out/umbrella.cpp"
for source in std umbrella; do
  echo "$source: $(g++ -std=c++20 -E -I "$include" "$out/$source.cpp" | wc -l) lines"
  for run in 1 2 3 4 5; do
    /usr/bin/time -f "$source: %U %S" g++ -std=c++20 -fsyntax-only -I "$include" "$out/$source.cpp"
  done
done

echo "== Peak memory, face set N=1000: the model alone, then saved"
/usr/bin/time -v "$bin/kelvrml_surface_write" ifs 1000 none 2>&1 | grep 'Maximum resident' | sed 's/^/model: /'
for name in mem.wrl mem.x3d mem.wrl.gz; do
  /usr/bin/time -v "$bin/kelvrml_surface_write" ifs 1000 "$out/$name" 2>&1 |
    grep 'Maximum resident' | sed "s/^/saved as $name: /"
done
/usr/bin/time -v "$bin/coin_surface_write" ifs 1000 "$out/coin.wrl" 2>&1 | grep 'Maximum resident' | sed 's/^/coin3d: /'

echo "== Python: colored surface from numpy arrays, module against the C++ API (CPU time, peak memory)"
if [ -x "$bin/kelvrml_py_surface_peer" ]; then
  /usr/bin/python3 bench/python_surface.py "$bin/.." --runs 7
else
  echo "(the Python module is not built)"
fi

echo "== What fsync costs"
"$bin/save_fsync" "$PWD" /dev/shm

echo "== Examples window: choosing an entry to the first frame of the 3D view (CPU ms of the window's thread)"
xvfb-run -a -s "-screen 0 1024x768x24" "$bin/kel_view_first_frame" 15 2>&1 | grep -v XDG_RUNTIME_DIR

echo "== Web pages: sizes against the X3D XML, writing time of the N = 1000 face set's page (CPU time)"
"$bin/kelvrml_page_write" 1000
echo "== Web pages: first frame in headless Chromium (wall time)"
"$bin/kel_vrml_scene" 22 -o "$out/example22.html"
"$bin/kelvrml_surface_write" grid 1000 "$out/surface1000.html" copy >/dev/null
/usr/bin/python3 "$(dirname "$0")/../bench/page_first_frame.py" "$out/example22.html"
/usr/bin/python3 "$(dirname "$0")/../bench/page_first_frame.py" --runs 1 "$out/surface1000.html"
