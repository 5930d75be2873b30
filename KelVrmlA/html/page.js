// The page's own script: hands X_ITE its files and the scene from the data
// blocks above, and gives the page its View all, its viewpoints and its links.
"use strict";

// X_ITE reads number lists and builds vertex arrays a value at a time in
// script objects; for a grid of a million points that takes most of a minute
// before the first frame. These paths do the same work on typed arrays.
function speedUpLargeScenes(X3D) {
  // A list of plain decimal numbers apart by blanks or commas: its values, or
  // null for anything else (X_ITE reads that itself). A number of at most 15
  // digits scaled by at most 10^22 is one exact division or multiplication
  // of two exact doubles, so it rounds as parseFloat does.
  const powers = Array.from({ length: 23 }, (_, k) => 10 ** k);
  const plainNumbers = (text, integers) => {
    const length = text.length;
    // Room for every number the text can hold: one a character and a blank.
    const values = new Float64Array((length >> 1) + 1);
    let count = 0;
    let i = 0;
    for (;;) {
      let c = text.charCodeAt(i);
      while (c === 32 || c === 44 || c === 10 || c === 13 || c === 9) c = text.charCodeAt(++i);
      if (i >= length) return values.subarray(0, count);
      const start = i;
      const negative = c === 45;
      if (c === 45 || c === 43) c = text.charCodeAt(++i);
      let mantissa = 0, digits = 0, scale = 0, any = false;
      while (c >= 48 && c <= 57) {
        if (mantissa !== 0 || c !== 48) ++digits;
        mantissa = mantissa * 10 + (c - 48);
        any = true;
        c = text.charCodeAt(++i);
      }
      if (c === 46) {
        if (integers) return null;
        c = text.charCodeAt(++i);
        while (c >= 48 && c <= 57) {
          if (mantissa !== 0 || c !== 48) ++digits;
          mantissa = mantissa * 10 + (c - 48);
          --scale;
          any = true;
          c = text.charCodeAt(++i);
        }
      }
      if (!any) return null;
      if (c === 69 || c === 101) {
        if (integers) return null;
        c = text.charCodeAt(++i);
        const below = c === 45;
        if (c === 45 || c === 43) c = text.charCodeAt(++i);
        let exponent = 0, exponentDigits = 0;
        while (c >= 48 && c <= 57 && exponentDigits < 6) {
          exponent = exponent * 10 + (c - 48);
          ++exponentDigits;
          c = text.charCodeAt(++i);
        }
        if (!exponentDigits) return null;
        scale += below ? -exponent : exponent;
      }
      if (i < length && !(c === 32 || c === 44 || c === 10 || c === 13 || c === 9)) return null;
      let value;
      if (digits <= 15 && scale >= -22 && scale <= 22) value = scale < 0 ? mantissa / powers[-scale] : mantissa * powers[scale];
      else value = Number(text.slice(negative || text.charCodeAt(start) === 43 ? start + 1 : start, i));
      values[count++] = negative ? -value : value;
    }
  };
  const C = X3D.X3DConstants;
  const listParts = [
    [C.MFFloat, 1], [C.MFDouble, 1], [C.MFTime, 1], [C.MFInt32, 1, true], [C.MFColor, 3], [C.MFColorRGBA, 4],
    [C.MFVec2f, 2], [C.MFVec2d, 2], [C.MFVec3f, 3], [C.MFVec3d, 3], [C.MFVec4f, 4], [C.MFVec4d, 4],
  ];
  const xml = X3D.XMLParser.prototype;
  for (const [type, parts, integers] of listParts) {
    const read = xml[type];
    xml[type] = function (field, unit) {
      // Runs on X_ITE's own parser, with the attribute's text as its input.
      const values = this.fromUnit(field.getUnit(), 1) === 1 ? plainNumbers(this.input, integers) : null;
      if (!values || values.length % parts) return read.call(this, field, unit);
      field.setValue(values);
      return field.length !== 0;
    };
  }

  // The extent of a geometry's vertices in one loop over its typed array;
  // X_ITE then skips its own loop, which it runs only while the extent is
  // unset.
  const geometry = X3D.X3DGeometryNode.prototype;
  const updateBBox = geometry.updateBBox;
  geometry.updateBBox = function () {
    const vertices = this.vertices.getValue();
    const count = this.vertices.length;
    if (count && this.min.x === Number.POSITIVE_INFINITY) {
      let [x0, y0, z0] = vertices, [x1, y1, z1] = vertices;
      for (let i = 4; i < count; i += 4) {
        const x = vertices[i], y = vertices[i + 1], z = vertices[i + 2];
        if (x < x0) x0 = x; else if (x > x1) x1 = x;
        if (y < y0) y0 = y; else if (y > y1) y1 = y;
        if (z < z0) z0 = z; else if (z > z1) z1 = z;
      }
      this.min.set(x0, y0, z0);
      this.max.set(x1, y1, z1);
    }
    updateBBox.call(this);
  };

  // A geometry's array as X_ITE's arrays behave, on a typed array: X_ITE's
  // own code may still clear it or push to it.
  class Filled {
    constructor(values) {
      this.values = values;
      this.count = values.length;
    }
    get length() { return this.count; }
    set length(length) { this.count = Math.min(length, this.count); }
    push(...values) {
      if (this.count + values.length > this.values.length) {
        const larger = new Float32Array(Math.max(2 * this.values.length, this.count + values.length, 64));
        larger.set(this.values.subarray(0, this.count));
        this.values = larger;
      }
      this.values.set(values, this.count);
      this.count += values.length;
    }
    assign(values) {
      this.values = Float32Array.from(values);
      this.count = this.values.length;
    }
    getValue() { return this.count === this.values.length ? this.values : this.values.subarray(0, this.count); }
    shrinkToFit() { return (this.values = this.getValue()); }
  }
  const arrayNames = ["coordIndices", "texCoords", "colors", "normals", "vertices"];

  // A geometry built here: X_ITE's arrays set aside (and given back if X_ITE
  // builds it again), ours in their place.
  const useArrays = (node, arrays) => {
    node.kelArrays ??= Object.fromEntries(arrayNames.map(name => [name, node[name]]));
    for (const name of arrayNames) node[name] = new Filled(arrays[name] ?? new Float32Array(0));
    if (arrays.texCoords) node.getMultiTexCoords().push(node.texCoords);
    node.setSolid(node._solid.getValue());
    node.setCCW(node._ccw.getValue());
  };
  const xiteArrays = node => {
    if (node.kelArrays) Object.assign(node, node.kelArrays);
  };

  // The triangle's normal as X_ITE takes it: (c - b) x (a - b), of unit length.
  const triangleNormal = (out, at, x, y, z, a, b, c) => {
    const sx = x[c] - x[b], sy = y[c] - y[b], sz = z[c] - z[b];
    const ax = x[a] - x[b], ay = y[a] - y[b], az = z[a] - z[b];
    unit(out, at, sy * az - sz * ay, sz * ax - sx * az, sx * ay - sy * ax);
  };
  const unit = (out, at, nx, ny, nz) => {
    const norm = Math.sqrt(nx * nx + ny * ny + nz * nz);
    const s = norm ? 1 / norm : 0;
    out[at] = nx * s;
    out[at + 1] = ny * s;
    out[at + 2] = nz * s;
  };

  // With a crease angle, each item's normal becomes the mean of the normals
  // of the items at its point that lie within the angle of it (its own among
  // them). Items at point -1 take no part.
  const creasedNormals = (pointOf, normals, points, creaseAngle) => {
    const limit = Math.cos(Math.min(creaseAngle, Math.PI));
    const items = pointOf.length;
    const start = new Int32Array(points + 1);
    for (let k = 0; k < items; ++k) if (pointOf[k] >= 0) ++start[pointOf[k] + 1];
    for (let p = 0; p < points; ++p) start[p + 1] += start[p];
    const around = new Int32Array(start[points]), next = start.slice(0, points);
    for (let k = 0; k < items; ++k) if (pointOf[k] >= 0) around[next[pointOf[k]]++] = k;
    const creased = new Float64Array(3 * items);
    for (let k = 0; k < items; ++k) {
      const p = pointOf[k];
      if (p < 0) continue;
      const fx = normals[3 * k], fy = normals[3 * k + 1], fz = normals[3 * k + 2];
      let nx = 0, ny = 0, nz = 0;
      for (let m = start[p]; m < start[p + 1]; ++m) {
        const o = 3 * around[m];
        const ox = normals[o], oy = normals[o + 1], oz = normals[o + 2];
        if (ox * fx + oy * fy + oz * fz > limit) {
          nx += ox;
          ny += oy;
          nz += oz;
        }
      }
      unit(creased, 3 * k, nx, ny, nz);
    }
    return creased;
  };

  // Colours through the Color node itself, so that its rules hold.
  const colorsOf = (colorNode, corners, indexOf) => {
    if (!colorNode) return undefined;
    const colors = new Float32Array(4 * corners);
    const into = {
      at: 0,
      push(r, g, b, a) {
        const at = this.at;
        colors[at] = r;
        colors[at + 1] = g;
        colors[at + 2] = b;
        colors[at + 3] = a;
        this.at = at + 4;
      },
    };
    for (let k = 0; k < corners; ++k) colorNode.addColor(indexOf(k), into);
    return colors;
  };

  // Geometry nodes of their own (texture coordinates, normals, attributes,
  // fog): those geometries X_ITE builds.
  const ownNodes = node =>
    node.getAttrib().length || node.getFogCoord() || node.getTexCoord() || node.getTangent() || node.getNormal();

  // An elevation grid built as X_ITE builds it: two triangles a cell, (a, c,
  // d) and (a, d, b) of its corners a = (i, j), b = (i, j + 1), c = (i + 1,
  // j), d = (i + 1, j + 1); each corner with its point, its colour by point
  // or by cell, its texture coordinate, and its triangle's normal (creased
  // at the point).
  const grid = X3D.ElevationGrid.prototype;
  const buildGrid = grid.build;
  grid.build = function () {
    const columns = this._xDimension.getValue(), rows = this._zDimension.getValue();
    if (columns < 2 || rows < 2 || ownNodes(this)) {
      xiteArrays(this);
      return buildGrid.call(this);
    }
    const heightField = this._height, heights = heightField.getValue();
    const heightCount = Math.min(heightField.length, heights.length);
    const dx = this._xSpacing.getValue(), dz = this._zSpacing.getValue();
    const points = columns * rows, corners = 6 * (columns - 1) * (rows - 1);
    const x = new Float64Array(points), y = new Float64Array(points), z = new Float64Array(points);
    const u = new Float64Array(points), v = new Float64Array(points);
    for (let i = 0, p = 0; i < rows; ++i)
      for (let j = 0; j < columns; ++j, ++p) {
        x[p] = dx * j;
        y[p] = p < heightCount ? heights[p] : 0;
        z[p] = dz * i;
        u[p] = j / (columns - 1);
        v[p] = i / (rows - 1);
      }
    const pointOf = new Int32Array(corners);
    for (let i = 0, k = 0; i + 1 < rows; ++i)
      for (let j = 0; j + 1 < columns; ++j, k += 6) {
        const a = i * columns + j, b = a + 1, c = a + columns, d = c + 1;
        pointOf[k] = pointOf[k + 3] = a;
        pointOf[k + 1] = c;
        pointOf[k + 2] = pointOf[k + 4] = d;
        pointOf[k + 5] = b;
      }
    const flip = this._ccw.getValue() ? 1 : -1;
    let normals = new Float64Array(3 * corners);
    for (let n = 0; n < 3 * corners; n += 9) {
      triangleNormal(normals, n, x, y, z, pointOf[n / 3], pointOf[n / 3 + 1], pointOf[n / 3 + 2]);
      const nx = flip * normals[n], ny = flip * normals[n + 1], nz = flip * normals[n + 2];
      for (let c = n; c < n + 9; c += 3) {
        normals[c] = nx;
        normals[c + 1] = ny;
        normals[c + 2] = nz;
      }
    }
    const creaseAngle = this._creaseAngle.getValue();
    if (this._normalPerVertex.getValue() && creaseAngle > 0) normals = creasedNormals(pointOf, normals, points, creaseAngle);

    const vertices = new Float32Array(4 * corners), texCoords = new Float32Array(4 * corners);
    for (let k = 0; k < corners; ++k) {
      const p = pointOf[k];
      vertices[4 * k] = x[p];
      vertices[4 * k + 1] = y[p];
      vertices[4 * k + 2] = z[p];
      vertices[4 * k + 3] = 1;
      texCoords[4 * k] = u[p];
      texCoords[4 * k + 1] = v[p];
      texCoords[4 * k + 3] = 1;
    }
    const byPoint = this._colorPerVertex.getValue();
    useArrays(this, {
      coordIndices: new Float32Array(pointOf),
      vertices,
      normals: new Float32Array(normals),
      colors: colorsOf(this.getColor(), corners, k => (byPoint ? pointOf[k] : (k / 6) | 0)),
      texCoords,
    });
  };

  // An indexed face set of convex faces (or triangles) built as X_ITE builds
  // it: each face of three or more points a fan of triangles from its first;
  // each corner with its point, its colour by point or by face, and its
  // face's normal (creased at the point); texture coordinates from the
  // extent, after the build, as X_ITE makes them.
  const faceSet = X3D.IndexedFaceSet.prototype;
  const buildFaceSet = faceSet.build;
  faceSet.build = function () {
    const coord = this.getCoord();
    const plainCoord = coord && coord.get1Point === X3D.X3DCoordinateNode.prototype.get1Point;
    if (!plainCoord || ownNodes(this)) {
      xiteArrays(this);
      return buildFaceSet.call(this);
    }
    const indexField = this._coordIndex;
    if (indexField.length && indexField.at(-1) > -1) indexField.push(-1);
    const index = indexField.getValue(), count = indexField.length;
    // The faces: where each starts, and how many points it has.
    let corners = 0;
    const convex = this._convex.getValue();
    for (let at = 0, first = 0; at < count; ++at) {
      if (index[at] > -1) continue;
      const size = at - first;
      if (size > 3 && !convex) {
        xiteArrays(this);
        return buildFaceSet.call(this);
      }
      if (size >= 3) corners += 3 * (size - 2);
      first = at + 1;
    }
    if (!corners) {
      xiteArrays(this);
      return buildFaceSet.call(this);
    }
    const points = coord.length, point = coord.point;
    const x = new Float64Array(points), y = new Float64Array(points), z = new Float64Array(points);
    for (let p = 0; p < points; ++p) {
      x[p] = point[3 * p];
      y[p] = point[3 * p + 1];
      z[p] = point[3 * p + 2];
    }
    // Each place in coordIndex that is in a face: its point and its face's
    // normal; the triangles' corners name their places.
    const flip = this._ccw.getValue() ? 1 : -1;
    const placePoint = new Int32Array(count).fill(-1);
    let normals = new Float64Array(3 * count);
    const placeOf = new Int32Array(corners), faceOf = new Int32Array(corners);
    const newell = [0, 0, 0];
    for (let at = 0, first = 0, face = 0, k = 0; at < count; ++at) {
      if (index[at] > -1) continue;
      const size = at - first;
      if (size >= 3) {
        const n = 3 * first;
        const inside = p => p < points;
        if (size === 3) {
          const [a, b, c] = [index[first], index[first + 1], index[first + 2]];
          if (inside(a) && inside(b) && inside(c)) triangleNormal(normals, n, x, y, z, a, b, c);
        } else if (size === 4) {
          const [a, b, c, d] = [index[first], index[first + 1], index[first + 2], index[first + 3]];
          if (inside(a) && inside(b) && inside(c) && inside(d))
            unit(normals, n,
              (y[c] - y[a]) * (z[d] - z[b]) - (z[c] - z[a]) * (y[d] - y[b]),
              (z[c] - z[a]) * (x[d] - x[b]) - (x[c] - x[a]) * (z[d] - z[b]),
              (x[c] - x[a]) * (y[d] - y[b]) - (y[c] - y[a]) * (x[d] - x[b]));
        } else {
          // Newell's normal; a point beyond the list counts as the origin.
          newell.fill(0);
          for (let i = 0; i < size; ++i) {
            const e = index[first + i], t = index[first + ((i + 1) % size)];
            const [ex, ey, ez] = inside(e) ? [x[e], y[e], z[e]] : [0, 0, 0];
            const [tx, ty, tz] = inside(t) ? [x[t], y[t], z[t]] : [0, 0, 0];
            newell[0] += (ey - ty) * (ez + tz);
            newell[1] += (ez - tz) * (ex + tx);
            newell[2] += (ex - tx) * (ey + ty);
          }
          unit(normals, n, ...newell);
        }
        for (let c = 0; c < 3; ++c) normals[n + c] *= flip;
        for (let i = 0; i < size; ++i) {
          placePoint[first + i] = index[first + i];
          normals.copyWithin(3 * (first + i), n, n + 3);
        }
        for (let i = 1; i + 1 < size; ++i, k += 3) {
          placeOf[k] = first;
          placeOf[k + 1] = first + i;
          placeOf[k + 2] = first + i + 1;
          faceOf[k] = faceOf[k + 1] = faceOf[k + 2] = face;
        }
      }
      first = at + 1;
      ++face;
    }
    // Places are grouped by their index, even one beyond the points.
    const creaseAngle = this._creaseAngle.getValue();
    if (this._normalPerVertex.getValue() && creaseAngle > 0) {
      let groups = points;
      for (const p of placePoint) if (p >= groups) groups = p + 1;
      normals = creasedNormals(placePoint, normals, groups, creaseAngle);
    }

    const vertices = new Float32Array(4 * corners), cornerNormals = new Float32Array(3 * corners);
    const coordIndices = new Float32Array(corners);
    for (let k = 0; k < corners; ++k) {
      const place = placeOf[k], p = index[place];
      coordIndices[k] = p;
      if (p < points) {
        vertices[4 * k] = x[p];
        vertices[4 * k + 1] = y[p];
        vertices[4 * k + 2] = z[p];
      }
      vertices[4 * k + 3] = 1;
      cornerNormals[3 * k] = normals[3 * place];
      cornerNormals[3 * k + 1] = normals[3 * place + 1];
      cornerNormals[3 * k + 2] = normals[3 * place + 2];
    }
    const colorIndex = this._colorIndex.getValue(), colorIndexCount = this._colorIndex.length;
    const byPoint = this._colorPerVertex.getValue();
    const colorOf = k => {
      const at = byPoint ? placeOf[k] : faceOf[k];
      return at < colorIndexCount ? colorIndex[at] : byPoint ? index[at] : at;
    };
    useArrays(this, { coordIndices, vertices, normals: cornerNormals, colors: colorsOf(this.getColor(), corners, colorOf) });
  };

  // Texture coordinates from the extent, as X_ITE makes them, for the
  // geometries built here.
  const generateTexCoords = geometry.generateTexCoords;
  geometry.generateTexCoords = function () {
    if (!(this.texCoords instanceof Filled) || this.texCoords.length) return generateTexCoords.call(this);
    const { min, Sindex: s, Tindex: t, Ssize: size } = this.getTexCoordParams();
    const corner = [min.x, min.y, min.z], s0 = corner[s], t0 = corner[t];
    const vertices = this.vertices.getValue(), count = vertices.length / 4;
    const texCoords = new Float32Array(4 * count);
    for (let k = 0; k < count; ++k) {
      texCoords[4 * k] = (vertices[4 * k + s] - s0) / size;
      texCoords[4 * k + 1] = (vertices[4 * k + t] - t0) / size;
      texCoords[4 * k + 3] = 1;
    }
    this.texCoords = new Filled(texCoords);
    this.getMultiTexCoords().push(this.texCoords);
  };

  // For the tests that hold these paths to X_ITE's own.
  window.kelPage = { plainNumbers, xiteGridBuild: buildGrid, xiteFaceSetBuild: buildFaceSet };
}

