// The fence around a server window: no way into the commands, links to elsewhere go to the
// default application, and the offline page stands in while the server is gone.
import assert from 'node:assert/strict';
import { BRAND, MAGENTA, clickColour, profileFor, scenario, serverWindowTitle, windowTitled } from '../lib/scenario.mjs';
import { LINKS } from '../lib/verdanta-server.mjs';
import { eventually, sleep } from '../lib/world.mjs';

// Saves one profile, lets it open by itself and waits for its start page.
async function openOnlyProfile(world, { hostile = false } = {}) {
  const profile = profileFor(world.mainSite, { name: 'Büro' });
  if (hostile) world.mainSite.fenceTarget = profile.id;
  await world.writeProfiles([profile]);
  await world.start();
  const isServerWindow = windowTitled(serverWindowTitle(profile));
  await world.display.waitForWindow(isServerWindow, 'of the profile');
  await world.server.waitForRequest((r) => r.path === '/ping', 'the start page');
  return async () => (await world.display.windows()).find(isServerWindow);
}

const showsServerPage = async (world, window) => (await world.display.findColour(window, MAGENTA))?.count > 1000;

scenario('fence: commands and links', async (world) => {
  const window = await openOnlyProfile(world, { hostile: true });
  const savedBefore = await world.readProfilesText();

  // The server's page looks for the command bridge and tries to remove its own profile.
  const report = await eventually(() => world.server.reports[0], "the hostile page's report");
  assert.equal(report.found.verdantaBridge, 'undefined', `no bridge in a server page: ${JSON.stringify(report)}`);
  await sleep(1000);
  assert.equal(await world.readProfilesText(), savedBefore, 'no command ran');
  await world.checkpoint('after-hostile-page');

  // Clicks on links to elsewhere: each address goes to the default application and the window
  // keeps the server's page, also when the other site cannot be reached.
  for (const link of LINKS) {
    const address = link.href(world.mainSite);
    await clickColour(world.display, await window(), link.colour, `the link to ${address}`);
    await world.waitForOpenedAddress(address);
    // The window hands over at most one address a second; a user's next click comes later.
    await sleep(1100);
    await world.checkpoint(`after-${new URL(address).protocol.replace(':', '')}-link`);
    assert.ok(await showsServerPage(world, await window()), `the server page stays after the link to ${address}`);
  }
  // The engine tells a top-level load from an iframe's only at the response, so a refused link to
  // a reachable site has been requested once; nothing beyond that one request reaches it.
  const otherRequests = world.server.log.filter((r) => r.host === 'other.example').map((r) => r.path);
  const reachableLinks = LINKS.map((link) => new URL(link.href(world.mainSite)))
    .filter((address) => address.hostname === 'other.example').map((address) => address.pathname);
  // Whether that one request is sent depends on how far the load got before it was refused.
  for (const path of new Set(otherRequests)) {
    assert.ok(reachableLinks.includes(path), `the other site got only refused links, not ${path}`);
    assert.equal(otherRequests.filter((p) => p === path).length, 1, `at most one request for ${path}`);
  }
});

scenario('fence: offline page', async (world) => {
  const window = await openOnlyProfile(world);

  // The server goes away: the page's next load fails and the offline page with its retry link
  // takes its place.
  await world.server.stop();
  await eventually(async () => (await world.display.findColour(await window(), BRAND))?.count > 200, 'the offline page with its retry link');
  assert.equal(await showsServerPage(world, await window()), false, 'the server page is gone');
  await world.checkpoint('offline');

  // The server is back; the retry link loads its start page again.
  await world.server.start();
  const since = world.server.log.length;
  await clickColour(world.display, await window(), BRAND, 'the retry link');
  await world.server.waitForRequest((r) => r.path === '/', 'start page after the retry', { since });
  await eventually(async () => showsServerPage(world, await window()), 'the server page back');
  await world.checkpoint('back');
});
