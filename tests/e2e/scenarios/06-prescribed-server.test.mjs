// An administrator's policy file prescribes the server, or is faulty and blocks the page.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { TITLE_BAR, scenario, serverWindowTitle, windowTitled } from '../lib/scenario.mjs';
import { profilesText, sleep } from '../lib/world.mjs';

scenario('prescribed server', async (world) => {
  const site = world.mainSite;
  site.answerDelay = 2500; // long enough to see the page while it connects
  await world.writePolicy({ ServerUrl: 'Server.Example/login', ProfileName: 'Zentrale', Color: ' Red ' });

  const program = await world.start();
  const hint = await program.waitVisible('managed-hint');
  assert.equal(await hint.getText(), 'Dein Administrator gibt den Server vor: https://server.example');
  assert.equal(await program.isVisible('show-add'), false);
  assert.equal(await program.isVisible('add-section'), false);
  await world.checkpoint('connecting');

  const expected = { name: 'Zentrale', color: 'red', origin: site.origin, instanceId: site.instanceId };
  const window = await world.display.waitForWindow(windowTitled(serverWindowTitle(expected)), 'of the prescribed server');
  await world.checkpoint('connected');
  assert.deepEqual(await world.display.pixel(window.x + 12, window.y + 12), TITLE_BAR.red);
  const saved = JSON.parse(await world.readProfilesText()).profiles;
  assert.equal(saved.length, 1);
  assert.deepEqual(saved[0], { id: saved[0].id, ...expected });
  assert.equal(await world.readProfilesText(), profilesText(saved));
});

scenario('faulty policy', async (world) => {
  await world.writePolicy({ ServerUrl: 42 });
  const program = await world.start();
  const status = await program.settledStatus();
  await world.checkpoint('blocked');
  assert.equal(status.error, true);
  assert.match(status.text, /^Die Servervorgabe deines Administrators ist fehlerhaft\. Bitte wende dich an ihn\. \(.+\)$/);
  await sleep(1000);
  assert.equal(await program.isVisible('list-section'), false);
  assert.equal(await program.isVisible('add-section'), false);
  assert.deepEqual(world.server.log, [], 'no server is contacted');
  assert.equal(existsSync(world.profilesFile), false);
});
