"""Wrong arrays and values raise ValueError before anything is kept; what the
library refuses raises kelvrmla.Error with the library's own message."""

import mmap
import os

import numpy as np
import pytest

import kelvrmla


def points(value):
    kelvrmla.Coordinate().point = value


def colors(value):
    kelvrmla.Color().color = value


def heights(value):
    kelvrmla.Geometry().heights = value


def indexes(value):
    kelvrmla.Geometry().coord_index = value


def surface(*args, **kwargs):
    kelvrmla.Document().add_surface(*args, **kwargs)


def mesh(*args, **kwargs):
    kelvrmla.Document().add_mesh(*args, **kwargs)


NAN_POINTS = np.zeros((4, 3))
NAN_POINTS[2, 1] = np.nan

WRONG_INPUT = [
    ("points of two numbers", lambda: points(np.zeros((5, 2))), "Coordinate.point: needs an array of shape (N, 3), not (5, 2)"),
    ("points as one flat list", lambda: points(np.zeros(6)), "needs an array of shape (N, 3), not (6,)"),
    ("complex points", lambda: points(np.zeros((2, 3), dtype=complex)), "needs real numbers, not dtype complex128"),
    ("text for points", lambda: points([["a", "b", "c"]]), "needs real numbers, not dtype <U1"),
    ("ragged points", lambda: points([[1, 2, 3], [4, 5]]), "Coordinate.point: not an array of numbers"),
    ("boolean heights", lambda: heights(np.ones(4, dtype=bool)), "needs real numbers, not dtype bool"),
    ("NaN in points", lambda: points(NAN_POINTS), "the number at [2, 1] is NaN; only finite numbers can be written"),
    ("infinity in heights", lambda: heights(np.array([[0.0, np.inf]])), "the number at [0, 1] is infinity"),
    ("a single height", lambda: heights(3.0), "needs an array, not a single number"),
    ("a color above 1", lambda: colors([[0.0, 1.5, 0.0]]), "Color.color: the component at [0, 1] is 1.5; colors are within 0..1"),
    ("NaN in colors", lambda: colors([[0.0, 0.0, np.nan]]), "the component at [0, 2] is NaN"),
    ("real indexes", lambda: indexes(np.array([0.0, 1.0])), "Geometry.coord_index: needs integers, not dtype float64"),
    ("indexes beyond 32 bits", lambda: indexes(np.array([0, 2**31])), "holds 2147483648, beyond 32-bit integers"),
    ("a face beyond the vertices", lambda: mesh(np.zeros((3, 3)), [[0, 1, 3]]), "faces: index 3 is not one of the 3 vertices"),
    ("faces of two vertices", lambda: mesh(np.zeros((3, 3)), [[0, 1]]), "faces: at least 3 vertices a face"),
    ("colors fitting nothing", lambda: mesh(np.zeros((3, 3)), [[0, 1, 2]], colors=np.zeros((2, 3))),
     "colors: shape (2, 3) fits no place (vertex: (3,); face: (1,)"),
    ("heights in one dimension", lambda: surface(np.zeros(9)), "heights: a 2-D array of at least 2 x 2, not shape (9,)"),
    ("NaN in the origin", lambda: surface(np.zeros((2, 2)), origin=(0, np.nan, 0)), "origin: a finite (x, y, z)"),
    ("no such surface kind", lambda: surface(np.zeros((2, 2)), kind="mesh"),
     "kind: 'auto', 'grid' or 'faces', not 'mesh'"),
    ("no such color map", lambda: surface(np.zeros((2, 2)), colors=np.zeros((2, 2)), cmap="jet2"), "cmap: one of"),
    ("a color out of range", lambda: setattr(kelvrmla.Material(), "diffuse_color", (2, 0, 0)),
     "Material.diffuse_color: color components are within 0..1, not 2.0"),
    ("an axis out of range", lambda: setattr(kelvrmla.Transform(), "rotation", (0, 2, 0, 1)),
     "Transform.rotation: axis components are within -1..1, not 2.0"),
    ("a translation of NaN", lambda: setattr(kelvrmla.Transform(), "translation", (0, float("nan"), 0)),
     "Transform.translation: NaN is not a finite number"),
    ("precision 0", lambda: kelvrmla.Document().text(precision=0), "precision: None (as exact as float readers keep) or 1 to 17 significant digits, not 0"),
    ("an unknown encoding", lambda: kelvrmla.Document().text(encoding="vrml"), "encoding: an Encoding or one of"),
    ("compression level 10", lambda: kelvrmla.Document().save(os.devnull, compression_level=10),
     "compression_level: 1 to 9, not 10"),
]


@pytest.mark.parametrize("make,message", [case[1:] for case in WRONG_INPUT], ids=[case[0] for case in WRONG_INPUT])
def test_wrong_input_raises_value_error(make, message):
    with pytest.raises(ValueError) as raised:
        make()
    assert not isinstance(raised.value, kelvrmla.Error)
    assert message in str(raised.value)


