"""The two frames the jobs take data in: z up, as scientists draw maps and
plots, and y up, the viewer's own frame (x to the right, y up, z towards the
viewer). Data with z up is turned into the viewer's frame by a rotation of
-90 degrees about x, (x, y, z) -> (x, z, -y): never a reflection, so a map
seen from above keeps north up and east to the right."""

from __future__ import annotations

import math

import numpy as np

# The rotation of a Transform that shows z-up data in the viewer's frame.
Z_UP_ROTATION = (1.0, 0.0, 0.0, -math.pi / 2)


def up_frame(up) -> str:
    if isinstance(up, str) and up.lower() in ("z", "y"):
        return up.lower()
    raise ValueError(f"up: 'z' (data with z up, the default) or 'y' (the viewer's frame), not {up!r}")


def to_viewer(vectors, frame: str) -> np.ndarray:
    """Vectors (..., 3) of the frame in the viewer's frame."""
    vectors = np.asarray(vectors, dtype=np.float64)
    if frame == "y":
        return vectors
    return np.stack([vectors[..., 0], vectors[..., 2], -vectors[..., 1]], axis=-1)


def holder(parent, frame: str):
    """Where a job's shape goes: the parent itself for the viewer's frame, a
    new Transform that turns z up into y up for the other."""
    if frame == "y":
        return parent
    turned = parent.add_transform()
    turned.rotation = Z_UP_ROTATION
    return turned
