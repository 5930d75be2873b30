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

echo "== Colored surface: KelVrmlA against Coin3D, built and saved"
for n in 300 1000; do
  for kind in ifs grid; do
    "$bin/kelvrml_surface_write" "$kind" "$n" "$out/kel.wrl"
    "$bin/coin_surface_write" "$kind" "$n" "$out/coin.wrl"
  done
done

echo "== Peak memory, face set N=1000"
for tool in kelvrml_surface_write coin_surface_write; do
  /usr/bin/time -v "$bin/$tool" ifs 1000 "$out/mem.wrl" 2>&1 |
    grep -E 'vertices|Maximum resident' | sed "s/^/$tool: /"
done
