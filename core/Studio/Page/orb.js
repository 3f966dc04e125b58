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
  // The orb shows at most this many frames a second, like the wallpaper.
  const frameSeconds = 1 / 30;
  // The browser plays the orb's motion a stretch of this many frames at a time.
  const stretchFrames = 600;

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

  // Where everything stands in an orb of the size at a phase.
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

  // A canvas made to hold at least width x height pixels, cleared.
  function sized(canvas, width, height) {
    canvas.width = Math.max(1, Math.ceil(width));
    canvas.height = Math.max(1, Math.ceil(height));
    return canvas;
  }

  // Lays an element out at a box given in device pixels.
  function place(element, left, top, width, height, pixelRatio) {
    const style = element.style;
    style.left = `${left / pixelRatio}px`;
    style.top = `${top / pixelRatio}px`;
    style.width = `${width / pixelRatio}px`;
    style.height = `${height / pixelRatio}px`;
  }

  // The orb's elements: the halo under a ball clipped to the orb's circle by the page's style,
  // which holds the body, the three blobs, the core and over them the highlight and shaded rim.
  // Each is drawn once for a palette and a size; a frame only moves, turns and scales them.
  function parts(element) {
    const made = (tag, name) => Object.assign(document.createElement(tag), { className: name });
    const halo = made("canvas", "orb-halo");
    const ball = made("div", "orb-ball");
    const body = made("canvas", "orb-body");
    const blobs = [0, 1, 2].map(() => made("canvas", "orb-blob"));
    const core = made("canvas", "orb-core");
    const rim = made("canvas", "orb-rim");
    ball.append(body, ...blobs, core, rim);
    element.replaceChildren(halo, ball);
    return { halo, ball, body, blobs, core, rim };
  }

  // Lays the elements out for an orb of width x height device pixels and draws the rim.
  function fit(elements, width, height, pixelRatio) {
    const { c, r } = layout(width, height, 0, 0, 0);
    place(elements.ball, c.x - r, c.y - r, 2 * r, 2 * r, pixelRatio);
    // The body covers the orb and one of its own pixels more on each side, so that scaling it
    // up reads no edge.
    const across = Math.ceil((2 * r) / insideScale) + 2;
    sized(elements.body, across, across);
    const shown = across * insideScale;
    place(elements.body, r - shown / 2, r - shown / 2, shown, shown, pixelRatio);
    // The core at the orb's radius; its motion scales it.
    place(elements.core, 0, 0, 2 * r, 2 * r, pixelRatio);

    const rim = sized(elements.rim, 2 * r, 2 * r);
    place(rim, 0, 0, rim.width, rim.height, pixelRatio);
    const rimContext = rim.getContext("2d");
    const lit = { x: 0.65 * r, y: 0.6 * r };
    const shade = rimContext.createRadialGradient(lit.x, lit.y, 0, lit.x, lit.y, 1.6 * r);
    shade.addColorStop(0, "rgba(255,255,255,0.12)");
    shade.addColorStop(0.5, "rgba(0,0,0,0)");
    shade.addColorStop(1, "rgba(0,0,0,0.22)");
    rimContext.fillStyle = shade;
    rimContext.fillRect(0, 0, rim.width, rim.height);

    // The halo at a breath of 1; its motion scales it.
    const haloRadius = 1.25 * r;
    const halo = sized(elements.halo, 2 * haloRadius, 2 * haloRadius);
    place(halo, c.x - halo.width / 2, c.y - halo.height / 2, halo.width, halo.height, pixelRatio);
    return { width, height, pixelRatio, c, r, across, haloRadius, blobSize: 1.15 * r };
  }

  // What changes only with the palette or the size: the halo, and the body, blobs and core in the
  // inside's small pixels. A radial gradient scaled is the same gradient; a blob's blur scales with
  // it by a few per cent, which does not show.
  function drawPieces(elements, fitted, p) {
    const { r, haloRadius, across, blobSize } = fitted;
    const halo = elements.halo;
    const haloContext = halo.getContext("2d");
    const middle = halo.width / 2;
    haloContext.clearRect(0, 0, halo.width, halo.height);
    const glow = haloContext.createRadialGradient(middle, middle, 0.7 * r, middle, middle, haloRadius);
    glow.addColorStop(0, css(p.blobs[0], 0.55 * p.glow));
    glow.addColorStop(0.5, css(p.blobs[1], 0.18 * p.glow));
    glow.addColorStop(1, css(p.blobs[1], 0));
    haloContext.fillStyle = glow;
    circle(haloContext, middle, middle, haloRadius);
    haloContext.fill();

    const centre = across / 2;
    const small = r / insideScale;
    const bodyContext = elements.body.getContext("2d");
    const mean = [0, 1, 2].map((k) => p.blobs.reduce((sum, blob) => sum + blob[k], 0) / p.blobs.length);
    const fill = bodyContext.createRadialGradient(centre, centre, 0, centre, centre, small);
    fill.addColorStop(0, css(mean, 1));
    fill.addColorStop(1, css(p.blobs[1], 1));
    bodyContext.fillStyle = fill;
    bodyContext.fillRect(0, 0, across, across);

    const core = sized(elements.core, 2 * small, 2 * small);
    const coreContext = core.getContext("2d");
    const light = coreContext.createRadialGradient(small, small, 0, small, small, small);
    light.addColorStop(0, css(p.core, 0.9 * p.glow));
    light.addColorStop(1, css(p.core, 0));
    coreContext.fillStyle = light;
    circle(coreContext, small, small, small);
    coreContext.fill();

    // Each blob blurred on its own, at its size at a growth of 1.
    const blur = 0.22 * r;
    const reach = (blobSize / 2 + 3 * blur) / insideScale;
    p.blobs.forEach((colour, i) => {
      const sprite = sized(elements.blobs[i], 2 * reach, 2 * reach);
      // Centred on the orb's middle, from where a frame moves it.
      place(sprite, r - reach * insideScale, r - reach * insideScale, 2 * reach * insideScale, 2 * reach * insideScale, fitted.pixelRatio);
      const drawn = sprite.getContext("2d");
      drawn.filter = `blur(${blur / insideScale}px)`;
      drawn.fillStyle = css(colour, 0.95);
      drawn.beginPath();
      drawn.ellipse(reach, reach, blobSize / 2 / insideScale, (0.35 * blobSize) / insideScale, 0, 0, 2 * Math.PI);
      drawn.fill();
    });
  }

  // How the orb's layout places each moving element: a transform for each.
  function motions(elements, fitted) {
    const { c, r, pixelRatio } = fitted;
    const px = (value) => `${value / pixelRatio}px`;
    return [
      { element: elements.halo, at: (at) => `scale(${at.halo / fitted.haloRadius})` },
      ...elements.blobs.map((element, i) => ({
        element,
        at: (at) => {
          const blob = at.blobs[i];
          return `translate(${px(blob.x - c.x)}, ${px(blob.y - c.y)}) rotate(${blob.angle}rad) scale(${blob.size / fitted.blobSize})`;
        },
      })),
      { element: elements.core, at: (at) => `scale(${at.core / r})` },
    ];
  }

  const sameColour = (a, b) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2];
  const samePalette = (a, b) =>
    a === b || (a.glow === b.glow && sameColour(a.core, b.core) && a.blobs.every((blob, i) => sameColour(blob, b.blobs[i])));

  // An orb in an element: shown(mood, score, now) gives it what to show, visible(on, now) starts
  // and stops it with the page. Between fades the browser plays the orb's frames, laid out ahead
  // for a stretch of frames from the phase at the mood's pace, so the page does nothing while the
  // orb moves; during a fade the page draws each frame itself on the orb's clock.
  function on(element) {
    // The element's size in device pixels, as the page lays it out; kept as it changes rather
    // than asked for on every frame, which would lay the page out again.
    const size = { width: 0, height: 0, pixelRatio: 1 };
    let elements = null;
    let fitted = null;
    let moving = [];
    // The palette the pieces were last drawn in.
    let drawnIn = null;
    let framesDrawn = 0;
    const view = { started: false, mood: null, score: 0, from: ring(null), to: ring(null), changed: -Infinity, clock: new Clock() };
    // Whether the page shows the orb, the stretch the browser plays (none while the clock holds
    // the phase), and the timer of a fade's next frame.
    const run = { visible: false, stretch: null, timer: 0, due: 0 };

    // Once a fade is over the palette is the new mood's own, not a mix of it: the pieces drawn
    // for it stay as they are.
    const paletteAt = (now) => {
      const k = fadeWeight(view.changed, now);
      return k === 1 ? view.to : mix(view.from, view.to, k);
    };
    const fading = (now) => fadeWeight(view.changed, now) < 1;

    // Makes the elements and pieces match the size and the palette; false while the page has not
    // laid the orb out.
    function refresh(p) {
      const { width, height, pixelRatio } = size;
      if (width === 0 || height === 0) return false;
      elements = elements || parts(element);
      if (!fitted || fitted.width !== width || fitted.height !== height || fitted.pixelRatio !== pixelRatio) {
        fitted = fit(elements, width, height, pixelRatio);
        moving = motions(elements, fitted);
        drawnIn = null;
      }
      if (!drawnIn || !samePalette(drawnIn, p)) drawPieces(elements, fitted, p);
      drawnIn = p;
      return true;
    }

    const layoutAt = (phase, glow, strength) => layout(fitted.width, fitted.height, phase, glow, strength);

    // The phase of the frame the browser shows while it plays a stretch, else the clock's.
    function shownPhase() {
      const stretch = run.stretch;
      if (!stretch) return view.clock.phase;
      const frames = Math.min(Math.floor(stretch.animations[0].currentTime / (frameSeconds * 1000)), stretchFrames);
      return stretch.phase + stretch.pace * frames * frameSeconds;
    }

    function show(at) {
      for (const motion of moving) motion.element.style.transform = motion.at(at);
    }

    // Stops the browser's stretch at the frame it shows; the clock goes on from there.
    function hold(now) {
      const stretch = run.stretch;
      if (!stretch) return;
      view.clock.phase = shownPhase();
      view.clock.last = now;
      run.stretch = null;
      show(layoutAt(view.clock.phase, stretch.glow, stretch.strength));
      for (const animation of stretch.animations) animation.cancel();
    }

    // Lays out the next stretch of frames from the clock's phase at the mood's own pace and lets
    // the browser play it; when it ends, the next follows.
    function play(now) {
      hold(now);
      const strength = energy(view.score);
      const pace = view.to.speed * strength;
      const phase = view.clock.tick(now, pace);
      if (!refresh(view.to)) return;
      const glow = view.to.glow;
      const layouts = Array.from({ length: stretchFrames + 1 }, (_, k) => layoutAt(phase + pace * k * frameSeconds, glow, strength));
      const animations = moving.map((motion) => motion.element.animate(
        layouts.map((at, k) => ({ offset: k / stretchFrames, transform: motion.at(at), easing: "step-end" })),
        { duration: stretchFrames * frameSeconds * 1000, fill: "forwards" }));
      run.stretch = { phase, pace, glow, strength, animations };
      animations[0].onfinish = () => play(performance.now() / 1000);
    }

    // One frame drawn by the page on the orb's clock.
    function frame(now) {
      hold(now);
      const p = paletteAt(now);
      const strength = energy(view.score);
      const phase = view.clock.tick(now, p.speed * strength);
      if (!refresh(p)) return;
      show(layoutAt(phase, p.glow, strength));
      framesDrawn += 1;
    }

    // The fade's frames, each drawn by a timer when it is due, until the fade is over and the
    // browser plays the orb again.
    function fadeFrames() {
      if (run.timer !== 0) return;
      run.due = performance.now();
      const step = () => {
        run.timer = 0;
        const now = performance.now();
        frame(now / 1000);
        if (!fading(now / 1000)) {
          play(now / 1000);
          return;
        }
        run.due += frameSeconds * 1000;
        if (run.due < now) run.due = now + frameSeconds * 1000;
        run.timer = setTimeout(step, run.due - now);
      };
      run.timer = setTimeout(step, 0);
    }

    // Starts the orb as the page shows it, or stops it.
    function visible(on, now) {
      run.visible = on;
      if (!on) {
        clearTimeout(run.timer);
        run.timer = 0;
        hold(now);
      } else if (fading(now)) {
        fadeFrames();
      } else {
        play(now);
      }
    }

    new ResizeObserver(([entry]) => {
      size.pixelRatio = window.devicePixelRatio || 1;
      size.width = Math.round(entry.contentRect.width * size.pixelRatio);
      size.height = Math.round(entry.contentRect.height * size.pixelRatio);
      const now = performance.now() / 1000;
      if (run.visible && !fading(now)) play(now);
    }).observe(element);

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
        const rescored = score !== view.score;
        view.score = score;
        if (!run.visible) return;
        if (fading(now)) {
          hold(now);
          fadeFrames();
        } else if (rescored) {
          play(now);
        }
      },
      visible,
      paletteAt,
      frame,
      // The phase the orb shows.
      phase: shownPhase,
      // How many frames the page has drawn itself.
      framesDrawn: () => framesDrawn,
    };
  }

  return Object.freeze({ fadeSeconds, longestStep, frameSeconds, stretchFrames, palettes, ring, mix, fadeWeight, energy, Clock, layout, on });
})();
