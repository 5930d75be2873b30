"""Arrays to files, read back by an independent parser (tovrmlx3d): the nodes
and the values each array became."""

import math

import numpy as np
import pytest

import kelvrmla
from conftest import find_all

PRECISION = 9  # tovrmlx3d keeps single precision; this is more than enough


def close(read, expected):
    np.testing.assert_allclose(np.asarray(read, dtype=np.float64).ravel(),
                               np.asarray(expected, dtype=np.float64).ravel(), rtol=2e-7, atol=1e-7)


def only(roots, node_type):
    found = find_all(roots, node_type)
    assert len(found) == 1, f"{len(found)} {node_type} nodes"
    return found[0]


def children(node):
    """A children field as a list: a single child is written without brackets."""
    value = node.fields.get("children", [])
    return value if isinstance(value, list) else [value]


def grid_with_point_colors(doc):
    heights = np.linspace(-1.0, 1.0, 20).reshape(4, 5)
    colors = np.linspace(0.0, 1.0, 60).reshape(4, 5, 3)
    doc.add_surface(heights, spacing=(0.5, 0.25), colors=colors, up="y")

    def check(roots):
        grid = only(roots, "ElevationGrid")
        assert (grid.fields["xDimension"], grid.fields["zDimension"]) == (5, 4)
        assert (grid.fields["xSpacing"], grid.fields["zSpacing"]) == (0.5, 0.25)
        assert grid.fields["solid"] is False and "colorPerVertex" not in grid.fields
        close(grid.fields["height"], heights)
        close(grid.fields["color"].fields["color"], colors)
    return check


def grid_at_an_origin_with_a_color_a_cell(doc):
    heights = np.zeros((3, 4))
    colors = np.full((2, 3, 3), 0.5)
    doc.add_surface(heights, origin=(-1.0, 2.0, 3.0), colors=colors, up="y")

    def check(roots):
        place = only(roots, "Transform")
        assert place.fields["translation"] == [-1.0, 2.0, 3.0]
        grid = only(roots, "ElevationGrid")
        assert grid.fields["colorPerVertex"] is False
        assert len(grid.fields["color"].fields["color"]) == 2 * 3 * 3
    return check


def faces_from_float32_fortran_heights_with_cell_values(doc):
    heights = np.asfortranarray(np.arange(12, dtype=np.float32).reshape(3, 4) / 4)
    values = np.arange(6.0).reshape(2, 3)
    doc.add_surface(heights, kind="faces", spacing=2.0, colors=values, cmap="gray", up="y")

    def check(roots):
        faces = only(roots, "IndexedFaceSet")
        points = np.reshape(faces.fields["coord"].fields["point"], (3, 4, 3))
        close(points[..., 0], np.broadcast_to(np.arange(4) * 2.0, (3, 4)))
        close(points[..., 1], heights)
        close(points[..., 2], np.broadcast_to((np.arange(3) * 2.0)[:, None], (3, 4)))
        index = np.reshape(faces.fields["coordIndex"], (-1, 4))
        assert len(index) == 12 and (index[:, 3] == -1).all()
        assert list(index[0, :3]) == [0, 4, 1] and list(index[1, :3]) == [1, 4, 5]
        assert faces.fields["colorPerVertex"] is False
        assert list(faces.fields["colorIndex"]) == list(np.repeat(np.arange(6), 2))
        close(faces.fields["color"].fields["color"], np.repeat((values / 5)[..., None], 3, axis=-1))
    return check


def triangles_with_values_per_vertex(doc):
    vertices = np.array([[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0]], dtype=np.float64)
    values = np.array([0.0, 1.0, 2.0, 4.0])
    doc.add_mesh(vertices, np.array([[0, 1, 2], [0, 2, 3]], dtype=np.int64), colors=values, up="y")

    def check(roots):
        faces = only(roots, "IndexedFaceSet")
        close(faces.fields["coord"].fields["point"], vertices)
        assert faces.fields["coordIndex"] == [0, 1, 2, -1, 0, 2, 3, -1]
        close(faces.fields["color"].fields["color"], kelvrmla.colormap(values))
        assert "colorPerVertex" not in faces.fields
    return check


