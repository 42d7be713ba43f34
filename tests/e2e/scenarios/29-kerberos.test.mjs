// Kerberos sign-in with the user's ticket from a test realm. The server asks for Negotiate and
// the window signs in without a dialog; a frame of a foreign host that asks alike gets no ticket;
// the server's sign-in site gets none while it is new, and gets one after it was allowed and the
// program started again. The server check sends no ticket: it passes while the server's
// instance answer is open to all, and fails with the server's 401 where that wants one too.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { startRealm } from '../lib/kerberos-realm.mjs';
import { QUIET, profileFor, scenario, serverWindowTitle, windowTitled } from '../lib/scenario.mjs';
import { NEGOTIATE_REFUSAL_SHOWN, NEGOTIATE_REFUSED } from '../lib/verdanta-server.mjs';
import { eventually, sleep } from '../lib/world.mjs';

const SIGN_IN_HOST = 'other.example:8443';
const FOREIGN_HOST = 'other.example';
const BAR = [241, 230, 217]; // the sign-in bar of the default light theme
const COLOURS = {
  ticketOnly: [20, 140, 200], // the server's page after its own Negotiate sign-in
  signedIn: [0, 170, 120], // the server's page after the sign-in site sent the user back
};

const css = ([r, g, b]) => `rgb(${r},${g},${b})`;
const shows = async (world, window, colour) => (await world.display.findColour(window, colour))?.count > 1000;

// The server's page: its colour and a frame of the foreign host; before the sign-in site has
// signed the user in, the page goes on to it once the test lets it (`go`).
function serverPage(colour, goOn) {
  return `<!doctype html><html><head><meta charset="utf-8"><title>Kerberos</title>
<style>html,body{margin:0;background:#fff}.block{display:block;height:150px;width:100%;border:0}</style></head>
<body><div class="block" style="background:${css(colour)}"></div>
<iframe class="block" src="https://${FOREIGN_HOST}/framed"></iframe>
${goOn ? "<script>fetch('/go').then((r) => r.text()).then(() => { location.href = '/sso'; });</script>" : ''}
</body></html>`;
}

function withSignInSite(world) {
  let release;
  const released = new Promise((resolve) => (release = resolve));
  const html = 'text/html; charset=utf-8';
  world.mainSite.pages.set('/go', { type: 'text/plain', body: 'go', holdAfter: 0, held: released });
  world.mainSite.respond = (entry) => {
    const signedIn = entry.cookie.includes('signin=ok');
    if (entry.path === '/') return [200, html, serverPage(signedIn ? COLOURS.signedIn : COLOURS.ticketOnly, !signedIn), {}];
    if (entry.path === '/sso') return [302, 'text/plain', '', { Location: `https://${SIGN_IN_HOST}/authorize` }];
    if (entry.path === '/callback' && entry.query === '?code=good') {
      return [302, 'text/plain', '', { Location: '/', 'Set-Cookie': 'signin=ok; Path=/; Secure; SameSite=Lax' }];
    }
    return null;
  };
  const provider = world.server.addSite(SIGN_IN_HOST, 'Anmeldedienst');
  provider.respond = (entry) =>
    entry.path === '/authorize' ? [302, 'text/plain', '', { Location: `${world.mainSite.origin}/callback?code=good` }] : null;
  for (const site of [world.mainSite, world.otherSite, provider]) site.negotiate = 'pages';
  return release;
}

const requestsTo = (world, host, since = 0) => world.server.log.slice(since).filter((r) => r.host === host);
const sentTickets = (world, host, since) => requestsTo(world, host, since).filter((r) => r.negotiate !== 'none');

// The foreign frame got its refusal, showed it, and not one of its requests carried a ticket.
async function foreignFrameRefused(world, since) {
  await world.server.waitForRequest((r) => r.host === FOREIGN_HOST && r.path === NEGOTIATE_REFUSAL_SHOWN,
    "the foreign frame's refusal shown", { since });
  assert.deepEqual(sentTickets(world, FOREIGN_HOST, since), [], 'the foreign host got no ticket');
}

async function noDialog(world) {
  assert.deepEqual((await world.display.windows()).filter((w) => w.title === 'Anmeldung'), [], 'no login dialog');
}

const USER = { name: 'anna', password: 'e2e-kerberos' };

