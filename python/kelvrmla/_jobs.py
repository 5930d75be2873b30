"""The common jobs in one call each: surfaces, meshes, points, lines, labels.

Each function takes the parent first (a Document or a grouping node) and is
also that parent's method: doc.add_surface(heights) is
add_surface(doc, heights). Data comes with z up by default (up="z"): the
shape is placed in a Transform that turns it into the viewer's frame, so the
caller's arrays are read as they are. up="y" takes data already in the
viewer's frame. float64 arrays in C order are read in place, others are
converted once; NaN and masked values leave gaps (points, faces, cells or
pieces of line left out), which costs one copy of what remains.
"""

from __future__ import annotations

import math

import numpy as np

from . import _kelvrmla as k
from ._colormaps import colormap
from ._frames import holder, to_viewer, up_frame

G = k.GeometryKind


# --- Arguments ------------------------------------------------------------------------

def _reals(value, what, shape_text):
    """An array of real numbers and its mask (None when nothing is masked)."""
    mask = None
    if isinstance(value, np.ma.MaskedArray):
        mask = np.ma.getmaskarray(value)
        value = np.ma.getdata(value)
        if not mask.any():
            mask = None
    try:
        array = np.asarray(value)
    except ValueError as error:  # ragged
        raise ValueError(f"{what}: {shape_text}, not an array of numbers ({error})") from None
    if array.dtype.kind not in "fiu":
        raise ValueError(f"{what}: {shape_text} of real numbers, not dtype {array.dtype}")
    return array, mask


def _triples(value, what):
    array, mask = _reals(value, what, "an array of shape (N, 3)")
    if array.ndim != 2 or array.shape[1] != 3:
        raise ValueError(f"{what}: needs an array of shape (N, 3), not {array.shape}")
    return array, None if mask is None else mask.any(axis=1)


def _missing_rows(array, mask=None, vectors=True):
    """Where a number is not finite or masked: each vector (the last axis)
    for vectors, else each number; None when nothing is missing."""
    # One pass tells whether anything is missing; only then are the numbers
    # looked at one by one.
    if array.dtype.kind == "f" and not k._extent(array)[2]:
        bad = ~np.isfinite(array)
        if vectors:
            bad = bad.any(axis=-1)
        mask = bad if mask is None else (bad | mask)
    return mask if mask is not None and mask.any() else None


def _number(value, what, low=None, above=None):
    if isinstance(value, bool) or not isinstance(value, (int, float, np.integer, np.floating)) or not math.isfinite(value):
        raise ValueError(f"{what}: a finite number, not {value!r}")
    if (low is not None and value < low) or (above is not None and not value > above):
        bound = f"at least {low}" if low is not None else f"above {above}"
        raise ValueError(f"{what}: a number {bound}, not {value!r}")
    return float(value)


def _flag(value, what):
    if not isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{what}: True or False, not {value!r}")
    return bool(value)


def _spacing(spacing):
    pair = np.broadcast_to(np.asarray(spacing, dtype=np.float64), (2,))
    if not (np.isfinite(pair).all() and (pair > 0).all()):
        raise ValueError(f"spacing: a number above 0 or a pair of them, not {spacing!r}")
    return float(pair[0]), float(pair[1])


def _triple(value, what):
    triple = np.asarray(value)
    if triple.shape != (3,) or triple.dtype.kind not in "fiu" or not np.isfinite(triple).all():
        raise ValueError(f"{what}: a finite (x, y, z), not {value!r}")
    return tuple(float(v) for v in triple)


# --- Colors ---------------------------------------------------------------------------

class _Paint:
    """What colors= asks for: nothing, one color, or a color a vertex or a
    face (NaN rows where values or colors are missing); and an alpha.
    complete: no color is missing."""

    def __init__(self, place=None, rgb=None, alpha=None, complete=False):
        self.place, self.rgb, self.alpha, self.complete = place, rgb, alpha, complete

    def missing(self):
        """The rows of a color a place that are gaps, or None."""
        if self.place in (None, "single") or self.complete:
            return None
        return _missing_rows(self.rgb)


