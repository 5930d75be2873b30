"""The jobs with the data shapes scientists have: z up by default (a
rotation, never a mirror), gaps where values are missing, non-uniform and
curvilinear grids, normals, crease angles, colors of every form, labels that
face the viewer and a camera placed when the document is written. Every
output is read back by tovrmlx3d."""

import math
import sys
import types

import numpy as np
import pytest

import kelvrmla
from conftest import find_all

PRECISION = 9


def only(roots, node_type):
    found = find_all(roots, node_type)
    assert len(found) == 1, f"{len(found)} {node_type} nodes"
    return found[0]


def close(read, expected, tolerance=2e-6):
    np.testing.assert_allclose(np.asarray(read, dtype=np.float64).ravel(),
                               np.asarray(expected, dtype=np.float64).ravel(), rtol=tolerance, atol=tolerance)


def children(node):
    """A children field as a list: a single child is written without brackets."""
    value = node.fields.get("children", [])
    return value if isinstance(value, list) else [value]


def turned(points, rotation):
    """Points turned by an (axis x, axis y, axis z, angle) rotation."""
    axis = np.asarray(rotation[:3], dtype=np.float64)
    axis /= np.linalg.norm(axis)
    angle = rotation[3]
    points = np.asarray(points, dtype=np.float64)
    return (points * math.cos(angle) + np.cross(axis, points) * math.sin(angle)
            + np.outer(points @ axis, axis) * (1 - math.cos(angle)))


def grid_points(roots):
    """Every point of the one ElevationGrid in the viewer's frame, by row and
    column of the grid as written."""
    grid = only(roots, "ElevationGrid").fields
    place = np.array(only(roots, "Transform").fields.get("translation", [0, 0, 0]))
    rows, cols = int(grid["zDimension"]), int(grid["xDimension"])
    z, x = np.mgrid[0:rows, 0:cols]
    heights = np.reshape(grid["height"], (rows, cols))
    return np.stack([x * grid.get("xSpacing", 1.0), heights, z * grid.get("zSpacing", 1.0)], axis=-1) + place


def bump(x, y):
    """A bump at x = 2, y = 1.5."""
    return np.exp(-((x - 2.0) ** 2 + (y - 1.5) ** 2))


# --- Axes ---------------------------------------------------------------------------

@pytest.mark.parametrize("kind", ["grid", "faces"])
def test_maps_keep_north_up_seen_from_above(read_back, kind):
    """Z[i, j] = f(x[j], y[i]): seen from above (the viewer's +y), with x to
    the right, the bump at (2, 1.5) is upper right: at viewer x = 2, z = -1.5."""
    y, x = np.mgrid[-3:3:61j, -3:3:61j]
    doc = kelvrmla.Document()
    doc.add_surface(bump(x, y), x=x[0], y=y[:, 0], kind=kind)
    roots = read_back(doc, precision=PRECISION)
    if kind == "grid":
        points = grid_points(roots)[::-1]  # the grid runs from the data's last row
    else:
        moved = only(roots, "Transform").fields
        assert moved["rotation"] == pytest.approx([1, 0, 0, -math.pi / 2])  # a rotation: no mirror
        points = turned(np.reshape(only(roots, "IndexedFaceSet").fields["coord"].fields["point"], (-1, 3)),
                        moved["rotation"]).reshape(61, 61, 3)
    # Every point where the data puts it, turned z up into y up.
    close(points, np.stack([x, bump(x, y), -y], axis=-1), tolerance=1e-5)
    peak = points.reshape(-1, 3)[np.argmax(points[..., 1])]
    close(peak, [2.0, 1.0, -1.5], tolerance=1e-5)


