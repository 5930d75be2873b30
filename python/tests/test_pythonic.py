"""The model as Python code expects it: keyword constructors, one way to read
a field, reprs with fields, sequences of nodes and values, reuse, views of
borrowed arrays, documents that save on leaving a with block, copies, and
errors that name what was wrong."""

import copy
import gc

import numpy as np
import pytest

import kelvrmla
from kelvrmla import Document, Geometry, Group, Material, Shape, Transform


# --- Keyword constructors -------------------------------------------------------------

def test_every_node_class_takes_its_fields_as_keywords():
    ball = Transform(translation=(1, 2, 3), rotation=(0, 1, 0, 0.5),
                     children=[Shape(appearance=kelvrmla.Appearance(material=Material(diffuse_color=(1, 0, 0))),
                                     geometry=Geometry(radius=2, kind="sphere"))])
    assert ball.text() == ("Transform{children[Shape{ appearance Appearance{ material Material{ diffuseColor 1 0 0}} "
                           "geometry Sphere{ radius 2}}] translation 1 2 3 rotation 0 1 0 0.5}")
    sign = kelvrmla.Billboard(axis_of_rotation=(0, 0, 0), def_name="sign", children=[kelvrmla.Text(string="hi")])
    assert sign.text() == 'DEF sign Billboard{children[Text{ string ["hi"]}] axisOfRotation 0 0 0}'
    assert kelvrmla.Node("WorldInfo", def_name="info").text() == "DEF info WorldInfo{}"
    faces = Geometry(kind="indexed_face_set", normal=np.eye(3), normal_per_vertex=False)
    assert faces.text() == "IndexedFaceSet{ normal Normal{ vector [1 0 0,0 1 0,0 0 1]} normalPerVertex FALSE}"
    assert Document(precision=3) is not None


@pytest.mark.parametrize("make,message", [
    (lambda: Transform(translate=(1, 2, 3)), "Transform() has no field 'translate'"),
    (lambda: Shape(children=[]), "Shape() has no children"),
    (lambda: Document("x.wrl", precison=3), "Document() has no save keyword 'precison'"),
], ids=["misspelt field", "children of a leaf", "misspelt save keyword"])
def test_unknown_keywords_raise_type_error(make, message):
    with pytest.raises(TypeError, match=message.replace("(", r"\(").replace(")", r"\)")):
        make()


@pytest.mark.parametrize("cls,dropped", [
    (Transform, ["get_translation", "find_translation", "get_rotation", "find_scale"]),
    (Shape, ["get_appearance", "find_appearance", "get_geometry", "find_geometry"]),
    (kelvrmla.Geometry, ["get_coord", "find_coord", "get_heights", "find_size"]),
    (kelvrmla.ParentNode, ["get_child", "child_count"]),
    (Document, ["get_node", "node_count"]),
])
def test_one_way_to_read_a_field(cls, dropped):
    assert [name for name in dropped if hasattr(cls, name)] == []


def test_repr_shows_the_fields():
    ball = Shape(geometry=Geometry(kind="sphere", radius=2), def_name="ball")
    assert repr(ball) == "Shape(def_name='ball', geometry=Geometry(kind=SPHERE, radius=2.0))"
    moved = Transform(translation=(1, 2.5, 3), children=[ball, Group()])
    assert repr(moved) == "Transform(translation=(1.0, 2.5, 3.0), children=[Shape, Group])"
    points = kelvrmla.Coordinate(point=np.zeros((7, 3)))
    assert repr(points) == "Coordinate(point=<kelvrmla.Vec3List of 7 items>)"
    assert repr(kelvrmla.Node(raw_text="USE ball")) == "Node(raw_text='USE ball')"


# --- Sequences -------------------------------------------------------------------------

def test_lists_are_sequences_with_slices():
    vertices = np.arange(15.0).reshape(5, 3)
    point = kelvrmla.Coordinate(point=vertices).point
    assert len(point) == 5 and point[-1] == (12.0, 13.0, 14.0)
    np.testing.assert_array_equal(point[1:3], vertices[1:3])
    np.testing.assert_array_equal(point[::-2], vertices[::-2])
    assert list(point)[0] == (0.0, 1.0, 2.0)
    del point[1:4]
    assert point.to_numpy().tolist() == [[0, 1, 2], [12, 13, 14]]
    strings = kelvrmla.StringList(["a", "b", "c"])
    assert strings[1:] == ["b", "c"] and list(strings) == ["a", "b", "c"]
    index = kelvrmla.Int32List([3, 1, 2])
    assert index[:2].tolist() == [3, 1] and index[:2].dtype == np.int32


