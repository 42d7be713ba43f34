// A server page's video plays, and after the user's click it fills the screen with the notice that
// names the server; Esc leaves.
import assert from 'node:assert/strict';
import { KEYS } from '../lib/display.mjs';
import { makeClip } from '../lib/media.mjs';
import { clickColour, profileFor, scenario, serverWindowTitle, windowTitled } from '../lib/scenario.mjs';
import { eventually } from '../lib/world.mjs';

const BUTTON = [0, 160, 0];
const NOTICE = '\u201eserver.example\u201c wird im Vollbild angezeigt. Mit Esc verlässt du den Vollbildmodus.';

const PAGE = `<!doctype html><html><head><meta charset="utf-8"></head><body style="margin:0">
<div id="full" style="height:150px;background:rgb(${BUTTON.join(',')})">Vollbild</div>
<video id="clip" src="/clip.webm" muted autoplay playsinline width="320" height="180"></video>
<script>
const report = (what) => fetch('/report', { method: 'POST', body: JSON.stringify({ what }) });
const clip = document.getElementById('clip');
clip.addEventListener('playing', () => report('playing'), { once: true });
clip.onerror = () => report('error ' + clip.error.code);
document.onfullscreenchange = () => report('fullscreen ' + (document.fullscreenElement?.id ?? 'none'));
document.getElementById('full').onclick = () =>
  clip.requestFullscreen().catch((error) => report('refused ' + error.name));
</script></body></html>`;

scenario('video fullscreen', async (world) => {
  world.mainSite.pages.set('/', { type: 'text/html; charset=utf-8', body: PAGE });
  world.mainSite.pages.set('/clip.webm', { type: 'video/webm', body: await makeClip(world.root) });
  const profile = profileFor(world.mainSite, { name: 'Büro' });
  await world.writeProfiles([profile]);
  await world.start();
  const isServerWindow = windowTitled(serverWindowTitle(profile));
  const window = await world.display.waitForWindow(isServerWindow, 'of the profile');
  const reports = () => world.server.reports.map((r) => r.what);
  const notices = async () => (await world.display.overlays()).map((o) => o.title);

  await eventually(() => reports().includes('playing'), 'the video playing');
  await clickColour(world.display, window, BUTTON, 'the fullscreen button');
  await eventually(() => reports().includes('fullscreen clip'), 'the video in fullscreen');
  await eventually(async () => (await notices()).includes(NOTICE), 'the notice naming the server');
  await world.checkpoint('video-fullscreen');

  await world.display.press(KEYS.escape);
  await eventually(() => reports().at(-1) === 'fullscreen none', 'leaving fullscreen with Esc');
  await eventually(async () => !(await notices()).includes(NOTICE), 'the notice gone');
  assert.ok(!reports().some((what) => what.startsWith('refused') || what.startsWith('error')), reports().join(', '));
});
