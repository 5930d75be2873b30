"""What the model's classes get in Python: keyword constructors, their nodes
as sequences, reprs that show the fields, documents as context managers that
save on leaving, and copies."""

from __future__ import annotations

import re

_SAVE_KEYWORDS = ("precision", "indent", "encoding", "gzip", "compression_level", "line_break")


def _fields_of(cls) -> list[str]:
    return sorted(name for name in dir(cls) if not name.startswith("_") and isinstance(getattr(cls, name), property))


def _keyword_init(cls):
    """A constructor that takes the class's fields (its properties) as
    keywords, `kind` first since it resets the others, and `children` last."""
    made = cls.__init__
    fields = set(_fields_of(cls))

    bare = cls.__name__ == "Node"

    def __init__(self, *args, children=None, **values):
        if bare:  # a bare node takes its keyword and raw text
            made(self, *args, **{key: values.pop(key) for key in ("node_type", "raw_text") if key in values})
        else:
            made(self, *args)
        unknown = [name for name in values if name not in fields]
        if unknown:
            raise TypeError(f"{cls.__name__}() has no field {unknown[0]!r}; its fields: {', '.join(sorted(fields))}")
        if "kind" in values:
            self.kind = values.pop("kind")
        for name, value in values.items():
            setattr(self, name, value)
        if children is not None:
            if not hasattr(self, "add_child"):
                raise TypeError(f"{cls.__name__}() has no children")
            self.extend(children)

    __init__.__doc__ = (f"{cls.__name__}(**fields): a new {cls.__name__} that belongs to Python until it is given "
                        f"to a parent; every field may be given as a keyword"
                        + (", children as a list of nodes." if hasattr(cls, "add_child") else "."))
    cls.__init__ = __init__


# --- Sequences of nodes --------------------------------------------------------------

def _iterate(self):
    for index in range(len(self)):
        yield self[index]


def _contains(self, node):
    try:
        self.index(node)
    except (ValueError, TypeError):
        return False
    return True


def _remove(self, node):
    """Takes the node out (found by identity, as index() finds it); ValueError
    if it is not here. A node still held in Python lives on there."""
    self.pop(self.index(node))


def _extend_children(self, nodes):
    """Appends every node of an iterable, as add_child() does; from then on
    they belong to this node."""
    for node in list(nodes):
        self.add_child(node)


def _extend_nodes(self, nodes):
    """Appends every node of an iterable as a root node, as add_node() does;
    from then on they belong to the document."""
    for node in list(nodes):
        self.add_node(node)


def _children_get(self):
    return list(self)


def _children_set(self, nodes):
    nodes = list(nodes)
    del self[:]
    self.extend(nodes)


# --- Reprs -----------------------------------------------------------------------------

def _python_name(vrml_name: str, value) -> str:
    if vrml_name == "height" and not isinstance(value, float):
        return "heights"  # ElevationGrid's list, not a Cone's height
    if vrml_name == "bottomRadius":
        return "radius"
    return re.sub(r"(?<=[a-z0-9])([A-Z])", lambda m: "_" + m.group(1).lower(), vrml_name)


def _value_repr(value, depth):
    from . import _kelvrmla as k
    if isinstance(value, k.Node):
        return _node_repr(value, depth + 1)
    return repr(value)


def _node_repr(node, depth=0):
    from . import _kelvrmla as k
    name = type(node).__name__
    if node.raw_text:
        return f"{name}(raw_text={node.raw_text!r})"
    if depth > 3:
        return f"{name}(...)"
    parts = []
    if node.def_name:
        parts.append(f"def_name={node.def_name!r}")
    if type(node) is k.Node and node.node_type:
        parts.append(f"node_type={node.node_type!r}")
    if isinstance(node, k.Geometry):
        parts.append(f"kind={node.kind.name}")
    fields = node.fields()
    if isinstance(node, k.Geometry) and node.kind == k.GeometryKind.TEXT:
        fields = {"textFields": fields and node.text_fields}
        fields = {name: value for name, value in fields.items() if value}
    for vrml_name, value in fields.items():
        parts.append(f"{_python_name(vrml_name, value)}={_value_repr(value, depth)}")
    if isinstance(node, k.ParentNode):
        children = [type(child).__name__ for child in node[:5]]
        more = f", ... {len(node)} in all" if len(node) > 5 else ""
        parts.append(f"children=[{', '.join(children)}{more}]")
    return f"{name}({', '.join(parts)})"


