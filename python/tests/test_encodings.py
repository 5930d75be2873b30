"""Every encoding chosen by the file's name, as SaveToFile chooses it, read by
tovrmlx3d; and the same bytes through write() to a Python file object."""

import gzip
import io

import numpy as np
import pytest

import kelvrmla
from conftest import convert_with_tovrmlx3d, find_all, read_classic

HEADERS = {
    "vrml": b"#VRML V2.0 utf8\r\n",
    "classic": b"#X3D V3.3 utf8\r\n",
    "xml": b"<?xml version=",
}
NAMES = [("scene.wrl", "vrml", False), ("scene.wrl.gz", "vrml", True), ("scene.wrz", "vrml", True),
         ("scene.x3dv", "classic", False), ("scene.x3dv.gz", "classic", True), ("scene.x3dvz", "classic", True),
         ("scene.x3d", "xml", False), ("scene.x3d.gz", "xml", True), ("scene.x3dz", "xml", True),
         ("scene.txt", "vrml", False)]
ENCODINGS = {"vrml": kelvrmla.Encoding.VRML2, "classic": kelvrmla.Encoding.X3D_CLASSIC, "xml": kelvrmla.Encoding.X3D_XML}


@pytest.fixture(scope="module")
def scene():
    doc = kelvrmla.Document()
    heights = np.sin(np.linspace(0, 3, 30)).reshape(5, 6)
    doc.add_surface(heights, colors=heights, spacing=0.5)
    doc.add_mesh(np.eye(3), [[0, 1, 2]], colors=(0.2, 0.4, 0.6))
    doc.add_label("x < y & z", (0, 2, 0))
    doc.add_view_all()
    return doc


def node_counts(roots):
    return {kind: len(find_all(roots, kind)) for kind in ("Shape", "ElevationGrid", "IndexedFaceSet", "Text",
                                                           "Transform", "Viewpoint", "Color")}


@pytest.mark.parametrize("name,encoding,gzipped", NAMES, ids=[n for n, _, _ in NAMES])
def test_name_chooses_encoding_and_compression(scene, tmp_path, name, encoding, gzipped):
    path = tmp_path / name
    scene.save(path, precision=5)
    data = path.read_bytes()
    assert data.startswith(b"\x1f\x8b") == gzipped
    text = gzip.decompress(data) if gzipped else data
    assert text.startswith(HEADERS[encoding])
    assert text == scene.text(precision=5, encoding=ENCODINGS[encoding]).encode()

    if name.endswith(".txt"):
        return  # a name tovrmlx3d does not know; the bytes are those of .wrl
    converted = convert_with_tovrmlx3d(path)
    assert converted.exit_status == 0 and converted.warnings == [], converted.errors
    reference = tmp_path / "reference.wrl"
    scene.save(reference, precision=5)
    expected = read_classic(convert_with_tovrmlx3d(reference).output)
    assert node_counts(read_classic(converted.output)) == node_counts(expected)


@pytest.mark.parametrize("options,encoding,gzipped", [
    ({"encoding": "x3d"}, "xml", True),  # gzip still from the name
    ({"encoding": kelvrmla.Encoding.X3D_CLASSIC, "gzip": True}, "classic", True),
    ({"gzip": False}, "vrml", False),
], ids=["encoding-by-name", "encoding-and-gzip", "gzip-off"])
def test_keywords_override_the_name(scene, tmp_path, options, encoding, gzipped):
    path = tmp_path / "scene.wrz"
    scene.save(path, **options)
    data = path.read_bytes()
    assert data.startswith(b"\x1f\x8b") == gzipped
    assert (gzip.decompress(data) if gzipped else data).startswith(HEADERS[encoding])


@pytest.mark.parametrize("encoding", ["wrl", "x3dv", "x3d"])
def test_write_to_a_file_object_gives_the_saved_bytes(scene, tmp_path, encoding):
    path = tmp_path / f"scene.{encoding}"
    scene.save(path, precision=4, indent=2)
    into = io.BytesIO()
    scene.write(into, precision=4, indent=2, encoding=encoding)
    assert into.getvalue() == path.read_bytes()

    zipped = io.BytesIO()
    scene.write(zipped, precision=4, indent=2, encoding=encoding, gzip=True, compression_level=9)
    assert gzip.decompress(zipped.getvalue()) == path.read_bytes()


def test_write_hands_over_pieces_and_retries_short_writes(tmp_path):
    """A raw file may take part of a piece; the rest is offered again."""
    doc = kelvrmla.Document()
    doc.add_points(np.arange(300000.0).reshape(-1, 3))

    class Trickle:
        def __init__(self):
            self.data, self.calls = bytearray(), 0

        def write(self, piece):
            self.calls += 1
            taken = max(1, len(piece) // 3)
            self.data += piece[:taken]
            return taken

    trickle = Trickle()
    doc.write(trickle, precision=6)
    assert bytes(trickle.data) == doc.text(precision=6).encode()
    assert trickle.calls > 3 * (len(trickle.data) // (64 * 1024))


@pytest.mark.parametrize("name,encoding", [("scene.gz", "vrml"), ("SCENE.X3D.GZ", "xml"), ("scene.X3dv", "classic")])
def test_any_name_ending_in_gz_is_gzipped_and_suffixes_in_any_case(scene, tmp_path, name, encoding):
    path = tmp_path / name
    scene.save(path)
    data = path.read_bytes()
    text = gzip.decompress(data) if name.lower().endswith(".gz") else data
    assert text == scene.text(encoding=ENCODINGS[encoding]).encode()
    # tovrmlx3d knows a file by its name: the same bytes under one it knows.
    known = tmp_path / {"vrml": "known.wrl.gz", "xml": "known.x3d.gz", "classic": "known.x3dv"}[encoding]
    known.write_bytes(data)
    converted = convert_with_tovrmlx3d(known)
    assert converted.exit_status == 0 and converted.warnings == [], converted.errors


def test_indent_lays_out_one_field_a_line(scene):
    compact, indented = scene.text(), scene.text(indent=4)
    assert indented.count("\r\n") > compact.count("\r\n")
    assert "\r\nTransform {\r\n    children [\r\n        Shape {\r\n            appearance Appearance {" in indented


def test_one_thread_gives_the_text_of_two(tmp_path):
    doc = kelvrmla.Document()
    doc.add_points(np.random.default_rng(3).random((100000, 3)))
    text = doc.text()
    assert doc.text(second_thread=False) == text
    doc.save(tmp_path / "one.wrl", second_thread=False)
    assert (tmp_path / "one.wrl").read_bytes() == text.encode()
    with pytest.raises(TypeError, match="second_thread"):
        doc.text(second_thread="no")
