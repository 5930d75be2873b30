"""The common jobs in one call each: surfaces, meshes, points, lines, labels.

Each function takes the parent first (a Document or a grouping node) and is
also that parent's method: doc.add_surface(heights) is
add_surface(doc, heights). Arrays are handed to the library as the model's
lists take them: float64 arrays in C order are read in place, others are
converted once.
"""

from __future__ import annotations

import numpy as np

from . import _kelvrmla as k
from ._colormaps import colormap

G = k.GeometryKind


def _spacing(spacing):
    pair = np.broadcast_to(np.asarray(spacing, dtype=np.float64), (2,))
    if not (np.isfinite(pair).all() and (pair > 0).all()):
        raise ValueError(f"spacing: a number above 0 or a pair of them, not {spacing!r}")
    return float(pair[0]), float(pair[1])


def _triple(value, what):
    triple = np.asarray(value, dtype=np.float64)
    if triple.shape != (3,) or not np.isfinite(triple).all():
        raise ValueError(f"{what}: a finite (x, y, z), not {value!r}")
    return tuple(float(v) for v in triple)


def _colors(colors, shapes, cmap, vmin, vmax, prefer=None):
    """What `colors` asks for: (None, None), ("single", rgb), or (place,
    array of colors) with place one of `shapes`' keys. `shapes` maps each
    place ("vertex", "face") to the shapes an array of values there may have;
    with (3,) added the array holds colors, without it values for the map."""
    if colors is None:
        return None, None
    array = np.asarray(colors)
    if array.dtype.kind not in "fiu":
        raise ValueError(f"colors: numbers, not dtype {array.dtype}")
    if array.shape == (3,):
        return "single", tuple(float(c) for c in array)
    places = sorted(shapes, key=lambda place: place != prefer) if prefer else list(shapes)
    for place in places:
        for shape in shapes[place]:
            if array.shape == tuple(shape) + (3,):
                return place, array
            if array.shape == tuple(shape):
                return place, colormap(array, cmap, vmin, vmax)
    wanted = "; ".join(f"{place}: {' or '.join(str(tuple(s)) for s in shapes[place])}" for place in shapes)
    raise ValueError(f"colors: shape {array.shape} fits no place ({wanted}; add 3 for RGB, or (3,) for one color)")


def _paint(shape: k.Shape, single, lit=True):
    """Faces get a material, so that they are lit; points and lines one only
    for a single color, which they show as their emissive color."""
    if single is None and not lit:
        return
    material = shape.appearance.material
    if single is not None:
        material.diffuse_color = single
        if not lit:
            material.emissive_color = single


