// The page's own script: hands X_ITE its files and the scene from the data
// blocks above, and gives the page its View all, its viewpoints and its links.
"use strict";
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
