"use strict";

// The mood orb: three blurred colour blobs drifting inside a shaded sphere with a soft-light core
// and a halo, in the palette of the mood. A new mood cross-fades from the look on screen over
// 1.5 s; the score sets how lively it moves. The maths is kept apart from the drawing so that it
// can be checked on its own.
const Orb = (() => {
  const fadeSeconds = 1.5;
  // A long gap between frames moves the blobs on by at most this much time.
  const longestStep = 0.1;
  // How much smaller the soft inside of the orb is drawn than it is shown, in each direction.
  const insideScale = 4;

  const colour = (hex) => [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16) / 255);
  const palette = (base, blob1, blob2, blob3, core, speed, glow) =>
    ({ base: colour(base), blobs: [colour(blob1), colour(blob2), colour(blob3)], core: colour(core), speed, glow });

  const palettes = Object.freeze({
    happy: palette("#2E2205", "#F5B83D", "#2BC0A8", "#FFD86B", "#FFF6CF", 1.0, 1.0),
    excited: palette("#2E1708", "#E0A15A", "#FF5FA2", "#FFC94A", "#FFF0E0", 1.9, 1.0),
    love: palette("#170A33", "#7B4FD8", "#E0559B", "#3BD69B", "#FFE0F4", 0.9, 0.95),
    calm: palette("#06223A", "#1FB5D6", "#3A7BFF", "#2FD3B8", "#CFF8FF", 0.6, 0.8),
    neutral: palette("#26302F", "#9FB5B0", "#C9D6D2", "#6F9690", "#F2F7F5", 0.7, 0.6),
    sad: palette("#020A0A", "#0E3B33", "#1D3F6E", "#2C5A55", "#7FA6C8", 0.45, 0.35),
    anxious: palette("#3A2005", "#E88A2A", "#F5C531", "#C7E33A", "#FFF0B0", 1.4, 0.85),
    angry: palette("#3A0508", "#E8352B", "#FF6A2A", "#B0123A", "#FFC2A8", 1.7, 1.0),
    idle: palette("#26302F", "#9FB5B0", "#C9D6D2", "#6F9690", "#F2F7F5", 0.4, 0.3),
  });

  // The palette of a mood name; the idle one for none or a name it does not know.
  function ring(mood) {
    return mood && Object.hasOwn(palettes, mood) && mood !== "idle" ? palettes[mood] : palettes.idle;
  }

  const mixNumber = (a, b, k) => a + (b - a) * k;
  const mixColour = (a, b, k) => a.map((value, i) => mixNumber(value, b[i], k));

  function mix(from, to, k) {
    const blobs = [];
    for (let i = 0; i < Math.min(from.blobs.length, to.blobs.length); i++) blobs.push(mixColour(from.blobs[i], to.blobs[i], k));
    return {
      base: mixColour(from.base, to.base, k),
      blobs,
      core: mixColour(from.core, to.core, k),
      speed: mixNumber(from.speed, to.speed, k),
      glow: mixNumber(from.glow, to.glow, k),
    };
  }

  // How far a fade that began at `changed` has come at `now` (seconds), along a smoothstep.
  function fadeWeight(changed, now) {
    const t = Math.min(Math.max((now - changed) / fadeSeconds, 0), 1);
    return t * t * (3 - 2 * t);
  }

  const energy = (score) => 0.75 + 0.5 * Math.min(Math.abs(score), 1);

  // The orb's phase: it grows with the speed and the time since the last tick, at most
  // longestStep of it; the first tick does not move it.
  class Clock {
    constructor() { this.phase = 0; this.last = null; }
    tick(now, speed) {
      if (this.last !== null) this.phase += speed * Math.min(now - this.last, longestStep);
      this.last = now;
      return this.phase;
    }
  }

  // Where everything stands in a canvas of the size at a phase.
  function layout(width, height, phase, glow, strength) {
    const c = { x: width / 2, y: height / 2 };
    const r = 0.4 * Math.min(width, height);
    const breathe = 1 + 0.025 * Math.sin(1.3 * phase);
    const blobs = [0, 1, 2].map((i) => {
      const a = 2.1 * i + (0.55 + 0.17 * i) * phase;
      return {
        x: c.x + 0.42 * r * Math.cos(a),
        y: c.y + 0.38 * r * Math.sin(1.31 * a + i),
        size: r * (1.15 + 0.15 * Math.sin(i + 0.7 * phase)),
        angle: 0.6 * a,
      };
    });
    const core = r * (0.45 + 0.05 * Math.sin(1.7 * phase)) * (0.8 + 0.25 * glow * strength);
    return { c, r, halo: 1.25 * r * breathe, blur: 0.22 * r, blobs, core };
  }

  const css = (rgb, alpha) => `rgba(${rgb.map((v) => Math.round(v * 255)).join(",")},${alpha})`;

  function circle(context, x, y, radius) {
    context.beginPath();
    context.arc(x, y, radius, 0, 2 * Math.PI);
  }

  // A canvas of the cache, cleared and sized to hold at least width x height.
  function cleared(cache, name, width, height) {
    const made = cache[name] || (cache[name] = document.createElement("canvas"));
    made.width = Math.max(1, Math.ceil(width));
    made.height = Math.max(1, Math.ceil(height));
    return made;
  }

  // What changes only with the palette or the canvas size, drawn once into small canvases that
  // each frame then places, turns and scales. A radial gradient scaled is the same gradient; the
  // halo's inner stop and a blob's blur scale with it by a few per cent, which does not show.
  // Everything inside the orb is soft, so it is drawn at a fraction of the size (insideScale) and
  // scaled up once into the orb's sharp edge.
  function drawPieces(cache, width, height, p) {
    const at = layout(width, height, 0, p.glow, 1);
    const { c, r } = at;
    // The inside covers the orb's square and one small pixel more on each side, so that scaling
    // it up reads no edge.
    const left = Math.floor((c.x - r) / insideScale) - 1;
    const top = Math.floor((c.y - r) / insideScale) - 1;
    const inside = cleared(cache, "inside", Math.ceil((c.x + r) / insideScale) + 1 - left, Math.ceil((c.y + r) / insideScale) + 1 - top);
    const centre = { x: c.x / insideScale - left, y: c.y / insideScale - top };
    const small = r / insideScale;

    const body = cleared(cache, "body", inside.width, inside.height);
    const bodyContext = body.getContext("2d");
    const mean = [0, 1, 2].map((k) => p.blobs.reduce((sum, blob) => sum + blob[k], 0) / p.blobs.length);
    const fill = bodyContext.createRadialGradient(centre.x, centre.y, 0, centre.x, centre.y, small);
    fill.addColorStop(0, css(mean, 1));
    fill.addColorStop(1, css(p.blobs[1], 1));
    bodyContext.fillStyle = fill;
    bodyContext.fillRect(0, 0, body.width, body.height);

    const rim = cleared(cache, "rim", inside.width, inside.height);
    const rimContext = rim.getContext("2d");
    const lit = { x: centre.x - 0.35 * small, y: centre.y - 0.4 * small };
    const shade = rimContext.createRadialGradient(lit.x, lit.y, 0, lit.x, lit.y, 1.6 * small);
    shade.addColorStop(0, "rgba(255,255,255,0.12)");
    shade.addColorStop(0.5, "rgba(0,0,0,0)");
    shade.addColorStop(1, "rgba(0,0,0,0.22)");
    rimContext.fillStyle = shade;
    rimContext.fillRect(0, 0, rim.width, rim.height);

    // The halo at a breath of 1 and the core at the orb's radius; a frame scales them.
    const haloRadius = at.halo;
    const halo = cleared(cache, "halo", 2 * haloRadius, 2 * haloRadius);
    const haloContext = halo.getContext("2d");
    const glow = haloContext.createRadialGradient(haloRadius, haloRadius, 0.7 * r, haloRadius, haloRadius, haloRadius);
    glow.addColorStop(0, css(p.blobs[0], 0.55 * p.glow));
    glow.addColorStop(0.5, css(p.blobs[1], 0.18 * p.glow));
    glow.addColorStop(1, css(p.blobs[1], 0));
    haloContext.fillStyle = glow;
    circle(haloContext, haloRadius, haloRadius, haloRadius);
    haloContext.fill();

    const core = cleared(cache, "core", 2 * small, 2 * small);
    const coreContext = core.getContext("2d");
    const light = coreContext.createRadialGradient(small, small, 0, small, small, small);
    light.addColorStop(0, css(p.core, 0.9 * p.glow));
    light.addColorStop(1, css(p.core, 0));
    coreContext.fillStyle = light;
    circle(coreContext, small, small, small);
    coreContext.fill();

    // Each blob blurred on its own at the inside's scale.
    const blobSize = 1.15 * r;
    const reach = blobSize / 2 + 3 * at.blur;
    const blobs = p.blobs.map((colour, i) => {
      const sprite = cleared(cache, `blob${i}`, (2 * reach) / insideScale, (2 * reach) / insideScale);
      const drawn = sprite.getContext("2d");
      drawn.filter = `blur(${at.blur / insideScale}px)`;
      drawn.fillStyle = css(colour, 0.95);
      drawn.beginPath();
      drawn.ellipse(sprite.width / 2, sprite.height / 2, blobSize / 2 / insideScale, (0.35 * blobSize) / insideScale, 0, 0, 2 * Math.PI);
      drawn.fill();
      return sprite;
    });
    return { width, height, palette: p, left, top, inside, insideContext: inside.getContext("2d"), body, rim, halo, haloRadius, core,
      coreRadius: small, blobs, blobSize };
  }

  const sameColour = (a, b) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2];
  const samePalette = (a, b) =>
    a === b || (a.glow === b.glow && sameColour(a.core, b.core) && a.blobs.every((blob, i) => sameColour(blob, b.blobs[i])));

  // How far, in device pixels, anything of the orb stands from where it stood at another layout of
  // the same size: a blob's middle or the tip of its turn or growth, the core's or the halo's rim.
  function moved(a, b) {
    let most = Math.max(Math.abs(a.core - b.core), Math.abs(a.halo - b.halo));
    a.blobs.forEach((blob, i) => {
      const other = b.blobs[i];
      most = Math.max(most, Math.hypot(blob.x - other.x, blob.y - other.y),
        Math.abs(blob.size - other.size) / 2 + (Math.abs(blob.angle - other.angle) * Math.max(blob.size, other.size)) / 2);
    });
    return most;
  }
  // A frame is drawn when something would stand at least this far (device pixels) from where the
  // last frame drawn put it: less changes the soft shapes of the orb by a level or two of colour,
  // which does not show, and a frame left as it was costs the page nothing to show.
  const visibleStep = 0.5;

  // Draws one frame into a 2D context whose units are the canvas's own, unless it would look as
  // the last one drawn does; tells whether it drew. The pieces are drawn again only when the
  // palette or the size changed, so mostly during a fade.
  function draw(context, cache, width, height, p, phase, strength) {
    let pieces = cache.pieces;
    const fresh = !pieces || pieces.width !== width || pieces.height !== height || !samePalette(pieces.palette, p);
    if (fresh) pieces = cache.pieces = drawPieces(cache, width, height, p);
    const at = layout(width, height, phase, p.glow, strength);
    if (!fresh && cache.drawn && moved(at, cache.drawn) < visibleStep) return false;
    cache.drawn = at;
    const { c, r } = at;

    // The inside, in its own small units: x / insideScale - left.
    const inside = pieces.insideContext;
    inside.setTransform(1, 0, 0, 1, 0, 0);
    inside.drawImage(pieces.body, 0, 0);
    const toInside = (x, y) => [x / insideScale - pieces.left, y / insideScale - pieces.top];
    at.blobs.forEach((blob, i) => {
      const sprite = pieces.blobs[i];
      const scale = blob.size / pieces.blobSize;
      const cos = Math.cos(blob.angle) * scale;
      const sin = Math.sin(blob.angle) * scale;
      const [x, y] = toInside(blob.x, blob.y);
      inside.setTransform(cos, sin, -sin, cos, x, y);
      inside.drawImage(sprite, -sprite.width / 2, -sprite.height / 2);
    });
    inside.setTransform(1, 0, 0, 1, 0, 0);
    const [cx, cy] = toInside(c.x, c.y);
    const core = at.core / insideScale;
    inside.globalCompositeOperation = "soft-light";
    inside.drawImage(pieces.core, cx - core, cy - core, 2 * core, 2 * core);
    inside.globalCompositeOperation = "source-over";
    inside.drawImage(pieces.rim, 0, 0);

    context.setTransform(1, 0, 0, 1, 0, 0);
    context.clearRect(0, 0, width, height);
    context.drawImage(pieces.halo, c.x - at.halo, c.y - at.halo, 2 * at.halo, 2 * at.halo);
    context.save();
    circle(context, c.x, c.y, r);
    context.clip();
    context.drawImage(pieces.inside, pieces.left * insideScale, pieces.top * insideScale,
      pieces.inside.width * insideScale, pieces.inside.height * insideScale);
    context.restore();
    return true;
  }

  // An orb on a canvas: shown(mood, score, now) gives it what to show, frame(now) draws it.
  function on(canvas) {
    const cache = { pieces: null, drawn: null };
    const counts = { frames: 0, drawn: 0 };
    // The canvas's size in device pixels, as the page lays it out; kept as it changes rather than
    // asked for on every frame, which would lay the page out again.
    const size = { width: 0, height: 0 };
    new ResizeObserver(([entry]) => {
      const exact = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
      const scale = window.devicePixelRatio || 1;
      size.width = exact ? exact.inlineSize : Math.round(entry.contentRect.width * scale);
      size.height = exact ? exact.blockSize : Math.round(entry.contentRect.height * scale);
    }).observe(canvas);
    let context = null;
    const view = { started: false, mood: null, score: 0, from: ring(null), to: ring(null), changed: -Infinity, clock: new Clock() };
    // Once a fade is over the palette is the new mood's own, not a mix of it: the pieces drawn
    // for it stay as they are.
    const paletteAt = (now) => {
      const k = fadeWeight(view.changed, now);
      return k === 1 ? view.to : mix(view.from, view.to, k);
    };
    return {
      shown(mood, score, now) {
        // The first mood shows at once; only a change fades.
        if (!view.started) {
          view.started = true;
          view.from = view.to = ring(mood);
          view.mood = mood;
        } else if (mood !== view.mood) {
          view.from = paletteAt(now);
          view.to = ring(mood);
          view.changed = now;
          view.mood = mood;
        }
        view.score = score;
      },
      paletteAt,
      frame(now) {
        const p = paletteAt(now);
        const strength = energy(view.score);
        const phase = view.clock.tick(now, p.speed * strength);
        const { width, height } = size;
        if (width === 0 || height === 0) return;
        if (canvas.width !== width) canvas.width = width;
        if (canvas.height !== height) canvas.height = height;
        context = context || canvas.getContext("2d");
        counts.frames += 1;
        if (draw(context, cache, width, height, p, phase, strength)) counts.drawn += 1;
      },
      // The frames the orb moved on in and those of them it drew.
      counts: () => ({ ...counts }),
    };
  }

  return Object.freeze({ fadeSeconds, longestStep, palettes, ring, mix, fadeWeight, energy, Clock, layout, moved, visibleStep, on });
})();
