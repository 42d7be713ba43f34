// The keys of a server window, pressed on the real keyboard: F5 reloads, Ctrl+plus zooms and the
// profile keeps the zoom across a restart, Alt+Left and Alt+Right go back and forward, Ctrl+W
// closes the window (and with the last window, the program).
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { KEYS } from '../lib/display.mjs';
import { clickColour, profileFor, scenario, serverWindowTitle, windowTitled } from '../lib/scenario.mjs';
import { eventually } from '../lib/world.mjs';

const LINK = [0, 120, 255];

// Every page tells the server when it is shown and how wide its viewport is in CSS pixels,
// which a zoom makes narrower.
function page(name, link) {
  return `<!doctype html><html><head><meta charset="utf-8"></head><body style="margin:0">
<a href="${link}" style="display:block;height:200px;background:rgb(${LINK.join(',')})">${name}</a>
<script>
const report = (what) => fetch('/report', { method: 'POST', body: JSON.stringify({ what }) });
addEventListener('pageshow', () => report('${name} ' + innerWidth));
addEventListener('resize', () => report('${name} ' + innerWidth));
</script></body></html>`;
}

scenario('keys of a server window', async (world) => {
  world.mainSite.pages.set('/', { type: 'text/html; charset=utf-8', body: page('eins', '/zwei') });
  world.mainSite.pages.set('/zwei', { type: 'text/html; charset=utf-8', body: page('zwei', '/') });
  const profile = profileFor(world.mainSite, { name: 'Büro' });
  await world.writeProfiles([profile]);
  const first = await world.start();
  const isServerWindow = windowTitled(serverWindowTitle(profile));
  await world.display.waitForWindow(isServerWindow, 'of the profile');
  const window = async () => (await world.display.windows()).find(isServerWindow);
  const reports = () => world.server.reports.map((r) => r.what);
  const last = () => reports().at(-1) ?? '';
  await eventually(() => last().startsWith('eins '), 'the first page');
  const normalWidth = Number(last().split(' ')[1]);

  // The page goes on to its second page, and the keys take it back and forth.
  await clickColour(world.display, await window(), LINK, 'the link to the second page');
  await eventually(() => last().startsWith('zwei '), 'the second page');
  await world.display.pressTogether(KEYS.alt, KEYS.left);
  await eventually(() => last().startsWith('eins '), 'back with Alt+Left');
  await world.display.pressTogether(KEYS.alt, KEYS.right);
  await eventually(() => last().startsWith('zwei '), 'forward with Alt+Right');

  const shown = reports().length;
  await world.display.press(KEYS.f5);
  await eventually(() => reports().length > shown && last().startsWith('zwei '), 'the page again after F5');

  await world.display.pressTogether(KEYS.control, KEYS.keypadPlus);
  await eventually(() => Number(last().split(' ')[1]) < normalWidth, 'a narrower viewport after Ctrl+plus');
  const zoomedWidth = Number(last().split(' ')[1]);
  assert.equal(Math.round(normalWidth / zoomedWidth * 10) / 10, 1.1, 'one zoom step');
  assert.equal(await readFile(path.join(world.browserDataFolder(profile.id), 'zoom-level'), 'utf8'), '110\n');
  await world.checkpoint('zoomed');

  await world.display.pressTogether(KEYS.control, KEYS.w);
  await world.display.waitForNoWindow(isServerWindow, 'of the profile after Ctrl+W');
  await first.waitForExit();

  // Counted before the start: the page may report before its window is seen.
  const again = reports().length;
  await world.start();
  await world.display.waitForWindow(isServerWindow, 'of the profile, started again');
  await eventually(() => reports().length > again && last().startsWith('eins '), 'the first page after the restart');
  assert.equal(Number(last().split(' ')[1]), zoomedWidth, 'the zoom kept across the restart');
  await world.display.pressTogether(KEYS.control, KEYS.zero);
  await eventually(() => Number(last().split(' ')[1]) === normalWidth, 'the normal size after Ctrl+0');
});
