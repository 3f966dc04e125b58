"use strict";

// The errands card: the consent to errands on the Desktop, then the switches of what the avatar
// does with the Desktop's files once it may.

const errandRows = [
  ["allowed", "Let the avatar move files on my Desktop", "Until this is on, no errand moves a file."],
  ["autoSort", "Auto sort", "Loose files are carried into Docs, Images, or Music."],
  ["manualErrands", "Manual errands", "Click an item, then double-click a spot or a folder to put it in."],
];

// How a switch shows: the ones under the consent are off and cannot be changed while it is off,
// whatever they hold for when it is given.
function errandLook(errands, name) {
  const held = name !== "allowed" && !errands.allowed;
  return { on: errands[name] && !held, held };
}

function errandRow(errands, [name, title, explanation]) {
  const look = errandLook(errands, name);
  const row = element("label", "row errand");
  row.dataset.errand = name;
  row.classList.toggle("held", look.held);
  const toggle = element("input", "toggle");
  toggle.type = "checkbox";
  toggle.setAttribute("role", "switch");
  toggle.checked = look.on;
  toggle.disabled = look.held;
  toggle.addEventListener("change", () => act("errand", { name, on: toggle.checked }));
  row.append(toggle, element("span", "title", title), element("span", "detail", explanation), element("span", "space"));
  return row;
}

function renderErrands(state) {
  const card = document.getElementById("errands");
  if (state.errands === null) {
    card.replaceChildren(element("p", "detail", "This run moves no Desktop files."));
    return;
  }
  const shown = [...card.querySelectorAll(".errand input")].map((toggle) => `${toggle.checked} ${toggle.disabled}`);
  const wanted = errandRows.map(([name]) => errandLook(state.errands, name)).map((look) => `${look.on} ${look.held}`);
  if (shown.length === wanted.length && shown.every((look, i) => look === wanted[i])) return;
  card.replaceChildren(...errandRows.map((row) => errandRow(state.errands, row)));
}

studioCards.push(renderErrands);
