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

echo "== The gzip sink at every level against zlib at the same level, N = 1000 surfaces (CPU time)"
"$bin/gzip_levels" 1000 --runs 3

echo "== Colored surface from the caller's arrays: KelVrmlA (borrowed and copied, one thread) against"
echo "   Coin3D at precision 2 and 6, built and saved to /dev/shm (CPU time, 5 runs each)"
shm=$(mktemp -d /dev/shm/kelvrml-bench-XXXXXX)
trap 'rm -rf "$out" "$shm"' EXIT
for n in 300 1000; do
  for kind in ifs grid; do
    for precision in 2 6; do
      for run in 1 2 3 4 5; do
        "$bin/kelvrml_surface_write" "$kind" "$n" "$shm/kel.wrl" borrow "$precision" 1 | sed 's/^/kelvrmla: /'
        "$bin/kelvrml_surface_write" "$kind" "$n" "$shm/kel.wrl" copy "$precision" 1 | sed 's/^/kelvrmla: /'
        "$bin/coin_surface_write" "$kind" "$n" "$shm/coin.wrl" "$precision" | sed 's/^/coin3d:   /'
      done
    done
  done
done

echo "== One thread against two: wall time of the borrowed N = 1000 face set's save (5 runs each),"
echo "   with the load average it was measured at"
cat /proc/loadavg
for run in 1 2 3 4 5; do
  "$bin/kelvrml_surface_write" ifs 1000 "$shm/kel.wrl" borrow 2 1 | sed 's/^/one thread: /'
  "$bin/kelvrml_surface_write" ifs 1000 "$shm/kel.wrl" borrow 2 2 | sed 's/^/two threads: /'
done
cat /proc/loadavg

echo "== glTF: the colored surface N=1000 from the caller's arrays to a .glb in /dev/shm against write() of"
echo "   the same bytes, tinygltf 2.7 and VTK's vtkGLTFExporter (.gltf, its data inline) writing the same mesh"
echo "   (CPU s of the measuring thread, 5 runs each, interleaved)"
for kind in ifs grid; do
  for run in 1 2 3 4 5; do
    "$bin/kelvrml_gltf_write" "$kind" 1000 "$shm/kel.glb" kelvrmla | sed 's/^/kelvrmla: /'
    "$bin/kelvrml_gltf_write" "$kind" 1000 "$shm/kel.gltf" kelvrmla | sed 's/^/kelvrmla .gltf: /'
    "$bin/kelvrml_gltf_write" "$kind" 1000 "$shm/write.glb" write | sed 's/^/write(): /'
    "$bin/kelvrml_gltf_write" "$kind" 1000 "$shm/tiny.glb" tinygltf | sed 's/^/tinygltf: /' || true
    if /usr/bin/python3 -c 'import vtkmodules' 2>/dev/null; then
      /usr/bin/python3 "$(dirname "$0")/../bench/gltf_vtk.py" "$kind" 1000 "$shm/vtk.gltf" | sed 's/^/vtk: /'
    fi
  done
done
echo "== glTF peak memory, face set N=1000: the arrays and model alone, then saved as .glb and .gltf; the peers"
/usr/bin/time -v "$bin/kelvrml_gltf_write" ifs 1000 none kelvrmla 2>&1 | grep 'Maximum resident' | sed 's/^/model: /'
for name in mem.glb mem.gltf; do
  /usr/bin/time -v "$bin/kelvrml_gltf_write" ifs 1000 "$shm/$name" kelvrmla 2>&1 | grep 'Maximum resident' |
    sed "s/^/saved as $name: /"
done
/usr/bin/time -v "$bin/kelvrml_gltf_write" ifs 1000 "$shm/tiny.glb" tinygltf 2>&1 | grep 'Maximum resident' | sed 's/^/tinygltf: /'
if /usr/bin/python3 -c 'import vtkmodules' 2>/dev/null; then
  /usr/bin/time -v /usr/bin/python3 "$(dirname "$0")/../bench/gltf_vtk.py" ifs 1000 "$shm/vtk.gltf" 2>&1 |
    grep 'Maximum resident' | sed 's/^/vtk: /'
fi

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
  echo "== Python: five jobs as a user writes them, module against the C++ API (CPU time, peak memory)"
  /usr/bin/python3 bench/python_jobs.py "$bin/.." --runs 7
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
