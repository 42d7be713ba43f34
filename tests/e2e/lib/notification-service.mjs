// A desktop notification service for one test: a private D-Bus session bus (its own daemon, on an
// abstract socket of the test's network namespace, with nothing it could start by itself) and on
// it a recording org.freedesktop.Notifications from python3-dbusmock.
import { spawn, execFile } from 'node:child_process';
import { writeFile } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';
import { eventually } from './world.mjs';

const PYTHON = '/usr/bin/python3';
const NAME = 'org.freedesktop.Notifications';
const OBJECT = '/org/freedesktop/Notifications';

const busConfig = (limits) => `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
${limits}</busconfig>
`;

// Prints the recorded calls as JSON, or emits a signal of the service.
const CLIENT = `
import dbus, json, sys
bus = dbus.bus.BusConnection(sys.argv[1])
# Reading needs no introspection, whose answer is more than a bus with a small message limit takes.
reads = sys.argv[2] in ('calls', 'names')
mock = dbus.Interface(bus.get_object('${NAME}', '${OBJECT}', introspect=not reads), 'org.freedesktop.DBus.Mock')
if sys.argv[2] == 'calls':
    print(json.dumps([[str(call[1])] + list(call[2]) for call in mock.GetCalls()], default=str))
elif sys.argv[2] == 'answer-after':
    # Notify as the service has it, answered only after the given seconds.
    mock.AddMethod('${NAME}', 'Notify', 'susssasa{sv}i', 'u', f'''time.sleep({float(sys.argv[3])})
if args[1]:
    ret = args[1]
else:
    ret = self.next_id
    self.next_id += 1
''')
elif sys.argv[2] == 'names':
    names = dbus.Interface(bus.get_object('org.freedesktop.DBus', '/org/freedesktop/DBus'), 'org.freedesktop.DBus')
    print(json.dumps([str(n) for n in names.ListNames()]))
else:
    mock.EmitSignal('${NAME}', sys.argv[2], sys.argv[3], json.loads(sys.argv[4]))
`;

export class NotificationService {
  // `maxMessageSize`: the bus drops a connection that sends a longer message.
  static async start(folder, { maxMessageSize } = {}) {
    const service = new NotificationService();
    const config = path.join(folder, 'session-bus.conf');
    const limits = maxMessageSize ? `  <limit name="max_message_size">${maxMessageSize}</limit>\n` : '';
    await writeFile(config, busConfig(limits));
    service.bus = spawn('dbus-daemon', [`--config-file=${config}`, '--nofork', '--print-address=1'], {
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    service.address = await new Promise((resolve, reject) => {
      let out = '';
      service.bus.stdout.on('data', (chunk) => {
        out += chunk;
        if (out.includes('\n')) resolve(out.trim());
      });
      service.bus.on('exit', (code) => reject(new Error(`dbus-daemon ended with ${code}`)));
    });
    service.daemon = spawn(PYTHON, ['-m', 'dbusmock', '--template', 'notification_daemon'], {
      env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: service.address },
      stdio: ['ignore', 'ignore', 'inherit'],
    });
    await eventually(async () => (await service.busNames()).includes(NAME), 'the notification service on the bus');
    return service;
  }

  async client(...args) {
    const { stdout } = await promisify(execFile)(PYTHON, ['-c', CLIENT, this.address, ...args]);
    return stdout;
  }

  async busNames() {
    return JSON.parse(await this.client('names'));
  }

  // Every Notify as {id, app, icon, title, body, actions, hints}, in order; `id` is the one the
  // service answered with (dbusmock counts from 1), and CloseNotification calls by id.
  async notices() {
    const calls = JSON.parse(await this.client('calls'));
    const shown = [];
    let next = 1;
    for (const [method, ...args] of calls) {
      if (method !== 'Notify') continue;
      const [app, replaces, icon, title, body, actions, hints] = args;
      shown.push({ id: replaces || next++, app, icon, title, body, actions, hints });
    }
    return shown;
  }

  async closed() {
    const calls = JSON.parse(await this.client('calls'));
    return calls.filter(([method]) => method === 'CloseNotification').map(([, id]) => Number(id));
  }

  // The service answers Notify only after `seconds` (0: at once), the way a busy desktop may.
  async answerAfter(seconds) {
    await this.client('answer-after', String(seconds));
  }

  // The ids of the notices still on the desktop.
  async open() {
    const closed = await this.closed();
    return (await this.notices()).map((n) => n.id).filter((id) => !closed.includes(id));
  }

  // The user clicks the notice itself (its default action).
  async click(id) {
    await this.client('ActionInvoked', 'us', JSON.stringify([id, 'default']));
  }

  async stop() {
    for (const child of [this.daemon, this.bus]) {
      if (child && child.exitCode === null && child.signalCode === null) {
        child.kill('SIGTERM');
        await new Promise((resolve) => child.on('exit', resolve));
      }
    }
  }
}
