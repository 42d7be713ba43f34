// A server page that may send notifications shows them on the desktop, through the notification
// service of a private session bus: as the program (its id and icon), titled with the page's title
// after the server's host and the profile's name, since there are two profiles. A click on the notice raises the server
// window over the selection window and reaches the page; the page's close() withdraws its notice,
// even before the service has answered, and closing the window withdraws the rest.
import assert from 'node:assert/strict';
import path from 'node:path';
import { NotificationService } from '../lib/notification-service.mjs';
import { SESSION_POLICY, startPrivateBus, stopAll } from '../lib/private-bus.mjs';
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

// The page asks at the click on its ASK area and the user answers "Erlauben".
async function grantNotifications(world, window, reports) {
  await clickColour(world.display, await window(), ASK, 'the request for notifications');
  await world.checkpoint('asking');
  // "Erlauben" is the right-most button of the bar, at the window's right edge.
  const bar = await eventually(async () => (await world.display.findColour(await window(), [241, 230, 217])) ?? false, 'the bar');
  const shown = await window();
  await sleep(QUIET.bar);
  await world.display.click(shown.x + bar.right - 40, shown.y + Math.round((bar.top + bar.bottom) / 2));
  await eventually(() => reports().includes('answer granted'), 'the answer after "Erlauben"');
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

    await grantNotifications(world, window, reports);

    await clickColour(world.display, await window(), NOTIFY, 'the button that notifies');
    await eventually(() => reports().includes('shown'), 'the notification shown');
    const [notice] = await eventually(async () => {
      const all = await service.notices();
      return all.length === 1 && all;
    }, 'the notice at the notification service');
    assert.equal(notice.title, 'Büro – server.example: Neue Nachricht');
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
    const flashed = await eventually(async () => (await service.notices()).find((n) => n.title === 'Büro – server.example: Beim Zeigen weg') ?? false, 'the notice closed as it showed, at the service');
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
    const withdrawn = await eventually(async () => (await service.notices()).find((n) => n.title === 'Büro – server.example: Gleich wieder weg') ?? false, 'the second notice');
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

const MARKUP = [0, 200, 200];
const FAKE = [200, 200, 0];
const HUGE = [100, 0, 150];
const FLOOD = [150, 100, 0];

const HOSTILE_PAGE = `<!doctype html><html><head><meta charset="utf-8"><title>Posteingang</title></head>
<body style="margin:0">
<div id="ask" style="height:100px;background:rgb(${ASK.join(',')})"></div>
<div id="markup" style="height:100px;background:rgb(${MARKUP.join(',')})"></div>
<div id="fake" style="height:100px;background:rgb(${FAKE.join(',')})"></div>
<div id="huge" style="height:100px;background:rgb(${HUGE.join(',')})"></div>
<div id="flood" style="height:100px;background:rgb(${FLOOD.join(',')})"></div>
<script>
const report = (what) => fetch('/report', { method: 'POST', body: JSON.stringify({ what }) });
document.getElementById('ask').onclick = () =>
  Notification.requestPermission().then((answer) => report('answer ' + answer));
document.getElementById('markup').onclick = () => {
  new Notification('<b>Fett</b> & "Co"', { body: '<a href="https://evil.example/">hier</a><img src="file:///etc/passwd">' });
};
document.getElementById('fake').onclick = () => {
  new Notification('Download abgeschlossen', { body: 'bericht.pdf' });
};
document.getElementById('huge').onclick = () => {
  new Notification('Groß', { body: 'ü'.repeat(70 * 1024 * 1024) });
  report('huge sent');
};
document.getElementById('flood').onclick = () => {
  for (let i = 0; i < 10000; ++i) new Notification('Flut ' + i);
  report('flooded');
};
</script></body></html>`;

// A hostile page's notices: markup arrives as text, the server is named, so that the page cannot
// pass for the program's own download notice; a flood reaches the service a few notices at a time,
// with one line about it, and a body of 140 MiB ends neither the program nor its windows.
scenario('hostile notifications', async (world) => {
  const service = await NotificationService.start(world.root);
  try {
    world.env.DBUS_SESSION_BUS_ADDRESS = service.address;
    world.mainSite.pages.set('/', { type: 'text/html; charset=utf-8', body: HOSTILE_PAGE });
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
    await grantNotifications(world, window, reports);
    const titled = async (title) => (await service.notices()).find((n) => n.title === title) ?? false;

    await clickColour(world.display, await window(), MARKUP, 'the button with markup');
    const markup = await eventually(() => titled('Büro – server.example: &lt;b&gt;Fett&lt;/b&gt; &amp; &quot;Co&quot;'), 'the notice with markup, escaped');
    assert.equal(markup.body, '&lt;a href=&quot;https://evil.example/&quot;&gt;hier&lt;/a&gt;&lt;img src=&quot;file:///etc/passwd&quot;&gt;');

    await clickColour(world.display, await window(), FAKE, 'the button that feigns a download');
    const fake = await eventually(() => titled('Büro – server.example: Download abgeschlossen'), "the page's download notice, under its server");
    assert.equal(fake.body, 'bericht.pdf');
    assert.ok(!(await service.notices()).some((n) => n.title === 'Büro – Download abgeschlossen'), 'nothing passes for the program');

    const before = (await service.notices()).length;
    const started = Date.now();
    await clickColour(world.display, await window(), FLOOD, 'the button that floods');
    await eventually(() => reports().includes('flooded'), 'the flood sent');
    const flood = async () => (await service.notices()).slice(before).filter((n) => n.title.startsWith('Büro – server.example: Flut'));
    await eventually(async () => (await flood()).length > 0, 'the first notices of the flood');
    // Whatever else of the flood is on its way has two seconds to arrive.
    await new Promise((resolve) => setTimeout(resolve, 2000));
    const arrived = (await flood()).length;
    const seconds = Math.ceil((Date.now() - started) / 1000);
    assert.ok(arrived <= 3 + seconds, `${arrived} notices of the flood in ${seconds} s`);
    const lines = (await world.programErrors()).split('\n').filter((line) => line.includes('werden verworfen'));
    assert.equal(lines.length, 1, `one line about the flood: ${JSON.stringify(lines)}`);
    assert.ok(run.running, 'the program still runs');
    assert.ok(await window(), 'its window stays');

    await clickColour(world.display, await window(), HUGE, 'the button with the huge body');
    await eventually(() => reports().includes('huge sent'), 'the huge notice sent');
    const huge = await eventually(() => titled('Büro – server.example: Groß'), 'the huge notice, cut');
    assert.ok(Buffer.byteLength(huge.body) <= 1000, `a body of ${Buffer.byteLength(huge.body)} bytes`);
    assert.ok(huge.body.endsWith('ü…'), 'cut at a character');
    assert.ok(run.running, 'the program still runs');
    assert.ok(await window(), 'its window stays');
  } finally {
    await service.stop();
  }
});

const SMALL = [0, 100, 100];
const LARGE = [100, 100, 0];

const DROPPED_PAGE = `<!doctype html><html><head><meta charset="utf-8"><title>Posteingang</title></head>
<body style="margin:0">
<div id="ask" style="height:120px;background:rgb(${ASK.join(',')})"></div>
<div id="large" style="height:120px;background:rgb(${LARGE.join(',')})"></div>
<div id="small" style="height:120px;background:rgb(${SMALL.join(',')})"></div>
<script>
const report = (what) => fetch('/report', { method: 'POST', body: JSON.stringify({ what }) });
document.getElementById('ask').onclick = () =>
  Notification.requestPermission().then((answer) => report('answer ' + answer));
document.getElementById('large').onclick = () => {
  const large = new Notification('Groß', { body: '<'.repeat(5000) });
  large.onclose = () => report('large closed');
  report('large sent');
};
let count = 0;
document.getElementById('small').onclick = () => new Notification('Klein ' + ++count);
</script></body></html>`;

// A bus that takes smaller messages than a notice may be drops the program's connection: the
// program and its windows stay, the notice it lost is closed for the page, and the next notice
// goes out over a new connection.
scenario('notifications over a bus that drops the connection', async (world) => {
  // Less than a body of escaped markup at its limit takes.
  const service = await NotificationService.start(world.root, { maxMessageSize: 3000 });
  try {
    world.env.DBUS_SESSION_BUS_ADDRESS = service.address;
    world.mainSite.pages.set('/', { type: 'text/html; charset=utf-8', body: DROPPED_PAGE });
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
    await grantNotifications(world, window, reports);
    const titles = async () => (await service.notices()).map((n) => n.title);

    await clickColour(world.display, await window(), SMALL, 'the button with a small notice');
    await eventually(async () => (await titles()).includes('Büro – server.example: Klein 1'), 'the first small notice');
    await clickColour(world.display, await window(), LARGE, 'the button with the large notice');
    await eventually(() => reports().includes('large sent'), 'the large notice sent');
    await eventually(async () => (await world.programErrors()).includes('Die Verbindung zum Benachrichtigungsdienst wurde getrennt.'), 'the connection dropped');
    // A notice that never reached the service is not kept: the page learns it is gone.
    await eventually(() => reports().includes('large closed'), 'the large notice closed for the page');
    assert.ok(run.running, 'the program still runs');
    assert.ok(await window(), 'its window stays');

    await clickColour(world.display, await window(), SMALL, 'the button with a small notice');
    await eventually(async () => (await titles()).includes('Büro – server.example: Klein 2'), 'the next notice over a new connection');
    assert.ok(!(await titles()).includes('Büro – server.example: Groß'), 'the bus never passed the large notice on');
    assert.ok(run.running, 'the program still runs');
  } finally {
    await service.stop();
  }
});

const UNSHOWN_PAGE = `<!doctype html><html><head><meta charset="utf-8"><title>Posteingang</title></head>
<body style="margin:0">
<div id="ask" style="height:120px;background:rgb(${ASK.join(',')})"></div>
<div id="notify" style="height:120px;background:rgb(${NOTIFY.join(',')})"></div>
<script>
const report = (what) => fetch('/report', { method: 'POST', body: JSON.stringify({ what }) });
document.getElementById('ask').onclick = () =>
  Notification.requestPermission().then((answer) => report('answer ' + answer));
let count = 0;
document.getElementById('notify').onclick = () => {
  const number = ++count;
  const notice = new Notification('Nirgends ' + number);
  notice.onclose = () => report('closed ' + number);
  notice.onerror = () => report('error ' + number);
};
</script></body></html>`;

// Where no notice can be shown, with no service on the session bus or no session bus at all, the
// page learns that each of its notices is gone at once, and the program says why, once.
async function noticesNowhere(world, why) {
  world.mainSite.pages.set('/', { type: 'text/html; charset=utf-8', body: UNSHOWN_PAGE });
  const office = profileFor(world.mainSite, { name: 'Büro' });
  await world.writeProfiles([office]);
  const run = await world.start();
  const isServerWindow = windowTitled(serverWindowTitle(office));
  await world.display.waitForWindow(isServerWindow, 'of the profile');
  const window = async () => (await world.display.windows()).find(isServerWindow);
  const reports = () => world.server.reports.filter((r) => r.host === 'server.example').map((r) => r.what);
  await grantNotifications(world, window, reports);

  for (const number of [1, 2]) {
    await clickColour(world.display, await window(), NOTIFY, `the button that notifies, time ${number}`);
    // The engine lets the window tell a page only that its notice closed, not that it failed.
    await eventually(() => reports().includes(`closed ${number}`), `notice ${number} closed for the page`);
  }
  const lines = (await world.programErrors()).split('\n').filter((line) => line.startsWith('Benachrichtigungen können nicht gezeigt werden'));
  assert.equal(lines.length, 1, `one line about it: ${JSON.stringify(lines)}`);
  assert.match(lines[0], why);
  assert.ok(run.running, 'the program still runs');
}

scenario('notifications with no service on the bus', async (world) => {
  const { bus, address } = await startPrivateBus(world.root, 'bare-session-bus', SESSION_POLICY);
  try {
    world.env.DBUS_SESSION_BUS_ADDRESS = address;
    await noticesNowhere(world, /Benachrichtigungsdienst nimmt sie nicht an/);
  } finally {
    await stopAll([bus]);
  }
});

scenario('notifications with no session bus', async (world) => {
  world.env.DBUS_SESSION_BUS_ADDRESS = 'unix:path=' + path.join(world.root, 'no-bus-here');
  await noticesNowhere(world, /keinen Sitzungsbus/);
});
