#!/usr/bin/env python3
"""Five jobs of a scientist, each written through the module kelvrmla as a
user writes it and through the C++ API from the same arrays
(kelvrml_jobs_peer), side by side:

    bench/python_jobs.py [BUILD_DIR] [--runs R] [--jobs surface,sphere,...]

- surface: a 1000 x 1000 height map z[i, j] at x[j], y[i], colored by its
  heights (an ElevationGrid, z up);
- sphere: a colored sphere mesh of 500 000 vertices and 1 000 000 triangles;
- cloud: a million points colored by a value each;
- trajectories: 100 tracks of 10 000 points, a color each, a label at each end;
- scene: a group of a 500 x 500 terrain, 300 000 points and a mesh, shown
  four more times through USE.

Both write the same bytes (checked), at the default precision (the fewest
digits that read back as the same float). CPU time is that of the process
(the save's second thread included), from the arrays in memory to the file
saved; ratios are taken within
the same run. Peak memory comes from /usr/bin/time -v. The last figure is
what colormap() adds to the peak for a million values, against the 24 MB of
colors it returns."""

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
JOBS = ("surface", "sphere", "cloud", "trajectories", "scene")


def make_inputs(work):
    """The arrays every job reads, as raw files, and sizes.txt."""
    import numpy as np
    import kelvrmla
    rng = np.random.default_rng(2024)
    arrays = {}
    y, x = np.linspace(-3, 3, 1000), np.linspace(-4, 4, 1000)
    yy, xx = np.meshgrid(y, x, indexing="ij")
    arrays["surface_x.f64"], arrays["surface_y.f64"] = x, y
    arrays["surface_z.f64"] = np.exp(-((xx - 2) ** 2 + (yy - 1.5) ** 2)) - 0.6 * np.exp(-((xx + 1.5) ** 2 + (yy + 1) ** 2) / 2)
    theta, phi = np.meshgrid(np.linspace(0.01, np.pi - 0.01, 500), np.linspace(0, 2 * np.pi, 1000, endpoint=False),
                             indexing="ij")
    v = np.stack([np.sin(theta) * np.cos(phi), np.sin(theta) * np.sin(phi), np.cos(theta)], axis=-1).reshape(-1, 3)
    rows, cols = theta.shape
    a = (np.arange(rows - 1)[:, None] * cols + np.arange(cols)).reshape(-1)
    b = (np.arange(rows - 1)[:, None] * cols + (np.arange(cols) + 1) % cols).reshape(-1)
    arrays["sphere_v.f64"] = v
    arrays["sphere_f.i64"] = np.concatenate([np.stack([a, b, a + cols], 1), np.stack([b, b + cols, a + cols], 1)])
    arrays["sphere_rgb.f64"] = (v + 1) / 2
    arrays["cloud_p.f64"] = rng.normal(size=(1_000_000, 3))
    arrays["cloud_values.f64"] = np.linalg.norm(arrays["cloud_p.f64"], axis=1)
    steps = rng.normal(scale=0.1, size=(100, 10_000, 3))
    arrays["tracks.f64"] = np.cumsum(steps, axis=1)
    sy, sx = np.mgrid[0:500, 0:500] / 50.0
    arrays["scene_z.f64"] = np.sin(sx) * np.cos(sy) * 3
    arrays["scene_p.f64"] = rng.uniform(0, 250, size=(300_000, 3))
    sizes = {"tracks_lines": 100, "scene_rows": 500}
    for name, array in arrays.items():
        array.tofile(os.path.join(work, name))
        sizes[name] = array.size
    for name, stops in (("viridis.f64", "viridis"), ("terrain.f64", "terrain")):
        table = np.asarray(kelvrmla.COLORMAPS[stops], dtype=np.float64) / 255.0
        table.tofile(os.path.join(work, name))
        sizes[name] = table.size
    with open(os.path.join(work, "sizes.txt"), "w") as out:
        out.writelines(f"{name} {size}\n" for name, size in sizes.items())


def run_job(job, work, out):
    """One job as a user writes it, timed from the arrays in memory to the
    file saved."""
    import numpy as np
    import kelvrmla

    def load(name, shape=None, dtype=np.float64):
        array = np.fromfile(os.path.join(work, name), dtype=dtype)
        return array if shape is None else array.reshape(shape)

    if job == "surface":
        z, x, y = load("surface_z.f64", (1000, 1000)), load("surface_x.f64"), load("surface_y.f64")
    elif job == "sphere":
        v, f, rgb = load("sphere_v.f64", (-1, 3)), load("sphere_f.i64", (-1, 3), np.int64), load("sphere_rgb.f64", (-1, 3))
    elif job == "cloud":
        p, values = load("cloud_p.f64", (-1, 3)), load("cloud_values.f64")
    elif job == "trajectories":
        tracks = load("tracks.f64", (100, -1, 3))
    elif job == "scene":
        z, p = load("scene_z.f64", (500, 500)), load("scene_p.f64", (-1, 3))
        v, f = load("sphere_v.f64", (-1, 3)), load("sphere_f.i64", (-1, 3), np.int64)
    start = time.process_time()
    doc = kelvrmla.Document()
    if job == "surface":
        doc.add_surface(z, x=x, y=y, colors=z)
    elif job == "sphere":
        doc.add_mesh(v, f, colors=rgb)
    elif job == "cloud":
        doc.add_points(p, colors=values)
    elif job == "trajectories":
        doc.add_polylines(tracks, colors=np.arange(len(tracks), dtype=np.float64))
        for i, track in enumerate(tracks):
            doc.add_label(f"track {i}", track[-1], size=0.5)
    elif job == "scene":
        site = doc.add_group()
        site.add_surface(z, spacing=0.5, colors=z, cmap="terrain")
        site.add_points(p, colors=(0.1, 0.5, 0.1))
        site.add_mesh(v, f, colors=(0.5, 0.5, 0.5))
        for i in range(4):
            doc.add_node(kelvrmla.Transform(translation=(300.0 * (i + 1), 0, 0), children=[doc.use(site)]))
    doc.save(out)
    print(f"cpu_s={time.process_time() - start:.4f}")


