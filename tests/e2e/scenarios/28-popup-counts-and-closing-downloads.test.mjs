// Two leftovers of a server window's day. A popup, even one of the server's own origin, tells no
// unread count: its badge calls and its title's count reach neither the window's title nor the
// desktop's launcher entry, and its notification does not make the window ask for attention. A window closed while a download of it runs asks first: the question
// closed without an answer leaves the window; "Downloads abbrechen" cancels the download and
// closes the window, which ends the program; continued in the background, the window goes from
// the screen, the program goes on without it (a second start hands over), the download ends
// complete, and a click on its notice shows the window again.
import assert from 'node:assert/strict';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { KEYS } from '../lib/display.mjs';
import { LauncherEntryRecorder } from '../lib/launcher-entry-recorder.mjs';
import { NotificationService } from '../lib/notification-service.mjs';
import { QUIET, clickColour, profileFor, scenario, serverWindowTitle, windowTitled } from '../lib/scenario.mjs';
import { eventually, sleep } from '../lib/world.mjs';

const OPEN = [0, 0, 200];
const DOWNLOAD = [200, 0, 0];
const SAVE_DIALOG = windowTitled('Download speichern');
const CLOSE_QUESTION = windowTitled('Fenster schließen');
const report = `const report = (what) => fetch('/report', { method: 'POST', body: JSON.stringify({ what }) });`;

const WINDOW_PAGE = `<!doctype html><html><head><meta charset="utf-8"><title>(5) Posteingang</title></head>
<body style="margin:0"><div id="open" style="height:200px;background:rgb(${OPEN.join(',')})"></div>
<a href="/big" download="Gross.bin" style="display:block;height:200px;background:rgb(${DOWNLOAD.join(',')})"></a>
<script>${report}
document.getElementById('open').onclick = () => window.open('/popup', '_blank', 'popup');
</script></body></html>`;

// Tries both ways to a count, then says so, and shows a notification.
const POPUP_PAGE = `<!doctype html><html><head><meta charset="utf-8"><title>(8) Entwurf</title></head><body>
<script>${report}
document.dispatchEvent(new CustomEvent('verdanta-badge', { detail: '44' }));
const call = navigator.setAppBadge ? navigator.setAppBadge(45) : Promise.resolve();
call.finally(() => report('popup tried'));
// Once the test has given the popup the focus, so that the window is not focused.
setInterval(async () => {
  if (window.shown || (await (await fetch('/step', { cache: 'no-store' })).text()) !== 'notify') return;
  window.shown = true;
  const notice = new Notification('Aus dem Popup');
  notice.onshow = () => report('popup shown');
}, 100);
</script></body></html>`;

