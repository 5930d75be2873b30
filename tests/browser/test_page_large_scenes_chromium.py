"""The page's own paths for large scenes give what X_ITE's give: number
lists read as parseFloat reads them (or left to X_ITE), and elevation grids
built with the same vertices, normals, colours and texture coordinates."""

import json
import os
import subprocess

import pytest


@pytest.fixture(scope="module")
def tab(chromium, scratch):
    page = os.path.join(scratch, "small.html")
    subprocess.run([os.environ["KEL_SCENE_PROGRAM"], "2", "-o", page], check=True)
    opened = chromium.open("file://" + page)
    assert opened.state == "shown"
    yield opened
    opened.close()


@pytest.mark.parametrize("text, integers", [
    ("1 -2.5 .5 5. +3,4\n\t-0 0.0001 123456789012345", False),
    ("1E3 -1.5e-7 2e+22 7e-23 1e400 -1e-400 12345678901234567890 0.1234567890123456789", False),
    ("", False),
    ("3 -1 0, 2147483647 -2147483648", True),
])
def test_plain_number_lists_read_as_parse_float_reads_them(tab, text, integers):
    read = tab.evaluate("Array.from(window.kelPage.plainNumbers(%s, %s)).map(String)" % (json.dumps(text), json.dumps(integers)))
    expected = tab.evaluate("%s.split(/[\\s,]+/).filter(Boolean).map(t => String(parseFloat(t)))" % json.dumps(text))
    assert read == expected


@pytest.mark.parametrize("text, integers", [
    ("1 2 PI", False), ("0x10 1", True), ("1.5 2", True), ("1e 2", False), ("- 1", False), ("1..2", False),
])
def test_other_lists_are_left_to_the_viewer(tab, text, integers):
    assert tab.evaluate("window.kelPage.plainNumbers(%s, %s)" % (json.dumps(text), json.dumps(integers))) is None


# Each grid built twice, by the page and by X_ITE, from the same fields.
GRIDS = {
    "colour by point, flat": "{color: 'Color', perVertex: true}",
    "colour by cell, creased": "{color: 'Color', perVertex: false, creaseAngle: 0.5}",
    "RGBA, smooth, clockwise": "{color: 'ColorRGBA', perVertex: true, creaseAngle: 4, ccw: false}",
    "face normals, heights missing": "{normalPerVertex: false, creaseAngle: 1, heights: 9}",
    "one row": "{rows: 1}",
}

BUILD = """(async options => {
  const browser = document.querySelector('x3d-canvas').browser, scene = browser.currentScene;
  const columns = 5, rows = options.rows ?? 4, seeded = i => Math.sin(i * 12.9898) * 4;
  const built = asXite => {
    const grid = scene.createNode('ElevationGrid'), node = grid.getValue();
    if (asXite) node.build = window.kelPage.xiteGridBuild;
    grid.xDimension = columns; grid.zDimension = rows; grid.xSpacing = 0.5; grid.zSpacing = 1.5;
    grid.height = Array.from({length: options.heights ?? columns * rows}, (_, i) => seeded(i));
    grid.creaseAngle = options.creaseAngle ?? 0;
    grid.ccw = options.ccw ?? true;
    grid.normalPerVertex = options.normalPerVertex ?? true;
    grid.colorPerVertex = options.perVertex ?? true;
    if (options.color) {
      const color = scene.createNode(options.color), parts = options.color === 'Color' ? 3 : 4;
      color.color = Array.from({length: 7 * parts}, (_, i) => Math.abs(seeded(i + 100)) / 4);
      grid.color = color;
    }
    node.rebuild();
    const values = array => Array.from(array.getValue().subarray(0, array.length));
    return [node.vertices, node.normals, node.colors, node.multiTexCoords[0] ?? node.texCoords, node.coordIndices]
      .map(values);
  };
  return [built(false), built(true)];
})(%s)"""


@pytest.mark.parametrize("case", GRIDS)
def test_grids_are_built_as_the_viewer_builds_them(tab, case):
    page, xite = tab.evaluate(BUILD % GRIDS[case])
    for name, ours, theirs in zip(["vertices", "normals", "colours", "texture coordinates", "indices"], page, xite):
        assert len(ours) == len(theirs), name
        assert all(abs(a - b) < 1e-5 for a, b in zip(ours, theirs)), name
    assert tab.errors() == []
