// "Blockieren" is kept across a restart like "Erlauben": the page gets its answers without the
// bar asking again. The button in the title bar lists both decisions, and its "Zurücksetzen"
// forgets them at once: the page starts again without them, and the bar asks again.
import assert from 'node:assert/strict';
import { access } from 'node:fs/promises';
import path from 'node:path';
import { KEYS } from '../lib/display.mjs';
import { QUIET, TITLE_BAR, clickColour, profileFor, scenario, serverWindowTitle, titleBarButtons, windowTitled } from '../lib/scenario.mjs';
import { eventually, sleep } from '../lib/world.mjs';

const NOTIFY = [0, 160, 0];
const LOCATE = [0, 0, 200];
// The question bar of the default light theme.
const BAR = [241, 230, 217];

const PAGE = `<!doctype html><html><head><meta charset="utf-8"></head><body style="margin:0">
<div id="notify" style="height:150px;background:rgb(${NOTIFY.join(',')})"></div>
<div id="locate" style="height:150px;background:rgb(${LOCATE.join(',')})"></div>
<script>
const report = (what) => fetch('/report', { method: 'POST', body: JSON.stringify({ what }) });
Promise.all(['notifications', 'geolocation'].map((name) => navigator.permissions.query({ name })))
  .then(([notices, place]) => report('start ' + Notification.permission + ' ' + notices.state + ' ' + place.state));
document.getElementById('notify').onclick = () =>
  Notification.requestPermission().then((answer) => report('notifications ' + answer));
document.getElementById('locate').onclick = () => navigator.geolocation.getCurrentPosition(
  () => report('location'),
  (error) => report(error.code === error.PERMISSION_DENIED ? 'location denied' : 'location allowed'));
</script></body></html>`;

// "Erlauben" is the right-most button of the bar, "Blockieren" the one left of it.
async function answerBar(world, window, answer) {
  const bar = await eventually(async () => (await world.display.findColour(window, BAR)) ?? false, 'the bar');
  const y = window.y + Math.round((bar.top + bar.bottom) / 2);
  await sleep(QUIET.bar);
  await world.display.click(window.x + bar.right - (answer === 'Erlauben' ? 40 : 140), y);
  await eventually(async () => (await world.display.findColour(window, BAR)) === null, 'the bar gone');
}

scenario('permission decisions kept and reset', async (world) => {
  world.mainSite.pages.set('/', { type: 'text/html; charset=utf-8', body: PAGE });
  const profile = profileFor(world.mainSite, { name: 'Büro' });
  await world.writeProfiles([profile]);
  const decisions = path.join(world.browserDataFolder(profile.id), 'site-permissions');
  const first = await world.start();
  const isServerWindow = windowTitled(serverWindowTitle(profile));
  await world.display.waitForWindow(isServerWindow, 'of the profile');
  const window = async () => (await world.display.windows()).find(isServerWindow);
  const reports = () => world.server.reports.filter((r) => r.host === 'server.example').map((r) => r.what);
  const since = (count) => reports().slice(count);

  await eventually(() => reports().includes('start default prompt prompt'), 'the page before any decision');
  const before = (await titleBarButtons(world.display, await window(), TITLE_BAR.blue)).length;
  await clickColour(world.display, await window(), NOTIFY, 'the request for notifications');
  await answerBar(world, await window(), 'Blockieren');
  await eventually(() => reports().includes('notifications denied'), 'the answer after "Blockieren"');
  await clickColour(world.display, await window(), LOCATE, 'the request for the location');
  await answerBar(world, await window(), 'Erlauben');
  await eventually(() => reports().includes('location allowed') || reports().includes('location'), 'the answer after "Erlauben"');

  await world.display.pressTogether(KEYS.control, KEYS.w);
  await first.waitForExit();
  let count = reports().length;
  await world.start();
  await world.display.waitForWindow(isServerWindow, 'of the profile, started again');
  // The engine shows a page a refusal of notifications as "not yet asked", so that the page cannot
  // tell; asking again tells it.
  await eventually(() => since(count).includes('start default prompt granted'), 'the decisions read across the restart');
  await clickColour(world.display, await window(), NOTIFY, 'the request for notifications again');
  await eventually(() => since(count).includes('notifications denied'), 'denied without asking');
  assert.equal(await world.display.findColour(await window(), BAR), null, 'no bar after "Blockieren"');

  // The decisions' button is the one the title bar has gained, left of the window's own.
  const buttons = await titleBarButtons(world.display, await window(), TITLE_BAR.blue);
  assert.equal(buttons.length, before + 1, `the title bar gained the decisions' button: ${JSON.stringify(buttons)}`);
  const button = buttons[buttons.length - before - 1];
  await world.display.click(button.x, button.y);
  await sleep(500);
  await world.checkpoint('decisions-listed');
  // The popover takes the keys and gives them to "Zurücksetzen", which forgets all.
  count = reports().length;
  await world.display.press(KEYS.return);
  await eventually(async () => access(decisions).then(() => false, () => true), 'the decisions file gone');
  await eventually(async () => (await titleBarButtons(world.display, await window(), TITLE_BAR.blue)).length === before, 'the button hidden');
  // The reset reaches the engine at once: the page starts again and reads no decision.
  await eventually(() => since(count).includes('start default prompt prompt'), 'the page started again without decisions');

  count = reports().length;
  await clickColour(world.display, await window(), NOTIFY, 'the request for notifications after the reset');
  await eventually(async () => (await world.display.findColour(await window(), BAR)) !== null, 'the bar asking again');
  await world.checkpoint('asking-again');
  assert.ok(!since(count).some((what) => what.startsWith('notifications')), 'no answer before the user gives one');
});
