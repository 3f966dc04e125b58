"use strict";

// The Mood page: the orb, the headline and the mood bar for what the mood file says, then the
// message watcher, the voice mood and the soundtrack cards. It shows the state the program
// streams; every switch and the slider send their value and show what comes back.
const Mood = (() => {
  const moods = Object.freeze({
    happy: { headline: "Confidence", icon: "sun.max.fill", weather: "golden sun", style: "bright pop and birdsong", tint: [0.96, 0.72, 0.20] },
    excited: { headline: "Excitement", icon: "sparkles", weather: "aurora", style: "upbeat dance", tint: [0.55, 0.40, 0.95] },
    love: { headline: "Sentimental", icon: "heart.fill", weather: "sunset hearts", style: "slow electric piano", tint: [0.96, 0.45, 0.62] },
    calm: { headline: "Relaxation", icon: "snowflake", weather: "light snow", style: "soft pads and a music box", tint: [0.95, 0.62, 0.70] },
    neutral: { headline: "Unfocused", icon: "cloud.fill", weather: "snowfall", style: "quiet ambient pad", tint: null },
    sad: { headline: "Sorrow", icon: "cloud.rain.fill", weather: "rain", style: "slow piano in the rain", tint: [0.35, 0.50, 0.75] },
    anxious: { headline: "Worry", icon: "cloud.fog.fill", weather: "fog", style: "uneasy pulse and gale", tint: [0.50, 0.55, 0.60] },
    angry: { headline: "Anger", icon: "cloud.bolt.rain.fill", weather: "thunderstorm", style: "intense drums and thunder", tint: [0.85, 0.25, 0.25] },
  });
  const noReading = { headline: "No reading", icon: "questionmark.circle", weather: "", style: "", tint: null };
  // Drawn in the page's own font, in text presentation.
  const glyphs = {
    "sun.max.fill": "\u2600", sparkles: "\u2726", "heart.fill": "\u2665", snowflake: "\u2744", "cloud.fill": "\u2601",
    "cloud.rain.fill": "\u2602", "cloud.fog.fill": "\u224b", "cloud.bolt.rain.fill": "\u26a1", "questionmark.circle": "?",
  };
  const grey = "rgb(142,142,147)";
  const meterWidth = 54;
  const dotSize = 8;
  const levelWidth = 90;

  const about = (mood) => (mood && Object.hasOwn(moods, mood) ? moods[mood] : noReading);
  const title = (mood) => mood.charAt(0).toUpperCase() + mood.slice(1);
  const tint = (mood) => {
    const rgb = about(mood).tint;
    return rgb ? `rgb(${rgb.map((v) => Math.round(v * 255)).join(",")})` : grey;
  };
  // A sign always and two decimals: +0.62, -0.40, +0.00.
  const signed = (score) => (score < 0 || Object.is(score, -0) ? "-" : "+") + Math.abs(score).toFixed(2);
  // Where the meter's dot stands from the track's left end; not held inside the track.
  const dotOffset = (score) => ((meterWidth - dotSize) * (score + 1)) / 2;

  const relativeFormat = new Intl.RelativeTimeFormat("en", { numeric: "always" });
  const units = [["year", 31536000], ["month", 2592000], ["week", 604800], ["day", 86400], ["hour", 3600], ["minute", 60]];
  // How long ago, in the browser's own words: "2 minutes ago", "5 seconds ago", "in 3 seconds".
  function relative(secondsAgo) {
    const size = Math.abs(secondsAgo);
    for (const [unit, seconds] of units) {
      if (size >= seconds) return relativeFormat.format(-Math.trunc(secondsAgo / seconds), unit);
    }
    return relativeFormat.format(-Math.trunc(secondsAgo), "second");
  }

  const view = { orb: null, orbShown: false, dragging: false, updated: null };
  const page = () => document.getElementById("page-mood");
  const node = (id) => document.getElementById(id);

  function icon(name, colour) {
    const made = element("span", "icon", glyphs[name] + "\ufe0e");
    made.dataset.icon = name;
    made.style.color = colour;
    return made;
  }

  function speaker(waves) {
    const svgNs = "http://www.w3.org/2000/svg";
    const svg = document.createElementNS(svgNs, "svg");
    svg.setAttribute("viewBox", "0 0 16 12");
    svg.classList.add("speaker");
    const shapes = [["path", "M1 4h3l4-3v10L4 8H1z"]];
    if (waves) shapes.push(["path", "M10 3.5q2 2.5 0 5M12 2q3.5 4 0 8M14 .5q5 5.5 0 11"]);
    for (const [kind, d] of shapes) {
      const shape = document.createElementNS(svgNs, kind);
      shape.setAttribute("d", d);
      svg.append(shape);
    }
    svg.dataset.icon = waves ? "speaker.wave.3.fill" : "speaker.fill";
    return svg;
  }

  function toggle(id, checked, enabled, onFlip) {
    const box = element("input", "toggle");
    box.type = "checkbox";
    box.id = id;
    box.checked = checked;
    box.disabled = !enabled;
    box.addEventListener("change", () => {
      const wanted = box.checked;
      // The switch shows what the program reports, which the next state brings.
      box.checked = !wanted;
      onFlip(wanted);
    });
    return box;
  }

  function renderTop(mood) {
    const shown = about(mood.mood);
    const headline = node("headline");
    headline.textContent = shown.headline;
    headline.style.color = mood.mood ? tint(mood.mood) : "";
    node("orb").setAttribute("aria-label", mood.mood ? "Mood orb: " + shown.headline : "Mood orb");

    const bar = node("mood-bar");
    const colour = tint(mood.mood);
    bar.style.setProperty("--tint", colour);
    const parts = [icon(shown.icon, colour)];
    if (!mood.mood) {
      parts.push(element("span", "name small-name", "No mood yet"),
        element("span", "hint", "Send an iMessage with the watcher running, or turn on Voice mood."));
    } else {
      const meter = element("span", "meter");
      const dot = element("span", "meter-dot");
      dot.style.left = dotOffset(mood.score) + "px";
      dot.style.background = colour;
      meter.append(dot);
      const weather = element("span", "weather", shown.weather);
      weather.title = mood.reason;
      parts.push(element("span", "name", title(mood.mood)), element("span", "score", signed(mood.score)), meter, weather,
        element("span", "space"));
      if (mood.updated !== null) parts.push(element("span", "ago"));
    }
    bar.replaceChildren(...parts);
    view.updated = mood.mood ? mood.updated : null;
    showAge();
  }

  function showAge() {
    const ago = document.querySelector("#mood-bar .ago");
    if (ago && view.updated !== null) ago.textContent = relative(Date.now() / 1000 - view.updated);
  }

  function renderWatcher(watcher, mood) {
    const card = node("imessage");
    // The mood comes only from a watcher outside Dioravel: without one the switch waits, off.
    const detail = element("span", "detail",
      !watcher.running ? "Off until an outside message watcher writes" : watcher.tracking ? "On" : "Off");
    if (!watcher.running) {
      detail.id = "watcher-note";
      detail.title = "The message watcher is a program of its own, not part of Dioravel: Dioravel does not ship or start it.";
    }
    const parts = [
      toggle("tracking", watcher.tracking && watcher.running, watcher.running, (on) => act("tracking", { on })),
      detail,
      element("span", "space"),
      element("span", "watcher-dot" + (watcher.running ? " running" : "")),
      element("span", "fine", watcher.running ? "Watcher running" : "Not running"),
    ];
    card.replaceChildren(...parts);

    const latest = node("latest");
    latest.replaceChildren();
    if (mood.text === "") return;
    latest.append(element("div", "quote", "\u201c" + mood.text + "\u201d"));
    if (mood.reason !== "") latest.append(element("div", "fine", mood.reason));
  }

  function renderVoice(voice) {
    const card = node("voice");
    const listening = voice !== null && voice.listening;
    const status = !voice || !listening ? "Off" : voice.transcript !== "" ? voice.transcript : "Listening\u2026";
    const pill = element("div", "pill row-pill");
    const words = element("span", "detail transcript");
    words.append(element("bdi", "", status));
    pill.append(toggle("listen", listening, voice !== null, (on) => act("voice", { on })), words, element("span", "space"));
    if (voice && voice.analyzing) pill.append(element("span", "spinner"));
    if (listening) {
      const meter = element("span", "level");
      const fill = element("span", "level-fill");
      fill.style.width = voice.level * levelWidth + "px";
      meter.append(fill);
      pill.append(meter);
    }
    const parts = [pill];
    if (voice && voice.mood) {
      const verdict = element("div", "verdict");
      verdict.append(element("div", "verdict-mood", title(voice.mood) + "  " + signed(voice.score)));
      if (voice.reason !== "") verdict.append(element("div", "verdict-reason", voice.reason));
      verdict.append(element("div", "fine one-line", "\u201c" + voice.lastHeard + "\u201d"));
      parts.push(verdict);
    }
    if (voice && voice.failure !== null) parts.push(element("div", "voice-failure", voice.failure));
    card.replaceChildren(...parts);
  }

  function renderSoundtrack(state) {
    const card = node("soundtrack-card");
    const present = state.soundtrack !== null && state.volume !== null;
    const play = element("label", "play");
    play.append(toggle("play", state.soundtrack === true, present, (on) => act("soundtrack", { on })), document.createTextNode("Play"));
    let slider = node("volume");
    if (!slider) {
      slider = element("input");
      slider.type = "range";
      slider.id = "volume";
      slider.min = "0";
      slider.max = "1";
      slider.step = "any";
      slider.addEventListener("pointerdown", () => { view.dragging = true; });
      slider.addEventListener("pointerup", () => { view.dragging = false; });
      slider.addEventListener("input", () => act("volume", { value: Number(slider.value) }));
    }
    slider.disabled = !(present && state.soundtrack);
    if (present && !view.dragging) slider.value = String(state.volume);
    const style = element("span", "style-line", about(state.mood.mood).style);
    card.replaceChildren(play, speaker(false), slider, speaker(true), element("span", "space"), style);
  }

  function render(state) {
    renderTop(state.mood);
    renderWatcher(state.watcher, state.mood);
    renderVoice(state.voice);
    renderSoundtrack(state);
    if (!view.orb) view.orb = Orb.on(node("orb"));
    view.orb.shown(state.mood.mood, state.mood.score, performance.now() / 1000);
    showOrb();
  }

  // The orb moves while the page shows; hidden, it costs nothing.
  function showOrb() {
    const shown = !page().hidden && !document.hidden;
    if (!view.orb || shown === view.orbShown) return;
    view.orbShown = shown;
    view.orb.visible(shown, performance.now() / 1000);
  }

  function start() {
    new MutationObserver(showOrb).observe(page(), { attributes: true, attributeFilter: ["hidden"] });
    document.addEventListener("visibilitychange", showOrb);
    setInterval(showAge, 1000);
  }

  return Object.freeze({ moods, noReading, about, title, signed, dotOffset, relative, render, start,
    // The orb of the page, once the first state has come.
    orb: () => view.orb });
})();