def test_a_refused_list_keeps_what_it_held():
    coordinate = kelvrmla.Coordinate()
    coordinate.point = [[1, 2, 3]]
    with pytest.raises(ValueError):
        coordinate.point = [[np.nan, 0, 0]]
    assert coordinate.point.to_numpy().tolist() == [[1, 2, 3]]


def refused_def_name():
    doc = kelvrmla.Document()
    doc.add_shape().def_name = "2nd shape"
    doc.text()


def nan_written_into_a_borrowed_array_later():
    doc = kelvrmla.Document()
    vertices = np.zeros((3, 3))
    doc.add_points(vertices)
    vertices[1, 2] = np.nan  # the list reads the array in place
    doc.save(os.devnull)


def child_that_may_not_be_a_child():
    kelvrmla.Group().add_child(kelvrmla.Geometry())


def raw_text_in_xml():
    doc = kelvrmla.Document()
    doc.add_node(kelvrmla.Node(raw_text="Sphere { radius 2 }"))
    doc.check(encoding="x3d")


LIBRARY_REFUSALS = [
    ("DEF name", refused_def_name, kelvrmla.Error, "Not a VRML name: '2nd shape' (DEF of Shape)"),
    ("NaN in a borrowed array", nan_written_into_a_borrowed_array_later, kelvrmla.Error,
     "Cannot write NaN in Coordinate.point"),
    ("not a child", child_that_may_not_be_a_child, kelvrmla.Error, "Cannot insert not valid children node into childrens."),
    ("raw text in XML", raw_text_in_xml, kelvrmla.Error,
     "Cannot write a raw node text in the X3D XML encoding: 'Sphere { radius 2 }'"),
    ("list index", lambda: kelvrmla.Int32List()[3], IndexError, "List index out of bounds (3)"),
    ("file in no folder", lambda: kelvrmla.Document().save("/nonexistent-folder/scene.wrl"), OSError,
     "Cannot create file /nonexistent-folder/scene.wrl: No such file or directory"),
]


@pytest.mark.parametrize("make,kind,message", [case[1:] for case in LIBRARY_REFUSALS],
                         ids=[case[0] for case in LIBRARY_REFUSALS])
def test_library_refusals_raise_its_error_with_its_message(make, kind, message):
    with pytest.raises(kelvrmla.Error) as raised:
        make()
    assert isinstance(raised.value, kind)
    assert str(raised.value) == message


def test_a_refused_child_stays_with_python():
    geometry = kelvrmla.Geometry()
    with pytest.raises(kelvrmla.Error):
        kelvrmla.Group().add_child(geometry)
    geometry.valid_child = True
    group = kelvrmla.Group()
    group.add_child(geometry)
    assert len(group) == 1


def test_refused_document_leaves_the_old_file(tmp_path):
    path = tmp_path / "scene.wrl"
    path.write_bytes(b"old")
    doc = kelvrmla.Document()
    doc.add_transform().translation = (1, 2, 3)
    doc.add_shape().def_name = "bad name"
    with pytest.raises(kelvrmla.Error):
        doc.save(path)
    assert path.read_bytes() == b"old"


@pytest.mark.parametrize("name", ["scene.wrl\0.x3d", b"scene.wrl\0.x3d"])
def test_a_path_with_a_nul_is_refused_and_nothing_is_written(tmp_path, name):
    doc = kelvrmla.Document()
    doc.add_shape()
    path = os.path.join(os.fsencode(tmp_path) if isinstance(name, bytes) else str(tmp_path), name)
    with pytest.raises(ValueError, match=r"path: a file name cannot hold a NUL character: .*scene\.wrl\\x00\.x3d"):
        doc.save(path)
    assert os.listdir(tmp_path) == []


def test_lists_take_as_many_items_as_len_counts():
    # 8 GiB of read-only zero pages, never touched: the list reads int32 in place.
    zeros = np.frombuffer(mmap.mmap(-1, 4 * 2**31, flags=mmap.MAP_PRIVATE, prot=mmap.PROT_READ), dtype=np.int32)
    geometry = kelvrmla.Geometry()
    geometry.coord_index = zeros[: 2**31 - 1]
    assert len(geometry.coord_index) == 2**31 - 1
    with pytest.raises(kelvrmla.Error, match="^A list holds at most 2147483647 items, not 2147483648$"):
        geometry.coord_index = zeros
    assert len(geometry.coord_index) == 2**31 - 1


def test_what_the_file_object_raises_reaches_the_caller():
    class Full:
        def write(self, data):
            raise OSError(28, "No space left on device")

    doc = kelvrmla.Document()
    doc.add_shape()
    with pytest.raises(OSError, match="No space left on device"):
        doc.write(Full())
    with pytest.raises(AttributeError):
        doc.write(object())
