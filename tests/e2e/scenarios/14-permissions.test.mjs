// A server page asks to send notifications: the bar appears above the page, "Erlauben" is kept
// across a restart and Notification.permission reads "granted"; a foreign frame's request never
// shows the bar, and while that frame is in the page the server's own request is refused without
// one too, since the engine does not say which frame asks.
import assert from 'node:assert/strict';
import { KEYS } from '../lib/display.mjs';
import { QUIET, clickColour, profileFor, scenario, serverWindowTitle, windowTitled } from '../lib/scenario.mjs';
import { eventually, sleep } from '../lib/world.mjs';

const ASK = [0, 160, 0];
// The question bar of the default light theme.
const BAR = [241, 230, 217];

const PAGE = `<!doctype html><html><head><meta charset="utf-8"></head><body style="margin:0">
<div id="ask" style="height:150px;background:rgb(${ASK.join(',')})">Benachrichtigungen</div>
<script>
const report = (what) => fetch('/report', { method: 'POST', body: JSON.stringify({ what }) });
navigator.permissions.query({ name: 'notifications' })
  .then((status) => report('start ' + Notification.permission + ' ' + status.state));
document.getElementById('ask').onclick = () =>
  Notification.requestPermission().then((answer) => report('answer ' + answer));
// The foreign frame is in the page on the first visit only. Once it has asked, the page asks
// beside it, then loads itself again without it.
if (!localStorage.getItem('framed')) {
  localStorage.setItem('framed', 'yes');
  const frame = document.createElement('iframe');
  frame.src = 'https://other.example/frame';
  frame.style = 'width:100%;height:100px;border:0';
  document.body.append(frame);
  addEventListener('message', () => Notification.requestPermission()
    .then((answer) => report('beside the frame ' + answer))
    .then(() => location.reload()));
}
</script></body></html>`;

// The frame asks at once, without anybody's click.
const FRAME = `<!doctype html><html><head><meta charset="utf-8"></head><body><script>
Notification.requestPermission()
  .then((answer) => fetch('/report', { method: 'POST', body: JSON.stringify({ what: 'frame ' + answer }) }))
  .then(() => parent.postMessage('asked', '*'));
</script></body></html>`;

// The buttons of the bar as runs of other colours along its middle row, right to left (the two
// buttons, side by side, may make one run); the question's letters are narrower than a button.
async function barButtons(display, window) {
  const bar = await display.findColour(window, BAR);
  if (!bar) return null;
  const y = window.y + Math.round((bar.top + bar.bottom) / 2);
  const runs = [];
  let run = null;
  for (let x = window.x + bar.right; x >= window.x + bar.left; x--) {
    const [r, g, b] = await display.pixel(x, y);
    const other = r !== BAR[0] || g !== BAR[1] || b !== BAR[2];
    if (other && !run) run = { right: x, left: x };
    if (other) run.left = x;
    if (!other && run) {
      if (run.right - run.left > 40) runs.push({ left: run.left, right: run.right, y });
      run = null;
    }
  }
  return runs;
}

scenario('permission bar', async (world) => {
  world.mainSite.pages.set('/', { type: 'text/html; charset=utf-8', body: PAGE });
  world.otherSite.pages.set('/frame', { type: 'text/html; charset=utf-8', body: FRAME });
  const profile = profileFor(world.mainSite, { name: 'Büro' });
  await world.writeProfiles([profile]);
  const first = await world.start();
  const isServerWindow = windowTitled(serverWindowTitle(profile));
  await world.display.waitForWindow(isServerWindow, 'of the profile');
  const window = async () => (await world.display.windows()).find(isServerWindow);
  const reports = (host) => world.server.reports.filter((r) => r.host === host).map((r) => r.what);
  const server = () => reports('server.example');

  await eventually(() => server().includes('start default prompt'), 'the page before any decision');
  await eventually(() => reports('other.example').includes('frame denied'), "the frame's answer");
  await eventually(() => server().includes('beside the frame denied'), "the page's answer beside the frame");
  await sleep(500);
  assert.equal(await barButtons(world.display, await window()), null, 'no bar beside the frame');
  await eventually(() => server().filter((r) => r === 'start default prompt').length === 2, 'the page without the frame');

  await clickColour(world.display, await window(), ASK, 'the request for notifications');
  let buttons = null;
  await eventually(async () => (buttons = await barButtons(world.display, await window()))?.length > 0, 'the bar with its buttons');
  await world.checkpoint('bar');
  // "Erlauben" is the right-most button, wider than 60 pixels.
  await sleep(QUIET.bar);
  await world.display.click(buttons[0].right - 30, buttons[0].y);
  await eventually(() => server().includes('answer granted'), 'the answer after "Erlauben"');
  await eventually(async () => (await barButtons(world.display, await window())) === null, 'the bar gone');

  await world.display.pressTogether(KEYS.control, KEYS.w);
  await first.waitForExit();
  const before = server().length;
  await world.start();
  await world.display.waitForWindow(isServerWindow, 'of the profile, started again');
  await eventually(() => server().slice(before).includes('start granted granted'), 'the decision kept across the restart');
  await clickColour(world.display, await window(), ASK, 'the request for notifications again');
  await eventually(() => server().slice(before).includes('answer granted'), 'granted without asking');
  assert.equal(await barButtons(world.display, await window()), null, 'no bar the second time');
});