(async () => {
  const X_ITE = "X_ITE.X3D-15.0.1";
  const $ = id => document.getElementById(id);
  const all = selector => Array.from(document.querySelectorAll(selector));
  const status = $("kel-status");
  const part = name => all(".kel-part").find(element => element.dataset.name === name);
  const bytesOf = element => {
    const text = atob(element.textContent);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  };
  const contentOf = element => {
    const blob = new Blob([bytesOf(element)]);
    if (!("gzip" in element.dataset)) return blob.arrayBuffer();
    return new Response(blob.stream().pipeThrough(new DecompressionStream("gzip"))).arrayBuffer();
  };
  const textOf = async element => new TextDecoder().decode(await contentOf(element));
  const addressOf = async (element, type) => URL.createObjectURL(new Blob([await contentOf(element)], { type }));
  const run = code => (0, eval)(code);

  try {
    // X_ITE keeps its settings in localStorage, which a sandboxed frame
    // refuses: there they last as long as the page.
    try {
      window.localStorage.length;
    } catch {
      const kept = new Map();
      const storage = {
        get length() { return kept.size; },
        key: i => Array.from(kept.keys())[i] ?? null,
        getItem: key => kept.get(String(key)) ?? null,
        setItem: (key, value) => void kept.set(String(key), String(value)),
        removeItem: key => void kept.delete(String(key)),
        clear: () => kept.clear(),
      };
      Object.defineProperty(window, "localStorage", { configurable: true, get: () => storage });
    }

    // X_ITE names its files after its own script's address, which an inline
    // script lacks: it is given one that is never asked for, and whatever it
    // would fetch from there is handed over from this page instead.
    Object.defineProperty(document, "currentScript", {
      configurable: true,
      get: () => ({ src: "https://x-ite.invalid/x_ite.min.js" }),
    });
    try {
      run(await textOf(part("x_ite.min.js")));
    } finally {
      delete document.currentScript;
    }
    const X3D = window[Symbol.for(X_ITE)];
    // The fonts of X_ITE's own menus: the page's font serves instead.
    for (const face of Array.from(document.fonts)) if (face.family.includes("X_ITE")) document.fonts.delete(face);

    const held = {};
    for (const element of all(".kel-part")) {
      const name = element.dataset.name;
      if (name.endsWith(".woff2")) held[name] = await addressOf(element, "font/woff2");
      else if (name.startsWith("assets/lib/")) held[name] = await addressOf(element, "text/javascript");
    }
    const anyFont = Object.keys(held).find(name => name.endsWith(".woff2"));
    X3D.URLs.getFontsURL = file => held["assets/fonts/" + file] ?? held[anyFont] ?? "data:,";
    X3D.URLs.getLibraryURL = file => held["assets/lib/" + file] ?? "data:,";
    for (const element of all(".kel-part")) if (element.dataset.name.startsWith("assets/components/")) run(await textOf(element));
    // Components are never loaded by address: the ones the scene uses ran above.
    X3D.X3DBrowser.prototype.loadComponents = async function () {};
    // Tangents serve normal maps, which these scenes never have: X_ITE would
    // work them out for every geometry, at length for a large one.
    X3D.X3DGeometryNode.prototype.generateTangents = function () {};
    speedUpLargeScenes(X3D);

    // The sky and ground as the window's view draws them: colours blended by
    // angle, the ground only as far as its last angle, rings close enough for
    // a smooth sky, and none on the pole itself, which a level camera would
    // put at infinity.
    const backgroundNode = X3D.X3DBackgroundNode.prototype;
    const buildSphere = backgroundNode.buildSphere;
    backgroundNode.getColor = (theta, colors, angles) => {
      let previous = 0;
      for (let i = 0; i < angles.length && i + 1 < colors.length; previous = angles[i++]) {
        if (theta > angles[i]) continue;
        const t = angles[i] > previous ? (theta - previous) / (angles[i] - previous) : 1;
        const [from, to] = [Array.from(colors[i]), Array.from(colors[i + 1])];
        return from.map((value, k) => value + (to[k] - value) * t);
      }
      return Array.from(colors[Math.min(angles.length, colors.length - 1)]);
    };
    backgroundNode.buildSphere = function (rings, angles, colors, bottom) {
      const ends = bottom ? rings.filter(angle => angle <= angles[angles.length - 1]) : rings;
      const dense = [];
      for (let i = 0; i + 1 < ends.length; ++i) {
        const steps = Math.ceil(Math.abs(ends[i + 1] - ends[i]) / 0.05) || 1;
        for (let k = 0; k < steps; ++k) dense.push(ends[i] + ((ends[i + 1] - ends[i]) * k) / steps);
      }
      dense.push(ends[ends.length - 1]);
      buildSphere.call(this, dense.map(angle => Math.max(angle, 1e-4)), angles, colors, bottom);
    };

    // An Anchor opens its page in a new window, or binds the viewpoint that
    // "#name" names; an address that would run code is not opened.
    X3D.Anchor.prototype.requestImmediateLoad = function () {
      const url = Array.from(this._url)[0];
      if (url === undefined) return Promise.resolve();
      if (url.startsWith("#")) {
        browser.changeViewpoint(url.slice(1));
        return Promise.resolve();
      }
      let address = null;
      try {
        address = new URL(url, document.baseURI);
      } catch {}
      if (address && ["http:", "https:", "ftp:", "mailto:", "file:"].includes(address.protocol))
        window.open(address.href, "_blank", "noopener");
      else status.textContent = "Not opened: " + url;
      return Promise.resolve();
    };

    const canvas = document.createElement("x3d-canvas");
    const browser = canvas.browser;
    const sheet = canvas.shadowRoot.querySelector("link[rel=stylesheet]");
    sheet.removeAttribute("integrity");
    sheet.removeAttribute("crossorigin");
    sheet.href = await addressOf(part("x_ite.css"), "text/css");
    canvas.setAttribute("splashScreen", "false");
    canvas.setAttribute("notifications", "false");
    $("kel-view").append(canvas);

    const scene = new DOMParser().parseFromString($("kel-scene").textContent, "application/xml");
    const textures = {};
    for (const element of all(".kel-texture")) textures[element.dataset.url] = await addressOf(element, element.dataset.type);
    // Nothing is ever fetched: an image texture and a Background's sides show
    // the images the page holds, an Anchor keeps its url for a click, every
    // other address goes, and so does a font family that is no family name.
    for (const node of scene.querySelectorAll("*")) {
      for (const name of node.getAttributeNames()) {
        if (!/^url$|Url$/.test(name) || (node.localName === "Anchor" && name === "url")) continue;
        const urls = Array.from(node.getAttribute(name).matchAll(/"((?:[^"\\]|\\.)*)"/g), m => m[1].replace(/\\(.)/g, "$1"));
        const pictures = (node.localName === "ImageTexture" && name === "url") || node.localName === "Background";
        const images = pictures ? urls.map(url => textures[url]).filter(Boolean) : [];
        if (images.length) node.setAttribute(name, images.map(url => `"${url}"`).join(" "));
        else node.removeAttribute(name);
      }
    }
    for (const style of scene.querySelectorAll("FontStyle[family]")) {
      const families = style.getAttribute("family").match(/"(SERIF|SANS|TYPEWRITER)"/g) ?? [];
      if (families.length) style.setAttribute("family", families.join(" "));
      else style.removeAttribute("family");
    }
    // A Text among a group's children is drawn as the window's view draws
    // it: a shape of its own.
    for (const text of scene.querySelectorAll("Text")) {
      if (text.parentNode.localName === "Shape") continue;
      const shape = scene.createElement("Shape");
      text.replaceWith(shape);
      text.removeAttribute("containerField");
      shape.append(text);
    }
    // A colour for every angle and one more: what the angles have no colours
    // for is left out, as the window's view does.
    const numbers = text => (text ?? "").trim().split(/[\s,]+/).filter(Boolean);
    for (const background of scene.querySelectorAll("Background")) {
      for (const side of ["sky", "ground"]) {
        const colors = numbers(background.getAttribute(side + "Color"));
        const angles = numbers(background.getAttribute(side + "Angle"));
        const count = Math.min(Math.floor(colors.length / 3), angles.length + 1);
        if (side === "ground" && !angles.length) background.removeAttribute("groundColor");
        else if (colors.length) background.setAttribute(side + "Color", colors.slice(0, count * 3).join(" "));
        if (angles.length) background.setAttribute(side + "Angle", angles.slice(0, Math.max(count - 1, 0)).join(" "));
      }
    }
    await browser.replaceWorld(await browser.importDocument(scene));

    $("kel-view-all").addEventListener("click", () => browser.viewAll());
    const layer = browser.getActiveLayer();
    const viewpoints = layer ? Array.from(layer.getUserViewpoints()) : [];
    const choice = $("kel-viewpoints");
    for (const viewpoint of viewpoints) {
      const option = document.createElement("option");
      option.textContent = viewpoint._description.getValue();
      choice.append(option);
    }
    choice.hidden = viewpoints.length === 0;
    choice.addEventListener("change", () => browser.bindViewpoint(layer, viewpoints[choice.selectedIndex]));
    // The first frame drawn: X_ITE's own word for it, or the page's next
    // frame but one where X_ITE's does not come (Firefox, a still scene).
    await Promise.race([
      browser.nextFrame(),
      new Promise(resolve => requestAnimationFrame(() => requestAnimationFrame(resolve))),
    ]);
    // For whoever waits for the picture: a mark on the page's timeline and
    // its state on the body.
    performance.mark("kel-first-frame");
    document.body.dataset.scene = "shown";
  } catch (error) {
    status.textContent = "The scene cannot be shown: " + (error?.message ?? error);
    document.body.dataset.scene = "failed";
    console.error(error);
  }
})();
