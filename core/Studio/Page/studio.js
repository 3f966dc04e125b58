"use strict";

// The studio page: it shows the state the program streams and sends every action as JSON.
// It keeps no state of its own beyond the shown page and the key row being edited.

const view = { state: null, editing: null, failure: null, drafts: {} };
// The cards kept in files of their own: each is called with every state.
const studioCards = [];
// Called before every action the page sends: a card's failure line about the last one goes.
const beforeActions = [];

function element(tag, className, text) {
  const made = document.createElement(tag);
  if (className) made.className = className;
  if (text !== undefined) made.textContent = text;
  return made;
}

async function act(action, body) {
  for (const clear of beforeActions) clear();
  const reply = await fetch("api/" + action, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body || {}),
  });
  return reply.ok ? reply.json() : {};
}

function showPage(page) {
  for (const tab of document.querySelectorAll(".switch button")) {
    const chosen = tab.dataset.page === page;
    tab.setAttribute("aria-selected", String(chosen));
    document.getElementById("page-" + tab.dataset.page).hidden = !chosen;
  }
}

function closeMenu() {
  document.getElementById("menu").hidden = true;
}

function openMenu(event, entries) {
  event.preventDefault();
  const menu = document.getElementById("menu");
  menu.replaceChildren();
  if (entries.length === 0) {
    closeMenu();
    return;
  }
  for (const [title, run] of entries) {
    const item = element("li", "", title);
    item.addEventListener("click", () => { closeMenu(); run(); });
    menu.append(item);
  }
  menu.hidden = false;
  // Opened near the window's right or bottom edge, the menu opens to the left or upward.
  const margin = 4;
  const left = Math.min(event.clientX, window.innerWidth - menu.offsetWidth - margin);
  const top = Math.min(event.clientY, window.innerHeight - menu.offsetHeight - margin);
  menu.style.left = Math.max(left, margin) + "px";
  menu.style.top = Math.max(top, margin) + "px";
}

function renderWorlds(state) {
  const row = document.getElementById("worlds");
  const pills = state.worlds.map((world) => {
    const pill = element("button", "world" + (world.showing ? " showing" : ""));
    pill.type = "button";
    pill.dataset.id = world.id;
    const picture = element("div", "picture");
    const image = element("img");
    image.alt = "";
    image.src = "preview/" + encodeURIComponent(world.id) + ".png";
    picture.append(image, element("div", "ring"));
    const label = element("div", "label", world.name);
    if (world.showing) label.append(element("span", "badge", "Showing"));
    pill.append(picture, label);
    if (world.about !== "") {
      pill.append(element("div", "about", world.about));
      pill.title = world.about;
    }
    pill.addEventListener("click", () => act("select-world", { id: world.id }));
    pill.addEventListener("contextmenu", (event) =>
      openMenu(event, world.made ? [["Delete " + world.name, () => act("delete-world", { id: world.id })]] : []));
    return pill;
  });
  // Pictures already loaded stay: only pills whose world or mark changed are replaced.
  const same = row.children.length === pills.length &&
    pills.every((pill, i) => row.children[i].dataset.id === pill.dataset.id && row.children[i].className === pill.className);
  if (!same) row.replaceChildren(...pills);
  showOverflow();
}

// The world row scrolls sideways: a vertical wheel moves it too, and an edge that hides more
// worlds fades out.
function showOverflow() {
  const row = document.querySelector(".worlds");
  row.classList.toggle("more-left", row.scrollLeft > 1);
  row.classList.toggle("more-right", row.scrollLeft + row.clientWidth < row.scrollWidth - 1);
}

function scrollWorldsByWheel(event) {
  const row = event.currentTarget;
  if (event.deltaY === 0 || Math.abs(event.deltaX) > Math.abs(event.deltaY) || row.scrollWidth <= row.clientWidth) return;
  const before = row.scrollLeft;
  row.scrollLeft += event.deltaY;
  if (row.scrollLeft !== before) event.preventDefault();
}

// The program behind the page has quit (its event stream closed): nothing here works any more.
function programGone(gone) {
  document.body.classList.toggle("program-gone", gone);
  document.getElementById("gone").hidden = !gone;
  document.getElementById("scroller").inert = gone;
}

function renderNewWorld(state) {
  const prompt = document.getElementById("prompt");
  if (document.activeElement !== prompt) prompt.value = state.worldPrompt;
  prompt.disabled = state.makingWorld;
  prompt.placeholder = state.worldImages > 0 ? "Optional: what to add or change" : "A misty pine forest on a lake shore";
  const typed = prompt.value.trim() !== "";
  document.getElementById("make").disabled = state.makingWorld || !(typed || state.worldImages > 0);
  prompt.maxLength = state.promptLimit;
  const status = document.getElementById("world-status");
  const model = state.modelStatus.charAt(0).toUpperCase() + state.modelStatus.slice(1);
  status.textContent = prompt.value.length >= state.promptLimit
    ? "A description holds at most " + state.promptLimit + " characters: the rest was left out."
    : state.worldStatus !== null ? state.worldStatus : "Describe a place and press the arrow. " + model + ".";
}