# --- Documents ---------------------------------------------------------------------------

def _document_methods(Document):
    made = Document.__init__

    def __init__(self, path=None, **save_options):
        made(self)
        unknown = [name for name in save_options if name not in _SAVE_KEYWORDS]
        if unknown:
            raise TypeError(f"Document() has no save keyword {unknown[0]!r}; its keywords: {', '.join(_SAVE_KEYWORDS)}")
        self._path = path
        self._save_options = save_options

    __init__.__doc__ = ("Document(path=None, **save_options): an empty scene. Used as a context manager\n"
                        "(with Document('scene.wrl') as doc: ...) it is saved to path with the keywords\n"
                        "of save() when the block ends without an exception; an exception leaves the\n"
                        "file as it was.")

    def __enter__(self):
        return self

    def __exit__(self, kind, error, trace):
        if kind is None and self._path is not None:
            self.save(self._path, **self._save_options)
        return False

    def __deepcopy__(self, memo):
        """A new document holding copies of every node (lists read in place are
        copied), saved where this one is when used as a context manager."""
        copy = Document(self._path, **self._save_options)
        copy._append_copies(self)
        return copy

    Document.__init__ = __init__
    Document.__enter__ = __enter__
    Document.__exit__ = __exit__
    Document.__deepcopy__ = __deepcopy__

    # Cameras of add_view_all() see everything the document holds when it is
    # written.
    from ._bounds import place_views
    for name in ("text", "save", "write"):
        original = getattr(Document, name)

        def placed(self, *args, _original=original, **kwargs):
            place_views(self)
            return _original(self, *args, **kwargs)

        placed.__name__ = name
        placed.__doc__ = original.__doc__
        setattr(Document, name, placed)


def complete(k):
    """Adds the Python side of the model's classes to the extension module."""
    node_classes = [value for value in vars(k).values() if isinstance(value, type) and issubclass(value, k.Node)]
    for cls in node_classes:
        # Only classes with a constructor of their own; the others keep the
        # slot that refuses to make one.
        if type(vars(cls).get("__init__")).__name__ not in ("NoneType", "wrapper_descriptor"):
            _keyword_init(cls)
    k.Node.__repr__ = _node_repr

    for parent, extend in ((k.ParentNode, _extend_children), (k.Document, _extend_nodes)):
        parent.__iter__ = _iterate
        parent.__contains__ = _contains
        parent.remove = _remove
        parent.extend = extend
    k.ParentNode.children = property(_children_get, _children_set, doc=(
        "The children, in order, as a new list; assigning a list of nodes replaces\n"
        "them (the old ones still held in Python live on there)."))
    k.Document.nodes = property(_children_get, _children_set, doc=(
        "The root nodes, in order, as a new list; assigning a list of nodes replaces\n"
        "them (the old ones still held in Python live on there)."))
    k.ValueList.__iter__ = _iterate
    _document_methods(k.Document)
    _guard_changes(k)


# Methods of nodes, lists and documents that only read; every other method of
# theirs, and every property setter, may change what it is called on.
_READS = {"text", "fields_text", "children_text", "fields", "to_numpy", "to_list", "bounds", "check", "save",
          "write", "index", "is_borrowed", "_views"}


def _guard_changes(k):
    """Puts k._refuse_change_while_written in front of every changing method
    and property setter of the extension's nodes, lists and Document, so a
    change from another thread or from write()'s callback raises
    kelvrmla.Error instead of pulling data from under the writer. Getters that
    make what they return check by themselves."""
    refuse = k._refuse_change_while_written
    roots = (k.Node, k.ValueList, k.Document)
    for cls in [value for value in vars(k).values() if isinstance(value, type) and issubclass(value, roots)]:
        for name, value in list(vars(cls).items()):
            if isinstance(value, property):
                if value.fset is not None:
                    setattr(cls, name, property(value.fget, _guarded(value.fset, refuse), value.fdel, value.__doc__))
            elif type(value).__name__ == "instancemethod" and name not in _READS and name != "__init__" and (
                    not name.startswith("__") or name in ("__setitem__", "__delitem__")):
                setattr(cls, name, _guarded(value.__func__, refuse))


def _guarded(function, refuse):
    def guarded(self, *args, **kwargs):
        refuse(self)
        return function(self, *args, **kwargs)

    guarded.__name__ = function.__name__
    guarded.__qualname__ = getattr(function, "__qualname__", function.__name__)
    guarded.__doc__ = function.__doc__
    return guarded
