// Fullscreen from a hostile server page: asked for without a gesture it is refused; after the
// user's click it is granted with a notice that names the server, and Esc leaves it.
import assert from 'node:assert/strict';
import { KEYS } from '../lib/display.mjs';
import { clickColour, profileFor, scenario, serverWindowTitle, windowTitled } from '../lib/scenario.mjs';
import { eventually, sleep } from '../lib/world.mjs';

const BUTTON = [0, 160, 0];
const NOTICE = '\u201eserver.example\u201c wird im Vollbild angezeigt. Mit Esc verlässt du den Vollbildmodus.';

// Asks for fullscreen at once and a little later, without any gesture, then on a click; every
// answer and every change goes to the server's /report.
const PAGE = `<!doctype html><html><head><meta charset="utf-8"></head>
<body style="margin:0;background:#ff00ff">
<div id="full" style="height:200px;background:rgb(${BUTTON.join(',')})">Vollbild</div>
<script>
const report = (what) => fetch('/report', { method: 'POST', body: JSON.stringify({ what, fullscreen: !!document.fullscreenElement }) });
const ask = (how) => document.documentElement.requestFullscreen().then(() => report('granted ' + how), (e) => report('refused ' + how));
document.onfullscreenchange = () => report('change');
ask('at load');
setTimeout(() => ask('by timer'), 1500);
document.getElementById('full').onclick = () => ask('on click');
</script></body></html>`;

scenario('fullscreen needs a gesture', async (world) => {
  world.mainSite.pages.set('/', { type: 'text/html; charset=utf-8', body: PAGE });
  const profile = profileFor(world.mainSite, { name: 'Büro' });
  await world.writeProfiles([profile]);
  await world.start();
  const isServerWindow = windowTitled(serverWindowTitle(profile));
  await world.display.waitForWindow(isServerWindow, 'of the profile');
  const reports = () => world.server.reports.map((r) => `${r.what}${r.fullscreen ? ' (fullscreen)' : ''}`);
  const notices = async () => (await world.display.overlays()).map((o) => o.title);

  await eventually(() => reports().length >= 2, 'the answers to the requests without a gesture');
  await sleep(1000);
  assert.deepEqual(reports(), ['refused at load', 'refused by timer'], 'no fullscreen without a gesture');
  assert.deepEqual(await notices(), []);
  await world.checkpoint('refused');

  await clickColour(world.display, (await world.display.windows()).find(isServerWindow), BUTTON, 'the fullscreen button');
  await eventually(() => reports().includes('granted on click (fullscreen)'), 'fullscreen after the click');
  // Two requests of the page, which may arrive in either order.
  assert.deepEqual(reports().slice(2).sort(), ['change (fullscreen)', 'granted on click (fullscreen)']);
  await eventually(async () => (await notices()).includes(NOTICE), 'the notice naming the server');
  await world.checkpoint('fullscreen');

  await world.display.press(KEYS.escape);
  await eventually(() => reports().at(-1) === 'change', 'leaving fullscreen with Esc');
  await eventually(async () => !(await notices()).includes(NOTICE), 'the notice gone');
  await world.checkpoint('left');
});
