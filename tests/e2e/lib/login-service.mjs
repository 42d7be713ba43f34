// A stand-in for the login manager of one test: a private bus in the role of the system bus, with
// a session bus's open rules since only the test is on it, and on it org.freedesktop.login1 from
// python3-dbusmock's logind template, which the test makes announce sleep and waking.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { startMock, startPrivateBus, stopAll } from './private-bus.mjs';
import { eventually } from './world.mjs';

const PYTHON = '/usr/bin/python3';

const POLICY = `    <allow send_destination="*"/>
    <allow receive_sender="*"/>
    <allow own="*"/>`;

const CLIENT = `
import dbus, json, sys
bus = dbus.bus.BusConnection(sys.argv[1])
if sys.argv[2] == 'names':
    names = dbus.Interface(bus.get_object('org.freedesktop.DBus', '/org/freedesktop/DBus'), 'org.freedesktop.DBus')
    print(json.dumps([str(n) for n in names.ListNames()]))
else:
    mock = dbus.Interface(bus.get_object('org.freedesktop.login1', '/org/freedesktop/login1'), 'org.freedesktop.DBus.Mock')
    mock.EmitSignal('org.freedesktop.login1.Manager', 'PrepareForSleep', 'b', [sys.argv[2] == 'sleep'])
`;

export class LoginService {
  static async start(folder) {
    const service = new LoginService();
    Object.assign(service, await startPrivateBus(folder, 'system-bus', POLICY));
    service.daemon = startMock(['--template', 'logind', '--system'], { DBUS_SYSTEM_BUS_ADDRESS: service.address });
    await eventually(async () => (await service.client('names')).includes('org.freedesktop.login1'), 'the login manager on the bus');
    return service;
  }

  async client(...args) {
    const { stdout } = await promisify(execFile)(PYTHON, ['-c', CLIENT, this.address, ...args]);
    return stdout;
  }

  // The machine goes to sleep, or has woken up.
  async sleep() {
    await this.client('sleep');
  }

  async wake() {
    await this.client('wake');
  }

  async stop() {
    await stopAll([this.daemon, this.bus]);
  }
}
