"use strict";

// The classes card: a schedule picture sent to the program to be read into courses, Organize,
// which puts each course folder on its building, the status line, and the last run's report.

function showScheduleFailure(text) {
  const line = document.getElementById("schedule-failure");
  line.textContent = text || "";
  line.hidden = !text;
}

async function sendSchedule(file) {
  showScheduleFailure(null);
  if (file.size > photoLimit) {
    showScheduleFailure(file.name + " is larger than 5 MB");
    return;
  }
  let data;
  try {
    data = await fileBase64(file);
  } catch (error) {
    showScheduleFailure("Couldn't read " + file.name);
    return;
  }
  const reply = await fetch("api/schedule", {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ name: file.name, data }),
  });
  if (!reply.ok) {
    const answer = await reply.json().catch(() => ({}));
    showScheduleFailure(answer.error || "Couldn't send " + file.name);
  }
}

function renderClasses(state) {
  const noCourses = state.courses === 0;
  const upload = document.getElementById("schedule-button");
  upload.textContent = noCourses ? "Upload schedule" : "New schedule";
  upload.disabled = state.readingSchedule;
  document.getElementById("organize").disabled = noCourses || state.readingSchedule || state.organizing;
  document.getElementById("schedule-spinner").hidden = !state.readingSchedule && !state.organizing;
  document.getElementById("schedule-status").textContent = state.scheduleStatus;
  document.getElementById("schedule-explain").hidden = !noCourses;
  const report = document.getElementById("organize-lines");
  report.replaceChildren(...state.organizeLines.map((line) => element("li", "", line)));
  report.hidden = state.organizeLines.length === 0;
}

function startClassesCard() {
  const file = document.getElementById("schedule-file");
  document.getElementById("schedule-button").addEventListener("click", () => file.click());
  file.addEventListener("change", () => {
    if (file.files.length > 0) sendSchedule(file.files[0]);
    file.value = "";
  });
  document.getElementById("organize").addEventListener("click", () => act("organize"));
  studioCards.push(renderClasses);
}

startClassesCard();
