"""The page's own paths for large scenes give what X_ITE's give: number
lists read as parseFloat reads them (or left to X_ITE), and elevation grids
and face sets built with the same vertices, normals, colours and texture
coordinates."""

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


# Each geometry built twice, by the page and by X_ITE, from the same fields.
GEOMETRIES = {
    "grid, colour by point, flat": "{color: 'Color', perVertex: true}",
    "grid, colour by cell, creased": "{color: 'Color', perVertex: false, creaseAngle: 0.5}",
    "grid, RGBA, smooth, clockwise": "{color: 'ColorRGBA', perVertex: true, creaseAngle: 4, ccw: false}",
    "grid, face normals, heights missing": "{normalPerVertex: false, creaseAngle: 1, heights: 9}",
    "grid of one row": "{rows: 1}",
    "face set, colour by point, creased": "{faces: true, color: 'Color', perVertex: true, creaseAngle: 1}",
    "face set, colour index by face, smooth, clockwise":
        "{faces: true, color: 'ColorRGBA', perVertex: false, colorIndex: [2, 0, 1], creaseAngle: 4, ccw: false}",
    "face set, colour index by point, flat": "{faces: true, color: 'Color', perVertex: true, colorIndex: [6, 5, 4, 3]}",
    "face set, not convex": "{faces: true, convex: false, creaseAngle: 1}",
    "face set, face normals": "{faces: true, normalPerVertex: false}",
}

BUILD = """(async options => {
  const browser = document.querySelector('x3d-canvas').browser, scene = browser.currentScene;
  const columns = 5, rows = options.rows ?? 4, seeded = i => Math.sin(i * 12.9898) * 4;
  const built = async asXite => {
    const geometry = scene.createNode(options.faces ? 'IndexedFaceSet' : 'ElevationGrid'), node = geometry.getValue();
    if (asXite) node.build = options.faces ? window.kelPage.xiteFaceSetBuild : window.kelPage.xiteGridBuild;
    if (options.faces) {
      const coord = scene.createNode('Coordinate');
      coord.point = Array.from({length: 8 * 3}, (_, i) => seeded(i));
      geometry.coord = coord;
      // A triangle, a quad, a face of two points, a pentagon, a point beyond
      // the list, a quad repeating a point, and no closing -1.
      geometry.coordIndex = [0, 1, 2, -1, 1, 3, 4, 2, -1, 5, 6, -1, 0, 2, 4, 6, 7, -1, 3, 9, 5, -1, 7, 5, 7, 6];
      geometry.convex = options.convex ?? true;
      if (options.colorIndex) geometry.colorIndex = options.colorIndex;
    } else {
      geometry.xDimension = columns; geometry.zDimension = rows; geometry.xSpacing = 0.5; geometry.zSpacing = 1.5;
      geometry.height = Array.from({length: options.heights ?? columns * rows}, (_, i) => seeded(i));
    }
    geometry.creaseAngle = options.creaseAngle ?? 0;
    geometry.ccw = options.ccw ?? true;
    geometry.normalPerVertex = options.normalPerVertex ?? true;
    geometry.colorPerVertex = options.perVertex ?? true;
    if (options.color) {
      const color = scene.createNode(options.color), parts = options.color === 'Color' ? 3 : 4;
      color.color = Array.from({length: 7 * parts}, (_, i) => Math.abs(seeded(i + 100)) / 4);
      geometry.color = color;
    }
    // The fields reach the node's own state in the browser's next event cascade.
    await browser.nextFrame();
    node.rebuild();
    const values = array => Array.from(array.getValue().subarray(0, array.length));
    return [node.vertices, node.normals, node.colors, node.multiTexCoords[0], node.coordIndices].map(values);
  };
  return [await built(false), await built(true)];
})(%s)"""


@pytest.mark.parametrize("case", GEOMETRIES)
def test_geometries_are_built_as_the_viewer_builds_them(tab, case):
    page, xite = tab.evaluate(BUILD % GEOMETRIES[case])
    assert len(page[0]) > 0 or "one row" in case
    for name, ours, theirs in zip(["vertices", "normals", "colours", "texture coordinates", "indices"], page, xite):
        assert len(ours) == len(theirs), name
        assert all(abs(a - b) < 1e-5 for a, b in zip(ours, theirs)), name
    assert tab.errors() == []
