// What downloads of an earlier run left when the program was killed: at the next start the hidden
// files of the program's own pattern go, from the download folder and the home folder, once they
// have been unchanged for an hour; a fresh one, a link and the user's own files stay.
import assert from 'node:assert/strict';
import { lutimes, mkdir, readdir, symlink, utimes, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { profileFor, scenario, serverWindowTitle, windowTitled } from '../lib/scenario.mjs';

scenario('download leftovers go at start', async (world) => {
  const downloads = path.join(world.home, 'Downloads');
  await mkdir(downloads, { recursive: true });
  await writeFile(path.join(world.configHome, 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n');
  const twoHoursAgo = new Date(Date.now() - 2 * 3600 * 1000);
  const file = async (where, name, changed) => {
    await writeFile(path.join(where, name), 'part of a download');
    await utimes(path.join(where, name), changed, changed);
  };
  await file(downloads, '.verdanta-download-Ab12Cd', twoHoursAgo);
  await file(downloads, '.verdanta-download-Xy34Zw', new Date());
  await file(downloads, 'Bericht.txt', twoHoursAgo);
  await file(downloads, '.verdanta-download-notes.txt', twoHoursAgo);
  await file(world.home, '.verdanta-download-Home01', twoHoursAgo);
  await file(world.home, 'kept.txt', twoHoursAgo);
  await symlink(path.join(world.home, 'kept.txt'), path.join(downloads, '.verdanta-download-Link01'));
  await lutimes(path.join(downloads, '.verdanta-download-Link01'), twoHoursAgo, twoHoursAgo);

  const profile = profileFor(world.mainSite, { name: 'Büro' });
  await world.writeProfiles([profile]);
  await world.start();
  await world.display.waitForWindow(windowTitled(serverWindowTitle(profile)), 'of the profile');

  assert.deepEqual((await readdir(downloads)).sort(), [
    '.verdanta-download-Link01',
    '.verdanta-download-Xy34Zw',
    '.verdanta-download-notes.txt',
    'Bericht.txt',
  ]);
  const home = await readdir(world.home);
  assert.ok(!home.includes('.verdanta-download-Home01'), `the leftover in the home folder goes: ${home}`);
  assert.ok(home.includes('kept.txt'), 'the file behind the link stays');
});