@pytest.mark.parametrize("job", ["mesh", "points", "polyline"])
def test_z_up_turns_shapes_and_reads_the_arrays_in_place(read_back, job):
    data = np.array([[1.0, 2.0, 3.0], [4.0, 5.0, 6.0], [0.0, 1.0, 0.0]])
    doc = kelvrmla.Document()
    shape = {"mesh": lambda: doc.add_mesh(data, [[0, 1, 2]]), "points": lambda: doc.add_points(data),
             "polyline": lambda: doc.add_polyline(data)}[job]()
    assert shape.geometry.coord.point.is_borrowed  # no copy of the caller's array
    moved = only(read_back(doc, precision=PRECISION), "Transform")
    read = np.reshape(children(moved)[0].fields["geometry"].fields["coord"].fields["point"], (-1, 3))
    close(turned(read, moved.fields["rotation"]), data[:, [0, 2, 1]] * (1, 1, -1))


# --- Gaps ---------------------------------------------------------------------------------

def with_nan(array, *where):
    array = np.array(array, dtype=np.float64)
    for place in where:
        array[place] = np.nan
    return array


def gap_in_a_surface(doc):
    heights = with_nan(np.arange(12.0).reshape(3, 4), (1, 1))
    doc.add_surface(heights, up="y")

    def check(roots):
        faces = only(roots, "IndexedFaceSet").fields
        points = np.reshape(faces["coord"].fields["point"], (-1, 3))
        assert len(points) == 11 and not any(np.allclose(p, [1, 5, 1]) for p in points)
        index = np.reshape(faces["coordIndex"], (-1, 4)).astype(int)
        assert len(index) == 12 - 6  # the six triangles around (1, 1) are gone
        used = points[index[:, :3]]
        assert np.isfinite(used).all() and (used[:, :, 1] == used[:, :, 0] + 4 * used[:, :, 2]).all()
    return check


def masked_cells_of_a_surface(doc):
    heights = np.ma.masked_greater(np.arange(12.0).reshape(3, 4), 10.5)  # the last point
    doc.add_surface(heights, colors=heights, up="y")

    def check(roots):
        faces = only(roots, "IndexedFaceSet").fields
        assert len(faces["coord"].fields["point"]) == 11 * 3
        assert len(np.reshape(faces["coordIndex"], (-1, 4))) == 12 - 1  # a corner is in one triangle
        assert len(faces["color"].fields["color"]) == 11 * 3  # a color a kept point
    return check


def gap_in_a_mesh(doc):
    vertices = with_nan([[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0], [2, 0, 0]], (1, 2))
    doc.add_mesh(vertices, [[0, 2, 3], [0, 1, 2], [1, 4, 2]], colors=[0.0, 1.0, 2.0, 3.0, 4.0], up="y")

    def check(roots):
        faces = only(roots, "IndexedFaceSet").fields
        points = np.reshape(faces["coord"].fields["point"], (-1, 3))
        close(points, [[0, 0, 0], [1, 1, 0], [0, 1, 0], [2, 0, 0]])
        assert faces["coordIndex"] == [0, 1, 2, -1]  # only the face without vertex 1
        close(faces["color"].fields["color"], kelvrmla.colormap([0.0, 1.0, 2.0, 3.0, 4.0])[[0, 2, 3, 4]])
    return check


def points_with_missing_values(doc):
    points = np.ma.masked_array(np.arange(15.0).reshape(5, 3), mask=np.zeros((5, 3)))
    points[3, 0] = np.ma.masked
    doc.add_points(points, colors=[0.0, np.nan, 2.0, 3.0, 4.0], vmin=0, vmax=4, up="y")

    def check(roots):
        cloud = only(roots, "PointSet").fields
        close(cloud["coord"].fields["point"], np.arange(15.0).reshape(5, 3)[[0, 2, 4]])
        close(cloud["color"].fields["color"], kelvrmla.colormap(np.array([0.0, 2.0, 4.0]), vmin=0, vmax=4))
    return check


