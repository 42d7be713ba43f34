// One run of the program, started by WebKitWebDriver (which passes --automation) and attached to
// the selection page through WebDriver. Only the selection window's view is automated: it is the
// only view with the command bridge, and the only one WebDriver can reach.
import { spawn } from 'node:child_process';
import { readdir, readlink, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { By, WebDriver, until } from 'selenium-webdriver';
import { Executor, HttpClient } from 'selenium-webdriver/http/index.js';
import { within } from './world.mjs';
import { PATIENCE } from './patience.mjs';

const DRIVER = '/usr/bin/WebKitWebDriver';
const FIRST_PORT = 4444;

async function waitForDriver(port, timeout = PATIENCE) {
  const deadline = Date.now() + timeout;
  for (;;) {
    try {
      if ((await fetch(`http://127.0.0.1:${port}/status`)).ok) return;
    } catch {
      // Not listening yet.
    }
    if (Date.now() > deadline) throw new Error('WebKitWebDriver did not start listening');
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

export class Program {
  static async start(world, index) {
    const port = FIRST_PORT + index;
    const log = [];
    const driver = spawn(DRIVER, [`--port=${port}`], { env: world.env, stdio: ['ignore', 'pipe', 'pipe'] });
    driver.stdout.on('data', (chunk) => log.push(String(chunk)));
    driver.stderr.on('data', (chunk) => log.push(String(chunk)));
    const program = new Program(world, driver, log, index);
    try {
      await waitForDriver(port);
      const executor = new Executor(new HttpClient(`http://127.0.0.1:${port}`));
      const capabilities = { 'webkitgtk:browserOptions': { binary: world.launcher, args: ['--automation'] } };
      program.session = await WebDriver.createSession(executor, capabilities);
      let timer;
      await Promise.race([
        program.session.getSession(),
        new Promise((_, reject) => {
          timer = setTimeout(() => reject(new Error('no session after 30 s')), 30000);
        }),
      ]).finally(() => clearTimeout(timer));
    } catch (error) {
      await program.stop();
      throw new Error(`WebDriver session did not start: ${error}\n${log.join('')}`);
    }
    try {
      program.pid = await program.findProcess();
    } catch (error) {
      await program.stop();
      throw new Error(`${error.message}\n${log.join('')}`);
    }
    return program;
  }

  constructor(world, driver, log, index) {
    this.world = world;
    this.driver = driver;
    this.log = log;
    this.index = index;
    this.session = null;
    this.pid = null;
  }

  // The program's processes; inside the test's process namespace only its own are listed.
  async programProcesses() {
    const found = [];
    for (const entry of await readdir('/proc')) {
      if (!/^\d+$/.test(entry)) continue;
      try {
        if ((await readlink(`/proc/${entry}/exe`)) === this.world.binary) found.push(Number(entry));
      } catch {
        // Gone, or not ours to read.
      }
    }
    return found;
  }

  async findProcess(timeout = PATIENCE) {
    const deadline = Date.now() + timeout;
    do {
      const [pid] = await this.programProcesses();
      if (pid) return pid;
      await new Promise((resolve) => setTimeout(resolve, 100));
    } while (Date.now() < deadline);
    throw new Error('the program did not start');
  }

  get running() {
    if (!this.pid) return false;
    try {
      process.kill(this.pid, 0);
      return true;
    } catch {
      return false;
    }
  }

  async waitForExit(timeout = PATIENCE) {
    const deadline = Date.now() + timeout;
    while (this.running) {
      if (Date.now() > deadline) throw new Error('the program did not end');
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }

  // --- the selection page ---------------------------------------------------------------------

  element(id) {
    return this.session.findElement(By.id(id));
  }

  async waitVisible(id, timeout = PATIENCE) {
    const element = await this.session.wait(until.elementLocated(By.id(id)), timeout);
    await this.session.wait(until.elementIsVisible(element), timeout, `#${id} never became visible`);
    return element;
  }

  async isVisible(id) {
    return (await this.session.findElements(By.id(id))).length > 0 && this.element(id).isDisplayed();
  }

  async text(id) {
    return this.element(id).getText();
  }

  async type(id, text) {
    const field = await this.waitVisible(id);
    await field.clear();
    await field.sendKeys(text);
  }

  // A visible button with exactly this text, optionally inside the card of a profile.
  async button(label, cardId) {
    const scope = cardId ? `//li[@data-id='${cardId}']` : '';
    const found = await this.session.findElements(By.xpath(`${scope}//button[normalize-space(.)='${label}']`));
    for (const button of found) if (await button.isDisplayed()) return button;
    throw new Error(`no visible button „${label}“`);
  }

  async click(label, cardId) {
    const deadline = Date.now() + PATIENCE;
    for (;;) {
      try {
        const button = await this.button(label, cardId);
        if (await button.isEnabled()) return await button.click();
      } catch (error) {
        if (Date.now() > deadline) throw error;
      }
      if (Date.now() > deadline) throw new Error(`button „${label}“ stayed disabled`);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }

  // The status line once it shows something other than a progress text (those end in "…").
  async settledStatus(timeout = PATIENCE) {
    let text = '';
    await this.session.wait(
      async () => {
        if (!(await this.isVisible('status'))) return false;
        text = await this.text('status');
        return text !== '' && !text.endsWith('…');
      },
      timeout,
      'the status line never settled',
    );
    const classes = (await this.element('status').getAttribute('class')) || '';
    return { text, error: classes.split(/\s+/).includes('error') };
  }

  async cards() {
    const cards = await this.session.findElements(By.css('#profiles li.card'));
    return Promise.all(
      cards.map(async (card) => ({
        id: await card.getAttribute('data-id'),
        classes: await card.getAttribute('class'),
        text: await card.getText(),
      })),
    );
  }

  // Whether WebDriver still reaches a selection page (the window closes after a profile opens).
  async selectionPageReachable() {
    try {
      const handles = await this.session.getAllWindowHandles();
      if (!handles.length) return false;
      await this.session.switchTo().window(handles[handles.length - 1]);
      return (await this.session.getTitle()) === 'Verdanta – Serverauswahl';
    } catch {
      return false;
    }
  }

  // --- ending ------------------------------------------------------------------------------------

  // Closes every window of the program the way a user would, so that it remembers their geometry,
  // and waits for the program to end by itself.
  async closeAllWindows() {
    for (const window of await this.world.display.windows()) await this.world.display.requestClose(window);
    await this.waitForExit();
  }

  async saveEvidence(outputDir) {
    const prefix = path.join(outputDir, `run-${this.index + 1}`);
    await writeFile(`${prefix}-driver.log`, this.log.join(''));
    if (!this.session) return;
    try {
      for (const handle of await this.session.getAllWindowHandles()) {
        await this.session.switchTo().window(handle);
        await writeFile(`${prefix}-selection-page.png`, await this.session.takeScreenshot(), 'base64');
        await writeFile(`${prefix}-selection-page.html`, await this.session.getPageSource());
      }
    } catch {
      // The selection window is gone; the screen pictures show the rest.
    }
  }

  async stop() {
    if (this.session) {
      const session = this.session;
      this.session = null;
      await within(session.quit(), 5000);
    }
    if (this.running) process.kill(this.pid, 'SIGKILL');
    if (this.driver.exitCode === null && this.driver.signalCode === null) {
      this.driver.kill('SIGKILL');
      await new Promise((resolve) => this.driver.once('exit', resolve));
    }
  }
}
