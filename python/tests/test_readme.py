"""The README's Python example runs and writes a file a viewer reads."""

import pathlib
import re

import kelvrmla  # noqa: F401  (the example imports it too)
from conftest import convert_with_tovrmlx3d, find_all, read_classic

README = pathlib.Path(__file__).resolve().parents[2] / "README.md"


def test_readme_example(tmp_path, monkeypatch):
    section = README.read_text().split("## Python\n", 1)[1]
    example = re.search(r"```python\n(.*?)```", section, re.S).group(1)
    monkeypatch.chdir(tmp_path)
    exec(compile(example, str(README), "exec"), {})
    converted = convert_with_tovrmlx3d(tmp_path / "surface.wrl")
    assert converted.exit_status == 0 and converted.warnings == [], converted.errors
    roots = read_classic(converted.output)
    assert [len(find_all(roots, kind)) for kind in ("ElevationGrid", "Text", "Viewpoint")] == [1, 1, 1]
