// A server that signs its users in on an identity provider of another origin: the window asks once
// in a bar and, allowed, follows the provider's redirects and form back to the server; the choice
// is kept across a restart. Refused, nothing of the provider shows and nothing goes out. An
// administrator's sign-in site needs no bar; a popup of the server signs in alike; a link of the
// provider to a third site goes to the default application.
import assert from 'node:assert/strict';
import { access, readFile } from 'node:fs/promises';
import path from 'node:path';
import { COLOURS, IDP_HOST, IDP_ORIGIN, THIRD_SITE_LINK, runSignIn } from '../lib/identity-provider.mjs';
import { KEYS } from '../lib/display.mjs';
import { QUIET, TITLE_BAR, clickColour, profileFor, scenario, serverWindowTitle, titleBarButtons, windowTitled } from '../lib/scenario.mjs';
import { eventually, sleep } from '../lib/world.mjs';

// The question bar of the default light theme.
const BAR = [241, 230, 217];
const SIGN_IN_TITLE = `Anmeldung bei ${IDP_HOST}`;

const shows = async (world, window, colour) => (await world.display.findColour(window, colour))?.count > 1000;

// "Hier anmelden" is the right-most button of the bar, "Ablehnen" the one left of it.
async function answerBar(world, window, answer) {
  const bar = await eventually(async () => (await world.display.findColour(window, BAR)) ?? false, 'the sign-in bar');
  const y = window.y + Math.round((bar.top + bar.bottom) / 2);
  await sleep(QUIET.bar);
  await world.display.click(window.x + bar.right - (answer === 'Hier anmelden' ? 40 : 170), y);
  await eventually(async () => (await world.display.findColour(window, BAR)) === null, 'the bar gone');
}

function withProvider(world) {
  const provider = world.server.addSite(IDP_HOST, 'Anmeldedienst');
  return provider;
}

const providerRequests = (world) => world.server.log.filter((r) => r.host === IDP_HOST);

scenario('sign-in site allowed once and kept', async (world) => {
  runSignIn(world.mainSite, withProvider(world));
  const profile = profileFor(world.mainSite, { name: 'Büro' });
  await world.writeProfiles([profile]);
  const sitesFile = path.join(world.browserDataFolder(profile.id), 'sign-in-sites');
  const isServerWindow = windowTitled(serverWindowTitle(profile));
  const first = await world.start();
  const window = await world.display.waitForWindow(isServerWindow, 'of the profile');
  await eventually(async () => (await world.display.findColour(window, BAR)) ?? false, 'the bar asking');
  await world.checkpoint('asking');
  assert.equal(await shows(world, window, COLOURS.form), false, "no page of the provider before the answer");
  const before = (await titleBarButtons(world.display, window, TITLE_BAR.blue)).length;

  await answerBar(world, window, 'Hier anmelden');
  const signingIn = await world.display.waitForWindow(windowTitled(SIGN_IN_TITLE), 'naming the provider in its title');
  await eventually(() => shows(world, signingIn, COLOURS.form), "the provider's form");
  assert.equal(await readFile(sitesFile, 'utf8'), `${IDP_ORIGIN}\n`);
  // The site is listed with the site's decisions, in the button the title bar gains for them.
  await eventually(
    async () => (await titleBarButtons(world.display, signingIn, TITLE_BAR.blue)).length === before + 1,
    "the decisions' button",
  );
  await world.checkpoint('provider-form');

  // The provider's link to a third site goes out; the window stays on the provider.
  await clickColour(world.display, signingIn, COLOURS.help, "the provider's link");
  await world.waitForOpenedAddress(THIRD_SITE_LINK);
  assert.ok(await shows(world, signingIn, COLOURS.form), 'the form stays after the link');

  await sleep(1100); // one hand-over a second; the form is the next click
  await clickColour(world.display, signingIn, COLOURS.form, "the provider's form");
  const back = await world.display.waitForWindow(isServerWindow, 'back at the server, with its own title');
  await eventually(() => shows(world, back, COLOURS.signedIn), 'the server signed in');
  await world.checkpoint('signed-in');

  // After a restart the session is gone and the server sends the window again: no bar now.
  await first.closeAllWindows();
  await first.stop();
  const since = world.server.log.length;
  await world.start();
  const again = await world.display.waitForWindow(windowTitled(SIGN_IN_TITLE), 'at the provider after the restart');
  await eventually(() => shows(world, again, COLOURS.form), "the provider's form without a question");
  assert.equal(await world.display.findColour(again, BAR), null, 'no bar for a kept sign-in site');
  assert.ok(world.server.log.slice(since).some((r) => r.host === IDP_HOST && r.path === '/login'));

  // "Zurücksetzen" in the decisions' list forgets the site.
  const buttons = await titleBarButtons(world.display, again, TITLE_BAR.blue);
  assert.equal(buttons.length, before + 1, `the site is listed: ${JSON.stringify(buttons)}`);
  const button = buttons[buttons.length - before - 1];
  await world.display.click(button.x, button.y);
  await sleep(500);
  await world.checkpoint('sites-listed');
  await world.display.press(KEYS.return);
  await eventually(async () => access(sitesFile).then(() => false, () => true), 'the sign-in site forgotten');
});

