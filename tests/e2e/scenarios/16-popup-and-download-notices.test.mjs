// A popup of a server window asks in a bar of its own, and the window's decisions answer both:
// "Erlauben" in the popup counts for the window. A download the popup starts goes into the
// window's downloads list and, once complete, tells the desktop; a click on that notice raises the
// server window over the popup. A download that breaks off tells the desktop why.
import assert from 'node:assert/strict';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { KEYS } from '../lib/display.mjs';
import { NotificationService } from '../lib/notification-service.mjs';
import { QUIET, clickColour, profileFor, scenario, serverWindowTitle } from '../lib/scenario.mjs';
import { eventually, sleep } from '../lib/world.mjs';

const OPEN = [0, 0, 200];
const ASK = [0, 160, 0];
const NOTE = [255, 200, 0];
const BROKEN = [200, 0, 0];
// The question bar of the default light theme.
const BAR = [241, 230, 217];
const NOTE_TEXT = 'Notiz vom Server\n';

const report = `const report = (what) => fetch('/report', { method: 'POST', body: JSON.stringify({ what }) });`;
const asking = (who) => `document.getElementById('ask').onclick = () =>
  Notification.requestPermission().then((answer) => report('${who} ' + answer));`;

const WINDOW_PAGE = `<!doctype html><html><head><meta charset="utf-8"></head><body style="margin:0">
<div id="open" style="height:150px;background:rgb(${OPEN.join(',')})"></div>
<div id="ask" style="height:150px;background:rgb(${ASK.join(',')})"></div>
<a href="/broken" download="Bericht.txt" style="display:block;height:150px;background:rgb(${BROKEN.join(',')})"></a>
<script>${report}
document.getElementById('open').onclick = () => window.open('/popup', '_blank', 'popup');
${asking('window')}
</script></body></html>`;

const POPUP_PAGE = `<!doctype html><html><head><meta charset="utf-8"></head><body style="margin:0">
<div id="ask" style="height:150px;background:rgb(${ASK.join(',')})"></div>
<a href="/note" download="Notiz.txt" style="display:block;height:150px;background:rgb(${NOTE.join(',')})"></a>
<script>${report}
${asking('popup')}
</script></body></html>`;

// The part of the window right of the popup, which opens over its left side.
function uncovered(window, popup) {
  const left = popup.x + popup.width + 4;
  return { x: left, y: window.y, width: window.x + window.width - left, height: window.height };
}

async function topmost(display) {
  const windows = await display.windows();
  return windows[windows.length - 1];
}

scenario('popups share the window', async (world) => {
  const service = await NotificationService.start(world.root);
  try {
    world.env.DBUS_SESSION_BUS_ADDRESS = service.address;
    const downloads = path.join(world.home, 'Downloads');
    await mkdir(downloads, { recursive: true });
    await writeFile(path.join(world.configHome, 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n');
    world.mainSite.pages.set('/', { type: 'text/html; charset=utf-8', body: WINDOW_PAGE });
    world.mainSite.pages.set('/popup', { type: 'text/html; charset=utf-8', body: POPUP_PAGE });
    world.mainSite.pages.set('/note', { type: 'text/plain; charset=utf-8', body: NOTE_TEXT });
    world.mainSite.pages.set('/broken', { type: 'text/plain; charset=utf-8', body: 'x'.repeat(100000), breakAfter: 1000 });
    const profile = profileFor(world.mainSite, { name: 'Büro' });
    await world.writeProfiles([profile]);
    await world.start();
    const title = serverWindowTitle(profile);
    const main = await world.display.waitForWindow((w) => w.title === title, 'of the profile');
    const reports = () => world.server.reports.filter((r) => r.host === 'server.example').map((r) => r.what);

    await clickColour(world.display, main, OPEN, 'the button that opens a popup');
    const popup = await world.display.waitForWindow((w) => w.title === title && w.id !== main.id, 'of the popup');
    await clickColour(world.display, popup, ASK, "the popup's request for notifications");
    const bar = await eventually(async () => (await world.display.findColour(popup, BAR)) ?? false, "the popup's own bar");
    assert.equal(await world.display.findColour(uncovered(main, popup), BAR), null, 'no bar in the window for the popup');
    await world.checkpoint('popup-asks');
    // "Erlauben" is the right-most button of the bar, at the window's right edge.
    await sleep(QUIET.bar);
    await world.display.click(popup.x + bar.right - 40, popup.y + Math.round((bar.top + bar.bottom) / 2));
    await eventually(() => reports().includes('popup granted'), 'the answer in the popup');

    await clickColour(world.display, uncovered(main, popup), ASK, "the window's request for notifications");
    await eventually(() => reports().includes('window granted'), 'the window answered by the decision made in the popup');
    assert.equal(await world.display.findColour(uncovered(main, popup), BAR), null, 'the window did not ask again');

    // The popup's download: the save dialog, the file, and a notice of the program.
    await clickColour(world.display, popup, NOTE, "the popup's download");
    await world.display.waitForWindow((w) => w.title === 'Download speichern', 'save dialog');
    await sleep(QUIET.dialog);
    await world.display.press(KEYS.return);
    await eventually(async () => (await readFile(path.join(downloads, 'Notiz.txt'), 'utf8').catch(() => '')) === NOTE_TEXT, 'the saved note');
    const notice = await eventually(async () => (await service.notices()).find((n) => n.title === 'Download abgeschlossen') ?? false, 'the notice of the download');
    assert.equal(notice.body, 'Notiz.txt');
    await world.checkpoint('download-listed');
    assert.notEqual((await topmost(world.display)).id, main.id, 'the popup is on top');
    await service.click(notice.id);
    await eventually(async () => (await topmost(world.display))?.id === main.id, 'the server window raised');
    await world.checkpoint('list-shown');

    // The window's own download breaks off midway: the notice says why.
    await world.display.press(KEYS.escape);
    await clickColour(world.display, main, BROKEN, "the window's download that breaks off");
    await world.display.waitForWindow((w) => w.title === 'Download speichern', 'save dialog');
    await sleep(QUIET.dialog);
    await world.display.press(KEYS.return);
    const failed = await eventually(async () => (await service.notices()).find((n) => n.title === 'Download fehlgeschlagen') ?? false, 'the notice of the broken download');
    assert.equal(failed.body, 'Bericht.txt\nFehlgeschlagen: Die Verbindung zum Server ist abgebrochen.');
  } finally {
    await service.stop();
  }
});
