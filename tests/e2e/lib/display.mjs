// The private X display of one test: starts Xvfb and looks at the program's windows from outside,
// as a window manager would. WebDriver reaches only the selection window's view; server windows
// are seen here: their titles, sizes, pixels, and a polite close request.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { writeFile } from 'node:fs/promises';
import zlib from 'node:zlib';
import x11 from 'x11';
import { PATIENCE } from './patience.mjs';

const IS_VIEWABLE = 2;
// Key codes of Xvfb's built-in keyboard map.
export const KEYS = {
  escape: 9, return: 36, control: 37, shift: 50, alt: 64, f5: 71, keypadPlus: 86, zero: 19,
  left: 113, right: 114, w: 25, p: 33, a: 38, s: 39, d: 40,
};
const Z_PIXMAP = 2;

export async function startXvfb(width = 1600, height = 1000) {
  // -displayfd lets Xvfb pick a free display number and tell us which.
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  let number = '';
  for await (const chunk of xvfb.stdio[3]) {
    number += chunk;
    if (number.includes('\n')) break;
  }
  const name = `:${number.trim()}`;
  try {
    if (name === ':') throw new Error('Xvfb did not start');
    // The socket can lag a moment behind the display number.
    for (let attempt = 1; ; attempt++) {
      try {
        const display = await Display.open(name);
        display.process = xvfb;
        return display;
      } catch (error) {
        if (attempt === 20) throw error;
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    }
  } catch (error) {
    xvfb.kill('SIGKILL');
    throw error;
  }
}

// WM_NAME as toolkits write it for a title beyond Latin-1: Latin-1 text with UTF-8 runs
// between ESC % G and ESC % @.
export function fromCompoundText(bytes) {
  const text = bytes.toString('latin1');
  return text.replace(/\x1b%G([\s\S]*?)(?:\x1b%@|$)/g, (_, run) => Buffer.from(run, 'latin1').toString('utf8'));
}

function connect(name) {
  return new Promise((resolve, reject) => {
    const client = x11.createClient({ display: name }, (error, info) => (error ? reject(error) : resolve(info)));
    // Errors of single requests reach their callbacks; the rest is of no interest here.
    client.on('error', () => {});
  });
}

export class Display {
  static async open(name) {
    return new Display(name, await connect(name));
  }

  constructor(name, connection) {
    this.name = name;
    this.use(connection);
  }

  use(connection) {
    this.X = connection.client;
    this.root = connection.screen[0].root;
    this.atoms = new Map();
    this.xtest = null;
  }

  // One request with its reply. A reply that never comes (the client library can lose track
  // when a window vanishes in the middle of a request) costs a new connection, not the test.
  async call(request, ...args) {
    let timer;
    const reply = new Promise((resolve, reject) => {
      this.X[request](...args, (error, result) => (error ? reject(error) : resolve(result)));
    });
    reply.catch(() => {}); // a late error after the time-out is of no interest
    const late = new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`no reply to ${request}`)), 5000);
    });
    try {
      return await Promise.race([reply, late]);
    } catch (error) {
      if (/^no reply/.test(error.message)) {
        const old = this.X;
        this.use(await connect(this.name));
        old.terminate?.();
      }
      throw error;
    } finally {
      clearTimeout(timer);
    }
  }

  async atom(name) {
    if (!this.atoms.has(name)) this.atoms.set(name, await this.call('InternAtom', false, name));
    return this.atoms.get(name);
  }

  // Asked for with any type: the title is the title whatever type a reply claims for it.
  async title(window) {
    const property = await this.call('GetProperty', 0, window, await this.atom('_NET_WM_NAME'), 0, 0, 1024);
    if (property.data.length) return property.data.toString('utf8');
    const legacy = await this.call('GetProperty', 0, window, this.X.atoms.WM_NAME, 0, 0, 1024);
    return fromCompoundText(legacy.data);
  }

  // The mapped top-level windows with a title; without a window manager these are the root's children.
  async windows() {
    const tree = await this.call('QueryTree', this.root);
    const found = [];
    for (const id of tree.children) {
      try {
        const attributes = await this.call('GetWindowAttributes', id);
        if (attributes.mapState !== IS_VIEWABLE || attributes.overrideRedirect) continue;
        const title = await this.title(id);
        if (!title) continue;
        const geometry = await this.call('GetGeometry', id);
        found.push({ id, title, x: geometry.xPos, y: geometry.yPos, width: geometry.width, height: geometry.height });
      } catch {
        // The window went away while we looked at it.
      }
    }
    return found;
  }

  async waitForWindow(test, what, timeout = PATIENCE) {
    const deadline = Date.now() + timeout;
    let seen = [];
    while (Date.now() < deadline) {
      seen = await this.windows();
      const window = seen.find(test);
      if (window) return window;
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
    throw new Error(`no window ${what} appeared; windows: ${JSON.stringify(seen.map((w) => w.title))}`);
  }

  async waitForNoWindow(test, what, timeout = PATIENCE) {
    const deadline = Date.now() + timeout;
    while (Date.now() < deadline) {
      if (!(await this.windows()).some(test)) return;
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
    throw new Error(`window ${what} is still there`);
  }

  // Whether the window asks for the user's attention: the urgency flag of its WM_HINTS.
  async urgent(window) {
    const URGENCY_HINT = 1 << 8;
    const hints = await this.call('GetProperty', 0, window.id, this.X.atoms.WM_HINTS, 0, 0, 9);
    return hints.data.length >= 4 && (hints.data.readUInt32LE(0) & URGENCY_HINT) !== 0;
  }

  // Gives the window the keyboard focus, as a window manager would on a click.
  focus(window) {
    this.X.SetInputFocus(window.id, 2);
  }

  resize(window, width, height) {
    this.X.ConfigureWindow(window.id, { width, height });
  }

  // What a window manager sends when the user clicks the close button.
  async requestClose(window) {
    const protocols = await this.atom('WM_PROTOCOLS');
    const remove = await this.atom('WM_DELETE_WINDOW');
    const event = Buffer.alloc(32);
    event[0] = 33; // ClientMessage
    event[1] = 32; // format
    event.writeUInt32LE(window.id, 4);
    event.writeUInt32LE(protocols, 8);
    event.writeUInt32LE(remove, 12);
    this.X.SendEvent(window.id, false, 0, event);
  }

  async xtestExtension() {
    if (!this.xtest) {
      this.xtest = await new Promise((resolve, reject) =>
        this.X.require('xtest', (error, extension) => (error ? reject(error) : resolve(extension))),
      );
    }
    return this.xtest;
  }

  // A real pointer click at a point of the screen, through the XTEST extension.
  async click(x, y) {
    const test = await this.xtestExtension();
    test.FakeInput(test.MotionNotify, 0, 0, this.root, x, y);
    test.FakeInput(test.ButtonPress, 1, 0, this.root, 0, 0);
    test.FakeInput(test.ButtonRelease, 1, 0, this.root, 0, 0);
    await this.call('GetInputFocus'); // a round trip: the server has taken the events
  }

  // A real key press and release through the XTEST extension; `keycode` as in KEYS.
  async press(keycode) {
    const test = await this.xtestExtension();
    test.FakeInput(test.KeyPress, keycode, 0, this.root, 0, 0);
    test.FakeInput(test.KeyRelease, keycode, 0, this.root, 0, 0);
    await this.call('GetInputFocus'); // a round trip: the server has taken the events
  }

  // Keys held together, as a user does: pressed in order, released in reverse.
  async pressTogether(...keycodes) {
    const test = await this.xtestExtension();
    for (const keycode of keycodes) test.FakeInput(test.KeyPress, keycode, 0, this.root, 0, 0);
    for (const keycode of [...keycodes].reverse()) test.FakeInput(test.KeyRelease, keycode, 0, this.root, 0, 0);
    await this.call('GetInputFocus');
  }

  // Mapped windows that bypass the window manager (notices, menus) and carry a title.
  async overlays() {
    const tree = await this.call('QueryTree', this.root);
    const found = [];
    for (const id of tree.children) {
      try {
        const attributes = await this.call('GetWindowAttributes', id);
        if (attributes.mapState !== IS_VIEWABLE || !attributes.overrideRedirect) continue;
        const title = await this.title(id);
        if (title) found.push({ id, title });
      } catch {
        // The window went away while we looked at it.
      }
    }
    return found;
  }

  // The bounding box of the pixels of one colour inside a window, or null.
  async findColour(window, [red, green, blue]) {
    const image = await this.call('GetImage', Z_PIXMAP, this.root, window.x, window.y, window.width, Math.min(window.height, 600), 0xffffffff);
    let box = null;
    const rows = Math.min(window.height, 600);
    for (let y = 0; y < rows; y++) {
      for (let x = 0; x < window.width; x++) {
        const at = (y * window.width + x) * 4;
        if (image.data[at + 2] === red && image.data[at + 1] === green && image.data[at] === blue) {
          box ??= { left: x, top: y, right: x, bottom: y, count: 0 };
          box.left = Math.min(box.left, x);
          box.right = Math.max(box.right, x);
          box.top = Math.min(box.top, y);
          box.bottom = Math.max(box.bottom, y);
          box.count++;
        }
      }
    }
    return box;
  }

  // Red, green and blue of the pixel at (x, y) of the screen.
  async pixel(x, y) {
    const image = await this.call('GetImage', Z_PIXMAP, this.root, x, y, 1, 1, 0xffffffff);
    return [image.data[2], image.data[1], image.data[0]];
  }

  // A PNG of the whole screen, or of one window's area.
  async screenshot(path, window = null) {
    const area = window ?? (await this.call('GetGeometry', this.root));
    const left = window?.x ?? 0;
    const { width, height } = area;
    const rows = [];
    // Strips keep every reply small.
    const strip = 64;
    for (let top = 0; top < height; top += strip) {
      const lines = Math.min(strip, height - top);
      const image = await this.call('GetImage', Z_PIXMAP, this.root, left, (window?.y ?? 0) + top, width, lines, 0xffffffff);
      for (let line = 0; line < lines; line++) {
        const row = Buffer.alloc(1 + width * 3);
        for (let x = 0; x < width; x++) {
          const at = (line * width + x) * 4;
          row[1 + x * 3] = image.data[at + 2];
          row[2 + x * 3] = image.data[at + 1];
          row[3 + x * 3] = image.data[at];
        }
        rows.push(row);
      }
    }
    await writeFile(path, png(width, height, Buffer.concat(rows)));
  }

  async close() {
    this.X.terminate?.();
    this.X.close?.();
    if (this.process && this.process.exitCode === null && this.process.signalCode === null) {
      this.process.kill();
      await once(this.process, 'exit');
    }
  }
}

function png(width, height, scanlines) {
  const chunk = (type, data) => {
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(zlib.crc32(body));
    return Buffer.concat([length, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bits per channel
  header[9] = 2; // true colour
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(scanlines)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}
