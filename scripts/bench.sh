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

echo "== Saving against write() of the same bytes, encodings and gzip (CPU time)"
"$bin/kelvrml_save_speed" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

echo "== Colored surface: KelVrmlA against Coin3D, built and saved (CPU time, 5 runs each)"
for n in 300 1000; do
  for kind in ifs grid; do
    for run in 1 2 3 4 5; do
      "$bin/kelvrml_surface_write" "$kind" "$n" "$out/kel.wrl" | sed 's/^/kelvrmla: /'
      "$bin/coin_surface_write" "$kind" "$n" "$out/coin.wrl" | sed 's/^/coin3d:   /'
    done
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
