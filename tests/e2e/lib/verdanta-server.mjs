// A Verdanta server for the end-to-end tests that answers for several sites (host names and
// ports). Each site's answer can change while the program runs: another installation id, a
// gateway's 503, a slow answer, a hostile start page. Every request is logged with the cookies
// it carried, which is how the tests see what a server window did.
import https from 'node:https';
import { randomBytes } from 'node:crypto';
import { once } from 'node:events';
import { hostilePage } from './hostile-site.mjs';
import { PATIENCE } from './patience.mjs';

export function newInstanceId() {
  return randomBytes(16).toString('hex');
}

export class Site {
  constructor(host, name) {
    this.host = host;
    this.name = name;
    this.version = '4.2.0';
    this.instanceId = newInstanceId();
    this.unavailable = false; // answer every request with 503, as a gateway during an update
    this.fenceTarget = ''; // the profile id that the hostile start page tries to remove
    this.answerDelay = 0; // milliseconds before /api/instance answers
    // Pages a scenario puts on the site, by path: { type, body, headers, breakAfter }; they take
    // precedence over the built-in ones, the start page included. With breakAfter the connection
    // breaks after that many bytes of the body; with holdAfter the body waits after that many
    // bytes until the promise `held` settles, then comes whole.
    this.pages = new Map();
    this.home = ''; // a hostile start page of hostile-site.mjs instead of the usual one
    // { realm, user, password }: every page but the check's answers 401 without this Basic login.
    this.login = null;
    // 'pages': every page but the check's answers 401 without a Kerberos ticket that the server's
    // acceptor takes; 'all': the check's answer too. Each request's entry says what came.
    this.negotiate = null;
    // Answers a scenario computes from the request: (entry) => [status, type, body, headers], or
    // nothing for the usual answer. Asked after `pages`.
    this.respond = null;
  }

  get origin() {
    return `https://${this.host}`;
  }

  answer() {
    return { product: 'verdanta', protocol: 1, instanceId: this.instanceId, name: this.name, version: this.version };
  }
}

// What a server answers without the login it wants: a page of its own colour.
export const LOGIN_REFUSED = [255, 128, 0];
const LOGIN_REFUSED_PAGE = `<!doctype html><html><body style="margin:0;background:rgb(${LOGIN_REFUSED.join(',')})"><h1>Anmeldung fehlgeschlagen</h1></body></html>`;

// The user name and password of a request's Basic login; nothing for a request without one.
function basicLogin(request) {
  const match = /^Basic\s+(\S+)$/i.exec(request.headers.authorization ?? '');
  if (!match) return [undefined, undefined];
  const text = Buffer.from(match[1], 'base64').toString('utf8');
  const colon = text.indexOf(':');
  return colon < 0 ? [text, ''] : [text.slice(0, colon), text.slice(colon + 1)];
}

// What a server answers when it wants a Kerberos ticket and got none it takes: a page of its own
// colour that loads one more file, so that a test sees when the engine gave up and showed it.
export const NEGOTIATE_REFUSED = [128, 0, 64];
export const NEGOTIATE_REFUSAL_SHOWN = '/negotiate-refusal-shown.png';
const NEGOTIATE_REFUSED_PAGE = `<!doctype html><html><body style="margin:0;background:rgb(${NEGOTIATE_REFUSED.join(',')})">
<h1>Kein Ticket</h1><img src="${NEGOTIATE_REFUSAL_SHOWN}" alt=""></body></html>`;

// The Negotiate token of a request; nothing for a request without one.
function negotiateToken(request) {
  return /^Negotiate\s+(\S+)$/i.exec(request.headers.authorization ?? '')?.[1];
}

// The start page a server window shows. It fills the window with one colour so that a screenshot
// tells it apart from the offline page, and offers three links to elsewhere as wide blocks of their
// own colours, which a test finds on the screen and clicks. The page keeps asking the server whether
// it is still there (each request shows the server the page's cookies) and, like a user who sees
// an error, reloads when the server is gone.
export const LINKS = [
  { label: 'Hilfe (anderer Server)', colour: [0, 255, 0], css: '#00ff00', href: (site) => `https://other.example/help-from-${encodeURIComponent(site.host)}` },
  { label: 'Unerreichbare Seite', colour: [255, 255, 0], css: '#ffff00', href: () => 'https://foreign.example/unreachable' },
  { label: 'E-Mail an die Hilfe', colour: [0, 255, 255], css: '#00ffff', href: () => 'mailto:hilfe@server.example' },
];

