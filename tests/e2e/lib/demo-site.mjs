// What a newcomer sees in the demo's server window: a small start page of a Verdanta server with
// a link to another site, a file to download, a button that asks to send notifications and a
// short video. Its buttons wear colours of their own, which the headless walk finds and clicks.
export const DEMO_COLOURS = {
  header: [30, 64, 175],
  notify: [37, 99, 235],
  download: [22, 163, 74],
  fullscreen: [124, 58, 237],
};

const css = (colour) => `rgb(${colour.join(',')})`;

export const DEMO_FILE = {
  name: 'Protokoll.txt',
  body: 'Protokoll der Teamrunde\n\n1. Termine\n2. Urlaubsplanung\n3. Verschiedenes\n',
};

export function demoStartPage(site) {
  return `<!doctype html><html lang="de"><head><meta charset="utf-8"><title>Start – ${site.name}</title>
<meta name="color-scheme" content="light dark">
<style>
  body { margin: 0; font: 15px/1.5 sans-serif; background: #f8fafc; color: #0f172a; }
  header { background: ${css(DEMO_COLOURS.header)}; color: #fff; padding: 18px 32px; }
  header h1 { margin: 0; font-size: 22px; }
  main { padding: 8px 32px; display: grid; grid-template-columns: repeat(3, 1fr); gap: 24px; max-width: 1200px; }
  section { background: #fff; border: 1px solid #e2e8f0; border-radius: 8px; padding: 8px 20px 20px; }
  .button { display: inline-block; border: 0; border-radius: 6px; padding: 10px 18px; color: #fff;
            font: inherit; text-decoration: none; cursor: pointer; }
  #notify { background: ${css(DEMO_COLOURS.notify)}; }
  #download { background: ${css(DEMO_COLOURS.download)}; }
  #fullscreen { background: ${css(DEMO_COLOURS.fullscreen)}; }
  video { display: block; width: 320px; height: 180px; background: #000; margin-bottom: 12px; }
  @media (prefers-color-scheme: dark) {
    body { background: #0f172a; color: #e2e8f0; }
    section { background: #1e293b; border-color: #334155; }
    a:not(.button) { color: #93c5fd; }
  }
</style></head><body>
<header><h1>${site.name}</h1>Angemeldet als Anna Beispiel</header>
<main>
  <section><h2>Neuigkeiten</h2>
    <p>Das Protokoll der Teamrunde vom Montag liegt bereit.</p>
    <p><a class="button" id="download" href="/dateien/${DEMO_FILE.name}">Protokoll herunterladen</a></p>
    <p>Fragen zur Einrichtung beantwortet das
      <a id="handbook" href="https://other.example/handbuch">Handbuch auf other.example</a>.</p>
  </section>
  <section><h2>Benachrichtigungen</h2>
    <p>Erfahre sofort, wenn jemand dir schreibt.</p>
    <p><button class="button" id="notify">Benachrichtigungen einschalten</button></p>
    <p id="notify-state"></p>
  </section>
  <section><h2>Video der Woche</h2>
    <video id="clip" src="/medien/clip.webm" muted loop autoplay playsinline controls></video>
    <button class="button" id="fullscreen">Im Vollbild ansehen</button>
  </section>
</main>
<script>
const state = document.getElementById('notify-state');
document.getElementById('notify').onclick = async () => {
  const answer = await Notification.requestPermission();
  state.textContent = answer === 'granted' ? 'Benachrichtigungen sind eingeschaltet.' : 'Benachrichtigungen sind aus.';
  if (answer === 'granted') new Notification('Neue Nachricht', { body: 'Anna: Das Protokoll ist fertig.' });
};
document.getElementById('fullscreen').onclick = () => document.getElementById('clip').requestFullscreen();
</script></body></html>`;
}

// Puts the demo's pages on a site of the test server; `clip` is the video's bytes.
export function serveDemoSite(site, clip) {
  site.pages.set('/', { type: 'text/html; charset=utf-8', body: demoStartPage(site) });
  site.pages.set(`/dateien/${DEMO_FILE.name}`, {
    type: 'text/plain; charset=utf-8',
    body: DEMO_FILE.body,
    headers: { 'Content-Disposition': `attachment; filename="${DEMO_FILE.name}"` },
  });
  site.pages.set('/medien/clip.webm', { type: 'video/webm', body: clip });
}
