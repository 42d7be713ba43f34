// A private D-Bus daemon for one test, on an abstract socket of the test's network namespace, with
// nothing it could start by itself, and a python3-dbusmock template on it.
import { spawn } from 'node:child_process';
import { writeFile } from 'node:fs/promises';
import path from 'node:path';

const PYTHON = '/usr/bin/python3';

// The rules of a session bus: anyone may send to and own any name.
export const SESSION_POLICY = `    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>`;

// `policy`: the bus's <policy> rules; `limits`: <limit> elements, if any. Resolves to
// {bus, address}.
export async function startPrivateBus(folder, name, policy, limits = '') {
  const config = path.join(folder, `${name}.conf`);
  await writeFile(config, `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <policy context="default">
${policy}
  </policy>
${limits}</busconfig>
`);
  const bus = spawn('dbus-daemon', [`--config-file=${config}`, '--nofork', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const address = await new Promise((resolve, reject) => {
    let out = '';
    bus.stdout.on('data', (chunk) => {
      out += chunk;
      if (out.includes('\n')) resolve(out.trim());
    });
    bus.on('exit', (code) => reject(new Error(`dbus-daemon ended with ${code}`)));
  });
  return { bus, address };
}

// Runs a dbusmock template on the bus at `address`; `args` pick it, `env` names the bus.
export function startMock(args, env) {
  return spawn(PYTHON, ['-m', 'dbusmock', ...args], { env: { ...process.env, ...env }, stdio: ['ignore', 'ignore', 'inherit'] });
}

export async function stopAll(children) {
  for (const child of children) {
    if (child && child.exitCode === null && child.signalCode === null) {
      child.kill('SIGTERM');
      await new Promise((resolve) => child.on('exit', resolve));
    }
  }
}