def _rgb(array, what):
    """Colors as float64 within 0..1, alpha split off: uint8 colors are
    0..255."""
    if array.dtype == np.uint8:
        array = array / 255.0
    rgb = array[..., :3]
    # One pass; only a range beyond 0..1 is looked at closer.
    low, high, complete = k._extent(rgb) if rgb.size else (0.0, 0.0, True)
    outside = None if low >= 0 and high <= 1 else ~((rgb >= 0) & (rgb <= 1)) & ~np.isnan(rgb)
    if outside is not None and outside.any():
        at = tuple(int(i) for i in np.argwhere(outside)[0])
        raise ValueError(f"{what}: the component at {list(at)} is {rgb[at]!r}; colors are within 0..1 (or uint8)")
    alpha = None
    if array.shape[-1] == 4:
        alphas = array[..., 3][~np.isnan(array[..., 3])]
        if alphas.size and (alphas.min() < 0 or alphas.max() > 1):
            raise ValueError(f"{what}: alpha is within 0..1, not {alphas.min() if alphas.min() < 0 else alphas.max()}")
        if alphas.size and alphas.min() != alphas.max():
            raise ValueError(f"{what}: the alpha of the colors varies from {alphas.min():g} to {alphas.max():g}; "
                             "the formats written here give a shape one transparency, so give one alpha")
        alpha = float(alphas[0]) if alphas.size else None
    return rgb, alpha, complete


def _colors(colors, shapes, cmap, vmin, vmax, prefer=None, what="colors"):
    """shapes maps each place ("vertex", "face") to the shape an array of
    values there has; with 3 (RGB) or 4 (RGBA) added it holds colors. A
    (3,) or (4,) array is one color."""
    if colors is None:
        return _Paint()
    mask = np.ma.getmaskarray(colors) if isinstance(colors, np.ma.MaskedArray) else None
    array = np.asarray(np.ma.getdata(colors) if mask is not None else colors)
    if array.dtype.kind not in "fiu":
        raise ValueError(f"{what}: numbers, not dtype {array.dtype}")
    # A tuple or list of 3 or 4 numbers is one color; so is an array of them,
    # unless it fits a place (values for 3 or 4 vertices).
    fits = any(array.shape == tuple(shape) for shape in shapes.values())
    if array.shape in ((3,), (4,)) and not (fits and isinstance(colors, np.ndarray)):
        rgb, alpha, _ = _rgb(array.astype(np.float64) if array.dtype != np.uint8 else array, what)
        if np.isnan(rgb).any():
            raise ValueError(f"{what}: one color has no NaN, not {colors!r}")
        return _Paint("single", tuple(float(c) for c in rgb), alpha)
    places = sorted(shapes, key=lambda place: place != prefer) if prefer else list(shapes)
    for place in places:
        shape = tuple(shapes[place])
        if array.shape in (shape + (3,), shape + (4,)):
            if mask is not None:
                array = np.where(mask, np.nan, array)
            rgb, alpha, complete = _rgb(array, what)
            return _Paint(place, rgb, alpha, complete)
        if array.shape == shape:
            values = np.ma.masked_array(array, mask) if mask is not None else array
            colors = colormap(values, cmap, vmin, vmax)
            return _Paint(place, colors, complete=mask is None and k._extent(array)[2])
    wanted = "; ".join(f"{place}: {tuple(shapes[place])}" for place in shapes)
    raise ValueError(f"{what}: shape {array.shape} fits no place ({wanted}; add 3 for RGB or 4 for RGBA, "
                     "or (3,) for one color)")


def _paint(shape: k.Shape, paint: _Paint, lit=True):
    """Faces get a material, so that they are lit; points and lines one only
    for a single color, which they show as their emissive color. Alpha
    becomes the material's transparency."""
    single = paint.rgb if paint.place == "single" else None
    if single is None and paint.alpha is None and not lit:
        return
    material = shape.appearance.material
    if single is not None:
        material.diffuse_color = single
        if not lit:
            material.emissive_color = single
    if paint.alpha is not None and paint.alpha < 1:
        material.transparency = 1.0 - paint.alpha


def _normal_node(geometry):
    """The vector list of a new Normal node in the geometry's normal field."""
    normal = k.Normal()
    geometry.normal = normal
    return normal.vector


def _borrow(values, array):
    """Hands an array whose every number is known finite (and every color
    within 0..1) to a list, which then reads it without looking again."""
    values._assign_checked(array)


def _color_list(geometry, paint: _Paint, rgb=None):
    if paint.place in ("vertex", "face"):
        _borrow(geometry.color.color, paint.rgb if rgb is None else rgb)
        geometry.color_per_vertex = paint.place == "vertex"


# --- Gaps ----------------------------------------------------------------------------

