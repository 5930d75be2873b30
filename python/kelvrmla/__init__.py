"""KelVrmlA for Python: numpy arrays to VRML 2.0 and X3D files.

Two levels:

- The scene model of the C++ library: Document, the node classes (Shape,
  Transform, Geometry, ...), their fields as properties and their lists
  (Vec3List, ColorList, ...), which take and give numpy arrays. float64
  arrays in C order are read in place, not copied. Every node class takes
  its fields as keywords, and documents and grouping nodes are sequences of
  their nodes.
- Calls for the common jobs, as methods of Document and of the grouping
  nodes: add_surface(), add_mesh(), add_points(), add_polyline(),
  add_polylines(), add_label(), and Document.add_view_all(); colormap()
  gives colors for values. The jobs take data with z up by default.

    import numpy as np, kelvrmla
    y, x = np.mgrid[-3:3:121j, -3:3:121j]
    with kelvrmla.Document("surface.wrl") as doc:
        doc.add_surface(np.sin(x) * np.cos(y), x=x[0], y=y[:, 0], colors=np.sin(x) * np.cos(y))
        doc.add_view_all()

Wrong values raise ValueError or TypeError naming the parameter or property;
what the library refuses raises kelvrmla.Error with the library's message.
"""

from ._kelvrmla import (  # noqa: F401
    Anchor,
    Appearance,
    Background,
    Billboard,
    Color,
    ColorList,
    Coordinate,
    Document,
    Encoding,
    Error,
    FileError,
    FloatList,
    FontFamily,
    FontStyle,
    FontStyleKind,
    Format,
    Geometry,
    GeometryKind,
    Group,
    GroupingNode,
    Int32List,
    Justify,
    ListError,
    Material,
    Node,
    Normal,
    NumericList,
    ParentNode,
    Shape,
    StringList,
    Text,
    Texture,
    TextureKind,
    Transform,
    Vec3List,
    ValueList,
    Viewpoint,
    float_to_vrml,
    format_plain,
    formats,
    get_decimal_separator,
    get_line_break,
    set_decimal_separator,
    set_line_break,
)
from . import _model
from ._bounds import add_view_all, scene_bounds
from ._colormaps import COLORMAPS, colormap
from ._jobs import add_label, add_mesh, add_points, add_polyline, add_polylines, add_surface
from . import _page

__version__ = "1.1.0"

# The classes show as kelvrmla's own in help() and reprs.
from . import _kelvrmla

for _name, _value in vars(_kelvrmla).items():
    if isinstance(_value, type) and not _name.startswith("_"):
        _value.__module__ = __name__
del _name, _value

_model.complete(_kelvrmla)

# The jobs as methods of every parent they add to.
for _parent in (Document, GroupingNode):
    for _job in (add_surface, add_mesh, add_points, add_polyline, add_polylines, add_label):
        setattr(_parent, _job.__name__, _job)
Document.add_view_all = add_view_all
Document._repr_html_ = _page._repr_html_
Document.show = _page.show
del _parent, _job
