"use strict";

// The world card's own parts: the live picture of a world being built at the head of the world
// row, the reference photos (picked or dropped on the prompt pill, sent to the program, which
// keeps them for the build), the photo count that removes them, and the status line's mark.

const worldCard = { picture: null };

// Pictures only, by their names, as a drop is judged; the program checks what the bytes are.
const pictureName = /\.(png|jpe?g|gif|webp|bmp|tiff?|heic|heif)$/i;
const photoLimit = 5 * 1024 * 1024;

// The failures of one batch of photos, a line each; the next action clears them.
function showPhotoFailures(lines) {
  const shown = document.getElementById("photo-failure");
  shown.replaceChildren(...lines.map((line) => element("div", "", line)));
  shown.hidden = lines.length === 0;
}

function fileBase64(file) {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result).replace(/^data:[^,]*,/, ""));
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(file);
  });
}

// One photo after another, in the order given, so that the first ones are the ones kept.
async function sendPhotos(files) {
  const failures = [];
  showPhotoFailures(failures);
  for (const file of files) {
    if (!pictureName.test(file.name)) continue;
    if (file.size > photoLimit) {
      failures.push(file.name + " is larger than 5 MB");
      continue;
    }
    let data;
    try {
      data = await fileBase64(file);
    } catch (error) {
      failures.push("Couldn't read " + file.name);
      continue;
    }
    const reply = await fetch("api/add-photo", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ name: file.name, data }),
    });
    if (!reply.ok) {
      const answer = await reply.json().catch(() => ({}));
      failures.push(answer.error || "Couldn't add " + file.name);
    }
  }
  showPhotoFailures(failures);
}

function renderBuild(state) {
  const card = document.getElementById("build-card");
  card.hidden = state.worldPreview === null;
  if (card.hidden) {
    worldCard.picture = null;
    return;
  }
  if (worldCard.picture !== state.worldPreview) {
    worldCard.picture = state.worldPreview;
    document.getElementById("build-image").src = "build-preview.png?frame=" + state.worldPreview;
  }
  document.getElementById("build-caption").textContent = state.worldStage;
}

function renderPhotos(state) {
  const chip = document.getElementById("photo-chip");
  chip.hidden = state.worldImages === 0;
  chip.replaceChildren(element("span", "symbol", "\u25a7"), element("span", "", String(state.worldImages)),
    element("span", "cross", "\u2715"));
  document.getElementById("add-photos").disabled = state.makingWorld;
}

function renderIndicator(state) {
  const indicator = document.getElementById("world-indicator");
  indicator.className = "indicator" + (state.makingWorld ? " spinner" : state.worldStatus !== null ? " done" : "");
  indicator.textContent = !state.makingWorld && state.worldStatus !== null ? "\u2714" : "";
}

function startWorldCard() {
  const files = document.getElementById("photo-files");
  document.getElementById("add-photos").addEventListener("click", () => files.click());
  files.addEventListener("change", () => {
    sendPhotos([...files.files]);
    files.value = "";
  });
  document.getElementById("photo-chip").addEventListener("click", () => act("clear-photos"));
  const pill = document.getElementById("prompt-form");
  pill.addEventListener("dragover", (event) => event.preventDefault());
  pill.addEventListener("drop", (event) => {
    event.preventDefault();
    sendPhotos([...event.dataTransfer.files]);
  });
  beforeActions.push(() => showPhotoFailures([]));
  studioCards.push((state) => {
    renderBuild(state);
    renderPhotos(state);
    renderIndicator(state);
  });
}

startWorldCard();
