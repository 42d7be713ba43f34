// Browser data is kept apart per profile. The second profile lives on the same host as the first,
// on another port: cookies do not care about ports, so a shared cookie store would hand the first
// profile's login to the second one.
import assert from 'node:assert/strict';
import path from 'node:path';
import { cookieValue, folderHolds, profileFor, scenario, serverWindowTitle, windowTitled } from '../lib/scenario.mjs';

scenario('isolation', async (world) => {
  const first = profileFor(world.mainSite, { name: 'Haupt' });
  const second = profileFor(world.portSite, { name: 'Test', color: 'orange' });
  await world.writeProfiles([first, second]);

  const run = await world.start();
  await run.waitVisible('list-section');
  await run.click('Öffnen', first.id);
  await world.display.waitForWindow(windowTitled(serverWindowTitle(first)), 'of the first profile');
  const login = await world.server.waitForRequest(
    (r) => r.host === 'server.example' && r.path === '/ping' && r.cookie.includes('session='),
    'request of the first profile with its cookie',
  );
  const firstCookie = cookieValue(login.cookie);
  await world.checkpoint('first-open');
  await run.closeAllWindows();
  await run.stop();

  const since = world.server.log.length;
  const again = await world.start();
  await again.waitVisible('list-section');
  await again.click('Öffnen', second.id);
  await world.display.waitForWindow(windowTitled(serverWindowTitle(second)), 'of the second profile');
  await world.checkpoint('second-open');
  const start = await world.server.waitForRequest((r) => r.host === 'server.example:8443' && r.path === '/', 'start page of the second profile', { since });
  assert.equal(start.cookie, '', 'the second profile starts without any cookie');
  const own = await world.server.waitForRequest(
    (r) => r.host === 'server.example:8443' && r.path === '/ping' && r.cookie.includes('session='),
    'request of the second profile with its own cookie',
    { since },
  );
  assert.notEqual(cookieValue(own.cookie), firstCookie);
  assert.ok(!own.cookie.includes(firstCookie));

  // On disk: the first login is in the first profile's folder only.
  assert.ok(await folderHolds(world.browserDataFolder(first.id), firstCookie), 'first profile keeps its cookie');
  assert.equal(await folderHolds(world.browserDataFolder(second.id), firstCookie), false);
  assert.equal(await folderHolds(world.selectorDataFolder, firstCookie), false);
  assert.equal(path.dirname(world.selectorDataFolder), world.local, 'the selection window has a folder of its own');
});