def add_surface(parent, heights, *, spacing=1.0, origin=None, colors=None, cmap="viridis", vmin=None,
                vmax=None, kind="grid", solid=False) -> k.Shape:
    """A surface from a 2-D array of heights; returns its Shape.

    heights[i, j] is the height (y) at x = j * spacing, z = i * spacing, plus
    origin (x, y, z) when given. kind "grid" writes an ElevationGrid, which
    holds only the heights (read in place); kind "faces" writes an
    IndexedFaceSet of two triangles a cell, which every viewer reads but holds
    every point. spacing is one number or (x spacing, z spacing).

    colors: one color (r, g, b); a color a point, shape (rows, cols, 3); a
    color a cell, shape (rows - 1, cols - 1, 3); or values of either shape
    without the 3, given colors by colormap(values, cmap, vmin, vmax). The
    surface is seen from both sides unless solid is True.
    """
    if kind not in ("grid", "faces"):
        raise ValueError(f"kind: 'grid' or 'faces', not {kind!r}")
    shape_of = np.shape(heights)
    if len(shape_of) != 2 or shape_of[0] < 2 or shape_of[1] < 2:
        raise ValueError(f"heights: a 2-D array of at least 2 x 2, not shape {shape_of}")
    rows, cols = shape_of
    dx, dz = _spacing(spacing)
    place, paint = _colors(colors, {"vertex": [(rows, cols)], "face": [(rows - 1, cols - 1)]}, cmap, vmin, vmax)
    origin = None if origin is None else _triple(origin, "origin")

    if kind == "grid":
        holder = parent
        if origin is not None and origin != (0.0, 0.0, 0.0):
            holder = parent.add_transform()
            holder.translation = origin
        shape = holder.add_shape()
        _paint(shape, paint if place == "single" else None)
        geometry = shape.geometry
        geometry.kind = G.ELEVATION_GRID
        geometry.solid = solid
        geometry.x_dimension, geometry.z_dimension = cols, rows
        geometry.x_spacing, geometry.z_spacing = dx, dz
        geometry.heights = heights
        if place in ("vertex", "face"):
            geometry.color.color = paint
            geometry.color_per_vertex = place == "vertex"
        return shape

    if rows * cols > np.iinfo(np.int32).max:
        raise ValueError(f"heights: {rows} x {cols} points are more than 32-bit indexes reach")
    heights = np.asarray(heights, dtype=np.float64)
    if not np.isfinite(heights).all():
        bad = tuple(int(i) for i in np.argwhere(~np.isfinite(heights))[0])
        number = "NaN" if np.isnan(heights[bad]) else "infinity" if heights[bad] > 0 else "-infinity"
        raise ValueError(f"heights: the number at {list(bad)} is {number}; only finite numbers can be written")
    points = np.empty((rows, cols, 3))
    points[:, :, 0] = np.arange(cols) * dx
    points[:, :, 1] = heights
    points[:, :, 2] = (np.arange(rows) * dz)[:, None]
    if origin is not None:
        points += origin
    # Cell corners a (i, j), b (i, j + 1), c (i + 1, j), d: triangles a c b
    # and b c d, counterclockwise seen from above; built in place, without
    # temporaries the size of the index.
    corner = (np.arange(rows - 1, dtype=np.int32)[:, None] * np.int32(cols)
              + np.arange(cols - 1, dtype=np.int32)).reshape(-1)
    faces = np.empty((corner.size, 8), dtype=np.int32)
    faces[:, 0] = corner
    np.add(corner, np.int32(cols), out=faces[:, 1])
    np.add(corner, np.int32(1), out=faces[:, 2])
    faces[:, 4] = faces[:, 2]
    faces[:, 5] = faces[:, 1]
    np.add(corner, np.int32(cols + 1), out=faces[:, 6])
    faces[:, 3] = faces[:, 7] = -1
    shape = parent.add_shape()
    _paint(shape, paint if place == "single" else None)
    geometry = shape.geometry
    geometry.kind = G.INDEXED_FACE_SET
    geometry.solid = solid
    geometry.coord.point = points.reshape(-1, 3)
    geometry.coord_index = faces.reshape(-1)
    if place in ("vertex", "face"):
        geometry.color.color = paint
        geometry.color_per_vertex = place == "vertex"
        if place == "face":
            geometry.color_index = np.repeat(np.arange(corner.size, dtype=np.int32), 2)
    return shape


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
        low, high = int(source.min()), int(source.max())
        if high >= count or low < (0 if flat is None else -1):
            bad = high if high >= count else low
            raise ValueError(f"faces: index {bad} is not one of the {count} vertices")
    if flat is None:
        flat = np.empty((array.shape[0], array.shape[1] + 1), dtype=np.int32)
        flat[:, :-1] = array
        flat[:, -1] = -1
        flat = flat.reshape(-1)
    return flat, face_count


def add_mesh(parent, vertices, faces, *, colors=None, color_per=None, cmap="viridis", vmin=None, vmax=None,
             solid=False, crease_angle=None) -> k.Shape:
    """A mesh of faces (IndexedFaceSet); returns its Shape.

    vertices: shape (N, 3). faces: shape (M, 3) triangles, (M, 4) quads, any
    (M, K); or one 1-D integer array with -1 after each face (mixed sizes, read
    in place when int32); or a list of lists. colors: one color, a color (or
    a value for the map) a vertex, (N, 3) or (N,), or a face, (M, 3) or (M,);
    color_per="face" decides when N == M. crease_angle (radians) smooths the
    shading between faces meeting at a smaller angle.
    """
    shape = parent.add_shape()
    geometry = shape.geometry
    geometry.kind = G.INDEXED_FACE_SET
    geometry.solid = solid
    points = geometry.coord.point
    points.assign(vertices)
    flat, face_count = _face_list(faces, len(points))
    if color_per not in (None, "vertex", "face"):
        raise ValueError(f"color_per: None, 'vertex' or 'face', not {color_per!r}")
    place, paint = _colors(colors, {"vertex": [(len(points),)], "face": [(face_count,)]}, cmap, vmin, vmax,
                           prefer=color_per)
    _paint(shape, paint if place == "single" else None)
    geometry.coord_index = flat
    if place in ("vertex", "face"):
        geometry.color.color = paint
        geometry.color_per_vertex = place == "vertex"
    if crease_angle is not None:
        geometry.crease_angle = crease_angle
    return shape


