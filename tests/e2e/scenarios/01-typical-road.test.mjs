// The typical road of a new user: add a server, confirm it, and land in its window.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { By } from 'selenium-webdriver';
import { SELECTION_TITLE, TITLE_BAR, scenario, serverWindowTitle } from '../lib/scenario.mjs';
import { profilesText } from '../lib/world.mjs';

scenario('typical road', async (world) => {
  const site = world.portSite; // https://server.example:8443
  const program = await world.start();

  // An empty start shows the add section, without a way back to an empty list.
  await program.waitVisible('add-section');
  assert.equal(await program.isVisible('list-section'), false);
  assert.equal(await program.isVisible('cancel-add'), false);
  await world.checkpoint('empty-start');

  await program.type('address', 'Server.Example:8443/login');
  await program.click('Adresse prüfen');
  await program.waitVisible('confirm-form');
  assert.equal(await program.text('found-origin'), site.origin);
  assert.equal(await program.text('found-name'), site.name);
  assert.equal(await program.text('found-version'), site.version);
  assert.equal(existsSync(world.profilesFile), false, 'checking an address saves nothing');
  await world.checkpoint('checked');

  await program.type('profile-name', 'Büro');
  await program.session.findElement(By.css('#add-colors input[value="green"]')).click();
  await program.click('Bestätigen und zur Anmeldung');

  const expected = { name: 'Büro', color: 'green', origin: site.origin, instanceId: site.instanceId };
  const window = await world.display.waitForWindow((w) => w.title === serverWindowTitle(expected), 'of the new profile');
  await world.checkpoint('server-window');

  const saved = JSON.parse(await world.readProfilesText());
  assert.equal(saved.profiles.length, 1);
  const profile = saved.profiles[0];
  assert.match(profile.id, /^[0-9a-f]{24}$/);
  assert.deepEqual(profile, { id: profile.id, ...expected });
  assert.equal(await world.readProfilesText(), profilesText([profile]), 'the file has exactly the saved layout');

  // The selection window closes; the server window remains, in the profile's colour.
  await world.display.waitForNoWindow((w) => w.title === SELECTION_TITLE, 'selection');
  const { x, y } = window;
  assert.deepEqual(await world.display.pixel(x + 12, y + 12), TITLE_BAR.green, 'title bar in the profile colour');

  // The server's start page loads in the window with the profile's own browser data and sets a
  // cookie that the page's next request carries.
  const first = await world.server.waitForRequest((r) => r.host === 'server.example:8443' && r.path === '/', 'start page');
  assert.equal(first.cookie, '');
  await world.server.waitForRequest((r) => r.path === '/ping' && r.cookie.startsWith('session='), 'request with the cookie');
  assert.ok(existsSync(world.browserDataFolder(profile.id)), 'the profile has its own browser-data folder');
});
