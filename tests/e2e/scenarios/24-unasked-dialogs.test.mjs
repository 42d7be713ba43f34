// A hostile server page loops window.print() and starts thirty downloads without a click: no
// dialog appears, and the window keeps taking the user's keys and closes as always. The first key
// typed into the page's chat field starts a download: its save dialog opens, but the rest of the
// typing and Enter save nothing. The user's own Ctrl+P always prints, and the window closes even
// while a save dialog holds it.
import assert from 'node:assert/strict';
import { mkdir, readdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { KEYS } from '../lib/display.mjs';
import { clickColour, profileFor, scenario, serverWindowTitle, windowTitled } from '../lib/scenario.mjs';
import { eventually, sleep } from '../lib/world.mjs';

const CHAT = [0, 160, 0];
const LINK = [255, 0, 0];
const DIALOG = windowTitled('Download speichern');

const PAGE = `<!doctype html><html><head><meta charset="utf-8"></head>
<body style="margin:0;background:#ff00ff">
<input id="chat" style="display:block;width:100%;height:150px;border:0;background:rgb(${CHAT.join(',')})">
<a href="/note" download="Notiz.txt" style="display:block;height:150px;background:rgb(${LINK.join(',')})">Notiz</a>
<script>
const report = (what) => fetch('/report', { method: 'POST', body: JSON.stringify({ what }) });
const download = (name) => {
  const link = document.createElement('a');
  link.href = '/note?' + name;
  link.download = name;
  document.body.append(link);
  link.click();
};
let n = 0;
const loop = setInterval(() => {
  n += 1;
  window.print();
  download('Schleife' + n + '.txt');
  if (n === 30) {
    clearInterval(loop);
    report('loop done');
  }
}, 100);
let typed = false;
document.getElementById('chat').addEventListener('keydown', () => {
  if (!typed) {
    typed = true;
    download('Chat.txt');
  }
});
</script></body></html>`;

scenario('a page raises no dialog at will', async (world) => {
  const downloads = path.join(world.home, 'Downloads');
  await mkdir(downloads, { recursive: true });
  await writeFile(path.join(world.configHome, 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n');
  world.mainSite.pages.set('/', { type: 'text/html; charset=utf-8', body: PAGE });
  world.mainSite.pages.set('/note', { type: 'text/plain; charset=utf-8', body: 'Notiz\n' });
  const profile = profileFor(world.mainSite, { name: 'Büro' });
  await world.writeProfiles([profile]);
  const program = await world.start();
  const title = serverWindowTitle(profile);
  await world.display.waitForWindow(windowTitled(title), 'of the profile');
  const window = async () => (await world.display.windows()).find(windowTitled(title));
  const others = async () => (await world.display.windows()).filter((w) => w.title !== title).map((w) => w.title);
  const reports = () => world.server.reports.map((r) => r.what);

  // Thirty print() calls and thirty downloads: nothing shows, nothing is written.
  await eventually(() => reports().includes('loop done'), "the page's loop");
  await sleep(1500);
  assert.deepEqual(await others(), [], 'no dialog without the user');
  assert.deepEqual(await readdir(downloads), [], 'nothing written');
  await world.checkpoint('after-the-loop');

  // The user types into the chat field; the first key starts a download, whose dialog takes
  // none of the keys that follow at once.
  await clickColour(world.display, await window(), CHAT, 'the chat field');
  for (const key of [KEYS.a, KEYS.s, KEYS.d, KEYS.a, KEYS.return]) {
    await world.display.press(key);
    await sleep(60);
  }
  await world.display.waitForWindow(DIALOG, 'save dialog for the chat download');
  await world.checkpoint('dialog-after-typing');
  for (const key of [KEYS.s, KEYS.d, KEYS.return]) {
    await world.display.press(key);
    await sleep(60);
  }
  await sleep(1500);
  assert.ok((await world.display.windows()).some(DIALOG), 'the typing did not answer the dialog');
  assert.deepEqual(await readdir(downloads), [], 'nothing saved by the typing');
  await world.display.press(KEYS.escape);
  await world.display.waitForNoWindow(DIALOG, 'save dialog');

  // The user's own print key always shows the print dialog, which goes with Esc.
  await clickColour(world.display, await window(), CHAT, 'the page again');
  await world.display.pressTogether(KEYS.control, KEYS.p);
  await eventually(async () => (await others()).length === 1, "the user's print dialog", 20000);
  await world.checkpoint('print-dialog');
  await world.display.press(KEYS.escape);
  await eventually(async () => (await others()).length === 0, 'the print dialog gone');

  // The user's click on a download: its dialog holds the window, which still closes as the
  // user asks, and with it the program; nothing is saved.
  await clickColour(world.display, await window(), LINK, 'the download link');
  await world.display.waitForWindow(DIALOG, 'save dialog for the clicked download');
  await world.display.requestClose(await window());
  await program.waitForExit();
  assert.deepEqual(await readdir(downloads), []);
});
