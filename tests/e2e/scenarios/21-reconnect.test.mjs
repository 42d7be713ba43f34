// A window on the offline page tries its server again when the network comes back: here the
// test world's network namespace, which has only its loopback link, gains a default route, as a
// laptop does when it rejoins a network, and GNetworkMonitor reports it. (The namespace cannot
// make links of its own, and taking the loopback link down would cut the test off from the
// program.) A window on its server's page is left alone, and nothing is retried before the
// network says so.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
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

  // The office's server goes down while its page loads again: the window shows the offline page.
  world.mainSite.pages.set('/step', { type: 'text/plain', body: 'reload' });
  await eventually(() => reports('server.example', 'reloading') === 1, 'the page about to reload');
  world.mainSite.unavailable = true;
  const office_window = async () => (await world.display.windows()).find(isOffice);
  await eventually(async () => (await world.display.findColour(await office_window(), BRAND)) ?? false, 'the offline page');
  world.mainSite.pages.delete('/step');
  world.mainSite.unavailable = false;
  await world.checkpoint('offline');
  const requestsBefore = world.server.log.filter((r) => r.host === 'server.example' && r.path === '/').length;

  // Without news from the system, nothing is tried.
  await new Promise((resolve) => setTimeout(resolve, 1500));
  assert.equal(world.server.log.filter((r) => r.host === 'server.example' && r.path === '/').length, requestsBefore);

  await run('ip', ['route', 'add', 'default', 'dev', 'lo']);
  await eventually(() => reports('server.example', 'loaded') === 2, 'the office back on its server');
  await eventually(async () => (await world.display.findColour(await office_window(), [200, 0, 0])) ?? false, "the office's page shown");
  await world.checkpoint('back');
  // Exactly one try for the news, and the club's window kept its page.
  assert.equal(world.server.log.filter((r) => r.host === 'server.example' && r.path === '/').length, requestsBefore + 1);
  assert.equal(reports('other.example', 'loaded'), 1, 'the club window was not reloaded');
});
