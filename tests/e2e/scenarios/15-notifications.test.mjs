// A server page that may send notifications shows them on the desktop, through the notification
// service of a private session bus: as the program (its id and icon), titled with the page's title
// after the profile's name, since there are two profiles. A click on the notice raises the server
// window over the selection window and reaches the page; the page's close() withdraws its notice,
// even before the service has answered, and closing the window withdraws the rest.
import assert from 'node:assert/strict';
import { NotificationService } from '../lib/notification-service.mjs';
import { QUIET, clickColour, profileFor, scenario, serverWindowTitle, windowTitled } from '../lib/scenario.mjs';
import { eventually, sleep } from '../lib/world.mjs';

const APP_ID = 'org.verdanta.Desktop';
const ASK = [0, 160, 0];
const NOTIFY = [0, 0, 200];
const WITHDRAW = [200, 0, 0];
const FLASH = [200, 0, 200];

const PAGE = `<!doctype html><html><head><meta charset="utf-8"><title>Posteingang</title></head>
<body style="margin:0">
<div id="ask" style="height:120px;background:rgb(${ASK.join(',')})"></div>
<div id="notify" style="height:120px;background:rgb(${NOTIFY.join(',')})"></div>
<div id="withdraw" style="height:120px;background:rgb(${WITHDRAW.join(',')})"></div>
<div id="flash" style="height:120px;background:rgb(${FLASH.join(',')})"></div>
<script>
const report = (what) => fetch('/report', { method: 'POST', body: JSON.stringify({ what }) });
document.getElementById('ask').onclick = () =>
  Notification.requestPermission().then((answer) => report('answer ' + answer));
document.getElementById('notify').onclick = () => {
  const notice = new Notification('Neue Nachricht', { body: 'Anna: Bist du heute im Büro?' });
  notice.onshow = () => report('shown');
  notice.onclick = () => report('clicked');
};
// The first click shows a notice, the second one takes it back.
let shown = null;
document.getElementById('withdraw').onclick = () => {
  if (!shown) {
    shown = new Notification('Gleich wieder weg');
    shown.onshow = () => report('second shown');
    shown.onclose = () => report('closed by the page');
  } else {
    shown.close();
  }
};
// Notices taken back at once: right after they are made, and as soon as they show.
document.getElementById('flash').onclick = () => {
  new Notification('Sofort weg').close();
  const brief = new Notification('Beim Zeigen weg');
  brief.onshow = () => {
    brief.close();
    report('closed when shown');
  };
};
</script></body></html>`;

// The top-level windows from bottom to top: without a window manager, the root's children.
async function topmost(display) {
  const windows = await display.windows();
  return windows[windows.length - 1];
}

scenario('notifications', async (world) => {
  const service = await NotificationService.start(world.root);
  try {
    world.env.DBUS_SESSION_BUS_ADDRESS = service.address;

    world.mainSite.pages.set('/', { type: 'text/html; charset=utf-8', body: PAGE });
    const office = profileFor(world.mainSite, { name: 'Büro' });
    const other = profileFor(world.portSite, { name: 'Test', color: 'orange' });
    await world.writeProfiles([office, other]);
    const run = await world.start();
    await run.waitVisible('list-section');
    await run.click('Öffnen', office.id);
    const isServerWindow = windowTitled(serverWindowTitle(office));
    await world.display.waitForWindow(isServerWindow, 'of the profile');
    const window = async () => (await world.display.windows()).find(isServerWindow);
    const reports = () => world.server.reports.filter((r) => r.host === 'server.example').map((r) => r.what);

    await clickColour(world.display, await window(), ASK, 'the request for notifications');
    await world.checkpoint('asking');
    // "Erlauben" is the right-most button of the bar, at the window's right edge.
    const bar = await eventually(async () => (await world.display.findColour(await window(), [241, 230, 217])) ?? false, 'the bar');
    const shown = await window();
    await sleep(QUIET.bar);
    await world.display.click(shown.x + bar.right - 40, shown.y + Math.round((bar.top + bar.bottom) / 2));
    await eventually(() => reports().includes('answer granted'), 'the answer after "Erlauben"');

    await clickColour(world.display, await window(), NOTIFY, 'the button that notifies');
    await eventually(() => reports().includes('shown'), 'the notification shown');
    const [notice] = await eventually(async () => {
      const all = await service.notices();
      return all.length === 1 && all;
    }, 'the notice at the notification service');
    assert.equal(notice.title, 'Büro – Neue Nachricht');
    assert.equal(notice.body, 'Anna: Bist du heute im Büro?');
    // The program by its name, its icon and its desktop entry by the application id.
    assert.equal(notice.app, 'Verdanta', JSON.stringify(notice));
    assert.equal(notice.icon, APP_ID);
    assert.equal(notice.hints['desktop-entry'], APP_ID);
    assert.ok(notice.actions.includes('default'), `a notice that can be clicked: ${JSON.stringify(notice.actions)}`);

    // Closed before the service has answered: the notice is closed once the answer comes, and the
    // program goes on. (WebKit drops a close() that comes before the notice is shown, so the notice
    // closed right after it was made stays until its window closes.)
    await service.answerAfter(1);
    await clickColour(world.display, await window(), FLASH, 'the button whose notices go at once');
    await eventually(() => reports().includes('closed when shown'), 'the notice closed as it showed');
    const flashed = await eventually(async () => (await service.notices()).find((n) => n.title === 'Büro – Beim Zeigen weg') ?? false, 'the notice closed as it showed, at the service');
    await eventually(async () => (await service.closed()).includes(flashed.id), 'that notice closed at the service');
    assert.ok(run.running, 'the program still runs');
    await service.answerAfter(0);

    // A second start brings the selection window back, above the server window.
    await world.startAgain();
    await eventually(async () => (await topmost(world.display))?.title !== serverWindowTitle(office), 'another window on top');
    await world.checkpoint('covered');
    await service.click(notice.id);
    await eventually(() => reports().includes('clicked'), 'the click at the page');
    await eventually(async () => (await topmost(world.display))?.title === serverWindowTitle(office), 'the server window raised');
    await world.checkpoint('raised');

    await clickColour(world.display, await window(), WITHDRAW, 'the button whose notice goes again');
    await eventually(() => reports().includes('second shown'), 'the second notification shown');
    const withdrawn = await eventually(async () => (await service.notices()).find((n) => n.title === 'Büro – Gleich wieder weg') ?? false, 'the second notice');
    await clickColour(world.display, await window(), WITHDRAW, 'the button that takes the notice back');
    await eventually(() => reports().includes('closed by the page'), "the page's close()");
    await eventually(async () => (await service.closed()).includes(withdrawn.id), 'the second notice withdrawn');
    assert.ok((await service.open()).includes(notice.id), 'the first notice stays');

    // Closing the window takes its notice back; the program runs on with the selection window.
    await world.display.requestClose(await window());
    await world.display.waitForNoWindow(isServerWindow, 'of the profile');
    await eventually(async () => (await service.open()).length === 0, 'no notice left');
    assert.ok(run.running, 'the program still runs');
  } finally {
    await service.stop();
  }
});
