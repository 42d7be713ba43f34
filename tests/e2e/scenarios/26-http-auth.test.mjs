// HTTP logins. The server asks for a Basic login: our dialog names the server and quotes its
// realm, the user ticks the box, and the login goes to a private Secret Service and nowhere else;
// after a restart it is sent without a dialog. A foreign frame's 401 gets no dialog. A wrong
// password is asked again a few times, then the page shows the server's answer. Behind a proxy
// that wants a login, the check fails until the user gave the proxy's login in the window; then
// the check and the window both reach the server through the proxy.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { KEYS } from '../lib/display.mjs';
import { MAGENTA, QUIET, clickColour, folderHolds, profileFor, scenario, serverWindowTitle, windowTitled } from '../lib/scenario.mjs';
import { startSecretService } from '../lib/secret-service.mjs';
import { LOGIN_REFUSED } from '../lib/verdanta-server.mjs';
import { eventually, sleep } from '../lib/world.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const TUNNEL_PROXY = path.resolve(here, '../../integration/check/tunnel_proxy.py');

// The realm is the server's own text; HTTP headers carry only Latin-1.
const LOGIN = { realm: 'Team Nord (Zugang)', user: 'anna', password: 'geheim' };
const DIALOG = windowTitled('Anmeldung');
const PROXY_DIALOG = windowTitled('Anmeldung am Proxy');

// The keys of a US layout for the letters the logins use.
const LETTERS = { a: 38, c: 54, e: 26, f: 41, g: 42, h: 43, i: 31, l: 46, m: 58, n: 57, o: 32, r: 27, s: 39, t: 28, u: 30 };
const TAB = 23;
const SPACE = 65;

async function type(display, text) {
  for (const letter of text) {
    await display.press(LETTERS[letter]);
  }
}

// Answers the open login dialog as a user does, once its buttons take input: the user name, the
// password, the box ticked or not, and Return on the password field.
async function answerDialog(display, { user, password, keep }) {
  await sleep(QUIET.dialog);
  await type(display, user);
  await display.press(TAB);
  await type(display, password);
  if (keep) {
    await display.press(TAB);
    await display.press(SPACE);
    await display.pressTogether(KEYS.shift, TAB);
  }
  await display.press(KEYS.return);
}

function keptLoginOf(profile, origin, realm) {
  return { profile: `server-${profile.id}`, kind: 'server', origin, realm };
}

scenario('a server login kept in the secret service, a foreign frame refused, wrong passwords', async (world) => {
  const secrets = await startSecretService(world);
  try {
    world.env.DBUS_SESSION_BUS_ADDRESS = secrets.address;
    world.mainSite.login = LOGIN;
    const profile = profileFor(world.mainSite, { name: 'Büro' });
    await world.writeProfiles([profile]);
    const isServerWindow = windowTitled(serverWindowTitle(profile));

    // The first start: the dialog, the login kept only in the store, the server's page.
    const first = await world.start();
    await world.display.waitForWindow(isServerWindow, 'of the profile');
    await world.display.waitForWindow(DIALOG, 'login dialog for the server');
    await world.checkpoint('server-login-dialog');
    await answerDialog(world.display, { ...LOGIN, keep: true });
    await world.display.waitForNoWindow(DIALOG, 'login dialog');
    await world.server.waitForRequest((r) => r.path === '/' && r.loginUser === LOGIN.user, 'the start page with the login');
    const window = await world.display.waitForWindow(isServerWindow, 'of the profile, signed in');
    await clickColour(world.display, window, MAGENTA, 'the start page');
    const kept = keptLoginOf(profile, world.mainSite.origin, LOGIN.realm);
    await eventually(async () => (await secrets.lookup(kept)) === LOGIN.password, 'the login in the secret service');
    assert.equal(await folderHolds(world.home, LOGIN.password), false, 'the password is nowhere in the clear');
    assert.equal(await folderHolds(world.root, LOGIN.password), false, 'not even in what the program logged');
    await first.closeAllWindows();
    await first.stop();

    // After the restart the kept login goes without a dialog.
    const since = world.server.log.length;
    const second = await world.start();
    await world.server.waitForRequest((r) => r.path === '/' && r.loginUser === LOGIN.user, 'the start page after the restart', { since });
    const again = await world.display.waitForWindow(isServerWindow, 'of the profile after the restart');
    await clickColour(world.display, again, MAGENTA, 'the start page after the restart');
    assert.equal((await world.display.windows()).some(DIALOG), false, 'no dialog after the restart');

    // A frame of another origin asks for a login: no dialog, the page stays.
    world.otherSite.login = { realm: 'Fremd', user: 'anna', password: 'geheim' };
    world.mainSite.pages.set('/', {
      type: 'text/html; charset=utf-8',
      body: `<!doctype html><body style="margin:0;background:rgb(${MAGENTA.join(',')})"><iframe src="https://other.example/secret" style="width:300px;height:200px"></iframe></body>`,
    });
    const beforeFrame = world.server.log.length;
    await second.closeAllWindows();
    await second.stop();
    const third = await world.start();
    await world.server.waitForRequest((r) => r.host === 'other.example' && r.path === '/secret', "the foreign frame's request", { since: beforeFrame });
    await sleep(1500);
    assert.equal((await world.display.windows()).some(DIALOG), false, "no dialog for the foreign frame's 401");
    assert.equal(world.server.log.slice(beforeFrame).some((r) => r.host === 'other.example' && r.loginUser), false,
      'no login went to the foreign frame');
    await world.checkpoint('foreign-frame-refused');
    await third.closeAllWindows();
    await third.stop();

    // Another server with its own login: a wrong password is asked again, a few times, then the
    // page shows the server's answer.
    world.portSite.login = { realm: 'Port', user: 'anna', password: 'richtig' };
    const portProfile = profileFor(world.portSite, { name: 'Labor' });
    await world.writeProfiles([portProfile]);
    const beforeWrong = world.server.log.length;
    await world.start();
    for (let ask = 1; ask <= 3; ask += 1) {
      await world.display.waitForWindow(DIALOG, `login dialog, ask ${ask}`);
      await answerDialog(world.display, { user: 'anna', password: 'falsch', keep: ask === 1 });
      await eventually(
        () => world.server.log.slice(beforeWrong).filter((r) => r.host === 'server.example:8443' && r.loginUser === 'anna').length >= ask,
        `wrong password ${ask} at the server`,
      );
    }
    const portWindow = await world.display.waitForWindow(windowTitled(serverWindowTitle(portProfile)), 'of the second profile');
    await clickColour(world.display, portWindow, LOGIN_REFUSED, "the server's answer to the wrong password");
    assert.equal((await world.display.windows()).some(DIALOG), false, 'no fourth dialog');
    assert.equal(await secrets.lookup(keptLoginOf(portProfile, world.portSite.origin, 'Port')), '',
      'a login the server refused is never kept');
  } finally {
    await secrets.stop();
  }
});

