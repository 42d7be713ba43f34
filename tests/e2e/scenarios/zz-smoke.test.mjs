import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { World } from '../lib/world.mjs';
test('smoke', async () => {
  const world = await World.create('smoke');
  let failed = true;
  try {
    const p = await world.start();
    console.log('pid', p.pid); console.log(await p.session.getTitle().catch(e=>'ERR '+e));
    await p.session.get('https://server.example/');
    console.log(await p.session.getTitle());
    console.log(await world.display.windows());
    console.log(world.server.log);
    execFileSync('gio', ['open', 'https://foreign.example/x'], { env: world.env });
    await world.waitForOpenedAddress('https://foreign.example/x');
    await world.checkpoint('one');
    await p.closeAllWindows();
    failed = false;
  } finally {
    await world.finish(true);
  }
});