scenario('kerberos tickets for the server and its sign-in site only', async (world) => {
  const realm = await startRealm(world, { user: USER, hosts: ['server.example', 'other.example'] });
  try {
    Object.assign(world.env, realm.env);
    world.server.acceptor = realm.acceptor;
    const go = withSignInSite(world);
    const profile = profileFor(world.mainSite, { name: 'Büro' });
    await world.writeProfiles([profile]);
    const isServerWindow = windowTitled(serverWindowTitle(profile));

    // The server signs the window in with the user's ticket; the foreign frame gets none.
    const first = await world.start();
    const window = await world.display.waitForWindow(isServerWindow, 'of the profile');
    await eventually(() => shows(world, window, COLOURS.ticketOnly), "the server's page");
    const page = requestsTo(world, world.mainSite.host).find((r) => r.path === '/' && r.negotiate.user);
    assert.equal(page?.negotiate.user, realm.user, 'the server took the ticket');
    assert.equal(page.negotiate.service, realm.principal('server.example'));
    await foreignFrameRefused(world, 0);
    await noDialog(world);
    await world.checkpoint('server-signed-in');

    // The server sends the window to its sign-in site, new to the profile: allowed, it gets no ticket.
    go();
    const bar = await eventually(async () => (await world.display.findColour(window, BAR)) ?? false, 'the sign-in bar');
    await sleep(QUIET.bar);
    await world.display.click(window.x + bar.right - 40, window.y + Math.round((bar.top + bar.bottom) / 2));
    const atSite = await world.display.waitForWindow(windowTitled(`Anmeldung bei ${SIGN_IN_HOST}`), 'at the sign-in site');
    await world.server.waitForRequest((r) => r.host === SIGN_IN_HOST && r.path === NEGOTIATE_REFUSAL_SHOWN, "the sign-in site's refusal shown");
    await eventually(() => shows(world, atSite, NEGOTIATE_REFUSED), "the sign-in site's refusal");
    assert.deepEqual(sentTickets(world, SIGN_IN_HOST, 0), [], 'no ticket for a sign-in site allowed in this run');
    assert.equal(await readFile(path.join(world.browserDataFolder(profile.id), 'sign-in-sites'), 'utf8'), `https://${SIGN_IN_HOST}\n`);
    await noDialog(world);
    await world.checkpoint('sign-in-site-without-ticket');

    // After a restart the kept sign-in site gets the ticket and sends the user back signed in;
    // the foreign host, on another port of the same host name, still gets none.
    await first.closeAllWindows();
    await first.stop();
    const since = world.server.log.length;
    await world.start();
    const back = await world.display.waitForWindow(isServerWindow, 'back at the server');
    await eventually(() => shows(world, back, COLOURS.signedIn), 'the server signed in through its sign-in site');
    const authorized = requestsTo(world, SIGN_IN_HOST, since).find((r) => r.path === '/authorize' && r.negotiate.user);
    assert.equal(authorized?.negotiate.user, realm.user, 'the sign-in site took the ticket');
    assert.equal(authorized.negotiate.service, realm.principal('other.example'));
    const signedIn = world.server.log.findIndex((r, i) => i >= since && r.path === '/' && r.cookie.includes('signin=ok'));
    await foreignFrameRefused(world, signedIn);
    await noDialog(world);
  } finally {
    await realm.stop();
  }
});

scenario('the server check sends no kerberos ticket', async (world) => {
  const realm = await startRealm(world, { user: USER, hosts: ['server.example'] });
  try {
    Object.assign(world.env, realm.env);
    world.server.acceptor = realm.acceptor;
    const cases = [
      { negotiate: 'pages', code: 0, said: '' },
      { negotiate: 'all', code: 1, said: 'Der Server meldet einen Fehler (401).' },
    ];
    for (const { negotiate, code, said } of cases) {
      world.mainSite.negotiate = negotiate;
      const since = world.server.log.length;
      const checked = await world.startAgain(['--check-server', world.mainSite.host]);
      assert.equal(checked.code, code, `${negotiate}: ${checked.stderr}`);
      assert.ok(checked.stderr.includes(said), `${negotiate}: ${checked.stderr}`);
      const asked = requestsTo(world, world.mainSite.host, since);
      assert.deepEqual(asked.map((r) => [r.path, r.negotiate]), [['/api/instance', 'none']], negotiate);
    }
  } finally {
    await realm.stop();
  }
});
