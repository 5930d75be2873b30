#!/usr/bin/env python3
"""A 1000 x 1000 colored surface from numpy arrays to .wrl through the module
kelvrmla, against the C++ program that builds the same surface through the
C++ API from the same arrays (kelvrml_py_surface_peer), side by side:

    bench/python_surface.py [BUILD_DIR] [--n N] [--runs R]

Both write the same bytes (checked). CPU time is that of the measuring thread,
from the arrays in memory to the file saved (the GIL is released while saving,
on the same thread). Peak memory comes from /usr/bin/time -v; the module's own
share is its peak less that of a Python process holding only the arrays
(numpy imported, arrays loaded), with and without kelvrmla imported."""

import argparse
import os
import pathlib
import re
import statistics
import subprocess
import sys
import tempfile
import time

PYTHON = "/usr/bin/python3"
PRECISION = 6


def child(args):
    """One measured run inside its own process."""
    import numpy as np
    if args.child != "numpy":
        import kelvrmla
    n = args.n
    heights = np.fromfile(os.path.join(args.dir, "heights.f64")).reshape(n, n)
    colors = np.fromfile(os.path.join(args.dir, "colors.f64")).reshape(n, n, 3)
    if args.child in ("numpy", "arrays"):
        print(f"arrays_mb={(heights.nbytes + colors.nbytes) / 2**20:.1f}")
        return
    start = time.thread_time()
    doc = kelvrmla.Document()
    doc.add_surface(heights, spacing=40.0 / (n - 1), colors=colors, kind=args.child, up="y")
    doc.save(args.out, precision=PRECISION)
    print(f"cpu_s={time.thread_time() - start:.4f}")


def measured(command):
    """(what the program printed, peak resident MiB, user+sys s) of a run
    under /usr/bin/time -v."""
    run = subprocess.run(["/usr/bin/time", "-v"] + command, capture_output=True, text=True, check=True)
    peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", run.stderr).group(1)) / 1024
    user = float(re.search(r"User time \(seconds\): ([\d.]+)", run.stderr).group(1))
    system = float(re.search(r"System time \(seconds\): ([\d.]+)", run.stderr).group(1))
    return run.stdout, peak, user + system


def figure(text, name):
    return float(re.search(name + r"=([\d.]+)", text).group(1))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--n", type=int, default=1000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--child", choices=["numpy", "arrays", "grid", "faces"])
    parser.add_argument("--dir")
    parser.add_argument("--out")
    args = parser.parse_args()
    if args.child:
        return child(args)

    import numpy as np
    build = pathlib.Path(args.build).resolve()
    peer = build / "bin" / "kelvrml_py_surface_peer"
    env_path = str(build / "python")
    os.environ["PYTHONPATH"] = env_path + os.pathsep + os.environ.get("PYTHONPATH", "")
    n = args.n
    with tempfile.TemporaryDirectory(prefix="kelvrml-pybench-") as work:
        # The surface of bench/Surface.h: 25 sin(r/2)/r, a color a point.
        step = 40.0 / (n - 1)
        x = np.arange(n) * step - 20
        r = np.hypot(x[None, :], x[:, None])
        heights = np.where(r == 0, 25 * np.sin(0.5), 25 * np.sin(r / 2) / np.where(r == 0, 1, r))
        i, j = np.mgrid[0:n, 0:n]
        colors = np.stack([(i + j) / (2 * n), j / n, 1 - i / n], axis=-1)
        heights.tofile(os.path.join(work, "heights.f64"))
        colors.tofile(os.path.join(work, "colors.f64"))
        arrays_mb = (heights.nbytes + colors.nbytes) / 2**20
        del heights, colors, r, i, j

        me = [PYTHON, os.path.abspath(__file__), "--n", str(n), "--dir", work]
        _, bare, _ = measured(me + ["--child", "numpy"])
        _, baseline, _ = measured(me + ["--child", "arrays"])
        print(f"== {n} x {n} colored surface to .wrl, precision {PRECISION}; arrays {arrays_mb:.1f} MiB "
              f"(heights and colors, float64); {args.runs} runs each, alternating")
        print(f"Python holding only the arrays: peak {bare:.1f} MiB; with kelvrmla imported {baseline:.1f} MiB")
        for kind in ("grid", "faces"):
            cpu = {"module": [], "c++": []}
            peaks = {"module": [], "c++": []}
            wall = {"module": [], "c++": []}
            for _ in range(args.runs):
                ours, theirs = os.path.join(work, "module.wrl"), os.path.join(work, "cpp.wrl")
                text, peak, used = measured(me + ["--child", kind, "--out", ours])
                cpu["module"].append(figure(text, "cpu_s"))
                peaks["module"].append(peak)
                wall["module"].append(used)
                text, peak, used = measured([str(peer), kind, str(n), str(n), repr(step),
                                             os.path.join(work, "heights.f64"), os.path.join(work, "colors.f64"),
                                             theirs, str(PRECISION)])
                cpu["c++"].append(figure(text, "cpu_s"))
                peaks["c++"].append(peak)
                wall["c++"].append(used)
                if pathlib.Path(ours).read_bytes() != pathlib.Path(theirs).read_bytes():
                    sys.exit(f"{kind}: the module and the C++ program wrote different bytes")
                size_mb = os.path.getsize(ours) / 2**20
            ratio = statistics.median(cpu["module"]) / statistics.median(cpu["c++"])
            print(f"-- {kind} ({'ElevationGrid' if kind == 'grid' else 'IndexedFaceSet'}), "
                  f"{size_mb:.1f} MiB file, same bytes")
            print(f"  thread CPU s, median (min..max): module {statistics.median(cpu['module']):.3f} "
                  f"({min(cpu['module']):.3f}..{max(cpu['module']):.3f}), C++ {statistics.median(cpu['c++']):.3f} "
                  f"({min(cpu['c++']):.3f}..{max(cpu['c++']):.3f}); ratio {ratio:.3f}")
            print(f"  process user+sys s, median: module {statistics.median(wall['module']):.3f}, "
                  f"C++ {statistics.median(wall['c++']):.3f}")
            print(f"  peak MiB, median: module {statistics.median(peaks['module']):.1f} "
                  f"(+{statistics.median(peaks['module']) - baseline:.1f} over the arrays and the import, "
                  f"+{statistics.median(peaks['module']) - bare:.1f} over the arrays alone), "
                  f"C++ {statistics.median(peaks['c++']):.1f}")


if __name__ == "__main__":
    main()