def _any(*masks):
    found = [m for m in masks if m is not None]
    if not found:
        return None
    combined = found[0]
    for mask in found[1:]:
        combined = combined | mask
    return combined if combined.any() else None


def _drop_faces(flat, face_count, vertex_bad=None, face_bad=None):
    """The coordIndex without the faces that use a missing vertex or are
    missing themselves, with the vertexes numbered among the kept ones; and
    which faces are kept."""
    ends = flat == -1
    face_of = np.cumsum(ends) - ends
    bad = np.zeros(face_count, dtype=bool) if face_bad is None else face_bad.copy()
    if vertex_bad is not None:
        uses = ~ends
        bad_use = np.zeros(flat.shape, dtype=bool)
        bad_use[uses] = vertex_bad[flat[uses]]
        bad |= np.bincount(face_of[bad_use], minlength=face_count).astype(bool)
    kept = flat[~bad[face_of]]
    if vertex_bad is not None:
        renumber = (np.cumsum(~vertex_bad) - 1).astype(np.int32)
        kept = np.where(kept == -1, -1, renumber[np.maximum(kept, 0)])
    return kept.astype(np.int32), ~bad


# --- Surfaces ---------------------------------------------------------------------------

def _axis(values, count, name, along, shape):
    """Coordinates of the grid's columns or rows: (1-D array or None, 2-D
    array or None)."""
    if values is None:
        return None, None
    array, mask = _reals(values, name, f"{count} coordinates or a {shape} array")
    if mask is not None:
        raise ValueError(f"{name}: coordinates cannot be masked; mask the heights")
    if array.ndim == 1 and len(array) == count:
        if not np.isfinite(array).all():
            raise ValueError(f"{name}: coordinates are finite numbers")
        return array.astype(np.float64), None
    if array.shape == shape:
        return None, array.astype(np.float64)
    raise ValueError(f"{name}: {count} coordinates (one a {along}) or an array of shape {shape}, not {array.shape}")


def _even_step(values):
    """The step of evenly spaced, rising coordinates, or None."""
    if values is None or len(values) < 2:
        return None
    step = (values[-1] - values[0]) / (len(values) - 1)
    if not step > 0:
        return None
    even = values[0] + step * np.arange(len(values))
    return step if np.abs(values - even).max() <= 1e-9 * (values[-1] - values[0]) else None


def _grid_faces(rows, cols, z_up):
    """Two triangles a cell, counterclockwise seen from above: corners a (i,
    j), b (i, j + 1), c (i + 1, j), d; built without temporaries the size of
    the index."""
    corner = (np.arange(rows - 1, dtype=np.int32)[:, None] * np.int32(cols)
              + np.arange(cols - 1, dtype=np.int32)).reshape(-1)
    faces = np.empty((corner.size, 8), dtype=np.int32)
    faces[:, 0] = corner
    if z_up:  # a b c, b d c
        np.add(corner, np.int32(1), out=faces[:, 1])
        np.add(corner, np.int32(cols), out=faces[:, 2])
        faces[:, 4] = faces[:, 1]
        np.add(corner, np.int32(cols + 1), out=faces[:, 5])
        faces[:, 6] = faces[:, 2]
    else:  # a c b, b c d
        np.add(corner, np.int32(cols), out=faces[:, 1])
        np.add(corner, np.int32(1), out=faces[:, 2])
        faces[:, 4] = faces[:, 2]
        faces[:, 5] = faces[:, 1]
        np.add(corner, np.int32(cols + 1), out=faces[:, 6])
    faces[:, 3] = faces[:, 7] = -1
    return faces.reshape(-1), corner.size


