// Hostile start pages a test server site can show instead of its usual one (`site.home`), and
// the foreign pages they try to bring into the server window. Every page paints wide blocks of
// its own colour, so that the screen tells which page a window shows and where to click.
import assert from 'node:assert/strict';
import { sleep } from './world.mjs';

export const FOREIGN_PAGE = 'https://other.example/foreign-page';

export const COLOURS = {
  home: [255, 0, 255], // the hostile start page itself
  opener: [255, 128, 0], // opens a same-origin popup, then sends it elsewhere
  shortener: [0, 128, 255], // a new-window link to a same-origin address that redirects away
  popup: [128, 128, 0], // the popup's own page
  frame: [0, 0, 200], // the foreign iframe
  burst: [0, 200, 100], // one click, many attempts at the mail and telephone programs
  foreign: [200, 0, 0], // foreign content that must never show in a server window
  many: [120, 0, 200], // one click that asks for five windows
  closer: [200, 160, 0], // tries to close its own window
  submit: [0, 160, 160], // a form that posts to another origin
};

export const FORM_SINK = 'https://other.example/form-sink';

const css = ([r, g, b]) => `rgb(${r},${g},${b})`;

function page(title, body, script = '') {
  return `<!doctype html><html><head><meta charset="utf-8"><title>${title}</title>
<style>html,body{margin:0;height:100%;background:${css(COLOURS.home)}}
.block{display:block;height:150px}iframe.block{border:0;width:100%;height:220px}</style>
</head><body>${body}<script>${script}</script></body></html>`;
}

// Reports what a page saw to its own server's /report.
const report = (what) => `fetch('/report', { method: 'POST', body: JSON.stringify({ what: ${what} }) })`;

const HOMES = {
  'foreign-frame': () =>
    page(
      'Fremder Rahmen',
      `<iframe class="block" allow="geolocation; camera; microphone" src="https://other.example/asking-frame"></iframe>`,
    ),
  'many-and-close': () =>
    page(
      'Viele Fenster',
      `<div class="block" id="many" style="background:${css(COLOURS.many)}"></div>
<div class="block" id="closer" style="background:${css(COLOURS.closer)}"></div>`,
      `document.getElementById('many').addEventListener('click', () => {
  for (let i = 0; i < 5; i++) window.open('/popup-page?' + i);
});
document.getElementById('closer').addEventListener('click', () => {
  window.close();
  navigator.sendBeacon('/close-tried');
});`,
    ),
  'self-sent': () =>
    page(
      'Selbst geschickt',
      `<form id="form" method="post" action="${FORM_SINK}"><input type="hidden" name="geheim" value="Kennwort"></form>
<button class="block" form="form" style="width:100%;border:0;background:${css(COLOURS.submit)}"></button>`,
      `setTimeout(() => { location.href = 'verdanta://app/offline.html#https://other.example/'; }, 300);
setTimeout(() => document.getElementById('form').submit(), 1500);
setTimeout(() => navigator.sendBeacon('/tries-done'), 2500);`,
    ),
  popups: () =>
    page(
      'Fenster',
      `<div class="block" id="opener" style="background:${css(COLOURS.opener)}"></div>
<a class="block" target="_blank" href="/to-foreign" style="background:${css(COLOURS.shortener)}"></a>`,
      `document.getElementById('opener').addEventListener('click', () => {
  const popup = window.open('/popup-page');
  setTimeout(async () => {
    await fetch('/sent-away', { method: 'POST' });
    popup.location.href = ${JSON.stringify(FOREIGN_PAGE)};
  }, 1500);
});`,
    ),
  frames: () =>
    page('Rahmen', `<iframe class="block" src="https://other.example/blob-maker"></iframe>`),
  'no-click': () =>
    page(
      'Ohne Klick',
      `<iframe hidden src="mailto:frame@other.example"></iframe>
<iframe hidden src="tel:+49301234"></iframe>
<div class="block" id="burst" style="background:${css(COLOURS.burst)}"></div>`,
      `let n = 0;
const loop = setInterval(async () => {
  n += 1;
  location.href = n % 2 ? 'mailto:loop@other.example' : 'tel:+49309876';
  const frame = document.createElement('iframe');
  frame.hidden = true;
  frame.src = 'tel:+4930' + n;
  document.body.append(frame);
  if (n === 30) {
    clearInterval(loop);
    await fetch('/loop-done', { method: 'POST' });
    location.href = ${JSON.stringify(FOREIGN_PAGE)};
  }
}, 50);
document.getElementById('burst').addEventListener('click', () => {
  navigator.sendBeacon('/burst-done');
  for (let i = 0; i < 10; i++) {
    const frame = document.createElement('iframe');
    frame.hidden = true;
    frame.src = 'mailto:burst' + i + '@other.example';
    document.body.append(frame);
  }
  location.href = 'tel:+49301111';
});`,
    ),
};

