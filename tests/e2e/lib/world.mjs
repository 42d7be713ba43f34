// One test's world: a fresh home with all XDG folders in a temporary folder, a recording default
// application for web, mail and telephone addresses, a private X display, the Verdanta test server
// on 127.0.0.1:443 and the administrator policy file. It must run inside tools/e2e-namespace.sh,
// where /etc is a private overlay and the network is the namespace's own loopback.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { chmod, mkdir, mkdtemp, readFile, readdir, rm, writeFile, copyFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { Display, startXvfb } from './display.mjs';
import { Program } from './program.mjs';
import { VerdantaServer } from './verdanta-server.mjs';
import { PATIENCE } from './patience.mjs';

const APP_ID = 'org.verdanta.Desktop';
const POLICY_FILE = '/etc/verdanta/policy.json';

export class World {
  // name: the test's name, used for its output folder.
  // options.display: an X display to use instead of a private Xvfb (the demo on a desktop).
  static async create(name, options = {}) {
    if (process.env.VERDANTA_E2E_NAMESPACE !== 'inside') {
      throw new Error('end-to-end tests run only inside tools/e2e-namespace.sh (they write /etc/verdanta)');
    }
    const binary = process.env.VERDANTA_BINARY;
    if (!binary || !existsSync(binary)) throw new Error(`VERDANTA_BINARY does not name the program: ${binary}`);
    const world = new World(name, binary);
    try {
      await world.setUp(options);
    } catch (error) {
      await world.server?.stop();
      await world.display?.close();
      throw error;
    }
    return world;
  }

  constructor(name, binary) {
    this.name = name;
    this.binary = path.resolve(binary);
    this.outputDir = path.join(process.env.VERDANTA_E2E_OUTPUT || path.join(tmpdir(), 'verdanta-e2e'), name);
    this.programs = [];
    this.checkpoints = [];
  }

  async setUp({ display } = {}) {
    this.root = await mkdtemp(path.join(tmpdir(), 'verdanta-e2e-'));
    this.home = path.join(this.root, 'home');
    this.configHome = path.join(this.home, '.config');
    this.dataHome = path.join(this.home, '.local/share');
    this.cacheHome = path.join(this.home, '.cache');
    this.runtimeDir = path.join(this.root, 'runtime');
    for (const dir of [this.configHome, this.dataHome, this.cacheHome, this.runtimeDir]) {
      await mkdir(dir, { recursive: true, mode: 0o700 });
    }
    this.roaming = path.join(this.configHome, APP_ID);
    this.local = path.join(this.dataHome, APP_ID);
    this.profilesFile = path.join(this.roaming, 'profiles.json');
    this.windowStateFile = path.join(this.roaming, '.window-state.json');
    await this.installRecorder();
    await this.installLauncher();
    await rm(POLICY_FILE, { force: true });

    this.display = display ? await Display.open(display) : await startXvfb();
    const certs = process.env.VERDANTA_E2E_CERTS;
    this.server = new VerdantaServer({
      key: await readFile(path.join(certs, 'server.key')),
      cert: await readFile(path.join(certs, 'server.pem')),
    });
    this.mainSite = this.server.addSite('server.example', 'Hauptserver');
    this.portSite = this.server.addSite('server.example:8443', 'Testserver');
    this.otherSite = this.server.addSite('other.example', 'Zweitserver');
    await this.server.start();

    this.env = {
      PATH: process.env.PATH,
      LANG: 'C.UTF-8',
      HOME: this.home,
      XDG_CONFIG_HOME: this.configHome,
      XDG_DATA_HOME: this.dataHome,
      XDG_CACHE_HOME: this.cacheHome,
      XDG_RUNTIME_DIR: this.runtimeDir,
      DISPLAY: this.display.name,
      GDK_BACKEND: 'x11',
      ...(display && process.env.XAUTHORITY ? { XAUTHORITY: process.env.XAUTHORITY } : {}),
      NO_AT_BRIDGE: '1',
      GIO_USE_VFS: 'local',
    };
  }

  // WebKitWebDriver starts this script, which keeps what the program writes to its error stream.
  async installLauncher() {
    this.stderrFile = path.join(this.root, 'program-stderr.log');
    this.launcher = path.join(this.root, 'verdanta');
    await writeFile(this.launcher, `#!/bin/sh\nexec '${this.binary}' "$@" 2>>'${this.stderrFile}'\n`);
    await chmod(this.launcher, 0o755);
  }

