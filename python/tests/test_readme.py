"""The README's Python examples run, and every file they write is read by
tovrmlx3d without a warning."""

import pathlib
import re

import pytest

import kelvrmla  # noqa: F401  (the examples import it too)
from conftest import convert_with_tovrmlx3d, find_all, read_classic

README = pathlib.Path(__file__).resolve().parents[2] / "README.md"
SECTION = README.read_text().split("## Python\n", 1)[1].split("\n## ", 1)[0]
EXAMPLES = re.findall(r"```python\n(.*?)```", SECTION, re.S)


def test_the_section_has_its_examples():
    assert len(EXAMPLES) == 2


@pytest.mark.parametrize("example", EXAMPLES, ids=[f"example{i + 1}" for i in range(len(EXAMPLES))])
def test_readme_example(example, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    exec(compile(example, str(README), "exec"), {})
    written = sorted(tmp_path.glob("*.wrl")) + sorted(tmp_path.glob("*.x3d"))
    assert written
    for path in written:
        converted = convert_with_tovrmlx3d(path)
        assert converted.exit_status == 0 and converted.warnings == [], converted.errors
        roots = read_classic(converted.output)
        assert find_all(roots, "Shape")


def test_the_map_example_writes_a_grid_its_labels_and_a_camera(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    exec(compile(EXAMPLES[0], str(README), "exec"), {})
    roots = read_classic(convert_with_tovrmlx3d(tmp_path / "surface.wrl").output)
    assert [len(find_all(roots, kind)) for kind in ("ElevationGrid", "Billboard", "Viewpoint")] == [1, 4, 1]
