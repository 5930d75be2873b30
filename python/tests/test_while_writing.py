"""A document is read, not changed, while it is written: a change from the
write() callback or from another thread raises kelvrmla.Error instead of
pulling arrays and nodes from under the writer. Ctrl-C stops a save and
keeps the old file."""

import io
import os
import signal
import threading

import numpy as np
import pytest

import kelvrmla

REFUSED = r"^Cannot change a \w+ while it is being written$"


def scene():
    doc = kelvrmla.Document()
    transform = doc.add_transform()
    transform.translation = (1, 2, 3)
    shape = transform.add_shape()
    geometry = shape.geometry
    geometry.kind = kelvrmla.GeometryKind.INDEXED_FACE_SET
    geometry.coord.point = np.arange(30.0).reshape(10, 3)
    geometry.coord_index = [0, 1, 2, -1]
    text = doc.add_shape().geometry
    text.kind = kelvrmla.GeometryKind.TEXT
    text.text_fields.string = ["hello"]
    return doc, transform, shape, geometry


def changes(doc, transform, shape, geometry):
    """Every kind of change: node fields, made-on-first-use fields, lists,
    children, the document's roots."""
    points = geometry.coord.point
    return {
        "def_name": lambda: setattr(shape, "def_name", "S"),
        "translation": lambda: setattr(transform, "translation", (0, 0, 0)),
        "appearance made": lambda: shape.appearance,
        "list made": lambda: geometry.heights,
        "points assigned": lambda: setattr(geometry.coord, "point", np.zeros((2, 3))),
        "points cleared": lambda: points.clear(),
        "point added": lambda: points.add(1, 2, 3),
        "point changed": lambda: points.__setitem__(0, (1, 1, 1)),
        "point deleted": lambda: points.__delitem__(0),
        "index list let go": lambda: setattr(geometry, "color_index", None),
        "normal": lambda: setattr(geometry, "normal", kelvrmla.Node("Normal")),
        "child added": lambda: transform.add_child(kelvrmla.Group()),
        "child made": lambda: transform.add_group(),
        "root made": lambda: doc.add_shape(),
        "root added": lambda: doc.add_node(kelvrmla.Group()),
        "common job": lambda: doc.add_points(np.zeros((3, 3))),
    }


def reads(doc, transform, shape, geometry):
    points = geometry.coord.point
    return {
        "made before": lambda: (geometry.coord, geometry.coord.point, geometry.coord_index),
        "value field": lambda: transform.translation,
        "kind": lambda: geometry.kind,
        "list": lambda: (len(points), points[0], points.to_numpy(), points.bounds()),
        "children": lambda: (transform.children, transform[0], len(transform), transform.index(shape)),
        "roots": lambda: (doc.nodes, len(doc), doc[0], shape in transform),
        "fields": lambda: shape.fields(),
        "texts": lambda: (doc.text(), shape.text(), points.text()),
    }


def test_the_write_callback_cannot_change_the_document():
    doc, transform, shape, geometry = scene()
    expected = doc.text().encode()
    made = changes(doc, transform, shape, geometry)
    read = reads(doc, transform, shape, geometry)
    other = kelvrmla.Document()
    outcomes = {}

    class Changing(io.BytesIO):
        def write(self, data):
            if not outcomes:
                for name, change in made.items():
                    try:
                        change()
                        outcomes[name] = "changed"
                    except kelvrmla.Error as e:
                        outcomes[name] = str(e)
                for name, look in read.items():
                    look()  # reads stay allowed
                other.add_shape()  # another document is free
            return super().write(data)

    out = Changing()
    doc.write(out)
    assert out.getvalue() == expected
    assert {name: outcome for name, outcome in outcomes.items() if "being written" not in outcome} == {}
    assert outcomes["def_name"] == "Cannot change a Shape while it is being written"
    assert outcomes["points cleared"] == "Cannot change a Vec3List while it is being written"
    assert outcomes["root made"] == "Cannot change a Document while it is being written"
    # Once the write is over, the document takes changes again, also after a
    # write that failed.
    for change in made.values():
        change()

    class Failing:
        def write(self, data):
            raise OSError("full")

    with pytest.raises(OSError):
        doc.write(Failing())
    shape.def_name = "T"


def test_another_thread_cannot_change_a_document_being_written():
    doc, transform, shape, geometry = scene()
    expected = doc.text().encode()
    writing, go_on = threading.Event(), threading.Event()
    outcomes = {}

    class Paused(io.BytesIO):
        def write(self, data):
            writing.set()
            go_on.wait(10)  # the GIL is free meanwhile
            return super().write(data)

    out = Paused()
    writer = threading.Thread(target=doc.write, args=(out,))
    writer.start()
    assert writing.wait(10)
    for name, change in changes(doc, transform, shape, geometry).items():
        with pytest.raises(kelvrmla.Error, match=REFUSED):
            change()
        outcomes[name] = "refused"
    for look in reads(doc, transform, shape, geometry).values():
        look()
    go_on.set()
    writer.join()
    assert out.getvalue() == expected
    shape.def_name = "S"


def big_scene():
    """About 70 MB of text from one array of 200,000 points, borrowed by 30
    shapes: long to write, small in memory."""
    points = np.arange(600_000.0).reshape(-1, 3) / 7
    doc = kelvrmla.Document()
    for _ in range(30):
        geometry = doc.add_shape().geometry
        geometry.kind = kelvrmla.GeometryKind.POINT_SET
        geometry.coord.point = points
    return doc


def test_ctrl_c_during_a_save_abandons_it_and_keeps_the_old_file(tmp_path):
    doc = big_scene()
    path = tmp_path / "scene.wrl"
    path.write_bytes(b"old")
    # Ctrl-C 50 ms into a save that takes far longer.
    ctrl_c = threading.Timer(0.05, os.kill, (os.getpid(), signal.SIGINT))
    ctrl_c.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            doc.save(path, precision=6)
    finally:
        ctrl_c.join()
    assert path.read_bytes() == b"old"
    assert os.listdir(tmp_path) == ["scene.wrl"]
