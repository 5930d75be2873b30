"""Numbers as exact as readers keep them: by default every coordinate is
written with the fewest digits that read back as the same float, so nothing a
viewer could tell apart is merged; an explicit precision still wins."""

import math

import numpy as np

import kelvrmla
from conftest import find_all


def only(roots, node_type):
    found = find_all(roots, node_type)
    assert len(found) == 1, f"{len(found)} {node_type} nodes"
    return found[0]


def uv_sphere(rows=20, cols=40):
    """A sphere of radius 1: vertices (N, 3) and triangles (M, 3)."""
    theta = np.linspace(0, math.pi, rows)[1:-1]
    phi = np.linspace(0, 2 * math.pi, cols, endpoint=False)
    ring = np.stack([np.sin(theta)[:, None] * np.cos(phi), np.sin(theta)[:, None] * np.sin(phi),
                     np.broadcast_to(np.cos(theta)[:, None], (len(theta), cols))], axis=-1).reshape(-1, 3)
    vertices = np.vstack([[0, 0, 1], ring, [0, 0, -1]])
    faces = [[0, 1 + j, 1 + (j + 1) % cols] for j in range(cols)]
    for i in range(len(theta) - 1):
        for j in range(cols):
            a, b = 1 + i * cols + j, 1 + i * cols + (j + 1) % cols
            faces += [[a, a + cols, b], [b, a + cols, b + cols]]
    last = len(vertices) - 1
    faces += [[last, last - cols + (j + 1) % cols, last - cols + j] for j in range(cols)]
    return vertices, np.array(faces)


def test_default_precision_keeps_every_vertex_apart(read_back):
    """Far from the origin two significant digits would merge the sphere into
    a few points; the default writes what a float reader keeps."""
    vertices, faces = uv_sphere()
    doc = kelvrmla.Document()
    doc.add_mesh(vertices + (1000.0, 0.0, 0.0), faces, up="y")
    points = np.reshape(only(read_back(doc), "IndexedFaceSet").fields["coord"].fields["point"], (-1, 3))
    expected = (vertices + (1000.0, 0.0, 0.0)).astype(np.float32)
    assert len(np.unique(points.astype(np.float32), axis=0)) == len(np.unique(expected, axis=0)) == len(vertices)
    np.testing.assert_array_equal(points.astype(np.float32), expected)
    assert len(doc.text(precision=2)) < len(doc.text())  # an explicit precision still wins


def test_a_million_heights_at_the_default_precision_read_back_as_their_floats(read_back):
    rows = cols = 1000
    y, x = np.mgrid[0:rows, 0:cols] / 999.0
    heights = 1000.0 * x + y  # every height its own float, none of them short
    doc = kelvrmla.Document()
    doc.add_surface(heights, up="y")
    read = np.asarray(only(read_back(doc), "ElevationGrid").fields["height"], dtype=np.float64)
    expected = heights.astype(np.float32).ravel()
    assert len(np.unique(expected)) == rows * cols
    np.testing.assert_array_equal(read.astype(np.float32), expected)