def quads_with_a_color_per_face(doc):
    cube = np.array([[x, y, z] for x in (0, 1) for y in (0, 1) for z in (0, 1)], dtype=np.float64)
    quads = [[0, 1, 3, 2], [4, 6, 7, 5], [0, 4, 5, 1], [2, 3, 7, 6], [0, 2, 6, 4], [1, 5, 7, 3]]
    colors = np.eye(6, 3) * 0.5 + 0.25
    doc.add_mesh(cube, quads, colors=colors, solid=True, crease_angle=0.5)

    def check(roots):
        faces = only(roots, "IndexedFaceSet")
        assert np.reshape(faces.fields["coordIndex"], (6, 5)).tolist() == [q + [-1] for q in quads]
        assert faces.fields["colorPerVertex"] is False and "solid" not in faces.fields
        assert faces.fields["creaseAngle"] == 0.5
        close(faces.fields["color"].fields["color"], colors)
    return check


def mixed_faces_read_in_place_with_one_color(doc):
    vertices = np.array([[0, 0, 0], [2, 0, 0], [2, 2, 0], [0, 2, 0], [-1, 1, 0]], dtype=np.float64)
    faces = np.array([0, 1, 2, -1, 0, 2, 3, 4, -1], dtype=np.int32)
    shape = doc.add_mesh(vertices, faces, colors=(1.0, 0.5, 0.0))
    assert shape.geometry.coord_index.is_borrowed and shape.geometry.coord.point.is_borrowed

    def check(roots):
        geometry = only(roots, "IndexedFaceSet")
        assert geometry.fields["coordIndex"] == faces.tolist()
        assert only(roots, "Material").fields["diffuseColor"] == [1.0, 0.5, 0.0]
    return check


def points_with_a_color_each(doc):
    rng = np.random.default_rng(7)
    points, colors = rng.normal(size=(50, 3)), rng.uniform(size=(50, 3))
    doc.add_points(points, colors=colors)

    def check(roots):
        cloud = only(roots, "PointSet")
        close(cloud.fields["coord"].fields["point"], points)
        close(cloud.fields["color"].fields["color"], colors)
    return check


def closed_polyline_in_one_color(doc):
    t = np.linspace(0, 2 * math.pi, 7)[:-1]
    ring = np.column_stack([np.cos(t), np.sin(t), np.zeros_like(t)])
    doc.add_polyline(ring, closed=True, colors=(0.0, 0.0, 1.0))

    def check(roots):
        line = only(roots, "IndexedLineSet")
        assert line.fields["coordIndex"] == [0, 1, 2, 3, 4, 5, 0, -1]
        close(line.fields["coord"].fields["point"], ring)
        assert only(roots, "Material").fields["emissiveColor"] == [0.0, 0.0, 1.0]
    return check


def polylines_with_a_color_each(doc):
    lines = [np.array([[0, 0, 0], [1, 1, 1]]), np.array([[2, 0, 0], [3, 0, 0], [3, 1, 0]])]
    doc.add_polylines(lines, colors=[[1, 0, 0], [0, 1, 0]])

    def check(roots):
        line = only(roots, "IndexedLineSet")
        assert line.fields["coordIndex"] == [0, 1, -1, 2, 3, 4, -1]
        assert line.fields["colorPerVertex"] is False
        close(line.fields["color"].fields["color"], [[1, 0, 0], [0, 1, 0]])
    return check


