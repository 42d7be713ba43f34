// A later start with an address hands it to the running program: an address of a saved server
// opens in that profile's window, which is opened for it or brought forward and sent there; an
// address of no saved server (another host, or the saved host on another port) waits in the
// selection window's add field, unchecked; an address the rules refuse is refused by the later
// start with its sentence, and the running program is left alone. A first start with an address
// opens it as well.
import assert from 'node:assert/strict';
import { SELECTION_TITLE, profileFor, scenario, serverWindowTitle, windowTitled } from '../lib/scenario.mjs';
import { eventually } from '../lib/world.mjs';

const page = (name) => ({
  type: 'text/html; charset=utf-8',
  body: `<!doctype html><html><head><meta charset="utf-8"><title>${name}</title></head><body>${name}</body></html>`,
});

scenario('links into the right window', async (world) => {
  world.mainSite.pages.set('/mail/4711', page('Nachricht 4711'));
  world.mainSite.pages.set('/mail/42', page('Nachricht 42'));
  const office = profileFor(world.mainSite, { name: 'Büro' });
  const club = profileFor(world.otherSite, { name: 'Verein', color: 'green' });
  await world.writeProfiles([office, club]);
  const isSelection = windowTitled(SELECTION_TITLE);
  const isOffice = windowTitled(serverWindowTitle(office));
  const requested = (host, path) => world.server.log.some((r) => r.host === host && r.path === path);

  const run = await world.start();
  await run.waitVisible('list-section');

  // The saved host on another port is another server: nothing of it is loaded, nor checked. The
  // open selection window reads it anew.
  const before = world.server.log.length;
  const other = await world.startAgain(['https://server.example:8443/neu']);
  assert.equal(other.code, 0, other.stderr);
  const field = async () => {
    if (!(await run.isVisible('add-section'))) return false;
    return run.element('address').getAttribute('value');
  };
  assert.equal(await eventually(field, 'the address in the add field'), 'https://server.example:8443/neu');
  await world.checkpoint('address-waiting');
  assert.ok(!world.server.log.slice(before).some((r) => r.host === 'server.example:8443'),
    `no request to the other port: ${JSON.stringify(world.server.log.slice(before))}`);

  // The next unknown address replaces it.
  const another = await world.startAgain(['neu.example/start']);
  assert.equal(another.code, 0, another.stderr);
  await eventually(async () => (await field()) === 'https://neu.example/start', 'the next address in the add field');
  assert.equal((await world.display.windows()).filter(isSelection).length, 1);

  const refused = await world.startAgain(['http://server.example/mail/1']);
  assert.equal(refused.code, 2);
  assert.match(refused.stderr, /Nur verschlüsselte Adressen \(https:\/\/\) sind erlaubt\./);
  assert.ok(!requested('server.example', '/mail/1'));

  // The selection window goes once the linked profile's window opens.
  const opened = await world.startAgain(['verdanta:https://server.example/mail/4711']);
  assert.equal(opened.code, 0, opened.stderr);
  await world.server.waitForRequest((r) => r.host === 'server.example' && r.path === '/mail/4711', 'the linked page');
  await world.display.waitForWindow(isOffice, "of the link's profile");
  await world.display.waitForNoWindow(isSelection, 'selection, closed by the opening');

  const sent = await world.startAgain(['https://server.example/mail/42']);
  assert.equal(sent.code, 0, sent.stderr);
  await world.server.waitForRequest((r) => r.host === 'server.example' && r.path === '/mail/42', 'the second linked page');
  assert.equal((await world.display.windows()).filter(isOffice).length, 1, 'the same window');
  await world.checkpoint('sent-there');

  assert.ok(run.running, 'the program still runs');
  assert.deepEqual(await run.programProcesses(), [run.pid], 'exactly one program');

  // A first start with a link opens it the same way.
  await run.closeAllWindows();
  const since = world.server.log.length;
  const ended = world.startPlain(['verdanta:https://server.example/mail/4711']);
  await world.server.waitForRequest((r) => r.host === 'server.example' && r.path === '/mail/4711', 'the linked page at a first start', { since });
  await world.display.waitForWindow(isOffice, "of the link's profile at a first start");
  await world.display.waitForNoWindow(isSelection, 'selection after the first start');
  await world.display.requestClose((await world.display.windows()).find(isOffice));
  assert.equal(await ended, 0);
});
