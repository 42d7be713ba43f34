// Downloads from a hostile server page: nothing is written without the save dialog, a frame of
// another origin gets no dialog at all, and a file that exists survives unless the user agreed to
// replace it. The dialog is a real window on the display, answered with the keyboard.
import assert from 'node:assert/strict';
import { mkdir, readFile, readdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { KEYS } from '../lib/display.mjs';
import { QUIET, clickColour, profileFor, scenario, serverWindowTitle, windowTitled } from '../lib/scenario.mjs';
import { eventually, sleep } from '../lib/world.mjs';

const DIALOG = windowTitled('Download speichern');
const ATTACHMENT = 'Bericht vom Server\n';
const NOTE = 'Notiz vom Server\n';
const OWN = 'Meine eigene Datei\n\u0000\u00ff';

// Wide blocks of one colour each, which the scenario finds on the screen and clicks.
const SERVER_ATTACHMENT = [255, 0, 0];
const SERVER_NOTE = [0, 160, 0];
const FRAME_ATTACHMENT = [0, 0, 255];
const FRAME_NOTE = [255, 200, 0];

function block(colour, attributes, label) {
  return `<a ${attributes} style="display:block;height:90px;background:rgb(${colour.join(',')})">${label}</a>`;
}

function downloadPage(attachmentColour, noteColour, extra = '') {
  return `<!doctype html><html><head><meta charset="utf-8"></head><body style="margin:0">
${block(attachmentColour, 'href="/attachment"', 'Anhang')}
${block(noteColour, 'href="/note" download="Notiz.txt" onclick="fetch(\'/clicked-note\')"', 'Notiz')}${extra}</body></html>`;
}

function serveDownloads(site, attachmentColour, noteColour, extra) {
  site.pages.set('/', { type: 'text/html; charset=utf-8', body: downloadPage(attachmentColour, noteColour, extra) });
  site.pages.set('/attachment', {
    type: 'application/octet-stream',
    body: ATTACHMENT,
    headers: { 'Content-Disposition': 'attachment; filename="../../Bericht.txt"' },
  });
  site.pages.set('/note', { type: 'text/plain; charset=utf-8', body: NOTE });
}

async function downloadFolderEntries(folder) {
  return (await readdir(folder)).sort();
}

scenario('downloads need the save dialog', async (world) => {
  const downloads = path.join(world.home, 'Downloads');
  await mkdir(downloads, { recursive: true });
  await writeFile(path.join(world.configHome, 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n');
  const existing = path.join(downloads, 'Bericht.txt');
  await writeFile(existing, OWN);
  const untouched = async (what) => {
    assert.deepEqual(await downloadFolderEntries(downloads), ['Bericht.txt'], what);
    assert.equal(await readFile(existing, 'utf8'), OWN, what);
  };

  serveDownloads(world.mainSite, SERVER_ATTACHMENT, SERVER_NOTE,
    '<iframe src="https://other.example/" style="width:100%;height:220px;border:0"></iframe>');
  serveDownloads(world.otherSite, FRAME_ATTACHMENT, FRAME_NOTE);
  const profile = profileFor(world.mainSite, { name: 'Büro' });
  await world.writeProfiles([profile]);
  await world.start();
  const isServerWindow = windowTitled(serverWindowTitle(profile));
  await world.display.waitForWindow(isServerWindow, 'of the profile');
  await world.server.waitForRequest((r) => r.host === 'other.example' && r.path === '/', 'the foreign frame');
  const window = async () => (await world.display.windows()).find(isServerWindow);
  await world.checkpoint('page');

  // The foreign frame tries both ways (its server sees the attachment's request, and the note
  // link tells it of the click), but no dialog and no file follow.
  for (const [colour, target] of [[FRAME_ATTACHMENT, '/attachment'], [FRAME_NOTE, '/clicked-note']]) {
    const since = world.server.log.length;
    await clickColour(world.display, await window(), colour, `the frame's link to ${target}`);
    await world.server.waitForRequest((r) => r.host === 'other.example' && r.path === target, `the frame's ${target}`, { since });
    await sleep(1500);
    assert.equal((await world.display.windows()).some(DIALOG), false, `no dialog for the frame's ${target}`);
    await untouched(`nothing written for the frame's ${target}`);
  }

  // The server's attachment waits for the dialog; cancelled, it leaves nothing behind.
  await clickColour(world.display, await window(), SERVER_ATTACHMENT, "the server's attachment");
  await world.display.waitForWindow(DIALOG, 'save dialog');
  await world.checkpoint('dialog');
  await sleep(1000);
  await untouched('nothing written while the dialog is open');
  await world.display.press(KEYS.escape);
  await world.display.waitForNoWindow(DIALOG, 'save dialog');
  await sleep(1000);
  await untouched('nothing written after cancelling');

  // Saved under the proposed name, which exists: the dialog asks, the user keeps the file.
  await clickColour(world.display, await window(), SERVER_ATTACHMENT, "the server's attachment");
  await world.display.waitForWindow(DIALOG, 'save dialog');
  await sleep(QUIET.dialog);
  await world.display.press(KEYS.return);
  await sleep(1000);
  await world.checkpoint('replace-question');
  await world.display.press(KEYS.escape); // keeps the file, back to the dialog
  await sleep(500);
  assert.ok((await world.display.windows()).some(DIALOG), 'the dialog is still open');
  await world.display.press(KEYS.escape);
  await world.display.waitForNoWindow(DIALOG, 'save dialog');
  await sleep(1000);
  await untouched('the existing file survives byte for byte');

  // The server's note, saved under its proposed name, appears complete and alone.
  await clickColour(world.display, await window(), SERVER_NOTE, "the server's note");
  await world.display.waitForWindow(DIALOG, 'save dialog');
  await sleep(QUIET.dialog);
  await world.display.press(KEYS.return);
  await world.display.waitForNoWindow(DIALOG, 'save dialog');
  const saved = path.join(downloads, 'Notiz.txt');
  await eventually(async () => (await readFile(saved, 'utf8')) === NOTE, 'the saved note');
  await sleep(500);
  assert.deepEqual(await downloadFolderEntries(downloads), ['Bericht.txt', 'Notiz.txt'], 'no temporary file stays');
  assert.equal(await readFile(existing, 'utf8'), OWN);
  assert.deepEqual(await downloadFolderEntries(world.home).then((names) => names.filter((n) => !n.startsWith('.'))), ['Downloads'], 'nothing lands in the home folder');
});