def colormap_memory(work):
    import numpy as np
    import kelvrmla
    values = np.fromfile(os.path.join(work, "cloud_values.f64"))
    kelvrmla.colormap(values[:10])  # the import and the tables, before the baseline
    print("ready", flush=True)
    sys.stdin.readline()
    colors = kelvrmla.colormap(values)
    print(f"colors_mb={colors.nbytes / 2 ** 20:.1f}")


def measured(command):
    """(what the program printed, peak resident MiB) of a run under
    /usr/bin/time -v."""
    run = subprocess.run(["/usr/bin/time", "-v"] + command, capture_output=True, text=True, check=True)
    peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", run.stderr).group(1)) / 1024
    return run.stdout, peak


def figure(text, name):
    return float(re.search(name + r"=([\d.]+)", text).group(1))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--jobs", default=",".join(JOBS))
    parser.add_argument("--child", choices=JOBS + ("inputs", "colormap", "arrays"))
    parser.add_argument("--dir")
    parser.add_argument("--out")
    args = parser.parse_args()
    if args.child == "inputs":
        return make_inputs(args.dir)
    if args.child == "colormap":
        return colormap_memory(args.dir)
    if args.child:
        return run_job(args.child, args.dir, args.out)

    build = pathlib.Path(args.build).resolve()
    peer = build / "bin" / "kelvrml_jobs_peer"
    os.environ["PYTHONPATH"] = str(build / "python") + os.pathsep + os.environ.get("PYTHONPATH", "")
    me = [PYTHON, os.path.abspath(__file__)]
    with tempfile.TemporaryDirectory(prefix="kelvrml-jobs-", dir="/dev/shm" if os.path.isdir("/dev/shm") else None) as work:
        subprocess.run(me + ["--child", "inputs", "--dir", work], check=True)
        print(f"== Five jobs through the module and through the C++ API, {args.runs} runs each, alternating; "
              "process CPU s (both threads of a write), median (min..max)")
        for job in args.jobs.split(","):
            cpu = {"module": [], "c++": []}
            peaks = {"module": [], "c++": []}
            for _ in range(args.runs):
                ours, theirs = os.path.join(work, "module.wrl"), os.path.join(work, "cpp.wrl")
                text, peak = measured(me + ["--child", job, "--dir", work, "--out", ours])
                cpu["module"].append(figure(text, "cpu_s"))
                peaks["module"].append(peak)
                text, peak = measured([str(peer), job, work, theirs])
                cpu["c++"].append(figure(text, "cpu_s"))
                peaks["c++"].append(peak)
                if pathlib.Path(ours).read_bytes() != pathlib.Path(theirs).read_bytes():
                    sys.exit(f"{job}: the module and the C++ program wrote different bytes")
                size_mb = os.path.getsize(ours) / 2 ** 20
            ratio = statistics.median(cpu["module"]) / statistics.median(cpu["c++"])
            print(f"-- {job}: {size_mb:.1f} MiB file, same bytes; module {statistics.median(cpu['module']):.3f} "
                  f"({min(cpu['module']):.3f}..{max(cpu['module']):.3f}), C++ {statistics.median(cpu['c++']):.3f} "
                  f"({min(cpu['c++']):.3f}..{max(cpu['c++']):.3f}); ratio {ratio:.3f}; peak MiB module "
                  f"{statistics.median(peaks['module']):.0f}, C++ {statistics.median(peaks['c++']):.0f}")
        # colormap(): the process's peak before and after mapping a million values.
        child = subprocess.Popen(["/usr/bin/time", "-v"] + me + ["--child", "colormap", "--dir", work],
                                 stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        child.stdout.readline()
        before = int(open(f"/proc/{_python_child(child.pid)}/status").read().split("VmHWM:")[1].split()[0]) / 1024
        out, err = child.communicate("\n")
        after = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", err).group(1)) / 1024
        print(f"== colormap() of a million values: peak {before:.0f} MiB before, {after:.0f} MiB after "
              f"(+{after - before:.0f} MiB for {figure(out, 'colors_mb'):.0f} MiB of colors)")


def _python_child(time_pid):
    """The Python process /usr/bin/time started."""
    children = open(f"/proc/{time_pid}/task/{time_pid}/children").read().split()
    return int(children[0])


if __name__ == "__main__":
    main()
