// Serves the real page files on 127.0.0.1 with the real content policy, drives Debian's Chromium,
// and stands in for the shell's command bridge with a fake whose answers each test plans.
import { readFile } from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';

const pagesDir = process.env.VERDANTA_PAGES_DIR;
const policyFile = process.env.VERDANTA_CSP_FILE;

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
};
const pageFiles = ['index.html', 'app.js', 'style.css', 'offline.html', 'offline.js', 'icon.png'];

async function readPolicy() {
  if (!policyFile || !pagesDir) {
    throw new Error('VERDANTA_PAGES_DIR and VERDANTA_CSP_FILE must be set (run through ctest)');
  }
  try {
    return (await readFile(policyFile, 'utf8')).trim();
  } catch (error) {
    throw new Error(`${policyFile} is missing: build the verdanta_pages target first (${error.message})`);
  }
}

// `extra` maps further paths to {type, body}, for variants of a page.
async function startServer(extra = {}) {
  const policy = await readPolicy();
  const server = http.createServer(async (request, response) => {
    const pathname = new URL(request.url, 'http://127.0.0.1').pathname;
    let type;
    let body;
    if (extra[pathname]) {
      ({ type, body } = extra[pathname]);
    } else if (pageFiles.includes(pathname.slice(1))) {
      type = contentTypes[path.extname(pathname)];
      body = await readFile(path.join(pagesDir, pathname.slice(1)));
    } else {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {
      'Content-Type': type,
      'Content-Security-Policy': policy,
      'Cache-Control': 'no-store',
    });
    response.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: (pathname) => `http://127.0.0.1:${server.address().port}${pathname}`,
    policy,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

// Starts a browser and the page server for the tests of one file. `extraRoutes` may return
// further paths to serve (see startServer).
export function usePages(extraRoutes = async () => ({})) {
  const fixture = {};
  // The server first: when it cannot start, no browser is left running.
  before(async () => {
    fixture.server = await startServer(await extraRoutes());
    fixture.browser = await launchBrowser();
  });
  after(async () => {
    await fixture.browser?.close();
    await fixture.server?.close();
  });
  return fixture;
}

function launchBrowser() {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

// Runs in the page before its own scripts. The plan comes in the query of the page's address
// (the pages ignore it), so one browser page serves test after test without a new renderer.
// Each command answers from its queue in order; the last answer repeats. An answer is
// {ok: value}, {error: value} or {hold: true}, which keeps the call pending until the test
// settles it.
function installFakeBridge() {
  const plan = JSON.parse(new URLSearchParams(window.location.search).get('plan') || '{}');
  const bridge = { queues: {}, calls: [], held: [] };
  for (const [command, answers] of Object.entries(plan)) {
    bridge.queues[command] = answers.slice();
  }
  bridge.settle = (command, answer) => {
    const index = bridge.held.findIndex((h) => h.command === command);
    if (index < 0) {
      throw new Error('no held call of ' + command);
    }
    const [held] = bridge.held.splice(index, 1);
    if ('error' in answer) {
      held.reject(answer.error);
    } else {
      held.resolve(answer.ok);
    }
  };
  window.__bridge = bridge;
  window.verdantaBridge = {
    invoke(command, args) {
      bridge.calls.push({ command, args: JSON.parse(JSON.stringify(args)) });
      const queue = bridge.queues[command];
      if (!queue || queue.length === 0) {
        return Promise.reject('no answer planned for ' + command);
      }
      const answer = queue.length > 1 ? queue.shift() : queue[0];
      if (answer.hold) {
        return new Promise((resolve, reject) => bridge.held.push({ command, resolve, reject }));
      }
      return 'error' in answer ? Promise.reject(answer.error) : Promise.resolve(answer.ok);
    },
  };
}

const sharedPages = new WeakMap();

// One page per browser, reused by every test of a file (tests in a file run one after another).
async function sharedPage(browser) {
  if (!sharedPages.has(browser)) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.addInitScript(installFakeBridge);
    sharedPages.set(browser, page);
  }
  return sharedPages.get(browser);
}

export class PageUnderTest {
  constructor(page) {
    this.page = page;
    this.errors = [];
    this.onError = (error) => this.errors.push(error.message);
    page.on('pageerror', this.onError);
  }

  // `url` may carry a fragment; the plan goes into the query.
  static async open(browser, url, plan = {}, { colorScheme = 'light' } = {}) {
    const page = await sharedPage(browser);
    await page.emulateMedia({ colorScheme });
    const address = new URL(url);
    address.search = new URLSearchParams({ plan: JSON.stringify(plan) }).toString();
    const result = new PageUnderTest(page);
    await page.goto(address.href);
    return result;
  }

  calls(command) {
    return this.page.evaluate(
      (c) => window.__bridge.calls.filter((call) => !c || call.command === c),
      command ?? null,
    );
  }

  // Waits until `command` has been called `count` times in all.
  waitForCalls(command, count = 1) {
    return this.page.waitForFunction(
      ([c, n]) => window.__bridge.calls.filter((call) => call.command === c).length >= n,
      [command, count],
    );
  }

  // Waits until a call of `command` is pending, then settles it.
  async settle(command, answer) {
    await this.page.waitForFunction(
      (c) => window.__bridge.held.some((h) => h.command === c),
      command,
    );
    await this.page.evaluate(([c, a]) => window.__bridge.settle(c, a), [command, answer]);
  }

  // Replaces the planned answers of `command` from now on.
  plan(command, answers) {
    return this.page.evaluate(([c, a]) => (window.__bridge.queues[c] = a), [command, answers]);
  }

  // Waits until the first snapshot has been rendered: a section or the status line shows.
  waitForStart() {
    return this.page.waitForFunction(() =>
      ['list-section', 'add-section', 'status'].some((id) => !document.getElementById(id).hidden),
    );
  }

  // Waits until the page has gone back to rest: no action runs (the status line is not showing a
  // progress text ending in "…").
  waitForIdle() {
    return this.page.waitForFunction(() => {
      const line = document.getElementById('status');
      return line.hidden || !line.textContent.endsWith('…');
    });
  }

  status() {
    return this.page.evaluate(() => {
      const line = document.getElementById('status');
      return { text: line.textContent, hidden: line.hidden, error: line.classList.contains('error') };
    });
  }

  focusWindow() {
    return this.page.evaluate(() => window.dispatchEvent(new Event('focus')));
  }

  // Leaves the page, so that nothing of this test reaches the next one.
  async close() {
    await this.page.goto('about:blank');
    this.page.off('pageerror', this.onError);
  }
}

// A `state` answer with the members the page relies on.
export function snapshot(members = {}) {
  return {
    profiles: [],
    notice: null,
    autoOpen: null,
    managed: null,
    blocked: null,
    autoManaged: false,
    pendingAddress: null,
    ...members,
  };
}

export function profile(n, members = {}) {
  return {
    id: String(n).padStart(24, '0'),
    name: 'Profil ' + n,
    color: 'blue',
    origin: `https://server${n}.example`,
    instanceId: String(n).padStart(32, 'a'),
    open: false,
    ...members,
  };
}