  async programErrors() {
    try {
      return await readFile(this.stderrFile, 'utf8');
    } catch {
      return '';
    }
  }

  // A default application for http, https, mailto and tel that only writes down what it was given.
  async installRecorder() {
    this.openedFile = path.join(this.root, 'opened-addresses.txt');
    const script = path.join(this.root, 'record-address.sh');
    await writeFile(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${this.openedFile}'\n`);
    await chmod(script, 0o755);
    const applications = path.join(this.dataHome, 'applications');
    await mkdir(applications, { recursive: true });
    const schemes = ['http', 'https', 'mailto', 'tel'].map((s) => `x-scheme-handler/${s}`);
    await writeFile(
      path.join(applications, 'e2e-recorder.desktop'),
      `[Desktop Entry]\nType=Application\nName=Recorder\nExec=${script} %u\nNoDisplay=true\nMimeType=${schemes.join(';')};\n`,
    );
    const defaults = schemes.map((s) => `${s}=e2e-recorder.desktop`).join('\n');
    await writeFile(path.join(this.configHome, 'mimeapps.list'), `[Default Applications]\n${defaults}\n`);
  }

  async openedAddresses() {
    try {
      return (await readFile(this.openedFile, 'utf8')).split('\n').filter(Boolean);
    } catch {
      return [];
    }
  }

  async waitForOpenedAddress(address, timeout = PATIENCE) {
    const deadline = Date.now() + timeout;
    while (Date.now() < deadline) {
      if ((await this.openedAddresses()).includes(address)) return;
      await sleep(200);
    }
    throw new Error(`the default application never got ${address}; it got ${JSON.stringify(await this.openedAddresses())}`);
  }

  async writePolicy(content) {
    await mkdir(path.dirname(POLICY_FILE), { recursive: true });
    await writeFile(POLICY_FILE, typeof content === 'string' ? content : JSON.stringify(content));
  }

  async readProfilesText() {
    return readFile(this.profilesFile, 'utf8');
  }

  async writeProfiles(profiles, pendingDelete = []) {
    await mkdir(this.roaming, { recursive: true });
    await writeFile(this.profilesFile, profilesText(profiles, pendingDelete));
  }

  async readWindowState() {
    try {
      return JSON.parse(await readFile(this.windowStateFile, 'utf8'));
    } catch {
      return {};
    }
  }

  async writeWindowState(state) {
    await mkdir(this.roaming, { recursive: true });
    await writeFile(this.windowStateFile, JSON.stringify(state, null, 2));
  }

  browserDataFolder(id) {
    return path.join(this.local, 'profiles', id);
  }

  get selectorDataFolder() {
    return path.join(this.local, 'selector');
  }

  // Starts the program the way WebKitWebDriver does and attaches to its selection page.
  async start() {
    const program = await Program.start(this, this.programs.length);
    this.programs.push(program);
    return program;
  }

  // Starts the program as a desktop launcher does, without WebDriver, with `args`, and lets it run;
  // resolves when it ends. The world's tear-down ends it if it still runs.
  startPlain(args) {
    const child = spawn(this.binary, args, { env: this.env, stdio: ['ignore', 'ignore', 'ignore'] });
    return new Promise((resolve) => child.on('exit', (status, signal) => resolve(signal ?? status)));
  }

  // Starts the program a second time, without WebDriver, with `args`, and waits for it to end.
  async startAgain(args = [], timeout = PATIENCE) {
    const child = spawn(this.binary, args, { env: this.env, stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (chunk) => (stderr += chunk));
    const code = await Promise.race([
      new Promise((resolve) => child.on('exit', (status, signal) => resolve(signal ?? status))),
      sleep(timeout).then(() => 'time-out'),
    ]);
    if (code === 'time-out') child.kill('SIGKILL');
    return { code, stderr };
  }

  // Keeps a picture of the screen; the pictures are saved only when the test fails.
  async checkpoint(label) {
    const file = path.join(this.root, `${String(this.checkpoints.length + 1).padStart(2, '0')}-${label}.png`);
    try {
      await this.display.screenshot(file);
      this.checkpoints.push(file);
    } catch (error) {
      process.stderr.write(`screenshot ${label} failed: ${error}\n`);
    }
  }

  // Ends everything this world started; on failure saves the pictures and what the program said.
  async finish(failed) {
    if (failed) {
      await mkdir(this.outputDir, { recursive: true });
      // Evidence is best effort: a hung display or driver must not keep the tear-down waiting.
      await within(this.checkpoint('at-failure'), 10000);
      for (const program of this.programs) await within(program.saveEvidence(this.outputDir), 10000);
      for (const file of this.checkpoints) await copyFile(file, path.join(this.outputDir, path.basename(file)));
      await writeFile(path.join(this.outputDir, 'server-log.json'), JSON.stringify(this.server.log, null, 1));
      await writeFile(path.join(this.outputDir, 'program-stderr.log'), await this.programErrors());
      await writeFile(path.join(this.outputDir, 'opened-addresses.txt'), (await this.openedAddresses()).join('\n'));
      await writeFile(path.join(this.outputDir, 'files.txt'), (await listTree(this.home)).join('\n'));
      process.stderr.write(`evidence of ${this.name} saved in ${this.outputDir}\n`);
    }
    for (const program of this.programs) await program.stop();
    await this.server.stop();
    await this.display.close();
    await endStrayProcesses();
    await rm(POLICY_FILE, { force: true });
    await rm(this.root, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
  }
}

// Ends what is left in the test's process namespace besides this process and its ancestors, such
// as the engine's helper processes of a program that had to be killed.
async function endStrayProcesses() {
  const parents = new Map();
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const status = await readFile(`/proc/${entry}/status`, 'utf8');
      parents.set(Number(entry), Number(/^PPid:\s*(\d+)/m.exec(status)[1]));
    } catch {
      // Already gone.
    }
  }
  const keep = new Set();
  for (let pid = process.pid; pid > 0 && !keep.has(pid); pid = parents.get(pid) ?? 0) keep.add(pid);
  const stray = [...parents.keys()].filter((pid) => !keep.has(pid));
  for (const pid of stray) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // Already gone.
    }
  }
  const alive = async (pid) => {
    try {
      return !/^State:\s*Z/m.test(await readFile(`/proc/${pid}/status`, 'utf8'));
    } catch {
      return false;
    }
  };
  const deadline = Date.now() + 5000;
  while (Date.now() < deadline && (await Promise.all(stray.map(alive))).some(Boolean)) await sleep(50);
}