def broken_polyline(doc):
    t = np.linspace(0, 1, 7)
    line = with_nan(np.column_stack([t, t ** 2, np.zeros_like(t)]), 3)
    doc.add_polyline(line, colors=(1.0, 0.0, 0.0), up="y")

    def check(roots):
        lines = only(roots, "IndexedLineSet").fields
        assert lines["coordIndex"] == [0, 1, 2, -1, 3, 4, 5, -1]
        close(lines["coord"].fields["point"], np.delete(line, 3, axis=0))
    return check


def polylines_broken_keep_their_colors(doc):
    first = with_nan(np.arange(12.0).reshape(4, 3), (2, 1))
    second = np.arange(6.0).reshape(2, 3)
    doc.add_polylines([first, second], colors=[[1, 0, 0], [0, 0, 1]], up="y")

    def check(roots):
        lines = only(roots, "IndexedLineSet").fields
        assert lines["coordIndex"] == [0, 1, -1, 2, 3, -1]  # the lone point after the gap is no line
        assert lines["colorIndex"] == [0, 1] and lines["colorPerVertex"] is False
    return check


GAPS = [gap_in_a_surface, masked_cells_of_a_surface, gap_in_a_mesh, points_with_missing_values, broken_polyline,
        polylines_broken_keep_their_colors]


@pytest.mark.parametrize("build", GAPS, ids=[case.__name__ for case in GAPS])
def test_missing_values_leave_gaps(build, read_back):
    doc = kelvrmla.Document()
    check = build(doc)
    check(read_back(doc, precision=PRECISION))


def test_a_grid_with_gaps_cannot_be_an_elevation_grid():
    with pytest.raises(ValueError, match="the heights have gaps; use kind='faces' or 'auto'"):
        kelvrmla.Document().add_surface(with_nan(np.zeros((3, 3)), (0, 0)), kind="grid")


# --- Data shapes -------------------------------------------------------------------------

def evenly_spaced_coordinates_give_an_elevation_grid(doc):
    x, y = np.linspace(-1.0, 2.0, 4), np.linspace(10.0, 11.0, 3)
    doc.add_surface(np.arange(12.0).reshape(3, 4), x=x, y=y, up="y", crease_angle=0.7)

    def check(roots):
        grid = only(roots, "ElevationGrid").fields
        assert (grid.get("xSpacing", 1.0), grid["zSpacing"]) == (1.0, 0.5) and grid["creaseAngle"] == pytest.approx(0.7)
        assert only(roots, "Transform").fields["translation"] == [-1.0, 0.0, 10.0]
    return check


def uneven_coordinates_give_faces(doc):
    x, y = np.array([0.0, 1.0, 3.0, 7.0]), np.array([0.0, 0.5, 2.0])
    doc.add_surface(np.ones((3, 4)), x=x, y=y, crease_angle=1.0)

    def check(roots):
        faces = only(roots, "IndexedFaceSet").fields
        points = np.reshape(faces["coord"].fields["point"], (3, 4, 3))  # z up, inside the turning Transform
        close(points[..., 0], np.broadcast_to(x, (3, 4)))
        close(points[..., 1], np.broadcast_to(y[:, None], (3, 4)))
        assert faces["creaseAngle"] == 1.0
    return check


def curvilinear_coordinates(doc):
    r, theta = np.mgrid[1:2:3j, 0:math.pi:5j]
    doc.add_surface(r * 0, x=r * np.cos(theta), y=r * np.sin(theta))

    def check(roots):
        points = np.reshape(only(roots, "IndexedFaceSet").fields["coord"].fields["point"], (3, 5, 3))
        close(points[..., 0], r * np.cos(theta))
        close(points[..., 1], r * np.sin(theta))
    return check


def normals_of_a_grid_turn_with_it(doc):
    heights = np.zeros((2, 3))
    normals = np.zeros((2, 3, 3))
    normals[..., 1] = 1.0  # +y in the data: north, which the viewer shows as -z
    normals[1, 2] = (0, 0, 1)
    doc.add_surface(heights, normals=normals)

    def check(roots):
        vectors = np.reshape(only(roots, "ElevationGrid").fields["normal"].fields["vector"], (2, 3, 3))
        close(vectors[0, 2], [0, 1, 0])  # the data's last row is the grid's first
        close(vectors[1, 0], [0, 0, -1])
    return check