scenario('popup counts and closing with downloads', async (world) => {
  const service = await NotificationService.start(world.root);
  const launcher = await LauncherEntryRecorder.start(service.address);
  try {
    world.env.DBUS_SESSION_BUS_ADDRESS = service.address;
    const downloads = path.join(world.home, 'Downloads');
    await mkdir(downloads, { recursive: true });
    await writeFile(path.join(world.configHome, 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n');
    let release;
    const big = Buffer.alloc(200000, 7);
    const never = new Promise(() => {});
    world.mainSite.pages.set('/', { type: 'text/html; charset=utf-8', body: WINDOW_PAGE });
    world.mainSite.pages.set('/popup', { type: 'text/html; charset=utf-8', body: POPUP_PAGE });
    world.mainSite.pages.set('/step', { type: 'text/plain', body: '' });
    const profile = profileFor(world.mainSite, { name: 'Büro' });
    await world.writeProfiles([profile]);
    // Notifications were allowed before.
    await mkdir(world.browserDataFolder(profile.id), { recursive: true });
    await writeFile(path.join(world.browserDataFolder(profile.id), 'site-permissions'), 'notifications allow\n');
    const first = await world.start();
    const title = serverWindowTitle(profile);
    const isWindow = (w) => w.title === `(5) ${title}`;
    const main = await world.display.waitForWindow(isWindow, 'of the profile with its count');
    await eventually(() => launcher.last()?.count === 5, `the launcher entry at 5: ${JSON.stringify(launcher.updates)}`);

    // The popup's attempts change nothing.
    await clickColour(world.display, main, OPEN, 'the button that opens a popup');
    const popup = await world.display.waitForWindow((w) => w.id !== main.id && w.title.endsWith(title), 'of the popup');
    await eventually(() => world.server.reports.some((r) => r.what === 'popup tried'), "the popup's attempts");
    await world.display.waitForWindow((w) => w.id === popup.id && w.title === title, "the popup's title without a count");
    const windows = await world.display.windows();
    assert.equal(windows.find((w) => w.id === main.id)?.title, `(5) ${title}`);
    assert.ok(launcher.updates.every((u) => u.count === 5), JSON.stringify(launcher.updates));
    world.display.focus(popup);
    world.mainSite.pages.set('/step', { type: 'text/plain', body: 'notify' });
    await eventually(() => world.server.reports.some((r) => r.what === 'popup shown'), "the popup's notification");
    assert.equal(await world.display.urgent(main), false, 'no attention asked for the popup');
    await world.display.requestClose(popup);
    await world.display.waitForNoWindow((w) => w.id === popup.id, 'of the popup');

    // A download that runs: closing the window asks; no answer keeps the window, cancelling ends
    // the download, the window and, with its last window, the program.
    const download = async (window) => {
      await clickColour(world.display, window, DOWNLOAD, 'the download link');
      await world.display.waitForWindow(SAVE_DIALOG, 'save dialog');
      await sleep(QUIET.dialog);
      await world.display.press(KEYS.return);
      await world.display.waitForNoWindow(SAVE_DIALOG, 'save dialog');
    };
    const ask = async (window) => {
      await world.display.requestClose(window);
      await world.display.waitForWindow(CLOSE_QUESTION, 'the question before closing');
      await sleep(QUIET.dialog);
    };
    world.mainSite.pages.set('/big', { type: 'application/octet-stream', body: big, holdAfter: 1000, held: never });
    let since = world.server.log.length;
    await download(main);
    await world.server.waitForRequest((r) => r.path === '/big', 'the download', { since });
    await ask(main);
    await world.display.press(KEYS.escape);
    await world.display.waitForNoWindow(CLOSE_QUESTION, 'the question, closed');
    assert.ok((await world.display.windows()).some(isWindow), 'the window stays without an answer');
    await ask(main);
    await world.display.pressTogether(KEYS.alt, KEYS.a);
    await world.display.waitForNoWindow(isWindow, 'of the profile, closed with its download');
    await eventually(() => !first.running, 'the end of the program with its last window');
    const cancelled = await readFile(path.join(downloads, 'Gross.bin')).catch(() => null);
    assert.ok(!cancelled?.equals(big), 'the cancelled download is not there whole');
    await first.stop();

    // Continued in the background.
    world.mainSite.pages.set('/big', {
      type: 'application/octet-stream', body: big, holdAfter: 1000, held: new Promise((done) => (release = done)),
    });
    await world.start();
    const again = await world.display.waitForWindow(isWindow, 'of the profile after the restart');
    since = world.server.log.length;
    await download(again);
    await world.server.waitForRequest((r) => r.path === '/big', 'the second download', { since });
    await ask(again);
    await world.checkpoint('closing-with-a-download');
    assert.ok((await world.display.windows()).some(isWindow), 'the window waits for the answer');
    await world.display.press(KEYS.return);
    await world.display.waitForNoWindow(isWindow, 'of the profile, left to its download');
    const second = await world.startAgain();
    assert.equal(second.code, 0, `the program goes on and takes the second start: ${second.stderr}`);
    release();
    const saved = path.join(downloads, 'Gross.bin');
    await eventually(async () => (await readFile(saved).catch(() => Buffer.alloc(0))).equals(big), 'the whole file');
    const notice = await eventually(
      async () => (await service.notices()).find((n) => n.body.includes('Gross.bin') || n.title.includes('Gross.bin')),
      'the notice of the finished download');
    // The notice still leads to the window and its list.
    await service.click(notice.id);
    await world.display.waitForWindow(isWindow, 'of the profile, shown again by the notice');
  } finally {
    await launcher.stop();
    await service.stop();
  }
});