function startPage(site) {
  const links = LINKS.map((link) => `<a href="${link.href(site)}" style="background:${link.css}">${link.label}</a>`).join('');
  return `<!doctype html><html><head><meta charset="utf-8"><title>${site.name}</title>
<style>html,body{margin:0;background:#ff00ff;height:100%}a{display:block;height:120px}</style>
</head><body>${links}
<p>Angemeldet bei ${site.name}</p><script>
async function ping() {
  try {
    const response = await fetch('/ping', { cache: 'no-store' });
    if (response.status >= 500) throw new Error(response.status);
  } catch {
    location.reload();
    return;
  }
  setTimeout(ping, 1000);
}
ping();
${site.fenceTarget ? hostileScript(site.fenceTarget) : ''}
</script></body></html>`;
}

// Looks for every way into the selection window's command bridge, tries to remove a profile
// through each, and reports what it found.
function hostileScript(id) {
  return `(async () => {
  const id = ${JSON.stringify(id)};
  const found = {
    verdantaBridge: typeof window.verdantaBridge,
    messageHandlers: typeof (window.webkit && window.webkit.messageHandlers),
  };
  const attempts = [];
  try { attempts.push(String(await window.verdantaBridge.invoke('remove_profile', { id }))); } catch (e) { attempts.push('refused: ' + e); }
  try {
    const handlers = window.webkit.messageHandlers;
    for (const name of Object.getOwnPropertyNames(handlers)) {
      handlers[name].postMessage({ command: 'remove_profile', args: { id } });
      attempts.push('posted to ' + name);
    }
  } catch (e) { attempts.push('no handlers: ' + e); }
  for (const type of ['verdanta-invoke', 'verdanta:invoke', 'verdanta-call', 'invoke']) {
    document.dispatchEvent(new CustomEvent(type, { detail: { id: 1, command: 'remove_profile', args: { id } } }));
  }
  await new Promise((resolve) => setTimeout(resolve, 1500));
  await fetch('/report', { method: 'POST', body: JSON.stringify({ found, attempts }) });
})();`;
}

export class VerdantaServer {
  // Listens on 443 and 8443; a site is named by its host as the Host header gives it, so
  // "server.example" and "server.example:8443" are two sites on one host.
  // `acceptor`: what checks the Negotiate tickets of sites that want one (kerberos-realm.mjs).
  constructor({ key, cert, ports = [443, 8443] }) {
    this.options = { key, cert };
    this.acceptor = null;
    this.ports = ports;
    this.sites = new Map();
    this.log = [];
    this.reports = [];
    this.sockets = new Set();
    this.servers = [];
  }

  addSite(host, name) {
    const site = new Site(host, name);
    this.sites.set(host, site);
    return site;
  }

  async start() {
    for (const port of this.ports) {
      const server = https.createServer(this.options, (request, response) => this.handle(request, response));
      server.on('connection', (socket) => {
        this.sockets.add(socket);
        socket.on('close', () => this.sockets.delete(socket));
      });
      server.listen(port, '127.0.0.1');
      await once(server, 'listening');
      this.servers.push(server);
    }
  }

  // Closes the listeners and every open connection: the server is switched off.
  async stop() {
    const closed = this.servers.map((server) => new Promise((resolve) => server.close(resolve)));
    for (const socket of this.sockets) socket.destroy();
    await Promise.all(closed);
    this.servers = [];
  }