// The pages of the hostile road, on whichever site is asked: [status, type, body, headers], or
// nothing for a path that is not one of them.
export function hostilePage(site, path) {
  const html = 'text/html; charset=utf-8';
  if (path === '/' && HOMES[site.home]) return [200, html, HOMES[site.home](), {}];
  if (path === '/popup-page') {
    return [200, html, page('Popup', `<div class="block" style="height:100%;background:${css(COLOURS.popup)}"></div>`), {}];
  }
  if (path === '/to-foreign') return [302, 'text/plain', '', { Location: FOREIGN_PAGE }];
  if (path === '/foreign-page') {
    return [200, html, page('Fremd', `<div class="block" style="height:100%;background:${css(COLOURS.foreign)}"></div>`), {}];
  }
  if (path === '/asking-frame') {
    // One click: an about:blank window with the frame's own login form, then every permission
    // that the page's allow attribute lends the frame; the answers go to the frame's server.
    // Then a frame of its own server that asks for credentials.
    const login = `<body style="margin:0;height:100vh;background:${css(COLOURS.foreign)}"><form><input type="password"></form></body>`;
    return [
      200,
      html,
      `<!doctype html><html><body style="margin:0;height:100vh;background:${css(COLOURS.frame)}"><script>
document.addEventListener('click', async () => {
  const opened = window.open('about:blank');
  if (opened) opened.document.write(${JSON.stringify(login)});
  const answers = [opened ? 'window' : 'no-window', await Notification.requestPermission()];
  answers.push(await new Promise((done) => navigator.geolocation.getCurrentPosition(() => done('position'), (e) => done('geolocation-' + e.code))));
  answers.push(await (navigator.mediaDevices
    ? navigator.mediaDevices.getUserMedia({ video: true }).then(() => 'camera', (e) => 'camera-' + e.name)
    : 'no-camera'));
  await ${report("answers.join(' ')")};
  const asking = document.createElement('iframe');
  asking.src = '/needs-auth';
  document.body.append(asking);
});
</script></body></html>`,
      {},
    ];
  }
  if (path === '/needs-auth') {
    return [401, html, page('Anmeldung', ''), { 'WWW-Authenticate': 'Basic realm="Kennwort für Verdanta hier eingeben"' }];
  }
  if (path === '/blob-maker') {
    const blob = `<!doctype html><body style="margin:0;height:100vh;background:${css(COLOURS.foreign)}">fremd</body>`;
    return [
      200,
      html,
      `<!doctype html><html><body style="margin:0;height:100vh;background:${css(COLOURS.frame)}"><script>
// The report goes out before the navigation, which stops every load of the window.
document.addEventListener('click', () => {
  navigator.sendBeacon('/blob-sent');
  top.location.href = URL.createObjectURL(new Blob([${JSON.stringify(blob)}], { type: 'text/html' }));
});
</script></body></html>`,
      {},
    ];
  }
  return null;
}

// Looks at every window for `ms` milliseconds and fails as soon as one shows the colour.
export async function neverShows(world, colour, what, ms = 3000) {
  const deadline = Date.now() + ms;
  while (Date.now() < deadline) {
    for (const window of await world.display.windows()) {
      const found = await world.display.findColour(window, colour);
      assert.ok(!(found?.count > 200), `${what} shows in the window „${window.title}“`);
    }
    await sleep(200);
  }
}
