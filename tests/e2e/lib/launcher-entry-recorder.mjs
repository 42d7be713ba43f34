// Records the launcher entry's Update signals on a test's private session bus, the way a dock
// reads them: every signal as {app, count, visible}, in order.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';

const RECORDER = `
import dbus, json, sys
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib
DBusGMainLoop(set_as_default=True)
bus = dbus.bus.BusConnection(sys.argv[1])
def update(app, properties):
    print(json.dumps({'app': str(app), 'count': int(properties.get('count', -1)),
                      'visible': bool(properties.get('count-visible', False))}), flush=True)
bus.add_signal_receiver(update, signal_name='Update', dbus_interface='com.canonical.Unity.LauncherEntry')
# The match is in place once the bus has answered a call after it.
bus.get_unique_name()
print('ready', flush=True)
GLib.MainLoop().run()
`;

export class LauncherEntryRecorder {
  static async start(address) {
    const recorder = new LauncherEntryRecorder();
    recorder.child = spawn('/usr/bin/python3', ['-c', RECORDER, address], { stdio: ['ignore', 'pipe', 'inherit'] });
    const lines = createInterface({ input: recorder.child.stdout });
    await new Promise((resolve, reject) => {
      lines.on('line', (line) => {
        if (line === 'ready') return resolve();
        recorder.updates.push(JSON.parse(line));
      });
      recorder.child.on('exit', (code) => reject(new Error(`the launcher entry recorder ended with ${code}`)));
    });
    return recorder;
  }

  constructor() {
    this.updates = [];
  }

  last() {
    return this.updates[this.updates.length - 1];
  }

  async stop() {
    if (this.child.exitCode === null && this.child.signalCode === null) {
      this.child.kill('SIGTERM');
      await new Promise((resolve) => this.child.once('exit', resolve));
    }
  }
}
