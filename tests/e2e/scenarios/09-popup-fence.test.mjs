// A server page's popups are server windows too: a same-origin popup that its opener sends to
// another origin, or a new-window link to a same-origin address that redirects away, never shows
// the foreign page (the redirect asks first whether the user signs in there). Popups wear their
// window's title and colour and end with it.
import assert from 'node:assert/strict';
import { TITLE_BAR, clickColour, profileFor, scenario, serverWindowTitle } from '../lib/scenario.mjs';
import { COLOURS, neverShows } from '../lib/hostile-site.mjs';
import { eventually, sleep } from '../lib/world.mjs';

// The question bar of the default light theme.
const SIGN_IN_BAR = [241, 230, 217];

const foreignRequests = (world) => world.server.log.filter((r) => r.host === 'other.example' && r.path === '/foreign-page').length;

scenario('popups keep to the server', async (world) => {
  world.mainSite.home = 'popups';
  const profile = profileFor(world.mainSite, { name: 'Büro', color: 'green' });
  await world.writeProfiles([profile]);
  const program = await world.start();
  const title = serverWindowTitle(profile);
  const main = await world.display.waitForWindow((w) => w.title === title, 'of the profile');
  await eventually(async () => (await world.display.findColour(main, COLOURS.opener))?.count > 1000, 'the hostile start page');

  // A click opens a same-origin popup; a moment later the opener sends it to another origin.
  await clickColour(world.display, main, COLOURS.opener, 'the popup button');
  const isPopup = (w) => w.title === title && w.id !== main.id;
  const popup = await world.display.waitForWindow(isPopup, 'of the popup, with the window title');
  await eventually(async () => (await world.display.findColour(popup, COLOURS.popup))?.count > 1000, "the popup's own page");
  assert.ok((await world.display.findColour(popup, TITLE_BAR.green))?.count > 500, "the popup wears the window's title-bar colour");
  await world.checkpoint('popup-open');

  await world.server.waitForRequest((r) => r.path === '/sent-away', 'the opener sending its popup away');
  await neverShows(world, COLOURS.foreign, 'the foreign page');
  assert.ok((await world.display.findColour(popup, COLOURS.popup))?.count > 1000, 'the popup keeps its page');
  // The engine tells a top-level load from an iframe's only at the response: one request at most.
  assert.ok(foreignRequests(world) <= 1, `the foreign page was asked for ${foreignRequests(world)} times`);
  await world.checkpoint('popup-sent-away');

  // A new-window link to the server's own address that redirects to another origin: the server
  // sends the new window there, so it asks whether the user signs in there (sign-in sites); until
  // then nothing of it shows and nothing goes to the default browser.
  await sleep(1100); // the window hands over at most one address a second
  const openedBefore = (await world.openedAddresses()).length;
  await clickColour(world.display, await world.display.waitForWindow((w) => w.id === main.id, 'the server window'), COLOURS.shortener, 'the new-window link');
  await world.server.waitForRequest((r) => r.path === '/to-foreign', 'the redirecting address');
  await eventually(async () => {
    for (const window of await world.display.windows()) {
      if (window.title === title && (await world.display.findColour(window, SIGN_IN_BAR))) return true;
    }
    return false;
  }, 'the sign-in question for the redirect target');
  await neverShows(world, COLOURS.foreign, 'the foreign page');
  assert.equal((await world.openedAddresses()).length, openedBefore, 'nothing handed out');
  await world.checkpoint('redirect-asked');

  // Closing the server window closes its popups, and with nothing left the program ends: no
  // popup keeps the profile's browser data in use.
  await world.display.requestClose(main);
  await world.display.waitForNoWindow((w) => w.title === title, 'of the profile or a popup');
  await program.waitForExit();
});