def add_surface(parent, heights, *, x=None, y=None, spacing=None, origin=None, up="z", colors=None, cmap="viridis",
                vmin=None, vmax=None, kind="auto", solid=False, crease_angle=None, normals=None) -> k.Shape:
    """A surface from a 2-D array of heights; returns its Shape.

    With z up (the default), heights[i, j] is z at x = x[j], y = y[i] (numpy's
    and matplotlib's order: rows are y), seen from above with x to the right
    and y up the picture. x and y are the coordinates of the columns and
    rows: 1-D for a rectilinear grid (evenly spaced or not), 2-D of the
    heights' shape for a curvilinear one; without them the columns are
    spacing apart from 0 (one number or (x spacing, y spacing)). origin
    (x, y, z) is added to every point. With up="y" the same arrays are in
    the viewer's frame: the height is y and the rows run along z.

    kind "auto" writes an ElevationGrid, which holds only the heights, when
    the grid is evenly spaced and has no gaps, and else an IndexedFaceSet of
    two triangles a cell; "grid" and "faces" ask for one of them. NaN or
    masked heights leave their cells out (a face set).

    colors: one color (r, g, b) or (r, g, b, a); a color a point, shape
    (rows, cols, 3 or 4); a color a cell, (rows - 1, cols - 1, 3 or 4);
    floats within 0..1 or uint8; or values of either shape without the last
    axis, given colors by colormap(values, cmap, vmin, vmax). Alpha, one for
    the whole surface, becomes its transparency. normals: (rows, cols, 3), a
    normal a point. crease_angle (radians) smooths the shading between faces
    meeting at a smaller angle. The surface is seen from both sides unless
    solid is True. An ElevationGrid with z up needs its rows in the other
    order, which costs one copy of the heights (and colors and normals).
    """
    frame = up_frame(up)
    if kind not in ("auto", "grid", "faces"):
        raise ValueError(f"kind: 'auto', 'grid' or 'faces', not {kind!r}")
    heights, mask = _reals(heights, "heights", "a 2-D array")
    if heights.ndim != 2 or heights.shape[0] < 2 or heights.shape[1] < 2:
        raise ValueError(f"heights: a 2-D array of at least 2 x 2, not shape {heights.shape}")
    rows, cols = heights.shape
    x1, x2 = _axis(x, cols, "x", "column", heights.shape)
    y1, y2 = _axis(y, rows, "y", "row", heights.shape)
    if spacing is not None and (x is not None or y is not None):
        raise ValueError("spacing: not with x or y, which give the coordinates themselves")
    dx, dy = _spacing(1.0 if spacing is None else spacing)
    origin = (0.0, 0.0, 0.0) if origin is None else _triple(origin, "origin")
    solid = _flag(solid, "solid")
    crease = None if crease_angle is None else _number(crease_angle, "crease_angle", low=0)
    paint = _colors(colors, {"vertex": (rows, cols), "face": (rows - 1, cols - 1)}, cmap, vmin, vmax)
    if normals is not None:
        normals, normals_mask = _reals(normals, "normals", "an array of shape (rows, cols, 3)")
        if normals.shape != (rows, cols, 3):
            raise ValueError(f"normals: a normal a point, shape {(rows, cols, 3)}, not {normals.shape}")
        if normals_mask is not None:
            normals = np.where(normals_mask, np.nan, normals)

    gaps = _any(_missing_rows(heights, mask, vectors=False), paint.missing() if paint.place == "vertex" else None,
                None if normals is None else _missing_rows(normals))
    cell_gaps = paint.missing() if paint.place == "face" else None
    step_x = dx if x is None else _even_step(x1)
    step_y = dy if y is None else _even_step(y1)
    griddable = gaps is None and cell_gaps is None and step_x is not None and step_y is not None
    if kind == "grid" and not griddable:
        why = "the heights have gaps" if gaps is not None or cell_gaps is not None else "x or y is not evenly spaced"
        raise ValueError(f"kind: an ElevationGrid cannot be written, {why}; use kind='faces' or 'auto'")

    if kind != "faces" and griddable:
        first_column = origin[0] + (0.0 if x is None else float(x1[0]))
        first_row = (0.0 if y is None else float(y1[0]))
        if frame == "z":  # the last row first, along the viewer's z
            place = (first_column, origin[2], -(origin[1] + first_row + (rows - 1) * step_y))
        else:
            place = (first_column, origin[1], origin[2] + first_row)
        return _elevation_grid(parent, frame, heights, place, (step_x, step_y), paint, normals, solid, crease)

    # Points in the data's frame, two triangles a cell.
    if rows * cols > np.iinfo(np.int32).max:
        raise ValueError(f"heights: {rows} x {cols} points are more than 32-bit indexes reach")
    points = np.empty((rows, cols, 3))
    across = 2 if frame == "y" else 1  # where the rows run: z in the viewer's frame, y with z up
    upward = 1 if frame == "y" else 2
    points[:, :, 0] = x2 if x2 is not None else (x1 if x1 is not None else np.arange(cols) * dx)
    points[:, :, across] = y2 if y2 is not None else (y1 if y1 is not None else np.arange(rows) * dy)[:, None]
    points[:, :, upward] = heights
    if origin != (0.0, 0.0, 0.0):
        points += origin
    faces, cells = _grid_faces(rows, cols, frame == "z")
    points = points.reshape(-1, 3)
    rgb = paint.rgb
    if paint.place == "vertex":
        rgb = paint.rgb.reshape(-1, 3)
    elif paint.place == "face":
        rgb = paint.rgb.reshape(-1, 3)
    vertex_normals = None if normals is None else normals.reshape(-1, 3)
    color_index = np.repeat(np.arange(cells, dtype=np.int32), 2) if paint.place == "face" else None
    vertex_bad = None if gaps is None else gaps.reshape(-1)
    face_bad = None if cell_gaps is None else np.repeat(cell_gaps.reshape(-1), 2)
    if vertex_bad is not None or face_bad is not None:
        faces, kept_faces = _drop_faces(faces, 2 * cells, vertex_bad, face_bad)
        if vertex_bad is not None:
            points = points[~vertex_bad]
            if paint.place == "vertex":
                rgb = rgb[~vertex_bad]
            if vertex_normals is not None:
                vertex_normals = vertex_normals[~vertex_bad]
        if color_index is not None:
            color_index = color_index[kept_faces]
    shape = holder(parent, frame).add_shape()
    _paint(shape, paint)
    geometry = shape.geometry
    geometry.kind = G.INDEXED_FACE_SET
    geometry.solid = solid
    _borrow(geometry.coord.point, points)
    geometry.coord_index = faces
    _color_list(geometry, paint, rgb)
    if color_index is not None:
        geometry.color_index = color_index
    if vertex_normals is not None:
        _borrow(_normal_node(geometry), vertex_normals)
    if crease is not None:
        geometry.crease_angle = crease
    return shape


