"""Colors for values: a few color maps and colormap()."""

from __future__ import annotations

import numpy as np

# Each map is colors at evenly spaced stops from the smallest value to the
# largest; colors between stops are mixed linearly.
COLORMAPS = {
    # viridis at nine stops: dark blue to yellow, even in lightness.
    "viridis": [
        (0x44, 0x01, 0x54), (0x47, 0x2D, 0x7B), (0x3B, 0x52, 0x8B), (0x2C, 0x72, 0x8E), (0x21, 0x90, 0x8C),
        (0x27, 0xAD, 0x81), (0x5D, 0xC8, 0x63), (0xAA, 0xDC, 0x32), (0xFD, 0xE7, 0x25),
    ],
    # Blue through white to red, for values on both sides of a middle.
    "coolwarm": [(0x3B, 0x4C, 0xC0), (0x8D, 0xB0, 0xFE), (0xDD, 0xDD, 0xDD), (0xF4, 0x9A, 0x7B), (0xB4, 0x04, 0x26)],
    # Blue, cyan, green, yellow, red.
    "rainbow": [(0x00, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00), (0xFF, 0x00, 0x00)],
    # Water to land to snow, for heights.
    "terrain": [(0x33, 0x33, 0x99), (0x00, 0x99, 0xFF), (0x00, 0xCC, 0x66), (0xFF, 0xFF, 0x99), (0x80, 0x5C, 0x54),
                (0xFF, 0xFF, 0xFF)],
    "gray": [(0x00, 0x00, 0x00), (0xFF, 0xFF, 0xFF)],
}


def _stops(cmap) -> np.ndarray:
    if isinstance(cmap, str):
        if cmap not in COLORMAPS:
            raise ValueError(f"cmap: one of {', '.join(sorted(COLORMAPS))}, not {cmap!r}")
        return np.asarray(COLORMAPS[cmap], dtype=np.float64) / 255.0
    stops = np.asarray(cmap, dtype=np.float64)
    if stops.ndim != 2 or stops.shape[1] != 3 or len(stops) < 2:
        raise ValueError(f"cmap: a name, a callable or colors of shape (K, 3) with K >= 2, not shape {stops.shape}")
    if not np.all((stops >= 0) & (stops <= 1)):
        raise ValueError("cmap: colors are within 0..1")
    return stops


def colormap(values, cmap="viridis", vmin=None, vmax=None) -> np.ndarray:
    """Colors for values: a new float64 array of shape values.shape + (3,).

    vmin and vmax (the smallest and largest value by default) get the map's
    first and last color; values beyond them get those colors. cmap is the
    name of a map in COLORMAPS ('viridis', 'coolwarm', 'rainbow', 'terrain',
    'gray'), colors of shape (K, 3) at evenly spaced stops, or a callable that
    takes values within 0..1 and returns RGB or RGBA colors (such as a
    matplotlib colormap). Values that are not finite raise ValueError.
    """
    values = np.asarray(values, dtype=np.float64)
    if values.size and not np.isfinite(values).all():
        raise ValueError("colormap: values must be finite numbers")
    low = float(values.min()) if vmin is None and values.size else float(vmin if vmin is not None else 0.0)
    high = float(values.max()) if vmax is None and values.size else float(vmax if vmax is not None else 1.0)
    if not (np.isfinite(low) and np.isfinite(high)):
        raise ValueError("colormap: vmin and vmax must be finite numbers")
    span = high - low
    fraction = np.zeros(values.shape) if span <= 0 else np.clip((values - low) / span, 0.0, 1.0)
    if callable(cmap):
        colors = np.asarray(cmap(fraction), dtype=np.float64)[..., :3]
        return np.ascontiguousarray(np.clip(colors, 0.0, 1.0))
    stops = _stops(cmap)
    position = fraction * (len(stops) - 1)
    below = np.minimum(position.astype(np.intp), len(stops) - 2)
    weight = (position - below)[..., None]
    return stops[below] * (1.0 - weight) + stops[below + 1] * weight
