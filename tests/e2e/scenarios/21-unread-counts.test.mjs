// A server page tells its count of unread items through its title and through the badge calls:
// the window's title begins with the count, and the desktop's launcher entry on the session bus
// shows it, keyed by the desktop file. A frame of another site reaches neither. The count is
// clamped, goes with the window, and a notification to the window while it is not focused asks
// for attention until it is focused.
import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { LauncherEntryRecorder } from '../lib/launcher-entry-recorder.mjs';
import { NotificationService } from '../lib/notification-service.mjs';
import { profileFor, scenario, serverWindowTitle } from '../lib/scenario.mjs';
import { eventually } from '../lib/world.mjs';

const APP_URI = 'application://org.verdanta.Desktop.desktop';

// The page follows the steps the test puts at /step. The page with the foreign frame goes on to
// one without it before it notifies: while a frame of another site is in the page, nothing it
// shows counts as the server's.
const page = (withFrame) => `<!doctype html><html><head><meta charset="utf-8"><title>(5) Posteingang</title></head>
<body>${withFrame ? '<iframe src="https://other.example/badge-frame"></iframe>' : ''}
<script>
const report = (what) => fetch('/report', { method: 'POST', body: JSON.stringify({ what }) });
if (!${withFrame}) report('alone');
let step = '';
setInterval(async () => {
  const next = await (await fetch('/step', { cache: 'no-store' })).text();
  if (next === step) return;
  step = next;
  if (step === 'badge') navigator.setAppBadge(12).then(() => report('badge 12'));
  if (step === 'huge') navigator.setAppBadge(1e12).then(() => report('badge huge'));
  if (step === 'negative') navigator.setAppBadge(-1).catch((error) => report('refused ' + error.name));
  if (step === 'clear') navigator.clearAppBadge().then(() => report('cleared'));
  if (step === 'alone' && ${withFrame}) location.href = '/alone';
  if (step === 'notify') {
    const notice = new Notification('Neue Nachricht');
    notice.onshow = () => report('shown');
  }
  if (step === 'three') navigator.setAppBadge(3).then(() => report('badge 3'));
}, 100);
</script></body></html>`;

// Tries every way a frame might have to the count: the calls, the relay's event, the handler.
const FRAME = `<!doctype html><html><body><script>
document.dispatchEvent(new CustomEvent('verdanta-badge', { detail: '77' }));
try { parent.document.dispatchEvent(new CustomEvent('verdanta-badge', { detail: '78' })); } catch {}
const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.verdantaBadge;
if (handler) handler.postMessage('https://server.example 79');
const call = navigator.setAppBadge ? navigator.setAppBadge(99) : Promise.resolve();
call.finally(() => fetch('/report', { method: 'POST',
  body: JSON.stringify({ what: 'frame ' + typeof navigator.setAppBadge + ' ' + typeof handler }) }));
</script></body></html>`;

scenario('unread counts', async (world) => {
  const service = await NotificationService.start(world.root);
  const launcher = await LauncherEntryRecorder.start(service.address);
  try {
    world.env.DBUS_SESSION_BUS_ADDRESS = service.address;
    world.mainSite.pages.set('/', { type: 'text/html; charset=utf-8', body: page(true) });
    world.mainSite.pages.set('/alone', { type: 'text/html; charset=utf-8', body: page(false) });
    world.otherSite.pages.set('/badge-frame', { type: 'text/html; charset=utf-8', body: FRAME });
    const setStep = (step) => world.mainSite.pages.set('/step', { type: 'text/plain', body: step });
    setStep('title');
    const profile = profileFor(world.mainSite, { name: 'Büro' });
    await world.writeProfiles([profile]);
    // Notifications were allowed before.
    await mkdir(world.browserDataFolder(profile.id), { recursive: true });
    await writeFile(path.join(world.browserDataFolder(profile.id), 'site-permissions'), 'notifications allow\n');
    const reports = () => world.server.reports.map((r) => `${r.host} ${r.what}`);
    const title = serverWindowTitle(profile);
    const isServerWindow = (w) => w.title.endsWith(title) && !w.title.includes('Serverauswahl');
    const window = async () => (await world.display.windows()).find(isServerWindow);
    const shows = async (count, visible) => {
      await eventually(async () => (await window())?.title === (visible ? `(${count}) ${title}` : title),
        `the window's title with ${visible ? count : 'no count'}`);
      await eventually(() => {
        const last = launcher.last();
        return last && last.count === count && last.visible === visible;
      }, `the launcher entry at ${count}${visible ? '' : ', hidden'}: ${JSON.stringify(launcher.updates)}`);
    };

    await world.start();
    await world.display.waitForWindow(isServerWindow, 'of the profile');
    await shows(5, true);
    assert.ok(launcher.updates.every((u) => u.app === APP_URI), JSON.stringify(launcher.updates));
    await eventually(() => reports().includes('other.example frame undefined undefined'), "the frame's attempts");

    setStep('badge');
    await eventually(() => reports().includes('server.example badge 12'), 'the badge set');
    await shows(12, true);
    setStep('huge');
    await eventually(() => reports().includes('server.example badge huge'), 'the huge badge set');
    await shows(99999, true);
    setStep('negative');
    await eventually(() => reports().includes('server.example refused TypeError'), 'the negative count refused');
    setStep('clear');
    await eventually(() => reports().includes('server.example cleared'), 'the badge cleared');
    // Cleared outranks the title's count.
    await shows(0, false);
    assert.ok(!launcher.updates.some((u) => [77, 78, 79, 99].includes(u.count)), JSON.stringify(launcher.updates));

    // Behind the selection window, the window asks for attention when its page notifies.
    setStep('alone');
    await eventually(() => reports().includes('server.example alone'), 'the page without the frame');
    const again = await world.startAgain();
    assert.equal(again.code, 0, again.stderr);
    await world.display.waitForWindow((w) => w.title === 'Verdanta – Serverauswahl', 'selection');
    assert.equal(await world.display.urgent(await window()), false);
    setStep('notify');
    await eventually(() => reports().includes('server.example shown'), 'the notification shown');
    await eventually(async () => world.display.urgent(await window()), 'the urgency hint');
    await world.checkpoint('asking-for-attention');
    world.display.focus(await window());
    await eventually(async () => !(await world.display.urgent(await window())), 'the urgency hint gone on focus');

    // The count goes with its window.
    setStep('three');
    await shows(3, true);
    await world.display.requestClose(await window());
    await world.display.waitForNoWindow(isServerWindow, 'of the profile');
    await eventually(() => {
      const last = launcher.last();
      return last.count === 0 && !last.visible;
    }, `the launcher entry emptied: ${JSON.stringify(launcher.updates)}`);
  } finally {
    await launcher.stop();
    await service.stop();
  }
});
