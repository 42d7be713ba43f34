// `make demo`: the local test server and the client in a private world (see tools/demo.sh).
// With a display, the client opens there and the newcomer walks the road by hand; without one,
// the road is walked here under Xvfb and pictures of it are written to the output folder.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import path from 'node:path';
import { writeFile } from 'node:fs/promises';
import { By } from 'selenium-webdriver';
import { SELECTION_TITLE, serverWindowTitle, windowTitled } from './lib/scenario.mjs';
import { World, sleep } from './lib/world.mjs';

const output = process.env.VERDANTA_E2E_OUTPUT;
const display = process.env.VERDANTA_DEMO_DISPLAY || undefined;
const world = await World.create('demo', { display });
const site = world.mainSite;
let failed = true;
try {
  if (display) {
    console.log(`Test server ready: type „server.example“ (name „${site.name}“) or „server.example:8443“.`);
    console.log('Close every client window to end the demo.');
    const client = spawn(world.binary, [], { env: world.env, stdio: 'inherit' });
    await once(client, 'exit');
  } else {
    const program = await world.start();
    await program.waitVisible('add-section');
    await program.type('address', 'server.example');
    await program.click('Adresse prüfen');
    await program.waitVisible('confirm-form');
    await program.type('profile-name', 'Demo');
    await program.session.findElement(By.css('#add-colors input[value="green"]')).click();
    await sleep(300);
    const selectionPicture = path.join(output, 'selection-page.png');
    await writeFile(selectionPicture, await program.session.takeScreenshot(), 'base64');
    await program.click('Bestätigen und zur Anmeldung');
    const title = serverWindowTitle({ name: 'Demo', origin: site.origin });
    const window = await world.display.waitForWindow(windowTitled(title), 'of the new profile');
    await world.display.waitForNoWindow(windowTitled(SELECTION_TITLE), 'selection');
    await world.server.waitForRequest((r) => r.path === '/ping', 'the server page');
    await sleep(500);
    const serverPicture = path.join(output, 'server-window.png');
    await world.display.screenshot(serverPicture, window);
    console.log(`The road was walked: ${selectionPicture}, ${serverPicture}`);
    await program.closeAllWindows();
  }
  failed = false;
} finally {
  await world.finish(failed);
}
