// A private Secret Service for one test: gnome-keyring-daemon on a private session bus, keeping
// its login keyring in the test's home and unlocked with a throw-away password. `lookup` reads a
// kept secret back as any desktop program could.
import { execFile, spawn } from 'node:child_process';
import { promisify } from 'node:util';
import { SESSION_POLICY, startPrivateBus, stopAll } from './private-bus.mjs';
import { eventually } from './world.mjs';

const run = promisify(execFile);

export async function startSecretService(world) {
  const { bus, address } = await startPrivateBus(world.root, 'secret-service-bus', SESSION_POLICY);
  const env = {
    PATH: process.env.PATH,
    HOME: world.home,
    XDG_DATA_HOME: world.dataHome,
    XDG_RUNTIME_DIR: world.runtimeDir,
    DBUS_SESSION_BUS_ADDRESS: address,
  };
  const keyring = spawn('gnome-keyring-daemon', ['--foreground', '--unlock', '--components=secrets'], {
    env,
    stdio: ['pipe', 'ignore', 'inherit'],
  });
  keyring.stdin.end('e2e-keyring');
  const service = {
    address,
    async running() {
      const { stdout } = await run('dbus-send', ['--session', '--print-reply', '--dest=org.freedesktop.DBus',
        '/org/freedesktop/DBus', 'org.freedesktop.DBus.NameHasOwner', 'string:org.freedesktop.secrets'], { env });
      return stdout.includes('boolean true');
    },
    // The secret kept under these attributes, or '' when there is none.
    async lookup(attributes) {
      const args = Object.entries(attributes).flat();
      try {
        return (await run('secret-tool', ['lookup', ...args], { env })).stdout;
      } catch {
        return '';
      }
    },
    async stop() {
      await stopAll([keyring, bus]);
    },
  };
  await eventually(() => service.running(), 'the secret service on the private bus');
  return service;
}
