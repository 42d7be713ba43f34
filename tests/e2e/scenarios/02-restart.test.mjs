// A restart: the only profile opens by itself, with its login and at the size it was left.
import assert from 'node:assert/strict';
import { SELECTION_TITLE, profileFor, scenario, serverWindowTitle, windowTitled } from '../lib/scenario.mjs';
import { eventually } from '../lib/world.mjs';

scenario('restart', async (world) => {
  const profile = profileFor(world.mainSite, { name: 'Büro', color: 'violet' });
  await world.writeProfiles([profile]);
  const isServerWindow = windowTitled(serverWindowTitle(profile));

  // First run: the only profile opens without a click, the server's page gets its cookie, and the
  // user makes the window smaller and closes it, which ends the program.
  const first = await world.start();
  let window = await world.display.waitForWindow(isServerWindow, 'of the only profile');
  await world.display.waitForNoWindow(windowTitled(SELECTION_TITLE), 'selection');
  const withCookie = await world.server.waitForRequest((r) => r.path === '/ping' && r.cookie.includes('session='), 'request with the cookie');
  world.display.resize(window, 1000, 700);
  window = await eventually(async () => {
    const found = (await world.display.windows()).find(isServerWindow);
    return found?.width === 1000 && found.height === 700 && found;
  }, 'the resize');
  await world.checkpoint('resized');
  await first.closeAllWindows();
  await first.stop();
  assert.ok(`server-${profile.id}` in (await world.readWindowState()), 'the window state was remembered');

  // Second run: the same window comes back by itself, as large as it was, still logged in.
  const since = world.server.log.length;
  await world.start();
  const again = await world.display.waitForWindow(isServerWindow, 'of the only profile after the restart');
  await world.checkpoint('after-restart');
  assert.deepEqual({ width: again.width, height: again.height }, { width: window.width, height: window.height });
  const start = await world.server.waitForRequest((r) => r.path === '/', 'start page after the restart', { since });
  assert.equal(start.cookie, withCookie.cookie, 'the login cookie survived the restart');
});