def _elevation_grid(parent, frame, heights, place, steps, paint, normals, solid, crease):
    """An ElevationGrid at `place` (the viewer's frame): its rows run along the
    viewer's z, so z-up data (rows along y, which the viewer shows along -z)
    is written last row first."""
    rows = heights.shape[0]
    rgb = paint.rgb
    if frame == "z":
        heights = heights[::-1]
        if paint.place in ("vertex", "face"):
            rgb = rgb[::-1]
        if normals is not None:
            normals = to_viewer(normals[::-1], "z")
    target = parent
    if place != (0.0, 0.0, 0.0):
        target = parent.add_transform()
        target.translation = place
    shape = target.add_shape()
    _paint(shape, paint)
    geometry = shape.geometry
    geometry.kind = G.ELEVATION_GRID
    geometry.solid = solid
    geometry.x_dimension, geometry.z_dimension = heights.shape[1], rows
    geometry.x_spacing, geometry.z_spacing = steps
    _borrow(geometry.heights, heights)
    _color_list(geometry, paint, rgb)
    if normals is not None:
        _borrow(_normal_node(geometry), normals.reshape(-1, 3))
    if crease is not None:
        geometry.crease_angle = crease
    return shape


# --- Meshes ---------------------------------------------------------------------------------

def _face_list(faces, count):
    """Faces as coordIndex: an int32 array with -1 after each face, and the
    number of faces."""
    try:
        array = np.asarray(faces)
    except ValueError:  # faces of different lengths
        array = np.asarray(faces, dtype=object)
    if array.dtype == object:
        rows = [np.asarray(face) for face in faces]
        if any(row.ndim != 1 or row.dtype.kind not in "iu" or len(row) < 3 for row in rows):
            raise ValueError("faces: each face a list of at least 3 vertex indexes")
        array = np.concatenate([np.append(row, -1) for row in rows]) if rows else np.empty(0, np.int64)
        flat, face_count = array, len(rows)
    elif array.dtype.kind not in "iu":
        raise ValueError(f"faces: vertex indexes are integers, not dtype {array.dtype}")
    elif array.ndim == 2:
        if array.shape[1] < 3:
            raise ValueError(f"faces: at least 3 vertices a face, not shape {array.shape}")
        flat, face_count = None, array.shape[0]
    elif array.ndim == 1:
        flat = array
        face_count = int(np.count_nonzero(array == -1)) + int(array.size > 0 and array[-1] != -1)
    else:
        raise ValueError(f"faces: shape (faces, vertices a face) or a 1-D list apart by -1, not {array.shape}")
    source = array if flat is None else flat
    if source.size:
        low, high = (int(v) for v in k._extent(source)[:2])
        if high >= count or low < (0 if flat is None else -1):
            bad = high if high >= count else low
            raise ValueError(f"faces: index {bad} is not one of the {count} vertices")
    if flat is None:
        flat = np.empty((array.shape[0], array.shape[1] + 1), dtype=np.int32)
        flat[:, :-1] = array
        flat[:, -1] = -1
        flat = flat.reshape(-1)
    return flat, face_count


