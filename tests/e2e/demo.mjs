// `make demo`: the local test server and the client in a private world (see tools/demo.sh).
// With a display, the client opens there and the newcomer walks the road by hand; without one,
// the road is walked here under Xvfb, once in the light theme and once in the dark one, and
// pictures of each step are written to the output folder.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import path from 'node:path';
import { writeFile } from 'node:fs/promises';
import { By } from 'selenium-webdriver';
import { KEYS } from './lib/display.mjs';
import { DEMO_COLOURS, serveDemoSite } from './lib/demo-site.mjs';
import { makeClip } from './lib/media.mjs';
import { NotificationService } from './lib/notification-service.mjs';
import { SELECTION_TITLE, serverWindowTitle, windowTitled } from './lib/scenario.mjs';
import { World, eventually, sleep } from './lib/world.mjs';

const output = process.env.VERDANTA_E2E_OUTPUT;
const display = process.env.VERDANTA_DEMO_DISPLAY || undefined;
// Key codes of the letters typed into the find bar.
const LETTERS = { f: 41, p: 33, r: 27, o: 32, t: 28, k: 45, l: 46 };

async function withWorld(name, options, body) {
  const world = await World.create(name, options);
  let failed = true;
  try {
    await body(world);
    failed = false;
  } finally {
    await world.finish(failed);
  }
}

async function byHand() {
  await withWorld('demo', { display }, async (world) => {
    serveDemoSite(world.mainSite, await makeClip(world.root));
    console.log(`Test server ready: type „server.example“ (name „${world.mainSite.name}“) or „server.example:8443“.`);
    console.log('Close every client window to end the demo.');
    const client = spawn(world.binary, [], { env: world.env, stdio: 'inherit' });
    await once(client, 'exit');
  });
}

// The middle of the area of one colour of a window, on the screen.
async function centreOf(world, window, colour, what) {
  const box = await eventually(async () => (await world.display.findColour(window, colour)) ?? false, what);
  return { x: window.x + Math.round((box.left + box.right) / 2), y: window.y + Math.round((box.top + box.bottom) / 2), box };
}

async function walk(theme) {
  const pictures = [];
  await withWorld(`demo-${theme}`, {}, async (world) => {
    const service = await NotificationService.start(world.root);
    try {
      world.env.DBUS_SESSION_BUS_ADDRESS = service.address;
      if (theme === 'dark') world.env.GTK_THEME = 'Adwaita:dark';
      serveDemoSite(world.mainSite, await makeClip(world.root));
      const picture = async (name, window = null) => {
        const file = path.join(output, `${name}-${theme}.png`);
        await world.display.screenshot(file, window);
        pictures.push(file);
      };

      const program = await world.start();
      await program.waitVisible('add-section');
      await program.type('address', 'server.example');
      await program.click('Adresse prüfen');
      await program.waitVisible('confirm-form');
      await program.type('profile-name', 'Demo');
      await program.session.findElement(By.css('#add-colors input[value="green"]')).click();
      await sleep(300);
      const selectionPicture = path.join(output, `selection-page-${theme}.png`);
      await writeFile(selectionPicture, await program.session.takeScreenshot(), 'base64');
      pictures.push(selectionPicture);
      await program.click('Bestätigen und zur Anmeldung');
      const title = serverWindowTitle({ name: 'Demo', origin: world.mainSite.origin });
      const window = await world.display.waitForWindow(windowTitled(title), 'of the new profile');
      await world.display.waitForNoWindow(windowTitled(SELECTION_TITLE), 'selection');
      const header = await centreOf(world, window, DEMO_COLOURS.header, 'the start page');
      await sleep(1000);
      await picture('server-window', window);

      // The page asks to send notifications: the bar pushes the page down by its height.
      const notify = await centreOf(world, window, DEMO_COLOURS.notify, 'the notifications button');
      await world.display.click(notify.x, notify.y);
      await eventually(async () => (await world.display.findColour(window, DEMO_COLOURS.header))?.top > header.box.top, 'the permission bar');
      // The bar slides in; its place is taken once it is all there.
      await sleep(500);
      const moved = await world.display.findColour(window, DEMO_COLOURS.header);
      await picture('permission-bar', window);
      // "Erlauben" is the bar's right-most button; the page moves back up when the bar goes.
      const allow = { x: window.x + window.width - 50, y: window.y + Math.round((header.box.top + moved.top) / 2) };
      await world.display.click(allow.x, allow.y);
      await eventually(async () => (await world.display.findColour(window, DEMO_COLOURS.header))?.top === header.box.top, 'the bar answered');
      const notice = await eventually(async () => (await service.notices())[0] ?? false, 'the notification');
      console.log(`The desktop got the notification „${notice.title}“: „${notice.body}“.`);

      // A download: the save dialog, then the list in the title bar.
      const download = await centreOf(world, window, DEMO_COLOURS.download, 'the download link');
      await world.display.click(download.x, download.y);
      await world.display.waitForWindow(windowTitled('Download speichern'), 'save dialog');
      await sleep(500);
      await world.display.press(KEYS.return);
      await world.display.waitForNoWindow(windowTitled('Download speichern'), 'save dialog');
      await eventually(async () => (await service.notices()).some((n) => n.title === 'Download abgeschlossen'), 'the notice of the download');
      await sleep(800);
      await picture('downloads', window);

      // The find bar, looking for a word of the page.
      await world.display.click(header.x, header.y);
      await world.display.pressTogether(KEYS.control, LETTERS.f);
      await sleep(300);
      for (const letter of 'protokoll') await world.display.press(LETTERS[letter]);
      await sleep(800);
      await picture('find-bar', window);
      await world.display.press(KEYS.escape);
      await eventually(async () => (await world.display.findColour(window, DEMO_COLOURS.header))?.top === header.box.top, 'the find bar closed');

      // The video, in fullscreen with the notice that names the server.
      const fullscreen = await centreOf(world, window, DEMO_COLOURS.fullscreen, 'the fullscreen button');
      await world.display.click(fullscreen.x, fullscreen.y);
      await eventually(async () => (await world.display.overlays()).length > 0, 'the fullscreen notice');
      await sleep(800);
      await picture('video-fullscreen');
      await world.display.press(KEYS.escape);
      await sleep(500);
      await program.closeAllWindows();
    } finally {
      await service.stop();
    }
  });
  return pictures;
}

if (display) {
  await byHand();
} else {
  const pictures = [...(await walk('light')), ...(await walk('dark'))];
  console.log(`The road was walked:\n  ${pictures.join('\n  ')}`);
}
