// Another installation answers at a saved address: the card warns, and trusting the new
// installation starts over with a new id and fresh browser data, the old data deleted.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { By } from 'selenium-webdriver';
import { profileFor, scenario, serverWindowTitle, windowTitled } from '../lib/scenario.mjs';
import { newInstanceId } from '../lib/verdanta-server.mjs';
import { eventually, profilesText } from '../lib/world.mjs';

scenario('changed installation', async (world) => {
  const site = world.mainSite;
  const profile = profileFor(site, { name: 'Büro', color: 'slate' });
  await world.writeProfiles([profile]);
  const isServerWindow = windowTitled(serverWindowTitle(profile));

  // A first run leaves a login in the profile's browser data.
  const first = await world.start();
  await world.display.waitForWindow(isServerWindow, 'of the profile');
  await world.server.waitForRequest((r) => r.path === '/ping' && r.cookie.includes('session='), 'request with the cookie');
  await first.closeAllWindows();
  await first.stop();
  const oldFolder = world.browserDataFolder(profile.id);
  assert.ok(existsSync(oldFolder));

  // The server is set up anew: same address, another installation.
  await world.server.stop();
  site.instanceId = newInstanceId();
  await world.server.start();
  const savedBefore = await world.readProfilesText();

  const run = await world.start();
  const status = await run.settledStatus();
  assert.deepEqual(status, { text: 'Achtung: Unter dieser Adresse antwortet eine andere Verdanta-Installation als bisher.', error: true });
  const warning = await run.session.findElement(By.css(`li[data-id="${profile.id}"] .warning`));
  assert.match(await warning.getText(), /Melde dich nur an, wenn du weißt, warum sich https:\/\/server\.example geändert hat\./);
  await world.checkpoint('warning');
  assert.equal((await world.display.windows()).some(isServerWindow), false, 'no window for the changed server');
  assert.equal(await world.readProfilesText(), savedBefore, 'the warning changes nothing');

  const since = world.server.log.length;
  await run.click('Neue Installation vertrauen', profile.id);
  await world.display.waitForWindow(isServerWindow, 'of the re-trusted profile');
  await world.checkpoint('trusted');
  const start = await world.server.waitForRequest((r) => r.path === '/', 'start page after trusting', { since });
  assert.equal(start.cookie, '', 'the new id starts with empty browser data');

  const saved = JSON.parse(await world.readProfilesText()).profiles;
  assert.equal(saved.length, 1);
  assert.match(saved[0].id, /^[0-9a-f]{24}$/);
  assert.notEqual(saved[0].id, profile.id);
  assert.deepEqual(saved[0], { ...profile, id: saved[0].id, instanceId: site.instanceId });
  assert.ok(existsSync(world.browserDataFolder(saved[0].id)));

  // The old browser data goes away shortly after, and with it the reminder in pendingDelete.
  await eventually(() => !existsSync(oldFolder), 'deleting the old browser data');
  await eventually(async () => (await world.readProfilesText()) === profilesText(saved, []), 'the clean profiles file');
});
