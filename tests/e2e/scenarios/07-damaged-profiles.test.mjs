// A damaged profiles file is put aside under its backup name, and the page says where.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { mkdir, readFile, readdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { scenario } from '../lib/scenario.mjs';

scenario('damaged profiles file', async (world) => {
  const damaged = '{\n  "profiles": [\n    {"id": "0123456789abcdef01234567", "name": "Büro"\n';
  await mkdir(world.roaming, { recursive: true });
  await writeFile(world.profilesFile, damaged);

  const program = await world.start();
  const status = await program.settledStatus();
  await world.checkpoint('notice');
  const match = /^Die Datei mit den Serverprofilen war beschädigt und wurde gesichert als (.+)\.$/.exec(status.text);
  assert.ok(match && status.error, `unexpected status: ${status.text}`);
  const backup = match[1];
  assert.equal(path.dirname(backup), world.roaming);
  assert.match(path.basename(backup), /^profiles\.defekt-[0-9a-f]{24}\.json$/);
  assert.equal(await readFile(backup, 'utf8'), damaged, 'the backup keeps the damaged content');
  assert.equal(existsSync(world.profilesFile), false, 'the damaged file was moved, not copied');
  assert.deepEqual((await readdir(world.roaming)).filter((f) => f.startsWith('profiles')), [path.basename(backup)]);
  assert.ok(await program.isVisible('add-section'), 'an empty list starts in the add section');
});
