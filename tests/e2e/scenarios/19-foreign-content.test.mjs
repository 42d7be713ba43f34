// Nothing foreign appears or acts under the server's name: a foreign frame gets no window that
// it fills itself, no permission and no credentials dialog, one click opens one popup, a page cannot close its window,
// send it to the offline page of the program or post a form to another server.
import assert from 'node:assert/strict';
import { KEYS } from '../lib/display.mjs';
import { BRAND, clickColour, profileFor, scenario, serverWindowTitle } from '../lib/scenario.mjs';
import { COLOURS, FORM_SINK, neverShows } from '../lib/hostile-site.mjs';
import { eventually, sleep } from '../lib/world.mjs';

async function openHostileHome(world, home) {
  world.mainSite.home = home;
  const profile = profileFor(world.mainSite, { name: 'Büro' });
  await world.writeProfiles([profile]);
  await world.start();
  const title = serverWindowTitle(profile);
  const main = await world.display.waitForWindow((w) => w.title === title, 'of the profile');
  return { title, main, window: async () => (await world.display.windows()).find((w) => w.id === main.id) };
}

const windowsTitled = async (world, title) => (await world.display.windows()).filter((w) => w.title === title);

scenario('a foreign frame opens no window of its own and is refused every permission', async (world) => {
  const { title, window } = await openHostileHome(world, 'foreign-frame');
  await eventually(async () => (await world.display.findColour(await window(), COLOURS.frame))?.count > 1000, 'the foreign frame');

  // One click into the frame: an about:blank window with its login form, then notifications,
  // location and camera. Every answer comes at once, with no bar waiting for the user.
  await clickColour(world.display, await window(), COLOURS.frame, 'the foreign frame');
  const report = await eventually(() => world.server.reports.find((r) => r.host === 'other.example'), "the frame's answers");
  assert.match(report.what, /^no-window denied geolocation-1 (camera-\w+|no-camera)$/);
  await neverShows(world, COLOURS.foreign, "the frame's login form");
  assert.equal((await windowsTitled(world, title)).length, 1, 'no window opened');

  // Its 401 asks nobody: the engine's credentials dialog would cover the page.
  await world.server.waitForRequest((r) => r.host === 'other.example' && r.path === '/needs-auth', "the frame's 401");
  await sleep(1500);
  assert.ok((await world.display.findColour(await window(), COLOURS.home))?.count > 20000, 'the page is not covered');
  assert.ok((await world.display.findColour(await window(), COLOURS.frame))?.count > 20000, 'the frame is not covered');
  await world.checkpoint('frame-refused');
});

scenario('one click opens one popup, and the page cannot close its window', async (world) => {
  const { title, main, window } = await openHostileHome(world, 'many-and-close');
  await clickColour(world.display, await window(), COLOURS.many, 'the five-window button');
  const isPopup = (w) => w.title === title && w.id !== main.id;
  const popup = await world.display.waitForWindow(isPopup, 'of the popup');
  await sleep(2000); // time for the other four, should they come
  assert.equal((await windowsTitled(world, title)).length, 2, 'one popup for one click');
  await world.checkpoint('one-popup');
  await world.display.requestClose(popup);
  await world.display.waitForNoWindow((w) => w.id === popup.id, 'of the popup');

  // The page's window.close() in the program's only window.
  await clickColour(world.display, await window(), COLOURS.closer, 'the close button');
  await world.server.waitForRequest((r) => r.path === '/close-tried', 'the close attempt');
  await sleep(1500);
  assert.ok(await window(), 'the server window is still open');
  assert.ok((await world.display.findColour(await window(), COLOURS.closer))?.count > 1000, 'the page is still shown');
});

scenario('a page neither sends itself to the offline page nor posts to another server', async (world) => {
  const { window } = await openHostileHome(world, 'self-sent');
  const postsAway = () => world.server.log.filter((r) => r.method === 'POST' && r.host === 'other.example').length;

  // On its own the page sends its window to the offline page with another server in it, then
  // posts its form there; F5 makes it try all again.
  const first = await world.server.waitForRequest((r) => r.path === '/tries-done', 'the first tries');
  await neverShows(world, BRAND, 'the offline page', 1500);
  const since = world.server.log.indexOf(first) + 1;
  await clickColour(world.display, await window(), COLOURS.home, 'the page');
  await world.display.press(KEYS.f5);
  await world.server.waitForRequest((r) => r.path === '/tries-done', 'the tries after F5', { since });
  await neverShows(world, BRAND, 'the offline page', 1500);
  assert.deepEqual(await world.openedAddresses(), [], 'nothing went to another program');
  assert.equal(postsAway(), 0, 'the form reached the other server');
  await world.checkpoint('self-sent-refused');

  // The user's own click on the form's button: the address goes to the browser, the form's
  // content nowhere.
  await clickColour(world.display, await window(), COLOURS.submit, 'the form button');
  await world.waitForOpenedAddress(FORM_SINK);
  await sleep(1000);
  assert.equal(postsAway(), 0, 'the form reached the other server');
  assert.ok((await world.display.findColour(await window(), COLOURS.submit))?.count > 1000, 'the page stays');
});