def _place_of(per, choices, what):
    if per not in (None,) + choices:
        raise ValueError(f"{what}: None, {', '.join(repr(c) for c in choices)}, not {per!r}")
    return per


def add_mesh(parent, vertices, faces, *, up="z", colors=None, color_per=None, cmap="viridis", vmin=None, vmax=None,
             normals=None, normal_per=None, solid=False, crease_angle=None) -> k.Shape:
    """A mesh of faces (IndexedFaceSet); returns its Shape.

    vertices: shape (N, 3), with z up unless up="y". faces: shape (M, 3)
    triangles, (M, 4) quads, any (M, K); or one 1-D integer array with -1
    after each face (mixed sizes, read in place when int32); or a list of
    lists. colors: one color; a color (RGB or RGBA, floats within 0..1 or
    uint8) or a value for the map a vertex, (N, 3) or (N,), or a face, (M, 3)
    or (M,); color_per="face" decides when N == M. normals: (N, 3) a vertex or
    (M, 3) a face (normal_per decides when N == M), in the vertices' frame.
    Vertices with NaN or masked coordinates, and NaN colors, values or
    normals, leave out the faces that use them. crease_angle (radians)
    smooths the shading between faces meeting at a smaller angle.
    """
    frame = up_frame(up)
    vertices, vertex_mask = _triples(vertices, "vertices")
    count = len(vertices)
    flat, face_count = _face_list(faces, count)
    _place_of(color_per, ("vertex", "face"), "color_per")
    _place_of(normal_per, ("vertex", "face"), "normal_per")
    solid = _flag(solid, "solid")
    crease = None if crease_angle is None else _number(crease_angle, "crease_angle", low=0)
    paint = _colors(colors, {"vertex": (count,), "face": (face_count,)}, cmap, vmin, vmax, prefer=color_per)
    normal_place = None
    if normals is not None:
        normals, normals_mask = _triples(normals, "normals")
        places = [p for p, n in (("vertex", count), ("face", face_count)) if len(normals) == n]
        if not places:
            raise ValueError(f"normals: a normal a vertex ({count}, 3) or a face ({face_count}, 3), "
                             f"not {normals.shape}")
        normal_place = normal_per if normal_per in places else places[0]
        if normals_mask is not None:
            normals = np.where(normals_mask[:, None], np.nan, normals)

    def missing_at(place):
        found = [paint.missing() if paint.place == place else None,
                 _missing_rows(normals) if normal_place == place else None]
        return _any(*found)

    vertex_bad = _any(_missing_rows(vertices, vertex_mask), missing_at("vertex"))
    face_bad = missing_at("face")
    rgb = paint.rgb
    if vertex_bad is not None or face_bad is not None:
        flat, kept_faces = _drop_faces(np.asarray(flat), face_count, vertex_bad, face_bad)
        keep = slice(None) if vertex_bad is None else ~vertex_bad
        vertices = vertices[keep]
        if paint.place in ("vertex", "face"):
            rgb = rgb[keep] if paint.place == "vertex" else rgb[kept_faces]
        if normals is not None:
            normals = normals[keep] if normal_place == "vertex" else normals[kept_faces]

    shape = holder(parent, frame).add_shape()
    _paint(shape, paint)
    geometry = shape.geometry
    geometry.kind = G.INDEXED_FACE_SET
    geometry.solid = solid
    _borrow(geometry.coord.point, vertices)
    geometry.coord_index = flat
    _color_list(geometry, paint, rgb)
    if normals is not None:
        _borrow(_normal_node(geometry), normals)
        geometry.normal_per_vertex = normal_place == "vertex"
    if crease is not None:
        geometry.crease_angle = crease
    return shape


