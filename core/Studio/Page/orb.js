"use strict";

// The mood orb: three blurred colour blobs drifting inside a shaded sphere with a soft-light core
// and a halo, in the palette of the mood. A new mood cross-fades from the look on screen over
// 1.5 s; the score sets how lively it moves. The maths is kept apart from the drawing so that it
// can be checked on its own.
const Orb = (() => {
  const fadeSeconds = 1.5;
  // A long gap between frames moves the blobs on by at most this much time.
  const longestStep = 0.1;
  // How much smaller the blurred blobs' layer is than the orb's canvas, in each direction.
  const layerScale = 4;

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

  // Draws one frame into a 2D context whose units are the canvas's own.
  function draw(context, scratch, width, height, p, phase, strength) {
    const at = layout(width, height, phase, p.glow, strength);
    const { c, r } = at;
    context.clearRect(0, 0, width, height);

    const halo = context.createRadialGradient(c.x, c.y, 0.7 * r, c.x, c.y, at.halo);
    halo.addColorStop(0, css(p.blobs[0], 0.55 * p.glow));
    halo.addColorStop(0.5, css(p.blobs[1], 0.18 * p.glow));
    halo.addColorStop(1, css(p.blobs[1], 0));
    context.fillStyle = halo;
    circle(context, c.x, c.y, at.halo);
    context.fill();

    context.save();
    circle(context, c.x, c.y, r);
    context.clip();
    const mean = [0, 1, 2].map((k) => p.blobs.reduce((sum, blob) => sum + blob[k], 0) / p.blobs.length);
    const body = context.createRadialGradient(c.x, c.y, 0, c.x, c.y, r);
    body.addColorStop(0, css(mean, 1));
    body.addColorStop(1, css(p.blobs[1], 1));
    context.fillStyle = body;
    context.fillRect(c.x - r, c.y - r, 2 * r, 2 * r);

    // The blobs are drawn sharp on a layer of their own, which is then blurred as a whole. The
    // blur leaves no detail finer than itself, so the layer is a quarter of the size: a
    // sixteenth of the work, and the same picture once scaled back up.
    const layer = scratch.sharp.getContext("2d");
    layer.setTransform(1, 0, 0, 1, 0, 0);
    layer.clearRect(0, 0, scratch.sharp.width, scratch.sharp.height);
    layer.scale(1 / layerScale, 1 / layerScale);
    at.blobs.forEach((blob, i) => {
      layer.save();
      layer.translate(blob.x, blob.y);
      layer.rotate(blob.angle);
      layer.fillStyle = css(p.blobs[i], 0.95);
      layer.beginPath();
      layer.ellipse(0, 0, blob.size / 2, 0.35 * blob.size, 0, 0, 2 * Math.PI);
      layer.fill();
      layer.restore();
    });
    const blurred = scratch.blurred.getContext("2d");
    blurred.clearRect(0, 0, scratch.blurred.width, scratch.blurred.height);
    blurred.filter = `blur(${at.blur / layerScale}px)`;
    blurred.drawImage(scratch.sharp, 0, 0);
    blurred.filter = "none";
    context.drawImage(scratch.blurred, 0, 0, scratch.blurred.width * layerScale, scratch.blurred.height * layerScale);

    const core = context.createRadialGradient(c.x, c.y, 0, c.x, c.y, at.core);
    core.addColorStop(0, css(p.core, 0.9 * p.glow));
    core.addColorStop(1, css(p.core, 0));
    context.globalCompositeOperation = "soft-light";
    context.fillStyle = core;
    circle(context, c.x, c.y, at.core);
    context.fill();
    context.globalCompositeOperation = "source-over";

    const rim = context.createRadialGradient(c.x - 0.35 * r, c.y - 0.4 * r, 0, c.x - 0.35 * r, c.y - 0.4 * r, 1.6 * r);
    rim.addColorStop(0, "rgba(255,255,255,0.12)");
    rim.addColorStop(0.5, "rgba(0,0,0,0)");
    rim.addColorStop(1, "rgba(0,0,0,0.22)");
    context.fillStyle = rim;
    context.fillRect(c.x - r, c.y - r, 2 * r, 2 * r);
    context.restore();
  }

  // An orb on a canvas: shown(mood, score, now) gives it what to show, frame(now) draws it.
  function on(canvas) {
    const scratch = { sharp: document.createElement("canvas"), blurred: document.createElement("canvas") };
    const view = { started: false, mood: null, score: 0, from: ring(null), to: ring(null), changed: -Infinity, clock: new Clock() };
    const paletteAt = (now) => mix(view.from, view.to, fadeWeight(view.changed, now));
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
        const scale = window.devicePixelRatio || 1;
        const width = Math.round(canvas.clientWidth * scale);
        const height = Math.round(canvas.clientHeight * scale);
        if (width === 0 || height === 0) return;
        const sizes = [[canvas, width, height], [scratch.sharp, Math.ceil(width / layerScale), Math.ceil(height / layerScale)],
          [scratch.blurred, Math.ceil(width / layerScale), Math.ceil(height / layerScale)]];
        for (const [sized, w, h] of sizes) {
          if (sized.width !== w) sized.width = w;
          if (sized.height !== h) sized.height = h;
        }
        draw(canvas.getContext("2d"), scratch, width, height, p, phase, strength);
      },
    };
  }

  return Object.freeze({ fadeSeconds, longestStep, palettes, ring, mix, fadeWeight, energy, Clock, layout, on });
})();