def normals_of_a_mesh_a_face_and_a_vertex(doc):
    vertices = np.array([[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]], dtype=np.float64)
    doc.add_mesh(vertices, [[0, 1, 2], [0, 1, 3]], normals=[[0, 0, 1], [0, -1, 0]], up="y")
    doc.add_mesh(vertices, [[0, 1, 2]], normals=np.tile([0.0, 0.0, 1.0], (4, 1)), up="y")

    def check(roots):
        per_face, per_vertex = find_all(roots, "IndexedFaceSet")
        assert per_face.fields["normalPerVertex"] is False
        close(per_face.fields["normal"].fields["vector"], [[0, 0, 1], [0, -1, 0]])
        assert "normalPerVertex" not in per_vertex.fields
        assert len(per_vertex.fields["normal"].fields["vector"]) == 12
    return check


def colors_as_bytes_and_with_alpha(doc):
    vertices = np.eye(3)
    doc.add_mesh(vertices, [[0, 1, 2]], colors=np.array([[255, 0, 0], [0, 255, 0], [0, 0, 51]], dtype=np.uint8))
    doc.add_points(vertices, colors=np.array([[1, 0, 0, 0.25], [0, 1, 0, 0.25], [0, 0, 1, 0.25]]))
    doc.add_label("see through", color=np.array([255, 255, 0, 128], dtype=np.uint8))

    def check(roots):
        close(find_all(roots, "IndexedFaceSet")[0].fields["color"].fields["color"], [1, 0, 0, 0, 1, 0, 0, 0, 0.2])
        transparencies = sorted(m.fields.get("transparency", 0.0) for m in find_all(roots, "Material"))
        close(transparencies, sorted([0.0, 0.75, 1 - 128 / 255]))
    return check


def colormaps_by_name(doc):
    values = np.linspace(0.0, 1.0, 5)
    doc.add_points(np.eye(5, 3), colors=values, cmap="plasma")
    doc.add_points(np.eye(5, 3), colors=values, cmap="viridis_r")

    def check(roots):
        plasma, reversed_viridis = (c.fields["color"] for c in find_all(roots, "Color"))
        close(plasma[:3], [0x0d / 255, 0x08 / 255, 0x87 / 255], tolerance=2e-3)  # plasma's first color
        close(reversed_viridis[:3], [0xfd / 255, 0xe7 / 255, 0x25 / 255], tolerance=2e-3)
    return check


SHAPES = [evenly_spaced_coordinates_give_an_elevation_grid, uneven_coordinates_give_faces, curvilinear_coordinates,
          normals_of_a_grid_turn_with_it, normals_of_a_mesh_a_face_and_a_vertex, colors_as_bytes_and_with_alpha,
          colormaps_by_name]


@pytest.mark.parametrize("build", SHAPES, ids=[case.__name__ for case in SHAPES])
def test_data_shapes_read_back(build, read_back):
    doc = kelvrmla.Document()
    check = build(doc)
    check(read_back(doc, precision=PRECISION))


@pytest.mark.parametrize("call,message", [
    (lambda d: d.add_points(np.eye(3), colors=[[1, 0, 0, 1], [0, 1, 0, 0.5], [0, 0, 1, 1]]),
     "colors: the alpha of the colors varies from 0.5 to 1"),
    (lambda d: d.add_surface(np.zeros((3, 3)), x=np.arange(4)), "x: 3 coordinates (one a column)"),
    (lambda d: d.add_surface(np.zeros((3, 3)), x=[0, 1, 3], kind="grid"), "x or y is not evenly spaced"),
    (lambda d: d.add_surface(np.zeros((3, 3)), x=np.arange(3), spacing=2), "spacing: not with x or y"),
    (lambda d: d.add_mesh(np.eye(3), [[0, 1, 2]], normals=np.zeros((2, 3))), "normals: a normal a vertex (3, 3)"),
    (lambda d: d.add_points(np.eye(3), colors=np.array([0, 1, 2]), cmap="no-such-map"), "cmap: one of"),
], ids=["varying alpha", "too many x", "uneven grid", "spacing and x", "normals of no place", "unknown map"])
def test_shapes_that_fit_nothing_are_refused(call, message):
    with pytest.raises(ValueError) as raised:
        call(kelvrmla.Document())
    assert message in str(raised.value)