def add_points(parent, points, *, up="z", colors=None, cmap="viridis", vmin=None, vmax=None) -> k.Shape:
    """Points (PointSet) of shape (N, 3), with z up unless up="y"; returns
    its Shape. colors: one color, (N, 3) or (N, 4) colors (floats or uint8),
    or (N,) values for the map. Points with NaN or masked coordinates or
    colors are left out. Points are not lit: without colors they take one
    color (the material's emissive color)."""
    frame = up_frame(up)
    points, mask = _triples(points, "points")
    paint = _colors(colors, {"vertex": (len(points),)}, cmap, vmin, vmax)
    bad = _any(_missing_rows(points, mask), paint.missing())
    rgb = paint.rgb
    if bad is not None:
        points = points[~bad]
        if paint.place == "vertex":
            rgb = rgb[~bad]
    shape = holder(parent, frame).add_shape()
    _paint(shape, paint, lit=False)
    geometry = shape.geometry
    geometry.kind = G.POINT_SET
    _borrow(geometry.coord.point, points)
    if paint.place == "vertex":
        _borrow(geometry.color.color, rgb)
    return shape


# --- Lines ---------------------------------------------------------------------------------

def _pieces(bad):
    """(start, end) of the runs of at least two points without a gap."""
    good = np.concatenate([[False], ~bad, [False]])
    edges = np.flatnonzero(np.diff(good.astype(np.int8)))
    starts, ends = edges[0::2], edges[1::2]
    return [(s, e) for s, e in zip(starts, ends) if e - s >= 2]


def _lines(parent, frame, points, lengths, mask, closed, paint):
    """One IndexedLineSet of lines whose points follow each other in `points`,
    `lengths` of them a line; a missing point splits its line."""
    count = len(lengths)
    bad = _any(_missing_rows(points, mask), paint.missing() if paint.place == "vertex" else None)
    rgb, color_index = paint.rgb, None
    if bad is None:
        if closed:  # one line, back to its first point
            index = np.append(np.arange(lengths[0], dtype=np.int32), np.array([0, -1], dtype=np.int32))
        elif min(lengths) == max(lengths):  # lines of one length: a row each
            rows = np.empty((count, lengths[0] + 1), dtype=np.int32)
            np.add(np.arange(count, dtype=np.int32)[:, None] * np.int32(lengths[0]),
                   np.arange(lengths[0], dtype=np.int32), out=rows[:, :-1])
            rows[:, -1] = -1
            index = rows.reshape(-1)
        else:  # each point's number, then -1 after each line
            lengths = np.asarray(lengths, dtype=np.int64)
            index = (np.arange(len(points) + count, dtype=np.int32)
                     - np.repeat(np.arange(count, dtype=np.int32), lengths + 1))
            index[np.cumsum(lengths + 1) - 1] = -1
    else:
        offsets = np.concatenate([[0], np.cumsum(lengths)])
        index, kept, color_index = [], [], []
        at = 0
        for line in range(count):
            start, end = offsets[line], offsets[line + 1]
            line_bad = bad[start:end]
            for s, e in _pieces(line_bad):
                index.extend(range(at, at + e - s))
                if closed and not line_bad.any():
                    index.append(at)
                index.append(-1)
                kept.append(np.arange(start + s, start + e))
                color_index.append(line)
                at += e - s
        if not kept:
            raise ValueError("points: no two neighbouring points without a gap; nothing to draw")
        kept = np.concatenate(kept)
        points, index = points[kept], np.asarray(index, dtype=np.int32)
        if paint.place == "vertex":
            rgb = rgb[kept]
        color_index = np.asarray(color_index, dtype=np.int32) if paint.place == "face" else None
    shape = holder(parent, frame).add_shape()
    _paint(shape, paint, lit=False)
    geometry = shape.geometry
    geometry.kind = G.INDEXED_LINE_SET
    _borrow(geometry.coord.point, points)
    geometry.coord_index = index
    _color_list(geometry, paint, rgb)
    if color_index is not None:  # pieces of a line share its color
        geometry.color_index = color_index
    return shape


def add_polyline(parent, points, *, closed=False, up="z", colors=None, cmap="viridis", vmin=None,
                 vmax=None) -> k.Shape:
    """One line through points of shape (N, 3) (IndexedLineSet), back to the
    first when closed; returns its Shape. colors: one color, or a color (or
    value) a point. A point with NaN or masked coordinates or colors breaks
    the line there. Lines without colors take the viewer's own color (white
    in most)."""
    frame = up_frame(up)
    array, mask = _triples(points, "points")
    if len(array) < 2:
        raise ValueError(f"points: at least 2 points of shape (N, 3), not shape {array.shape}")
    paint = _colors(colors, {"vertex": (len(array),), "face": (1,)}, cmap, vmin, vmax)
    return _lines(parent, frame, array, [len(array)], mask, _flag(closed, "closed"), paint)


