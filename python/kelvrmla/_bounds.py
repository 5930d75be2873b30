"""Where a document's geometry lies, and a viewpoint that sees all of it."""

from __future__ import annotations

import math

import numpy as np

from . import _kelvrmla as k


def _rotation_matrix(rotation) -> np.ndarray:
    x, y, z, angle = rotation
    axis = np.array([x, y, z], dtype=np.float64)
    length = np.linalg.norm(axis)
    if length == 0 or angle == 0:
        return np.eye(3)
    kx, ky, kz = axis / length
    cross = np.array([[0, -kz, ky], [kz, 0, -kx], [-ky, kx, 0]])
    return np.eye(3) + math.sin(angle) * cross + (1 - math.cos(angle)) * (cross @ cross)


def _corners(box) -> np.ndarray:
    low, high = box
    return np.array([[(low, high)[i][0], (low, high)[j][1], (low, high)[m][2]]
                     for i in (0, 1) for j in (0, 1) for m in (0, 1)], dtype=np.float64)


def _box_of(points: np.ndarray):
    return points.min(axis=0), points.max(axis=0)


def _union(boxes):
    boxes = [b for b in boxes if b is not None]
    if not boxes:
        return None
    return (np.min([b[0] for b in boxes], axis=0), np.max([b[1] for b in boxes], axis=0))


def _moved(transform: k.Transform, box):
    """The box of `box`'s corners as the transform places them."""
    if box is None:
        return None
    points = _corners(box)
    center = np.array(transform.center or (0, 0, 0), dtype=np.float64)
    scale = np.array(transform.scale or (1, 1, 1), dtype=np.float64)
    turn = _rotation_matrix(transform.rotation or (0, 0, 1, 0))
    scale_turn = _rotation_matrix(transform.scale_orientation or (0, 0, 1, 0))
    translation = np.array(transform.translation or (0, 0, 0), dtype=np.float64)
    points = points - center
    points = points @ scale_turn  # the inverse turn, applied to row vectors
    points = points * scale
    points = points @ scale_turn.T
    points = points @ turn.T
    return _box_of(points + center + translation)


def _text_box(text: k.Text):
    strings = text.find_string()
    lines = strings.to_list() if strings is not None else []
    if not lines:
        return None
    style = text.find_font_style()
    size = style.size if style is not None else 1.0
    spacing = style.spacing if style is not None else 1.0
    justify = style.major_justify if style is not None else k.Justify.BEGIN
    width = 0.6 * size * max(len(line) for line in lines)  # a guess: no font is at hand
    left = {k.Justify.MIDDLE: -width / 2, k.Justify.END: -width}.get(justify, 0.0)
    return (np.array([left, size * (1 - spacing * len(lines)), 0.0]), np.array([left + width, size, 0.0]))


def _geometry_box(geometry: k.Geometry):
    kind = geometry.kind
    G = k.GeometryKind
    if kind == G.BOX:
        half = np.abs(np.array(geometry.find_size() or (2, 2, 2), dtype=np.float64)) / 2
        return -half, half
    if kind == G.SPHERE:
        r = abs(geometry.radius)
        return np.array([-r, -r, -r]), np.array([r, r, r])
    if kind in (G.CONE, G.CYLINDER):
        r, h = abs(geometry.radius), abs(geometry.height) / 2
        return np.array([-r, -h, -r]), np.array([r, h, r])
    if kind == G.ELEVATION_GRID:
        heights = geometry.find_heights()
        extent = heights.bounds() if heights is not None else None
        if extent is None or geometry.x_dimension <= 0 or geometry.z_dimension <= 0:
            return None
        corner = np.array([(geometry.x_dimension - 1) * geometry.x_spacing, 0.0,
                           (geometry.z_dimension - 1) * geometry.z_spacing])
        return _box_of(np.array([[0.0, extent[0], 0.0], [corner[0], extent[1], corner[2]]]))
    if kind in (G.INDEXED_FACE_SET, G.INDEXED_LINE_SET, G.POINT_SET):
        coord = geometry.find_coord()
        points = coord.find_point() if coord is not None else None
        extent = points.bounds() if points is not None else None
        return None if extent is None else (np.array(extent[0]), np.array(extent[1]))
    if kind == G.TEXT:
        text = geometry.find_text_fields()
        return None if text is None else _text_box(text)
    return None


def _used(node: k.Node, defined: dict):
    words = node.raw_text.split()
    return defined.get(words[1]) if len(words) == 2 and words[0] == "USE" else None


