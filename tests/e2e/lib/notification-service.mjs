// A desktop notification service for one test: a private D-Bus session bus (its own daemon, on an
// abstract socket of the test's network namespace, with nothing it could start by itself) and on
// it a recording org.freedesktop.Notifications from python3-dbusmock.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { SESSION_POLICY, startMock, startPrivateBus, stopAll } from './private-bus.mjs';
import { eventually } from './world.mjs';

const PYTHON = '/usr/bin/python3';
const NAME = 'org.freedesktop.Notifications';
const OBJECT = '/org/freedesktop/Notifications';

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
    const limits = maxMessageSize ? `  <limit name="max_message_size">${maxMessageSize}</limit>\n` : '';
    Object.assign(service, await startPrivateBus(folder, 'session-bus', SESSION_POLICY, limits));
    service.daemon = startMock(['--template', 'notification_daemon'], { DBUS_SESSION_BUS_ADDRESS: service.address });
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
    await stopAll([this.daemon, this.bus]);
  }
}