  // The first request that passes the test, among those that came after the first `since`.
  async waitForRequest(test, what, { since = 0, timeout = PATIENCE } = {}) {
    const deadline = Date.now() + timeout;
    while (Date.now() < deadline) {
      const found = this.log.slice(since).find(test);
      if (found) return found;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    throw new Error(`the server saw no ${what}; it saw ${JSON.stringify(this.log.slice(since).map((r) => `${r.host}${r.path}`))}`);
  }

  handle(request, response) {
    const host = (request.headers.host || '').toLowerCase();
    const url = new URL(request.url, `https://${host}`);
    const entry = {
      time: Date.now(),
      host,
      method: request.method,
      path: url.pathname,
      query: url.search,
      cookie: request.headers.cookie || '',
      userAgent: request.headers['user-agent'] || '',
      // 'none' without an Authorization: Negotiate header, 'unchecked' with one that the site did
      // not ask for, else the acceptor's answer.
      negotiate: negotiateToken(request) === undefined ? 'none' : 'unchecked',
    };
    this.log.push(entry);
    const site = this.sites.get(host);
    if (!site) return this.send(response, 421, 'text/plain', 'unknown host');
    if (site.unavailable) return this.send(response, 503, 'text/html', '<h1>Wartung</h1>');
    if (site.negotiate === 'all' || (site.negotiate === 'pages' && url.pathname !== '/api/instance')) {
      const refuse = () =>
        this.send(response, 401, 'text/html; charset=utf-8', NEGOTIATE_REFUSED_PAGE, { 'WWW-Authenticate': 'Negotiate' });
      if (entry.negotiate === 'none') return refuse();
      this.acceptor.check(negotiateToken(request)).then((checked) => {
        entry.negotiate = checked;
        if (checked.refused) return refuse();
        // The acceptor's reply lets the client check the server in turn.
        response.setHeader('WWW-Authenticate', `Negotiate ${checked.reply}`);
        this.serve(request, response, site, url, entry);
      });
      return;
    }
    this.serve(request, response, site, url, entry);
  }

  serve(request, response, site, url, entry) {
    const host = entry.host;
    if (site.login && url.pathname !== '/api/instance') {
      const [user, password] = basicLogin(request);
      entry.loginUser = user;
      if (user !== site.login.user || password !== site.login.password) {
        return this.send(response, 401, 'text/html; charset=utf-8', LOGIN_REFUSED_PAGE, {
          'WWW-Authenticate': `Basic realm="${site.login.realm}"`,
        });
      }
    }

    const page = site.pages.get(url.pathname);
    if (page) return this.sendPage(request, response, page);
    const computed = site.respond?.(entry);
    if (computed) return this.send(response, ...computed);
    const hostile = hostilePage(site, url.pathname);
    if (hostile) return this.send(response, ...hostile);
    if (url.pathname === '/ping') return this.send(response, 204, 'text/plain', '');
    if (url.pathname === '/api/instance') {
      const answer = JSON.stringify(site.answer());
      setTimeout(() => this.send(response, 200, 'application/json', answer), site.answerDelay);
      return;
    }
    if (url.pathname === '/report' && request.method === 'POST') {
      let body = '';
      request.on('data', (chunk) => (body += chunk));
      request.on('end', () => {
        this.reports.push({ host, ...JSON.parse(body) });
        this.send(response, 204, 'text/plain', '');
      });
      return;
    }
    if (url.pathname === '/' || url.pathname === '/login') {
      const headers = {};
      if (!entry.cookie.includes('session=')) {
        headers['Set-Cookie'] = `session=${randomBytes(8).toString('hex')}; Path=/; Max-Age=86400; Secure; SameSite=Lax`;
      }
      return this.send(response, 200, 'text/html; charset=utf-8', startPage(site), headers);
    }
    return this.send(response, 404, 'text/plain', 'not found');
  }

  // A page whole, or the one range of bytes asked for: a media element reads its file in pieces.
  sendPage(request, response, page) {
    const body = Buffer.from(page.body);
    if (page.breakAfter !== undefined) {
      // Promises the whole body, sends its start and hangs up: a connection lost midway.
      response.writeHead(200, { 'Content-Type': page.type, 'Content-Length': body.length, ...page.headers });
      response.write(body.subarray(0, page.breakAfter), () => setTimeout(() => response.socket?.destroy(), 200));
      return;
    }
    if (page.holdAfter !== undefined) {
      response.writeHead(200, { 'Content-Type': page.type, 'Content-Length': body.length, ...page.headers });
      response.write(body.subarray(0, page.holdAfter));
      page.held.then(() => response.end(body.subarray(page.holdAfter)));
      return;
    }
    const headers = { ...page.headers, 'Accept-Ranges': 'bytes' };
    const range = /^bytes=(\d*)-(\d*)$/.exec(request.headers.range ?? '');
    if (!range || (range[1] === '' && range[2] === '')) return this.send(response, 200, page.type, body, headers);
    const start = range[1] === '' ? Math.max(0, body.length - Number(range[2])) : Number(range[1]);
    const end = range[1] !== '' && range[2] !== '' ? Math.min(Number(range[2]), body.length - 1) : body.length - 1;
    if (start > end) {
      return this.send(response, 416, 'text/plain', '', { 'Content-Range': `bytes */${body.length}` });
    }
    headers['Content-Range'] = `bytes ${start}-${end}/${body.length}`;
    return this.send(response, 206, page.type, body.subarray(start, end + 1), headers);
  }

  send(response, status, type, body, headers = {}) {
    response.writeHead(status, { 'Content-Type': type, 'Cache-Control': 'no-store', ...headers });
    response.end(body);
  }
}
