"""Where a document's geometry lies, and a viewpoint that sees all of it."""

from __future__ import annotations

import math

import numpy as np

from . import _kelvrmla as k
from ._frames import to_viewer, up_frame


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


def _spun(box):
    """A billboard may turn its children any way about its origin: the cube
    around the sphere that holds every turn of the box."""
    if box is None:
        return None
    radius = float(np.max(np.linalg.norm(_corners(box), axis=1)))
    return -np.full(3, radius), np.full(3, radius)


def _text_box(fields):
    lines = list(fields.get("string", []))
    if not any(lines):
        return None
    style = fields.get("fontStyle")
    style = style.fields() if style is not None and not style.raw_text else {}
    size, spacing = style.get("size", 1.0), style.get("spacing", 1.0)
    major = (style.get("justify") or ["BEGIN"])[0] or "BEGIN"
    width = 0.6 * size * max(len(line) for line in lines)  # a guess: no font is at hand
    left = {"MIDDLE": -width / 2, "END": -width}.get(major, 0.0)
    return (np.array([left, size * (1 - spacing * len(lines)), 0.0]), np.array([left + width, size, 0.0]))


def _geometry_box(geometry: k.Geometry):
    kind, fields, G = geometry.kind, geometry.fields(), k.GeometryKind
    if kind == G.BOX:
        half = np.abs(np.array(fields.get("size", (2.0, 2.0, 2.0)), dtype=np.float64)) / 2
        return -half, half
    if kind == G.SPHERE:
        r = abs(fields.get("radius", 1.0))
        return np.full(3, -r), np.full(3, r)
    if kind in (G.CONE, G.CYLINDER):
        r = abs(fields.get("bottomRadius", fields.get("radius", 1.0)))
        h = abs(fields.get("height", 2.0)) / 2
        return np.array([-r, -h, -r]), np.array([r, h, r])
    if kind == G.ELEVATION_GRID:
        heights = fields.get("height")
        extent = heights.bounds() if heights is not None else None
        if extent is None:
            return None
        corner = ((fields["xDimension"] - 1) * fields["xSpacing"], (fields["zDimension"] - 1) * fields["zSpacing"])
        return _box_of(np.array([[0.0, extent[0], 0.0], [corner[0], extent[1], corner[1]]]))
    if kind in (G.INDEXED_FACE_SET, G.INDEXED_LINE_SET, G.POINT_SET):
        coord = fields.get("coord")
        points = coord.fields().get("point") if coord is not None and not coord.raw_text else None
        extent = points.bounds() if points is not None else None
        return None if extent is None else (np.array(extent[0]), np.array(extent[1]))
    if kind == G.TEXT:
        return _text_box(fields)
    return None


def _used(node: k.Node, defined: dict):
    words = node.raw_text.split()
    return defined.get(words[1]) if len(words) == 2 and words[0] == "USE" else None


def _node_box(root: k.Node, defined: dict):
    """The box of the node's geometry in its parent's frame. Nested groups are
    walked without recursion, in document order, so that every DEF is known
    before its USE."""
    stack = [[root, None]]  # a node, and its children once they are pushed
    boxes: dict = {}  # by id of Python objects that the stack keeps alive
    while stack:
        entry = stack[-1]
        node, children = entry
        if children is None and isinstance(node, k.ParentNode) and not node.raw_text:
            entry[1] = children = list(node)
            stack.extend([child, None] for child in reversed(children))
            continue
        stack.pop()
        box = _own_box(node, defined, [boxes.pop(id(child)) for child in children or []])
        if node.def_name:
            defined[node.def_name] = box
        boxes[id(node)] = box
    return boxes[id(root)]


def _own_box(node: k.Node, defined: dict, child_boxes: list):
    if node.raw_text:
        return _used(node, defined)
    if isinstance(node, k.ParentNode):
        box = _union(child_boxes)
        if isinstance(node, k.Transform):
            return _moved(node, box)
        if isinstance(node, k.Billboard):
            return _spun(box)
        return box
    if isinstance(node, k.Shape):
        geometry = node.fields().get("geometry")
        if geometry is None:
            return None
        box = _used(geometry, defined) if geometry.raw_text else _geometry_box(geometry)
        if geometry.def_name:
            defined[geometry.def_name] = box
        return box
    if isinstance(node, k.Text):
        return _text_box(node.fields())
    return None


def scene_bounds(document: k.Document):
    """((min x, min y, min z), (max x, max y, max z)) of the document's
    geometry in the viewer's frame (y up), as placed by its transforms, or
    None when it has none. Reads the document without changing it."""
    defined: dict = {}
    box = _union([_node_box(node, defined) for node in document])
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


def _aim(viewpoint: k.Viewpoint, box, direction: np.ndarray, margin: float):
    """Places the viewpoint far enough back along `direction` (the viewer's
    frame) that every corner of the box lies within its field of view."""
    low, high = (np.array(box[0]), np.array(box[1])) if box else (-np.ones(3), np.ones(3))
    center = (low + high) / 2
    corners = _corners((low, high)) - center
    along = corners @ direction
    across = np.linalg.norm(corners - np.outer(along, direction), axis=1)
    distance = float(np.max(across / math.tan(viewpoint.field_of_view / 2) - along)) * margin
    distance = max(distance, float(np.linalg.norm(high - low)) / 2 * margin, 1e-6)
    viewpoint.position = tuple(float(v) for v in center - direction * distance)
    viewpoint.orientation = _look_rotation(direction, np.array([0.0, 1.0, 0.0]))


def place_views(document: k.Document):
    """Aims every viewpoint of add_view_all() at what the document holds now."""
    views = document._views()
    if views:
        box = scene_bounds(document)
        for viewpoint, direction, margin in views:
            _aim(viewpoint, box, np.array(direction), margin)


_DIRECTIONS = {"y": (-0.4, -0.5, -1.0), "z": (-0.4, 1.0, -0.5)}


def add_view_all(document: k.Document, *, direction=None, up="z", description="All", margin=1.05) -> k.Viewpoint:
    """Appends a Viewpoint that looks along `direction` at everything the
    document holds when it is written (its geometry as placed by the
    transforms, whatever is added after this call), from far enough to see
    it whole; returns it. direction is in the frame `up` names, as for the
    jobs: by default from the front, a little from the left and above, with
    the up axis upwards in the picture. Viewers start at the first viewpoint
    in the document."""
    frame = up_frame(up)
    direction = np.asarray(_DIRECTIONS[frame] if direction is None else direction)
    if direction.dtype.kind not in "fiu" or direction.shape != (3,):
        raise ValueError(f"direction: (x, y, z), not {direction!r}")
    direction = direction.astype(np.float64)
    if not np.isfinite(direction).all() or not np.linalg.norm(direction) > 0:
        raise ValueError(f"direction: a finite (x, y, z) that is not zero, not {tuple(direction)}")
    if isinstance(margin, bool) or not isinstance(margin, (int, float, np.number)) or not margin > 0:
        raise ValueError(f"margin: a number above 0, not {margin!r}")
    seen = to_viewer(direction / np.linalg.norm(direction), frame)
    viewpoint = document._add_view_all(tuple(float(v) for v in seen), float(margin))
    viewpoint.description = description
    _aim(viewpoint, scene_bounds(document), seen, float(margin))
    return viewpoint
