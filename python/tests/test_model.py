"""The scene model from Python: arrays read in place and held alive, who owns
nodes, readers that change nothing, and the names and types the module
promises (docstrings, the stub)."""

import ast
import gc
import pathlib
import sys
import threading
import time

import numpy as np
import pytest

import kelvrmla


# --- Arrays read in place -------------------------------------------------------------

def test_float64_c_arrays_are_read_in_place_and_kept_alive():
    doc = kelvrmla.Document()
    vertices = np.array([[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [0.0, 1.0, 0.0]])
    held = sys.getrefcount(vertices)
    shape = doc.add_points(vertices)
    assert shape.geometry.coord.point.is_borrowed
    assert sys.getrefcount(vertices) == held + 1  # the list's one reference

    vertices[2, 1] = 5.0
    assert "0 5 0" in doc.text()  # no copy was made

    shape.geometry.coord.point.assign(np.zeros((1, 3)))
    assert sys.getrefcount(vertices) == held  # given back when let go


@pytest.mark.parametrize("array", [
    np.asfortranarray(np.arange(12.0).reshape(4, 3)),
    np.arange(12, dtype=np.float32).reshape(4, 3),
    np.arange(24.0).reshape(8, 3)[::2],
    np.arange(12, dtype=np.int16).reshape(4, 3),
    np.arange(12.0).reshape(4, 3).astype(">f8"),
], ids=["fortran-order", "float32", "strided", "int16", "big-endian"])
def test_other_arrays_are_converted_once(array):
    point = kelvrmla.Coordinate().point
    point.assign(array)
    assert point.is_borrowed  # the converted copy, read in place
    np.testing.assert_array_equal(point.to_numpy(), array)
    array[0, 0] = 99  # the caller's array is no longer read
    assert point[0][0] == 0


def test_arrays_outlive_their_names_and_documents_give_them_back():
    heights = np.random.default_rng(1).normal(size=(30, 40))
    colors = np.random.default_rng(2).uniform(size=(30, 40, 3))
    before = sys.getrefcount(heights), sys.getrefcount(colors)
    doc = kelvrmla.Document()
    doc.add_surface(heights.copy(), colors=colors, up="y")  # the only reference to the copy is the list's
    gc.collect()
    assert f"{heights[0, 1]:.3}"[:4] in doc.text(precision=3)
    del doc
    gc.collect()
    assert (sys.getrefcount(heights), sys.getrefcount(colors)) == before


def test_lists_take_and_give_numpy_arrays():
    index = kelvrmla.Int32List()
    index.extend(np.array([0, 1, 2], dtype=np.int64))
    index.add(-1)
    assert index.to_numpy().dtype == np.int32 and np.asarray(index).tolist() == [0, 1, 2, -1]
    assert index[-1] == -1 and len(index) == 4
    del index[0]
    assert list(index) == [1, 2, -1]

    colors = kelvrmla.ColorList()
    colors.add(1, 0, 0)
    colors.extend([[0, 1, 0], [0, 0, 1]])
    colors[1] = (0.5, 0.5, 0.5)
    assert colors.to_numpy().tolist() == [[1, 0, 0], [0.5, 0.5, 0.5], [0, 0, 1]]
    assert colors.text(precision=3) == "[1 0 0,.5 .5 .5,0 0 1]"

    vectors = kelvrmla.Vec3List()
    vectors.assign(np.array([[1.0, -2.0, 3.0], [-1.0, 5.0, 0.0]]))
    assert vectors.bounds() == ((-1.0, -2.0, 0.0), (1.0, 5.0, 3.0))

    strings = kelvrmla.StringList()
    strings.assign("one line")  # a str is one item, not its letters
    strings.add("two")
    assert strings.to_list() == ["one line", "two"]


# --- Nodes and their owners ------------------------------------------------------------

def test_nodes_made_in_python_belong_to_their_parent_once_added():
    doc = kelvrmla.Document()
    moved = kelvrmla.Transform()
    ball = moved.add_shape()
    ball.geometry.kind = kelvrmla.GeometryKind.SPHERE
    assert doc.add_node(moved) == 0
    with pytest.raises(ValueError, match="belongs to a document or node already"):
        kelvrmla.Group().add_child(moved)
    with pytest.raises(ValueError, match="belongs to a document or node already"):
        doc.add_node(ball)

    del doc  # the nodes' Python objects keep the document alive
    gc.collect()
    moved.translation = (0, 1, 0)
    assert moved.text() == "Transform{children[Shape{ geometry Sphere{}}] translation 0 1 0}"


def test_a_node_cannot_come_to_hold_itself():
    outer = kelvrmla.Group()
    inner = outer.add_group()
    with pytest.raises(ValueError, match="cannot hold itself"):
        outer.add_child(outer)
    shape = kelvrmla.Shape()
    with pytest.raises(ValueError, match="cannot hold itself"):
        shape.geometry.normal = shape
    assert len(inner) == 0


def test_replaced_and_removed_objects_stay_usable_from_python():
    geometry = kelvrmla.Geometry()
    geometry.kind = kelvrmla.GeometryKind.INDEXED_FACE_SET
    first = kelvrmla.Node("Normal")
    geometry.normal = first
    geometry.normal = kelvrmla.Node(raw_text="USE normals")
    first.def_name = "old"  # handed back to its Python object, not destroyed
    assert first.text() == "DEF old Normal{}"
    assert "normal USE normals" in geometry.text()

    geometry.color_index = [0, 0, -1]
    index = geometry.color_index
    geometry.color_index = None
    assert "colorIndex" not in geometry.text()
    assert list(index) == [0, 0, -1]


def test_children_and_nodes_come_back_as_their_classes():
    doc = kelvrmla.Document()
    group = doc.add_group()
    group.add_transform().add_shape()
    group.add_viewpoint()
    anchor = kelvrmla.Anchor()
    group.add_child(anchor)
    assert [type(child) for child in group.children] == [kelvrmla.Transform, kelvrmla.Viewpoint, kelvrmla.Anchor]
    assert doc[-1] is group and group[2] is anchor
    assert doc.nodes == [group]


def test_reading_never_changes_the_scene_but_nodes_are_made_on_first_use():
    doc = kelvrmla.Document()
    moved = doc.add_transform()
    shape = moved.add_shape()
    before = doc.text()
    assert moved.translation is None and moved.rotation is None
    assert shape.fields() == {} and repr(shape) == "Shape()"
    assert kelvrmla.scene_bounds(doc) is None
    assert doc.text() == before
    assert shape.geometry.size == (2.0, 2.0, 2.0)  # the geometry is made as a Box
    assert doc.text() != before


def test_fields_tell_what_a_node_writes():
    shape = kelvrmla.Shape()
    geometry = shape.geometry
    geometry.kind = kelvrmla.GeometryKind.ELEVATION_GRID
    geometry.x_dimension, geometry.z_dimension = 2, 1
    geometry.heights = [0.5, 1.5]
    geometry.solid = False
    fields = geometry.fields()
    assert list(fields) == ["xDimension", "zDimension", "xSpacing", "zSpacing", "solid", "height"]
    assert fields["solid"] is False and fields["xSpacing"] == 1.0
    assert isinstance(fields["height"], kelvrmla.FloatList) and np.asarray(fields["height"]).tolist() == [0.5, 1.5]
    assert shape.fields() == {"geometry": geometry}


def test_settings_and_number_forms():
    assert kelvrmla.float_to_vrml(0.5) == ".5" and kelvrmla.format_plain(150.0) == "1.5E2"
    old = kelvrmla.get_line_break()
    try:
        kelvrmla.set_line_break("\n")
        assert kelvrmla.Group().text() == "\nGroup{\nchildren[\n]\n}"  # options made now copy it
        assert kelvrmla.Group().text(line_break="") == "Group{children[]}"
    finally:
        kelvrmla.set_line_break(old)


def test_saving_lets_other_threads_run():
    doc = kelvrmla.Document()
    doc.add_points(np.random.default_rng(3).normal(size=(200000, 3)))
    span, stamps = [], []

    def save():
        span.append(time.perf_counter())
        doc.text(precision=17)
        span.append(time.perf_counter())

    writer = threading.Thread(target=save)
    writer.start()
    while writer.is_alive():
        stamps.append(time.perf_counter())
    writer.join()
    # A writer holding the GIL could give it up once, just before it starts
    # writing; in the middle of the writing only a released GIL lets this
    # thread run.
    start, end = span
    quarter = (end - start) / 4
    assert sum(start + quarter < t < end - quarter for t in stamps) > 100


# --- Names, help and the stub ----------------------------------------------------------

def public_classes():
    return {name: value for name, value in vars(kelvrmla).items()
            if isinstance(value, type) and not name.startswith("_")}


def test_every_class_and_member_has_a_docstring():
    undocumented = []
    for name, cls in public_classes().items():
        if hasattr(cls, "__members__"):  # enums: their values are their documentation
            continue
        if not (cls.__doc__ or "").strip():
            undocumented.append(name)
        for member, value in vars(cls).items():
            if member.startswith("_") or not (callable(value) or isinstance(value, property)):
                continue
            doc = value.__doc__ or ""
            # pybind11 puts the signature first; a docstring says more.
            if len([line for line in doc.splitlines() if line.strip()]) < 2 and not isinstance(value, property):
                undocumented.append(f"{name}.{member}")
            if isinstance(value, property) and not doc.strip():
                undocumented.append(f"{name}.{member}")
    allowed = set()
    assert sorted(set(undocumented) - allowed) == []


def stub_members():
    stub = pathlib.Path(kelvrmla.__file__).with_name("__init__.pyi")
    tree = ast.parse(stub.read_text())
    top, classes = set(), {}
    for item in tree.body:
        if isinstance(item, ast.ClassDef):
            members = set()
            for statement in item.body:
                if isinstance(statement, ast.FunctionDef):
                    members.add(statement.name)
                elif isinstance(statement, (ast.AnnAssign, ast.Assign)):
                    target = statement.target if isinstance(statement, ast.AnnAssign) else statement.targets[0]
                    members.add(target.id)
            classes[item.name] = members
            top.add(item.name)
        elif isinstance(item, ast.FunctionDef):
            top.add(item.name)
        elif isinstance(item, ast.AnnAssign):
            top.add(item.target.id)
    return top, classes


def test_the_stub_names_what_the_module_has():
    top, classes = stub_members()
    public = {name for name in vars(kelvrmla) if not name.startswith("_") and name not in ("annotations",)}
    assert public - top == set(), "in the module, not in the stub"
    stub_only = {name for name in top - public if not name.startswith("_")}
    assert stub_only <= {"Vec3", "Rgb", "AxisAngle", "VecArg", "EncodingName", "Precision", "ColorsArg", "ColorMapArg",
                         "Up", "PathArg"}, stub_only
    kept = {"__init__", "__len__", "__getitem__", "__setitem__", "__delitem__", "__array__", "__iter__",
            "__contains__", "__enter__", "__exit__", "__deepcopy__"}
    for name, cls in public_classes().items():
        if issubclass(cls, BaseException):
            continue
        if hasattr(cls, "__members__"):  # an enum
            assert set(cls.__members__) == classes[name], name
            continue
        # Classes without a constructor of their own have only Python's slot.
        members = {m for m, value in vars(cls).items() if (not m.startswith("_") or m in kept)
                   and type(value).__name__ != "wrapper_descriptor"}
        assert members == classes[name], f"{name}: module only {members - classes[name]}, stub only {classes[name] - members}"


def test_the_bindings_use_only_pybind11s_public_api():
    sources = pathlib.Path(__file__).resolve().parents[1] / "src"
    found = [f"{path.name}:{number}" for path in sorted(sources.iterdir()) if path.suffix in (".cpp", ".h")
             for number, line in enumerate(path.read_text().splitlines(), 1) if "detail::" in line]
    assert found == []