function renderSetup(state) {
  const card = document.getElementById("setup");
  if (state.setup.length === 0) {
    card.replaceChildren(element("p", "detail", "Checking..."));
    return;
  }
  card.replaceChildren(...state.setup.map((check) => {
    const row = element("div", "row");
    row.dataset.check = check.id;
    row.append(element("span", "icon " + (check.ok ? "ok" : "bad"), check.ok ? "\u2714" : "\u26a0"),
      element("span", "title", check.title), element("span", "detail", check.detail));
    return row;
  }));
}

function keyRow(key) {
  const row = element("div", "row");
  row.dataset.key = key.name;
  row.append(element("span", "icon" + (key.origin === "missing" ? "" : " ok"), key.origin === "missing" ? "\u26bf" : "\u2714"),
    element("span", "title", key.title));
  if (view.editing === key.name) {
    const field = element("input");
    field.type = "password";
    field.placeholder = key.name;
    field.value = view.drafts[key.name] || "";
    field.addEventListener("input", () => { view.drafts[key.name] = field.value; });
    field.addEventListener("keydown", (event) => { if (event.key === "Enter") commit(key.name); });
    const save = element("button", "", "Save");
    save.addEventListener("click", () => commit(key.name));
    const cancel = element("button", "", "Cancel");
    cancel.addEventListener("click", () => { view.editing = null; delete view.drafts[key.name]; renderKeys(); });
    row.append(field, save, cancel);
    setTimeout(() => field.focus(), 0);
    return row;
  }
  const where = key.origin === "missing" ? "" : key.origin === "elsewhere"
    ? " \u00b7 found in " + key.place + "; a key added here comes first" : " \u00b7 in " + key.place;
  const detail = element("span", "detail", key.use + where);
  detail.title = key.use + where;
  row.append(detail, element("span", "space"));
  if (key.origin !== "environment") {
    const edit = element("button", "", key.origin === "missing" ? "Add key" : "Replace");
    edit.addEventListener("click", () => { view.editing = key.name; view.failure = null; renderKeys(); });
    row.append(edit);
  }
  if (key.origin === "file") {
    const remove = element("button", "", "Remove");
    remove.addEventListener("click", () => store(key.name, ""));
    row.append(remove);
  }
  return row;
}

function commit(name) {
  const text = (view.drafts[name] || "").trim();
  if (text === "") {
    view.editing = null;
    renderKeys();
    return;
  }
  store(name, text);
}

async function store(name, value) {
  const reply = await act(value === "" ? "remove-key" : "save-key", value === "" ? { name } : { name, value });
  view.failure = reply.failure || null;
  delete view.drafts[name];
  view.editing = null;
  renderKeys();
}

function renderKeys() {
  const state = view.state;
  if (!state) return;
  const card = document.getElementById("keys");
  const parts = state.keys.map(keyRow);
  if (view.failure) parts.push(element("div", "failure", view.failure));
  parts.push(element("div", "fine", "Keys added here are saved in " + state.keyFile +
    ". Without a key, those features use on-device fallbacks or stay off."));
  card.replaceChildren(...parts);
}

function render(state) {
  if (view.state === null) performance.mark("first-state");
  view.state = state;
  document.body.dataset.version = state.version;
  document.getElementById("names").textContent = state.showingNames;
  renderWorlds(state);
  renderNewWorld(state);
  renderSetup(state);
  if (view.editing === null) renderKeys();
  Mood.render(state);
  for (const card of studioCards) card(state);
}

// The description as typed goes to the program one request at a time, the latest text last:
// requests sent side by side may arrive in another order, and an older text would then stay.
const promptSender = { sending: false, changed: false };

async function sendPrompt(prompt) {
  promptSender.changed = true;
  if (promptSender.sending) return;
  promptSender.sending = true;
  try {
    while (promptSender.changed) {
      promptSender.changed = false;
      await act("prompt", { text: prompt.value });
    }
  } finally {
    promptSender.sending = false;
  }
}

function start() {
  for (const tab of document.querySelectorAll(".switch button"))
    tab.addEventListener("click", () => showPage(tab.dataset.page));
  document.addEventListener("click", closeMenu);
  const prompt = document.getElementById("prompt");
  prompt.addEventListener("input", () => {
    sendPrompt(prompt);
    if (view.state) renderNewWorld(view.state);
  });
  document.getElementById("prompt-form").addEventListener("submit", (event) => {
    event.preventDefault();
    act("make-world", { text: prompt.value });
  });
  Mood.start();
  const worlds = document.querySelector(".worlds");
  worlds.addEventListener("wheel", scrollWorldsByWheel, { passive: false });
  worlds.addEventListener("scroll", showOverflow);
  window.addEventListener("resize", showOverflow);
  const events = new EventSource("events");
  events.addEventListener("state", (event) => {
    programGone(false);
    render(JSON.parse(event.data));
  });
  events.addEventListener("error", () => programGone(true));
}

// The cards of the scripts after this one join studioCards as they run; a state that arrived
// before the last of them ran would never be shown on its card.
document.addEventListener("DOMContentLoaded", start);
