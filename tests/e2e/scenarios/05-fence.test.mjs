// The fence around a server window: no way into the commands, foreign links to the default
// application, and the offline page while the server is gone.
import assert from 'node:assert/strict';
import { BRAND, LINK_GREEN, MAGENTA, profileFor, scenario, serverWindowTitle, windowTitled } from '../lib/scenario.mjs';
import { eventually, sleep } from '../lib/world.mjs';

scenario('fence', async (world) => {
  const site = world.mainSite;
  const profile = profileFor(site, { name: 'Büro' });
  await world.writeProfiles([profile]);
  site.fenceTarget = profile.id; // the start page tries to remove this profile through the bridge
  const savedBefore = await world.readProfilesText();
  const isServerWindow = windowTitled(serverWindowTitle(profile));

  await world.start();
  await world.display.waitForWindow(isServerWindow, 'of the profile');
  const report = await eventually(() => world.server.reports[0], "the hostile page's report", 20000);
  assert.equal(report.found.verdantaBridge, 'undefined', 'no bridge in a server page');
  await sleep(1000);
  assert.equal(await world.readProfilesText(), savedBefore, 'no command ran');
  await world.checkpoint('after-hostile-page');

  // A click on a link to another site: the default application gets it, the window stays.
  let window = (await world.display.windows()).find(isServerWindow);
  const link = await eventually(() => world.display.findColour(window, LINK_GREEN), 'the link on the page');
  await world.display.click(window.x + Math.round((link.left + link.right) / 2), window.y + Math.round((link.top + link.bottom) / 2));
  await world.waitForOpenedAddress('https://foreign.example/help-from-server.example');
  await sleep(500);
  window = (await world.display.windows()).find(isServerWindow);
  assert.ok((await world.display.findColour(window, MAGENTA))?.count > 1000, 'the server page is still shown');
  assert.ok(!world.server.log.some((r) => r.host.startsWith('foreign')), 'nothing loaded the foreign page');

  // The server goes away: the page's next load fails and the offline page with its retry link
  // takes its place.
  await world.server.stop();
  const retry = await eventually(async () => {
    const found = await world.display.findColour(window, BRAND);
    return found?.count > 200 && found;
  }, 'the offline page with its retry link', 20000);
  assert.equal(await world.display.findColour(window, MAGENTA), null, 'the server page is gone');
  await world.checkpoint('offline');

  // The server is back; the retry link loads its start page again.
  await world.server.start();
  const since = world.server.log.length;
  await world.display.click(window.x + Math.round((retry.left + retry.right) / 2), window.y + Math.round((retry.top + retry.bottom) / 2));
  await world.server.waitForRequest((r) => r.path === '/', 'start page after the retry', { since });
  await eventually(async () => (await world.display.findColour(window, MAGENTA))?.count > 1000, 'the server page back');
  await world.checkpoint('back');
});
