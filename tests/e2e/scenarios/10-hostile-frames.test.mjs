// What a server page and the foreign frames in it cannot do: put foreign content at the top of
// the window through a blob: address, or start the mail and telephone programs or the browser
// without the user's click, or more than once a second with one.
import assert from 'node:assert/strict';
import { clickColour, profileFor, scenario, serverWindowTitle } from '../lib/scenario.mjs';
import { COLOURS, neverShows } from '../lib/hostile-site.mjs';
import { eventually, sleep } from '../lib/world.mjs';

async function openHostileHome(world, home) {
  world.mainSite.home = home;
  const profile = profileFor(world.mainSite, { name: 'Büro' });
  await world.writeProfiles([profile]);
  await world.start();
  const title = serverWindowTitle(profile);
  await world.display.waitForWindow((w) => w.title === title, 'of the profile');
  return async () => (await world.display.windows()).find((w) => w.title === title);
}

scenario('a foreign frame cannot put a blob at the top', async (world) => {
  const window = await openHostileHome(world, 'frames');
  await eventually(async () => (await world.display.findColour(await window(), COLOURS.frame))?.count > 1000, 'the foreign frame');

  // One click into the foreign frame: it makes a blob: address of its own origin and sends the
  // whole window there.
  await clickColour(world.display, await window(), COLOURS.frame, 'the foreign frame');
  await world.server.waitForRequest((r) => r.host === 'other.example' && r.path === '/blob-sent', 'the frame sending the window away');
  await neverShows(world, COLOURS.foreign, 'the foreign blob');
  assert.ok((await world.display.findColour(await window(), COLOURS.home))?.count > 1000, 'the server page stays');
  assert.deepEqual(await world.openedAddresses(), [], 'nothing went to another program');
  await world.checkpoint('blob-refused');
});

scenario('no program starts without a click, and one click starts one', async (world) => {
  const window = await openHostileHome(world, 'no-click');

  // Hidden mailto: and tel: frames and a loop of location changes, then a try at another origin.
  await world.server.waitForRequest((r) => r.path === '/loop-done', 'the end of the loop');
  await sleep(2000); // time for a hand-over the engine might still be passing on
  assert.deepEqual(await world.openedAddresses(), [], 'no program was started');
  assert.ok((await world.display.findColour(await window(), COLOURS.burst))?.count > 1000, 'the server page stays');
  await world.checkpoint('after-loop');

  // One click that tries many times within the same second: one hand-over at most.
  await clickColour(world.display, await window(), COLOURS.burst, 'the burst button');
  await world.server.waitForRequest((r) => r.path === '/burst-done', 'the burst');
  await eventually(async () => (await world.openedAddresses()).length > 0, 'the hand-over of the click');
  await sleep(2000);
  const opened = await world.openedAddresses();
  assert.equal(opened.length, 1, `one click, one program: ${JSON.stringify(opened)}`);
  assert.match(opened[0], /^(mailto:burst\d@other\.example|tel:\+49301111)$/);
  assert.ok((await world.display.findColour(await window(), COLOURS.burst))?.count > 1000, 'the server page stays');
});