def add_points(parent, points, *, colors=None, cmap="viridis", vmin=None, vmax=None) -> k.Shape:
    """Points (PointSet) of shape (N, 3); returns its Shape. colors: one
    color, (N, 3) colors or (N,) values for the map. Points are not lit:
    without colors they take one color (the material's emissive color)."""
    shape = parent.add_shape()
    geometry = shape.geometry
    geometry.kind = G.POINT_SET
    coord = geometry.coord.point
    coord.assign(points)
    place, paint = _colors(colors, {"vertex": [(len(coord),)]}, cmap, vmin, vmax)
    _paint(shape, paint if place == "single" else None, lit=False)
    if place == "vertex":
        geometry.color.color = paint
    return shape


def _lines(parent, points, index, counts, colors, cmap, vmin, vmax):
    shape = parent.add_shape()
    geometry = shape.geometry
    geometry.kind = G.INDEXED_LINE_SET
    geometry.coord.point = points
    geometry.coord_index = index
    place, paint = _colors(colors, {"vertex": [(len(points),)], "face": [(counts,)]}, cmap, vmin, vmax)
    _paint(shape, paint if place == "single" else None, lit=False)
    if place in ("vertex", "face"):
        geometry.color.color = paint
        geometry.color_per_vertex = place == "vertex"
    return shape


def add_polyline(parent, points, *, closed=False, colors=None, cmap="viridis", vmin=None, vmax=None) -> k.Shape:
    """One line through points of shape (N, 3) (IndexedLineSet), back to the
    first when closed; returns its Shape. colors: one color, or a color (or
    value) a point. Lines without colors take the viewer's own color (white in
    most)."""
    array = np.asarray(points)
    if array.ndim != 2 or array.shape[1] != 3 or len(array) < 2:
        raise ValueError(f"points: at least 2 points of shape (N, 3), not shape {array.shape}")
    index = np.append(np.arange(len(array), dtype=np.int32), [0, -1] if closed else [-1]).astype(np.int32)
    return _lines(parent, points, index, 1, colors, cmap, vmin, vmax)


def add_polylines(parent, lines, *, colors=None, cmap="viridis", vmin=None, vmax=None) -> k.Shape:
    """Several lines in one shape, each an array of shape (N_i, 3); returns the
    Shape. colors: one color; a color (or value) a line, (K, 3) or (K,); or a
    color (or value) a point of all lines together."""
    arrays = [np.asarray(line, dtype=np.float64) for line in lines]
    if not arrays or any(a.ndim != 2 or a.shape[1] != 3 or len(a) < 2 for a in arrays):
        raise ValueError("lines: one or more arrays of at least 2 points, shape (N, 3)")
    starts = np.cumsum([0] + [len(a) for a in arrays])
    index = np.concatenate([np.append(np.arange(s, s + len(a)), -1) for s, a in zip(starts, arrays)])
    return _lines(parent, np.concatenate(arrays), index.astype(np.int32), len(arrays), colors, cmap, vmin, vmax)


_JUSTIFY = {"begin": k.Justify.BEGIN, "middle": k.Justify.MIDDLE, "end": k.Justify.END}
_FAMILY = {"sans": k.FontFamily.SANS, "serif": k.FontFamily.SERIF, "typewriter": k.FontFamily.TYPEWRITER}


def add_label(parent, text, position=(0.0, 0.0, 0.0), *, size=1.0, color=None, justify="begin",
              family=None) -> k.Transform:
    """Text at a position, in the x-y plane facing +z: a Transform holding a
    Shape whose geometry is TEXT; returns the Transform. Lines are apart by
    '\\n'; size is the height of a line; color (r, g, b), else the viewer's
    own (white in most); justify 'begin', 'middle' or 'end'; family 'sans',
    'serif' or 'typewriter'."""
    if justify not in _JUSTIFY:
        raise ValueError(f"justify: 'begin', 'middle' or 'end', not {justify!r}")
    if family is not None and family not in _FAMILY:
        raise ValueError(f"family: 'sans', 'serif' or 'typewriter', not {family!r}")
    place = parent.add_transform()
    place.translation = _triple(position, "position")
    shape = place.add_shape()
    if color is not None:
        rgb = np.asarray(color, dtype=np.float64)
        if rgb.shape != (3,):
            raise ValueError(f"color: (red, green, blue), not {color!r}")
        _paint(shape, tuple(float(c) for c in rgb), lit=False)
    geometry = shape.geometry
    geometry.kind = G.TEXT
    lines = geometry.text_fields
    lines.string = str(text).split("\n")
    style = lines.font_style
    style.size = size
    style.major_justify = _JUSTIFY[justify]
    if family is not None:
        style.family = int(_FAMILY[family])
    return place
