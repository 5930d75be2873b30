"""A surface written through the module and through the C++ API from the same
arrays gives the same bytes."""

import os
import subprocess

import numpy as np
import pytest

import kelvrmla

PEER = os.environ.get("KELVRML_SURFACE_PEER")


@pytest.mark.skipif(not PEER, reason="KELVRML_SURFACE_PEER names the C++ program; ctest sets it")
@pytest.mark.parametrize("kind,name,colored", [
    ("grid", "surface.wrl", True),
    ("faces", "surface.x3d", True),
    ("faces", "surface.wrl.gz", False),
])
def test_module_and_cpp_write_the_same_bytes(tmp_path, kind, name, colored):
    rows, cols, spacing, precision = 37, 53, 0.25, 6
    z, x = np.mgrid[0:rows, 0:cols] * spacing
    heights = np.sin(x) * np.cos(z) * 3.0
    colors = kelvrmla.colormap(heights, "terrain")
    heights.tofile(tmp_path / "heights.f64")
    colors.tofile(tmp_path / "colors.f64")

    doc = kelvrmla.Document()
    doc.add_surface(heights, spacing=spacing, colors=colors if colored else None, kind=kind, up="y")
    ours = tmp_path / ("module-" + name)
    doc.save(ours, precision=precision)

    theirs = tmp_path / ("cpp-" + name)
    subprocess.run([PEER, kind, str(rows), str(cols), repr(spacing), str(tmp_path / "heights.f64"),
                    str(tmp_path / "colors.f64") if colored else "-", str(theirs), str(precision)],
                   check=True, capture_output=True, timeout=120)
    assert ours.read_bytes() == theirs.read_bytes()
