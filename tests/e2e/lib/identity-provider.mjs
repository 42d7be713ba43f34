// An identity provider on a second origin of the test world and a server that signs its users in
// there, as organisations run them: the server redirects a user without its session to the
// provider, which redirects once within itself to its form; the form posts back to the provider,
// which sends the user to the server's callback with a code; the server then sets its session.
// The session cookie lasts as long as the program runs, so a restart signs in again. Every page
// paints wide blocks of its own colour, which the screen shows and a test clicks.
export const IDP_HOST = 'other.example:8443';
export const IDP_ORIGIN = `https://${IDP_HOST}`;
// A site of a third origin that the provider's page links to.
export const THIRD_SITE_LINK = 'https://other.example/provider-help';

export const COLOURS = {
  signedIn: [0, 170, 120], // the server's page after the sign-in
  form: [230, 120, 30], // the provider's form: a click sends it
  help: [90, 40, 160], // the provider's link to a third site
  opener: [30, 90, 200], // the server's button that signs in in a popup
};

const css = ([r, g, b]) => `rgb(${r},${g},${b})`;
const html = 'text/html; charset=utf-8';

function page(title, body) {
  return `<!doctype html><html><head><meta charset="utf-8"><title>${title}</title>
<style>html,body{margin:0;height:100%;background:#fff}.block{display:block;height:150px;width:100%;border:0}</style>
</head><body>${body}</body></html>`;
}

// `server` signs in at `provider`; with `popup`, its start page signs in in a small window that
// the server's own page opens, and the window itself stays.
export function runSignIn(server, provider, { popup = false } = {}) {
  const callback = `${server.origin}/callback`;
  server.respond = (entry) => {
    const signedIn = entry.cookie.includes('signin=ok');
    if (entry.path === '/' && popup && !signedIn) {
      return [200, html, page('Start', `<div class="block" id="open" style="background:${css(COLOURS.opener)}"></div>
<script>document.getElementById('open').onclick = () => window.open('/popup-sign-in');</script>`), {}];
    }
    if ((entry.path === '/' && !signedIn) || entry.path === '/popup-sign-in') {
      return [302, 'text/plain', '', { Location: `${provider.origin}/authorize?client=verdanta&state=s1` }];
    }
    if (entry.path === '/') {
      return [200, html, page('Angemeldet', `<div class="block" style="height:100%;background:${css(COLOURS.signedIn)}"></div>`), {}];
    }
    if (entry.path === '/callback' && entry.query === '?code=good') {
      return [302, 'text/plain', '', { Location: '/', 'Set-Cookie': 'signin=ok; Path=/; Secure; SameSite=Lax' }];
    }
    return null;
  };
  provider.respond = (entry) => {
    if (entry.path === '/authorize') return [302, 'text/plain', '', { Location: '/login' }];
    if (entry.path === '/login' && entry.method === 'GET') {
      return [200, html, page('Anmeldung', `<form method="post" action="/login"><input type="password" name="kennwort" value="geheim">
<button class="block" style="background:${css(COLOURS.form)}"></button></form>
<a class="block" href="${THIRD_SITE_LINK}" style="background:${css(COLOURS.help)}"></a>`), {}];
    }
    if (entry.path === '/login' && entry.method === 'POST') {
      return [302, 'text/plain', '', { Location: `${callback}?code=good` }];
    }
    return null;
  };
}