scenario('sign-in site refused', async (world) => {
  runSignIn(world.mainSite, withProvider(world));
  const profile = profileFor(world.mainSite, { name: 'Büro' });
  await world.writeProfiles([profile]);
  await world.start();
  const window = await world.display.waitForWindow(windowTitled(serverWindowTitle(profile)), 'of the profile');
  await answerBar(world, window, 'Ablehnen');
  const asked = providerRequests(world).length;
  await sleep(2000);
  await world.checkpoint('refused');
  assert.equal(await shows(world, window, COLOURS.form), false, 'nothing of the provider shows');
  assert.equal((await world.display.windows()).some(windowTitled(SIGN_IN_TITLE)), false);
  assert.equal(providerRequests(world).length, asked, 'the provider hears nothing more');
  assert.ok(!providerRequests(world).some((r) => r.method === 'POST'), 'nothing was sent to the provider');
  assert.deepEqual(await world.openedAddresses(), [], 'nothing handed out');
  await assert.rejects(readFile(path.join(world.browserDataFolder(profile.id), 'sign-in-sites')), 'nothing kept');
});

scenario('sign-in site prescribed', async (world) => {
  runSignIn(world.mainSite, withProvider(world));
  await world.writePolicy({ ServerUrl: world.mainSite.origin, ProfileName: 'Zentrale', SignInSites: [IDP_ORIGIN] });
  await world.start();
  const window = await world.display.waitForWindow(windowTitled(SIGN_IN_TITLE), 'at the provider');
  await eventually(() => shows(world, window, COLOURS.form), "the provider's form");
  assert.equal(await world.display.findColour(window, BAR), null, 'no bar for a prescribed site');
  await clickColour(world.display, window, COLOURS.form, "the provider's form");
  const back = await world.display.waitForWindow(windowTitled(`Zentrale – ${world.mainSite.host} · Verdanta`), 'back at the server');
  await eventually(() => shows(world, back, COLOURS.signedIn), 'the server signed in');
});

scenario('sign-in in a popup', async (world) => {
  runSignIn(world.mainSite, withProvider(world), { popup: true });
  const profile = profileFor(world.mainSite, { name: 'Büro' });
  await world.writeProfiles([profile]);
  await world.start();
  const title = serverWindowTitle(profile);
  const main = await world.display.waitForWindow(windowTitled(title), 'of the profile');
  await clickColour(world.display, main, COLOURS.opener, 'the sign-in button');
  const popup = await world.display.waitForWindow((w) => w.title === title && w.id !== main.id, 'of the popup');
  await answerBar(world, popup, 'Hier anmelden');
  const signingIn = await world.display.waitForWindow(windowTitled(SIGN_IN_TITLE), 'the popup at the provider');
  assert.notEqual(signingIn.id, main.id, 'the popup signs in, not the window');
  await eventually(() => shows(world, signingIn, COLOURS.form), "the provider's form in the popup");
  await world.checkpoint('popup-form');
  await clickColour(world.display, signingIn, COLOURS.form, "the provider's form");
  await eventually(async () => {
    const popups = (await world.display.windows()).filter((w) => w.title === title && w.id !== main.id);
    return popups.length === 1 && shows(world, popups[0], COLOURS.signedIn);
  }, 'the popup back at the server, signed in');
  assert.ok(await shows(world, main, COLOURS.opener), 'the window keeps its page');
});
