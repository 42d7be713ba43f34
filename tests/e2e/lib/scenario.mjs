// Runs one scenario in a world of its own and always tears the world down; the evidence of a
// failure (screen pictures, the selection page, logs, the file tree) goes to the output folder.
import { readFile, readdir } from 'node:fs/promises';
import { test } from 'node:test';
import path from 'node:path';
import { World, eventually } from './world.mjs';

// The body gets `limit` milliseconds; the evidence and the tear-down come after that, within the
// test runner's own time-out.
export function scenario(name, body, { limit = 100000 } = {}) {
  test(name, { timeout: limit + 60000 }, async () => {
    const world = await World.create(name.replace(/[^A-Za-z0-9]+/g, '-').toLowerCase());
    let failed = true;
    let timer;
    try {
      const overdue = new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Error(`the scenario took longer than ${limit} ms`)), limit);
      });
      await Promise.race([body(world), overdue]);
      failed = false;
    } finally {
      clearTimeout(timer);
      await world.finish(failed);
    }
  });
}

// A profile as the program saves it, for scenarios that start from an existing profiles file.
export function profileFor(site, fields = {}) {
  return {
    id: fields.id ?? randomId(),
    name: fields.name ?? site.name,
    color: fields.color ?? 'blue',
    origin: site.origin,
    instanceId: fields.instanceId ?? site.instanceId,
  };
}

function randomId() {
  return [...crypto.getRandomValues(new Uint8Array(12))].map((b) => b.toString(16).padStart(2, '0')).join('');
}

export const SELECTION_TITLE = 'Verdanta – Serverauswahl';

export function serverWindowTitle(profile) {
  return `${profile.name} – ${profile.origin.replace('https://', '')} · Verdanta`;
}

// Title-bar colours of the colour names.
export const TITLE_BAR = {
  blue: [29, 78, 216],
  green: [22, 101, 52],
  red: [153, 27, 27],
  violet: [91, 33, 182],
  orange: [154, 52, 18],
  slate: [51, 65, 85],
};

// The brand colour of the pages' buttons, which the offline page's retry link wears.
// How long a user waits before answering a bar (which takes no click for 750 ms after it
// appears) or a dialog a page caused (no key for a second), a little longer than those times.
export const QUIET = { bar: 1000, dialog: 1300 };

export const BRAND = [37, 99, 235];
export const MAGENTA = [255, 0, 255]; // the test server's start page

export function windowTitled(title) {
  return (window) => window.title === title;
}

// Whether any file below a folder holds the text (cookie stores keep values in plain text).
export async function folderHolds(folder, text) {
  let entries = [];
  try {
    entries = await readdir(folder, { withFileTypes: true, recursive: true });
  } catch {
    return false;
  }
  for (const entry of entries) {
    if (!entry.isFile()) continue;
    const content = await readFile(path.join(entry.parentPath ?? entry.path, entry.name));
    if (content.includes(text)) return true;
  }
  return false;
}

export function cookieValue(header) {
  return /session=([0-9a-f]+)/.exec(header)?.[1];
}

// Clicks the middle of the area of one colour inside a window, as a user would.
export async function clickColour(display, window, colour, what) {
  // findColour answers null while the colour is not on the screen yet.
  const box = await eventually(async () => (await display.findColour(window, colour)) ?? false, what);
  await display.click(window.x + Math.round((box.left + box.right) / 2), window.y + Math.round((box.top + box.bottom) / 2));
}

// The middle of each button right of the title in the title bar, left to right: runs of other
// colours than the bar's own along its middle row, a few pixels apart at least.
export async function titleBarButtons(display, window, colour) {
  const y = window.y + 22;
  const runs = [];
  let run = null;
  for (let x = window.x + Math.round(window.width * 0.75); x < window.x + window.width - 4; x++) {
    const [r, g, b] = await display.pixel(x, y);
    const bar = r === colour[0] && g === colour[1] && b === colour[2];
    if (!bar) {
      if (run && x - run.right <= 6) run.right = x;
      else runs.push((run = { left: x, right: x }));
    }
  }
  return runs.map((found) => ({ x: Math.round((found.left + found.right) / 2), y }));
}