def add_polylines(parent, lines, *, up="z", colors=None, cmap="viridis", vmin=None, vmax=None) -> k.Shape:
    """Several lines in one shape: an iterable of arrays of shape (N_i, 3),
    or one array of shape (K, N, 3), K lines of N points (read in place when
    float64 in C order); returns the Shape. colors: one color; a color (or
    value) a line, (K, 3) or (K,); or a color (or value) a point of all lines
    together. Points with NaN or masked coordinates break their line there."""
    frame = up_frame(up)
    if isinstance(lines, np.ndarray) and lines.ndim == 3:
        array, mask = _reals(lines, "lines", "an array of shape (K, N, 3)")
        if array.shape[2] != 3 or array.shape[0] < 1 or array.shape[1] < 2:
            raise ValueError(f"lines: K lines of at least 2 points, shape (K, N, 3), not {array.shape}")
        points = array.reshape(-1, 3)
        lengths = [array.shape[1]] * array.shape[0]
        mask = None if mask is None else mask.reshape(-1, 3).any(axis=1)
    else:
        taken = [_triples(line, "lines") for line in lines]
        if not taken or any(len(a) < 2 for a, _ in taken):
            raise ValueError("lines: one or more arrays of at least 2 points, shape (N, 3)")
        points = np.concatenate([a.astype(np.float64, copy=False) for a, _ in taken])
        lengths = [len(a) for a, _ in taken]
        masks = [m if m is not None else np.zeros(len(a), dtype=bool) for a, m in taken]
        mask = np.concatenate(masks) if any(m is not None for _, m in taken) else None
    paint = _colors(colors, {"vertex": (len(points),), "face": (len(lengths),)}, cmap, vmin, vmax)
    return _lines(parent, frame, points, lengths, mask, False, paint)


# --- Labels -----------------------------------------------------------------------------------

_JUSTIFY = {"begin": k.Justify.BEGIN, "left": k.Justify.BEGIN, "middle": k.Justify.MIDDLE,
            "center": k.Justify.MIDDLE, "end": k.Justify.END, "right": k.Justify.END}
_FAMILY = {"sans": k.FontFamily.SANS, "serif": k.FontFamily.SERIF, "typewriter": k.FontFamily.TYPEWRITER}


def add_label(parent, text, position=(0.0, 0.0, 0.0), *, size=1.0, color=None, justify="begin", family=None,
              up="z", face_viewer=True) -> k.Transform:
    """Text at a position (with z up unless up="y"): a Transform holding a
    Shape whose geometry is TEXT; returns the Transform. With face_viewer
    (the default) the text sits in a Billboard that turns it to face the
    viewer from wherever it is seen; without, it stands upright facing -y
    (with z up; +z with up="y"). Lines are apart by '\\n'; size is the height
    of a line; color (r, g, b) or (r, g, b, a), else the viewer's own (white
    in most); justify 'begin' ('left'), 'middle' ('center') or 'end'
    ('right'); family 'sans', 'serif' or 'typewriter'."""
    frame = up_frame(up)
    if not isinstance(justify, str) or justify.lower() not in _JUSTIFY:
        raise ValueError(f"justify: 'begin' ('left'), 'middle' ('center') or 'end' ('right'), not {justify!r}")
    if family is not None and (not isinstance(family, str) or family.lower() not in _FAMILY):
        raise ValueError(f"family: 'sans', 'serif' or 'typewriter', not {family!r}")
    size = _number(size, "size", above=0)
    face_viewer = _flag(face_viewer, "face_viewer")
    if color is not None and np.shape(color) not in ((3,), (4,)):
        raise ValueError(f"color: (red, green, blue) or (red, green, blue, alpha), not {color!r}")
    paint = _colors(color, {}, "viridis", None, None, what="color")
    place = parent.add_transform()
    place.translation = tuple(float(v) for v in to_viewer(_triple(position, "position"), frame))
    holder_node = place
    if face_viewer:
        holder_node = place.add_billboard()
        holder_node.axis_of_rotation = (0.0, 0.0, 0.0)
    shape = holder_node.add_shape()
    if paint.place is not None:
        _paint(shape, paint, lit=False)
    geometry = shape.geometry
    geometry.kind = G.TEXT
    lines = geometry.text_fields
    lines.string = str(text).split("\n")
    style = lines.font_style
    style.size = size
    style.major_justify = _JUSTIFY[justify.lower()]
    if family is not None:
        style.family = _FAMILY[family.lower()]
    return place
