// A window on the offline page tries its server again when the machine wakes from sleep (the
// login manager's PrepareForSleep(false) on the system bus, here a private one) and when the
// network comes back: here the test world's network namespace, which has only its loopback
// link, gains a default route, as a laptop does when it rejoins a network, and GNetworkMonitor
// reports it. (The namespace cannot make links of its own, and taking the loopback link down
// would cut the test off from the program.) A window on its server's page is left alone, and
// nothing is retried before the system says so.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { LoginService } from '../lib/login-service.mjs';
import { BRAND, profileFor, scenario, serverWindowTitle, windowTitled } from '../lib/scenario.mjs';
import { eventually } from '../lib/world.mjs';

const run = promisify(execFile);

// Reports each load; reloads itself when the test asks.
const PAGE = (colour) => `<!doctype html><html><head><meta charset="utf-8"><title>Start</title></head>
<body style="margin:0;background:rgb(${colour.join(',')})">
<script>
const report = (what) => fetch('/report', { method: 'POST', body: JSON.stringify({ what }) });
report('loaded');
setInterval(async () => {
  const step = await (await fetch('/step', { cache: 'no-store' })).text();
  if (step === 'reload' && !window.reloading) {
    window.reloading = true;
    report('reloading').then(() => setTimeout(() => location.reload(), 1000));
  }
}, 100);
</script></body></html>`;

scenario('reconnecting by itself', async (world) => {
  const login = await LoginService.start(world.root);
  try {
    world.env.DBUS_SYSTEM_BUS_ADDRESS = login.address;
    await reconnecting(world, login);
  } finally {
    await login.stop();
  }
});

async function reconnecting(world, login) {
  world.mainSite.pages.set('/', { type: 'text/html; charset=utf-8', body: PAGE([200, 0, 0]) });
  world.otherSite.pages.set('/', { type: 'text/html; charset=utf-8', body: PAGE([0, 150, 0]) });
  const office = profileFor(world.mainSite, { name: 'Büro' });
  const club = profileFor(world.otherSite, { name: 'Verein', color: 'green' });
  await world.writeProfiles([office, club]);
  const reports = (host, what) => world.server.reports.filter((r) => r.host === host && r.what === what).length;

  const program = await world.start();
  await program.waitVisible('list-section');
  await program.click('Öffnen', club.id);
  await world.display.waitForWindow(windowTitled(serverWindowTitle(club)), 'of the club');
  await eventually(() => reports('other.example', 'loaded') === 1, "the club's page");
  // The selection window went with the opening; a link opens the second window.
  await world.startAgain(['https://server.example/']);
  const isOffice = windowTitled(serverWindowTitle(office));
  await world.display.waitForWindow(isOffice, 'of the office');
  await eventually(() => reports('server.example', 'loaded') === 1, "the office's page");

  const officeWindow = async () => (await world.display.windows()).find(isOffice);
  const startPages = () => world.server.log.filter((r) => r.host === 'server.example' && r.path === '/').length;
  // The office's server goes down while its page loads again: the window shows the offline page.
  const goOffline = async (loads) => {
    world.mainSite.pages.set('/step', { type: 'text/plain', body: 'reload' });
    await eventually(() => reports('server.example', 'reloading') === loads, 'the page about to reload');
    world.mainSite.unavailable = true;
    await eventually(async () => (await world.display.findColour(await officeWindow(), BRAND)) ?? false, 'the offline page');
    world.mainSite.pages.delete('/step');
    world.mainSite.unavailable = false;
    const before = startPages();
    // Without news from the system, nothing is tried.
    await new Promise((resolve) => setTimeout(resolve, 1500));
    assert.equal(startPages(), before, 'no try before the news');
    return before;
  };
  const backOnline = async (loads, before, what) => {
    await eventually(() => reports('server.example', 'loaded') === loads, `the office back on its server after ${what}`);
    await eventually(async () => (await world.display.findColour(await officeWindow(), [200, 0, 0])) ?? false, "the office's page shown");
    // Exactly one try for the news, and the club's window kept its page.
    assert.equal(startPages(), before + 1);
    assert.equal(reports('other.example', 'loaded'), 1, 'the club window was not reloaded');
  };

  let before = await goOffline(1);
  await world.checkpoint('offline');
  await login.sleep();
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.equal(startPages(), before, 'going to sleep tries nothing');
  await login.wake();
  await backOnline(2, before, 'waking');

  before = await goOffline(2);
  await run('ip', ['route', 'add', 'default', 'dev', 'lo']);
  await backOnline(3, before, 'the network came back');
  await world.checkpoint('back');
}
