// Starting the program while it runs brings its selection window forward; the second process
// ends at once with status 0 and one program stays.
import assert from 'node:assert/strict';
import { SELECTION_TITLE, profileFor, scenario, serverWindowTitle, windowTitled } from '../lib/scenario.mjs';

scenario('second start', async (world) => {
  const profile = profileFor(world.mainSite, { name: 'Büro' });
  await world.writeProfiles([profile]);
  const isSelection = windowTitled(SELECTION_TITLE);
  const isServerWindow = windowTitled(serverWindowTitle(profile));

  const program = await world.start();
  await world.display.waitForWindow(isServerWindow, 'of the only profile');
  await world.display.waitForNoWindow(isSelection, 'selection');

  // The selection window was closed by the opening: a second start makes it anew.
  const again = await world.startAgain();
  assert.equal(again.code, 0, `second start ended with ${again.code}: ${again.stderr}`);
  await world.display.waitForWindow(isSelection, 'selection after the second start');
  await world.checkpoint('selection-back');
  assert.ok(program.running, 'the first program still runs');
  assert.deepEqual(await program.programProcesses(), [program.pid], 'exactly one program');

  // With the selection window open, another start keeps it single.
  const third = await world.startAgain();
  assert.equal(third.code, 0, `third start ended with ${third.code}: ${third.stderr}`);
  const windows = await world.display.windows();
  assert.equal(windows.filter(isSelection).length, 1);
  assert.equal(windows.filter(isServerWindow).length, 1);
  assert.deepEqual(await program.programProcesses(), [program.pid]);
});