// Starts the tunnelling proxy, with a login it wants or without; resolves to { port, stop() }.
async function startProxy(log, { login, port = 0 } = {}) {
  const args = [TUNNEL_PROXY, '--log', log, '--port', String(port)];
  if (login) args.push('--login', `${login.user}:${login.password}`);
  const proxy = spawn('/usr/bin/python3', args, { stdio: ['ignore', 'pipe', 'inherit'] });
  const chosen = await new Promise((resolve, reject) => {
    let out = '';
    proxy.stdout.on('data', (chunk) => {
      out += chunk;
      const match = /PORT (\d+)/.exec(out);
      if (match) resolve(Number(match[1]));
    });
    proxy.on('exit', (code) => reject(new Error(`the proxy ended with ${code}`)));
  });
  return {
    port: chosen,
    async stop() {
      if (proxy.exitCode !== null || proxy.signalCode !== null) return;
      proxy.kill('SIGTERM');
      await new Promise((resolve) => proxy.on('exit', resolve));
    },
  };
}

// The proxy log's lines since line `since`.
async function proxyLines(log, since = 0) {
  try {
    return (await readFile(log, 'utf8')).split('\n').filter(Boolean).slice(since);
  } catch {
    return [];
  }
}

// The proxy starts to want a login while a window is open (its tunnels end with it): the user's
// reload gets the proxy's dialog, and the login given there, kept, takes the check through too.
scenario('an authenticating proxy: the window asks, then the check and the window get through', async (world) => {
  const secrets = await startSecretService(world);
  const log = path.join(world.root, 'proxy.log');
  const proxyLogin = { user: 'anna', password: 'tunnel' };
  let proxy = await startProxy(log);
  try {
    world.env.DBUS_SESSION_BUS_ADDRESS = secrets.address;
    world.env.https_proxy = `http://127.0.0.1:${proxy.port}`;
    const check = ['--check-server', 'server.example'];
    // A page that never reloads itself, so that only the user's reload asks the proxy again.
    world.mainSite.pages.set('/', {
      type: 'text/html; charset=utf-8',
      body: `<!doctype html><body style="margin:0;background:rgb(${MAGENTA.join(',')})"></body>`,
    });
    const profile = profileFor(world.mainSite, { name: 'Büro' });
    await world.writeProfiles([profile]);
    const program = await world.start();
    const isServerWindow = windowTitled(serverWindowTitle(profile));
    let window = await world.display.waitForWindow(isServerWindow, 'of the profile');
    await clickColour(world.display, window, MAGENTA, 'the start page through the proxy');

    await proxy.stop();
    proxy = await startProxy(log, { login: proxyLogin, port: proxy.port });
    const refusedAt = (await proxyLines(log)).length;
    const refused = await world.startAgain(check);
    assert.equal(refused.code, 1, `the check without the proxy's login: ${refused.stderr}`);
    assert.ok((await proxyLines(log, refusedAt)).includes('REFUSED server.example:443'), 'the proxy asked the check for its login');

    await clickColour(world.display, window, MAGENTA, 'the page, to reload it');
    await world.display.press(KEYS.f5);
    await world.display.waitForWindow(PROXY_DIALOG, 'login dialog for the proxy');
    await world.checkpoint('proxy-login-dialog');
    await answerDialog(world.display, { ...proxyLogin, keep: true });
    await world.display.waitForNoWindow(PROXY_DIALOG, 'proxy login dialog');
    const windowAt = (await proxyLines(log)).length;
    await eventually(async () => (await proxyLines(log, refusedAt)).includes('CONNECT server.example:443'), 'the window through the proxy');
    window = await world.display.waitForWindow(isServerWindow, 'of the profile, through the proxy');
    await clickColour(world.display, window, MAGENTA, 'the start page again');
    await eventually(
      async () => (await secrets.lookup({ kind: 'proxy', origin: `127.0.0.1:${proxy.port}` })) === proxyLogin.password,
      "the proxy's login in the secret service",
    );

    // The check takes the login the window kept for the proxy.
    const checkAt = Math.max(windowAt, (await proxyLines(log)).length);
    const through = await world.startAgain(check);
    assert.equal(through.code, 0, `the check with the proxy's login: ${through.stderr}`);
    assert.ok((await proxyLines(log, checkAt)).includes('CONNECT server.example:443'), 'the check went through the proxy');
    assert.equal(await folderHolds(world.home, proxyLogin.password), false, 'the password is nowhere in the clear');
    await program.closeAllWindows();
    await program.stop();
  } finally {
    await proxy.stop();
    await secrets.stop();
  }
});