// The profiles file exactly as the program writes it: two-space indentation, members in order,
// no newline after the last brace.
export function profilesText(profiles, pendingDelete = []) {
  const indent = (text, by) => text.split('\n').join(`\n${' '.repeat(by)}`);
  const list = (items, write) =>
    items.length ? `[\n    ${items.map((item) => indent(write(item), 4)).join(',\n    ')}\n  ]` : '[]';
  const profile = (p) =>
    `{\n${['id', 'name', 'color', 'origin', 'instanceId'].map((k) => `  ${JSON.stringify(k)}: ${JSON.stringify(p[k])}`).join(',\n')}\n}`;
  return `{\n  "profiles": ${list(profiles, profile)},\n  "pendingDelete": ${list(pendingDelete, (id) => JSON.stringify(id))}\n}`;
}

export async function listTree(root) {
  const out = [];
  async function walk(dir) {
    let entries = [];
    try {
      entries = await readdir(dir, { withFileTypes: true });
    } catch {
      return;
    }
    for (const entry of entries) {
      const full = path.join(dir, entry.name);
      out.push(path.relative(root, full) + (entry.isDirectory() ? '/' : ''));
      if (entry.isDirectory()) await walk(full);
    }
  }
  await walk(root);
  return out;
}

// Waits for the promise at most `ms` milliseconds; what it does later is ignored.
export function within(promise, ms) {
  let timer;
  return Promise.race([
    promise.catch(() => {}),
    new Promise((resolve) => {
      timer = setTimeout(resolve, ms);
    }),
  ]).finally(() => clearTimeout(timer));
}

export function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

export async function eventually(check, what, timeout = PATIENCE) {
  const deadline = Date.now() + timeout;
  let last;
  while (Date.now() < deadline) {
    try {
      const result = await check();
      if (result !== false && result !== undefined) return result;
    } catch (error) {
      last = error;
    }
    await sleep(200);
  }
  throw new Error(`${what} did not happen in time${last ? `: ${last.message}` : ''}`);
}