def _node_box(node: k.Node, defined: dict):
    if node.raw_text:
        return _used(node, defined)
    box = None
    if isinstance(node, k.Shape):
        geometry = node.find_geometry()
        if geometry is not None:
            box = _used(geometry, defined) if geometry.raw_text else _geometry_box(geometry)
            if geometry.def_name:
                defined[geometry.def_name] = box
    elif isinstance(node, k.ParentNode):
        box = _union([_node_box(child, defined) for child in node.children])
        if isinstance(node, k.Transform):
            box = _moved(node, box)
    elif isinstance(node, k.Text):
        box = _text_box(node)
    if node.def_name:
        defined[node.def_name] = box
    return box


def scene_bounds(document: k.Document):
    """((min x, min y, min z), (max x, max y, max z)) of the document's
    geometry as placed by its transforms, or None when it has none. Reads the
    document without changing it."""
    defined: dict = {}
    box = _union([_node_box(node, defined) for node in document.nodes])
    if box is None:
        return None
    return tuple(float(v) for v in box[0]), tuple(float(v) for v in box[1])


def _look_rotation(direction: np.ndarray, up: np.ndarray):
    """The rotation that turns the default view (down -z, +y up) to look along
    `direction` with `up` above, as (axis x, axis y, axis z, angle)."""
    back = -direction
    side = np.cross(up, back)
    if np.linalg.norm(side) < 1e-9:  # looking straight along up
        side = np.cross(np.array([0.0, 0.0, -1.0]) if abs(back[1]) > 0.5 else np.array([0.0, 1.0, 0.0]), back)
    side /= np.linalg.norm(side)
    above = np.cross(back, side)
    turn = np.column_stack([side, above, back])
    angle = math.acos(max(-1.0, min(1.0, (np.trace(turn) - 1) / 2)))
    if angle < 1e-12:
        return (0.0, 0.0, 1.0, 0.0)
    if math.pi - angle < 1e-6:
        axis = np.sqrt(np.maximum((np.diag(turn) + 1) / 2, 0.0))
        # Signs from the symmetric part: the largest component stays positive.
        first = int(np.argmax(axis))
        for i in range(3):
            if i != first and turn[first, i] + turn[i, first] < 0:
                axis[i] = -axis[i]
    else:
        axis = np.array([turn[2, 1] - turn[1, 2], turn[0, 2] - turn[2, 0], turn[1, 0] - turn[0, 1]])
    axis /= np.linalg.norm(axis)
    return (float(axis[0]), float(axis[1]), float(axis[2]), float(angle))


def add_view_all(document: k.Document, *, direction=(-0.4, -0.5, -1.0), up=(0.0, 1.0, 0.0),
                 description="All", margin=1.05) -> k.Viewpoint:
    """Appends a Viewpoint that looks along `direction` at everything the
    document holds so far (its geometry as placed by the transforms), from
    far enough to see it whole; returns it. Viewers start at the first
    viewpoint in the document."""
    direction = np.asarray(direction, dtype=np.float64)
    up = np.asarray(up, dtype=np.float64)
    if direction.shape != (3,) or not np.isfinite(direction).all() or not np.linalg.norm(direction) > 0:
        raise ValueError("direction: a finite (x, y, z) that is not zero")
    if up.shape != (3,) or not np.isfinite(up).all() or not np.linalg.norm(up) > 0:
        raise ValueError("up: a finite (x, y, z) that is not zero")
    if not margin > 0:
        raise ValueError("margin: a number above 0")
    direction = direction / np.linalg.norm(direction)
    box = scene_bounds(document)
    low, high = (np.array(box[0]), np.array(box[1])) if box else (-np.ones(3), np.ones(3))
    center = (low + high) / 2
    viewpoint = document.add_viewpoint()
    # Far enough back that every corner of the box lies within the field of
    # view around the line of sight (the narrower side of the picture).
    corners = _corners((low, high)) - center
    along = corners @ direction
    across = np.linalg.norm(corners - np.outer(along, direction), axis=1)
    distance = float(np.max(across / math.tan(viewpoint.field_of_view / 2) - along)) * margin
    distance = max(distance, float(np.linalg.norm(high - low)) / 2 * margin, 1e-6)
    viewpoint.position = tuple(float(v) for v in center - direction * distance)
    viewpoint.orientation = _look_rotation(direction, up / np.linalg.norm(up))
    viewpoint.description = description
    return viewpoint
