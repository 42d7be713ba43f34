// A Kerberos test realm for one test, all of it in the test's folder: a KDC on the namespace's
// loopback with a database made for the test, a user with a throw-away password and a ticket in a
// credential cache of its own, and HTTP service keys for the given hosts in a keytab that a
// Negotiate acceptor (python3-gssapi) checks tickets with. `env` is what a program needs to use
// the user's ticket: the realm's configuration and the cache.
import { execFile, spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { stopAll } from './private-bus.mjs';
import { eventually } from './world.mjs';

const run = promisify(execFile);
const here = path.dirname(fileURLToPath(import.meta.url));
const ACCEPTOR = path.join(here, 'negotiate-acceptor.py');
const PYTHON = '/usr/bin/python3';

export const REALM = 'VERDANTA.TEST';
const KDC_PORT = 88;

// Checks Negotiate tokens one after the other with the keytab's keys.
class Acceptor {
  constructor(env) {
    this.child = spawn(PYTHON, [ACCEPTOR], { env, stdio: ['pipe', 'pipe', 'inherit'] });
    this.answers = createInterface({ input: this.child.stdout })[Symbol.asyncIterator]();
    this.queue = Promise.resolve();
  }

  // Resolves to {user, service, reply} for a ticket the keytab accepts, or {refused}.
  check(token) {
    const answer = this.queue.then(async () => {
      this.child.stdin.write(`${token}\n`);
      const { value, done } = await this.answers.next();
      return done ? { refused: 'the acceptor ended' } : JSON.parse(value);
    });
    this.queue = answer.catch(() => {});
    return answer;
  }
}

// `user`: {name, password}; `hosts`: the hosts that get an HTTP service key.
export async function startRealm(world, { user, hosts }) {
  const dir = path.join(world.root, 'realm');
  await mkdir(dir, { mode: 0o700 });
  const file = (name) => path.join(dir, name);
  const domains = hosts.map((host) => ` ${host} = ${REALM}`).join('\n');
  await writeFile(file('krb5.conf'), `[libdefaults]
 default_realm = ${REALM}
 dns_lookup_kdc = false
 dns_lookup_realm = false
 dns_canonicalize_hostname = false
 rdns = false
 udp_preference_limit = 1
[realms]
 ${REALM} = {
  kdc = 127.0.0.1:${KDC_PORT}
 }
[domain_realm]
${domains}
`);
  await writeFile(file('kdc.conf'), `[kdcdefaults]
 kdc_listen = 127.0.0.1:${KDC_PORT}
 kdc_tcp_listen = 127.0.0.1:${KDC_PORT}
[realms]
 ${REALM} = {
  database_name = ${file('principal')}
  key_stash_file = ${file('stash')}
  acl_file = ${file('kadm5.acl')}
 }
[logging]
 kdc = FILE:${file('kdc.log')}
 admin_server = FILE:${file('kadmin.log')}
 default = FILE:${file('krb5.log')}
`);
  await writeFile(file('kadm5.acl'), '');
  const env = {
    PATH: process.env.PATH,
    KRB5_CONFIG: file('krb5.conf'),
    KRB5_KDC_PROFILE: file('kdc.conf'),
    KRB5CCNAME: `FILE:${file('user.ccache')}`,
    KRB5_KTNAME: `FILE:${file('http.keytab')}`,
    KRB5RCACHEDIR: dir,
  };
  const admin = (query) => run('kadmin.local', ['-r', REALM, '-q', query], { env });
  await run('kdb5_util', ['create', '-s', '-r', REALM, '-P', 'e2e-master-key'], { env });
  await admin(`addprinc -pw ${user.password} ${user.name}`);
  for (const host of hosts) {
    await admin(`addprinc -randkey HTTP/${host}`);
    await admin(`ktadd -k ${file('http.keytab')} HTTP/${host}`);
  }

  const kdc = spawn('krb5kdc', ['-n', '-r', REALM], { env, stdio: ['ignore', 'ignore', 'inherit'] });
  const kinit = async () => {
    const child = spawn('kinit', [`${user.name}@${REALM}`], { env, stdio: ['pipe', 'ignore', 'pipe'] });
    let said = '';
    child.stderr.on('data', (chunk) => (said += chunk));
    child.stdin.end(`${user.password}\n`);
    const [code] = await once(child, 'exit');
    if (code !== 0) throw new Error(`kinit: ${said.trim()}`);
    return true;
  };
  try {
    // The KDC answers once it listens.
    await eventually(kinit, "the user's ticket from the KDC");
  } catch (error) {
    await stopAll([kdc]);
    throw new Error(`${error.message}\n${await readFile(file('kdc.log'), 'utf8').catch(() => '')}`);
  }
  const acceptor = new Acceptor(env);
  return {
    user: `${user.name}@${REALM}`,
    principal: (host) => `HTTP/${host}@${REALM}`,
    env: { KRB5_CONFIG: env.KRB5_CONFIG, KRB5CCNAME: env.KRB5CCNAME },
    acceptor,
    async stop() {
      await stopAll([acceptor.child, kdc]);
    },
  };
}