def label_in_two_lines(doc):
    doc.add_label("Peak\nheight 3", (1.0, 2.0, -3.0), size=0.5, color=(1, 1, 0), justify="middle", family="sans", up="y")

    def check(roots):
        place = only(roots, "Transform")
        assert place.fields["translation"] == [1.0, 2.0, -3.0]
        text = only(roots, "Text")
        assert text.fields["string"] == ["Peak", "height 3"]
        style = text.fields["fontStyle"].fields
        assert style["size"] == 0.5 and style["justify"] == ["MIDDLE", ""] and style["family"] == "SANS"
        assert only(roots, "Shape").fields["geometry"] is text
    return check


def model_by_hand(doc):
    background = doc.add_background()
    background.sky_color = [[0.2, 0.2, 1.0], [0.8, 0.8, 1.0]]
    background.sky_angle = [1.5]
    turned = doc.add_transform()
    turned.rotation = (0, 1, 0, math.pi / 2)
    turned.scale = (2, 2, 2)
    ball = turned.add_shape()
    ball.def_name = "ball"
    ball.geometry.kind = kelvrmla.GeometryKind.SPHERE
    ball.geometry.radius = 0.5
    ball.appearance.material.diffuse_color = (0.1, 0.6, 0.3)
    link = kelvrmla.Anchor()
    link.url = "https://example.org/"
    link.description = "Example"
    link.add_child(kelvrmla.Node(raw_text="USE ball"))
    doc.add_node(link)

    def check(roots):
        assert [root.type for root in roots] == ["Background", "Transform", "Anchor"]
        close(roots[0].fields["skyColor"], [0.2, 0.2, 1.0, 0.8, 0.8, 1.0])
        close(roots[1].fields["rotation"], [0, 1, 0, math.pi / 2])
        sphere = only(roots, "Sphere")
        assert sphere.fields["radius"] == 0.5
        assert roots[2].fields["url"] == "https://example.org/"
        assert children(roots[2])[0] is children(roots[1])[0]  # USE
    return check


def viewpoint_on_everything(doc):
    box = doc.add_transform()
    box.translation = (10, 0, -4)
    box.add_shape().geometry.size = (4, 2, 2)
    doc.add_points(np.array([[0.0, 5.0, 0.0]]), up="y")
    direction = np.array([1.0, -1.0, -1.0])
    doc.add_view_all(direction=direction, up="y")

    def check(roots):
        viewpoint = only(roots, "Viewpoint")
        axis, angle = np.array(viewpoint.fields["orientation"][:3]), viewpoint.fields["orientation"][3]
        # The default view (down -z) turned by the orientation looks along direction.
        view = np.array([0.0, 0.0, -1.0])
        turned = (view * math.cos(angle) + np.cross(axis, view) * math.sin(angle)
                  + axis * axis.dot(view) * (1 - math.cos(angle)))
        close(turned, direction / np.linalg.norm(direction))
        low, high = np.array([0.0, -1.0, -5.0]), np.array([12.0, 5.0, 0.0])
        position = np.array(viewpoint.fields["position"])
        to_camera = position - (low + high) / 2
        close(to_camera / np.linalg.norm(to_camera), -direction / np.linalg.norm(direction))
        # Every corner of the geometry's box within the field of view.
        for corner in np.array(np.meshgrid(*zip(low, high))).reshape(3, -1).T:
            seen = corner - position
            angle = math.acos(seen.dot(turned) / np.linalg.norm(seen))
            assert angle < 0.785398 / 2
    return check


CASES = [grid_with_point_colors, grid_at_an_origin_with_a_color_a_cell, faces_from_float32_fortran_heights_with_cell_values,
         triangles_with_values_per_vertex, quads_with_a_color_per_face, mixed_faces_read_in_place_with_one_color,
         points_with_a_color_each, closed_polyline_in_one_color, polylines_with_a_color_each, label_in_two_lines,
         model_by_hand, viewpoint_on_everything]


@pytest.mark.parametrize("build", CASES, ids=[case.__name__ for case in CASES])
def test_arrays_read_back_by_tovrmlx3d(build, read_back):
    doc = kelvrmla.Document()
    check = build(doc)
    check(read_back(doc, precision=PRECISION))