def test_any_matplotlib_colormap_by_name_when_it_is_installed(monkeypatch):
    calls = []

    def jet(fraction):
        calls.append(np.array(fraction))
        return np.stack([fraction, 1 - fraction, np.zeros_like(fraction), np.ones_like(fraction)], axis=-1)

    fake = types.ModuleType("matplotlib")
    fake.colormaps = {"jet": jet}
    monkeypatch.setitem(sys.modules, "matplotlib", fake)
    close(kelvrmla.colormap([0.0, 0.5, 1.0], "jet"), [[0, 1, 0], [0.5, 0.5, 0], [1, 0, 0]])
    assert len(calls) == 1
    close(kelvrmla.colormap([0.0, 1.0], "viridis")[0], [0x44 / 255, 0x01 / 255, 0x54 / 255])  # built-ins first
    monkeypatch.setitem(sys.modules, "matplotlib", None)  # not installed
    with pytest.raises(ValueError, match="a name matplotlib knows when it is installed"):
        kelvrmla.colormap([0.0, 1.0], "jet")


def test_colormap_of_many_values_in_pieces_agrees_with_few():
    values = np.random.default_rng(4).normal(size=(300, 700))  # more than one piece
    values[5, 5] = np.nan
    colors = kelvrmla.colormap(values, "terrain")
    few = kelvrmla.colormap(values[:3, :3], "terrain", vmin=np.nanmin(values), vmax=np.nanmax(values))
    close(colors[:3, :3], few)
    assert colors.shape == (300, 700, 3) and np.isnan(colors[5, 5]).all() and np.isfinite(colors[6]).all()


# --- Labels and the camera ------------------------------------------------------------------

def test_labels_face_the_viewer_and_center_is_middle(read_back):
    doc = kelvrmla.Document()
    doc.add_label("north", (0.0, 10.0, 2.0), justify="center")
    doc.add_label("flat", (1.0, 0.0, 0.0), face_viewer=False, justify="right")
    roots = read_back(doc, precision=PRECISION)
    facing, flat = roots
    assert facing.fields["translation"] == [0.0, 2.0, -10.0]
    sign = children(facing)[0]
    assert sign.type == "Billboard" and sign.fields["axisOfRotation"] == [0.0, 0.0, 0.0]
    styles = [text.fields["fontStyle"].fields["justify"] for text in find_all(roots, "Text")]
    assert styles == [["MIDDLE", ""], ["END", ""]]
    assert find_all([flat], "Billboard") == []


def test_the_camera_sees_what_is_added_after_it(read_back):
    doc = kelvrmla.Document()
    camera = doc.add_view_all()
    doc.add_points(np.array([[100.0, 0.0, 0.0], [100.0, 50.0, 20.0]]))
    viewpoint = only(read_back(doc, precision=PRECISION), "Viewpoint").fields
    position = np.array(viewpoint["position"])
    look = turned([[0.0, 0.0, -1.0]], viewpoint["orientation"])[0]
    for corner in np.array(np.meshgrid([100.0, 100.0], [0.0, 20.0], [-50.0, 0.0])).reshape(3, -1).T:
        seen = corner - position
        assert math.acos(seen.dot(look) / np.linalg.norm(seen)) < 0.785398 / 2
    assert camera.position == pytest.approx(viewpoint["position"])