@pytest.mark.parametrize("make_parent", [Group, Document], ids=["group", "document"])
def test_parents_are_sequences_of_their_nodes(make_parent):
    parent = make_parent()
    a, b, c = Shape(def_name="a"), Transform(def_name="b"), Group(def_name="c")
    parent.extend([a, b, c])
    assert len(parent) == 3 and list(parent) == [a, b, c]
    assert parent[-1] is c and parent[1:] == [b, c] and b in parent and parent.index(c) == 2
    assert Shape() not in parent
    taken = parent.pop(0)
    assert taken is a and len(parent) == 2
    parent.remove(c)
    del parent[0]
    assert len(parent) == 0
    # Taken out, they belong to Python again and can go elsewhere.
    elsewhere = Group(children=[a, b, c])
    assert [node.def_name for node in elsewhere] == ["a", "b", "c"]
    with pytest.raises(IndexError):
        parent[0]
    with pytest.raises(ValueError, match="not"):
        parent.index(a)


def test_children_can_be_replaced_and_taken_nodes_outlive_their_parent():
    doc = Document()
    group = doc.add_group()
    group.children = [Shape(), Shape()]
    kept = group[0]
    inner = group.add_transform()
    held = inner.add_shape()
    held.geometry.kind = "cone"
    group.children = [Group()]
    del doc, group
    gc.collect()
    # The shapes taken out live on in Python, with what they hold.
    assert kept.text() == "Shape{}" and held.text() == "Shape{ geometry Cone{}}"
    assert repr(inner) == "Transform(children=[Shape])"


def test_a_node_cannot_be_added_twice_until_it_is_taken_out():
    doc = Document()
    shape = doc.add_shape()
    with pytest.raises(ValueError, match="belongs to a document or node already"):
        Group().add_child(shape)
    group = Group()
    group.add_child(doc.pop())
    assert len(group) == 1 and len(doc) == 0


def test_use_reuses_a_node_by_name():
    doc = Document()
    look = kelvrmla.Appearance(material=Material(diffuse_color=(0, 1, 0)))
    box = doc.add_shape()
    box.appearance = look
    box.def_name = "GreenBox"
    other = doc.add_transform()
    other.add_child(doc.use(box))
    cone = other.add_shape()
    cone.appearance = doc.use(look)
    cone.geometry.kind = "cone"
    assert look.def_name == "Appearance1"  # named where it had no name
    text = doc.text()
    assert "DEF GreenBox Shape{ appearance DEF Appearance1 Appearance{" in text
    assert "Transform{children[USE GreenBox Shape{ appearance USE Appearance1 geometry Cone{}}]}" in text
    doc.check(encoding="x3d")  # XML finds each USE's element after its DEF


# --- Arrays seen through the lists ------------------------------------------------------

def test_numpy_views_the_array_a_list_borrows():
    heights = np.linspace(0, 1, 12).reshape(3, 4)
    geometry = Geometry(kind="elevation_grid", heights=heights)
    view = np.asarray(geometry.heights)
    assert view.shape == (12,) and np.shares_memory(view, heights)
    points = kelvrmla.Vec3List(np.zeros((4, 3), dtype=np.float32))  # converted once, then viewed
    assert np.shares_memory(np.asarray(points), np.asarray(points))
    points.add(1, 2, 3)  # now its own numbers: numpy gets a copy
    assert not np.shares_memory(np.asarray(points), np.asarray(points))
    assert np.asarray(points, dtype=np.float32).dtype == np.float32
    assert not np.shares_memory(np.array(geometry.heights), heights)  # asked for a copy, numpy gets one


# --- Documents -------------------------------------------------------------------------

def test_a_document_saves_when_its_with_block_ends(tmp_path):
    path = tmp_path / "scene.x3d"
    with Document(path, precision=3) as doc:
        doc.add_points(np.array([[0.123456, 0, 0]]), up="y")
    assert path.read_bytes().startswith(b"<?xml") and b"point='.123 0 0'" in path.read_bytes()

    path.write_bytes(b"old")
    with pytest.raises(RuntimeError):
        with Document(path) as doc:
            doc.add_shape()
            raise RuntimeError("stop")
    assert path.read_bytes() == b"old"  # an exception leaves the file alone
    with Document() as doc:  # without a path nothing is saved
        doc.add_shape()


def test_deepcopy_gives_an_independent_document():
    vertices = np.eye(3)
    doc = Document()
    doc.add_mesh(vertices, [[0, 1, 2]], colors=(1, 0, 0))
    doc.add_label("x", (1, 0, 0))
    doc.add_view_all()
    twin = copy.deepcopy(doc)
    assert twin.text() == doc.text()
    vertices[0, 0] = 5  # the original reads the array in place, the copy has its own
    twin[0].rotation = (0, 0, 1, 1)
    assert twin.text() != doc.text() and "5 0 0" in doc.text() and "5 0 0" not in twin.text()
    twin.add_points(np.array([[0, 0, 100.0]]))
    far = twin[2]  # the copied camera is still placed when written
    twin.text()
    assert far.position[1] > 50

    shape = copy.deepcopy(doc[0][0])
    assert shape.text() == doc[0][0].text()
    Group().add_child(shape)  # the copy belongs to Python, not to the document


# --- Errors ----------------------------------------------------------------------------

def setter(cls, name, value):
    return lambda: setattr(cls(), name, value)


WRONG = [
    ("a translation of two numbers", setter(Transform, "translation", (1, 2)), ValueError,
     "Transform.translation: (x, y, z), not (1, 2)"),
    ("a translation of text", setter(Transform, "translation", "abc"), TypeError, "Transform.translation"),
    ("a transparency of text", setter(Material, "transparency", "half"), TypeError,
     "Material.transparency: a number, not 'half'"),
    ("a flag of 1", setter(Geometry, "solid", 1), TypeError, "Geometry.solid: True or False, not 1"),
    ("a dimension of 2.5", setter(Geometry, "x_dimension", 2.5), TypeError, "Geometry.x_dimension: an integer"),
    ("an unknown kind", setter(Geometry, "kind", "boxy"), ValueError, "Geometry.kind: a GeometryKind or one of"),
    ("a kind as a number", setter(Geometry, "kind", 3), TypeError, "Geometry.kind"),
    ("a url of a number", setter(kelvrmla.Anchor, "url", 5), TypeError, "Anchor.url: a str or an iterable of str"),
    ("a material for an appearance", setter(Shape, "appearance", Material()), TypeError,
     "Shape.appearance: an Appearance or None"),
    ("an unknown family", setter(kelvrmla.FontStyle, "family", "comic"), ValueError, "FontStyle.family"),
    ("precision as text", lambda: Document().text(precision="3"), TypeError, "precision: None or an integer"),
    ("a negative indent", lambda: Document().text(indent=-1), ValueError, "indent: 0 (compact)"),
    ("an encoding of no format", lambda: Document().text(encoding="vrml97"), ValueError,
     "encoding: an Encoding or one of 'wrl', 'x3dv', 'x3d'"),
    ("gzip of 1", lambda: Document().write(None, gzip=1), TypeError, "gzip: True or False"),
    ("a label justified nowhere", lambda: Document().add_label("x", justify="top"), ValueError, "justify:"),
    ("a label of size 0", lambda: Document().add_label("x", size=0), ValueError, "size: a number above 0"),
    ("a frame of x up", lambda: Document().add_points(np.zeros((1, 3)), up="x"), ValueError, "up: 'z'"),
    ("an index of text", lambda: kelvrmla.Vec3List(np.zeros((2, 3)))["a"], TypeError,
     "index: an integer or a slice, not 'a'"),
    ("a child index of text", lambda: Group().pop("last"), TypeError, "pop: index: an integer or a slice"),
    ("the index of no node", lambda: Document().index(3), TypeError, "index: a kelvrmla node, not 3"),
    ("a number of text", lambda: kelvrmla.format_plain("1.5"), TypeError, "value: a number, not '1.5'"),
    ("a line break of bytes", lambda: kelvrmla.set_line_break(b"\n"), TypeError, "set_line_break: text: a str"),
]


@pytest.mark.parametrize("make,kind,message", [case[1:] for case in WRONG], ids=[case[0] for case in WRONG])
def test_wrong_values_name_the_parameter_or_property(make, kind, message):
    with pytest.raises(kind) as raised:
        make()
    assert message in str(raised.value)


def test_enum_values_and_encodings_by_name_in_any_case():
    geometry = Geometry(kind="ElevationGrid")
    assert geometry.kind == kelvrmla.GeometryKind.ELEVATION_GRID
    geometry.kind = "indexed face set"
    assert geometry.kind == kelvrmla.GeometryKind.INDEXED_FACE_SET
    style = kelvrmla.FontStyle(style="bold", major_justify="Middle", family=["sans", "TYPEWRITER"])
    assert style.text() == 'FontStyle{ family [ "SANS" "TYPEWRITER"] justify ["MIDDLE" ""] style "BOLD"}'
    assert kelvrmla.Texture(kind="movie_texture", url="a.mpg").text() == 'MovieTexture{ url "a.mpg"}'
    doc = Document()
    doc.add_shape()
    assert doc.text(encoding="X3D") == doc.text(encoding=kelvrmla.Encoding.X3D_XML)
    assert doc.text(encoding="X3Dv") == doc.text(encoding="x3d_classic")


def test_every_format_of_the_table_by_key_title_and_file_name(tmp_path):
    doc = Document()
    doc.add_shape()
    table = kelvrmla.formats()
    assert [f.key for f in table[:3]] == ["wrl", "x3dv", "x3d"]
    for f in table:
        if not f.binary:
            assert doc.text(encoding=f.key.upper()) == doc.text(encoding=f.title) == doc.text(encoding=f.encoding)
        path = tmp_path / ("scene" + f.suffixes[0])
        doc.save(path)
        written = path.read_bytes()
        assert written and not written.startswith(b"\x1f\x8b"), f.key
        for suffix in f.gzip_suffixes:
            zipped = tmp_path / ("scene" + suffix)
            doc.save(zipped)
            assert zipped.read_bytes().startswith(b"\x1f\x8b"), suffix
