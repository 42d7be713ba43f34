// The page's side of the command bridge, run in a bare JavaScript context with each transport
// played by the test: what a call sends, which answers settle which call, and where no bridge
// may appear. BRIDGE_SCRIPT_PRINTER names the program that prints the script.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { test } from 'node:test';
import vm from 'node:vm';

const script = (transport) =>
  execFileSync(process.env.BRIDGE_SCRIPT_PRINTER, [transport], { encoding: 'utf8' });

// A document whose events reach a relay that the test plays: calls are recorded, answers go
// back as JSON text.
function documentEventsPage() {
  const document = new EventTarget();
  const sent = [];
  document.addEventListener('verdanta-bridge-call', (event) => sent.push(event.detail));
  const page = vm.createContext({ document, CustomEvent });
  page.window = page;
  vm.runInContext(script('document_events'), page);
  const answer = (value) =>
    document.dispatchEvent(new CustomEvent('verdanta-bridge-answer', { detail: JSON.stringify(value) }));
  return { page, sent, answer };
}

// A top document with a web message channel that the test plays.
function webMessagesPage({ top = true, channel = true } = {}) {
  const sent = [];
  const listeners = [];
  const webview = {
    postMessage: (text) => sent.push(text),
    addEventListener: (type, listener) => type === 'message' && listeners.push(listener),
  };
  const page = vm.createContext(channel ? { chrome: { webview } } : {});
  page.window = page;
  page.top = top ? page : {};
  vm.runInContext(script('web_messages'), page);
  const answer = (value) => listeners.forEach((listener) => listener({ data: value }));
  return { page, sent, answer };
}

// How a call ended, as plain data of this realm (the page's objects have prototypes of their own).
const outcome = (promise) =>
  promise.then((ok) => ({ ok }), (error) => ({ error })).then((ended) => JSON.parse(JSON.stringify(ended)));

for (const [transport, makePage] of [
  ['document_events', documentEventsPage],
  ['web_messages', webMessagesPage],
]) {
  test(`${transport}: each call is settled by the answer with its id, and only by it`, async () => {
    const { page, sent, answer } = makePage();
    const bridge = page.window.verdantaBridge;
    const first = outcome(bridge.invoke('state', {}));
    const second = outcome(bridge.invoke('remove_profile', { id: 'a1' }));
    assert.deepEqual(sent.map((text) => JSON.parse(text)), [
      { id: 1, command: 'state', args: {} },
      { id: 2, command: 'remove_profile', args: { id: 'a1' } },
    ]);
    // Answers to nobody, and answers that are no object, change nothing.
    answer({ id: 7, ok: 'fremd' });
    answer(null);
    if (transport === 'web_messages') answer('{"id":2,"ok":1}');
    answer({ id: 2, error: 'Nicht erlaubt.' });
    answer({ id: 1, ok: { profiles: [] } });
    answer({ id: 1, ok: 'zu spät' });
    assert.deepEqual(await first, { ok: { profiles: [] } });
    assert.deepEqual(await second, { error: 'Nicht erlaubt.' });
  });

  test(`${transport}: the page cannot replace or change the bridge`, () => {
    const { page } = makePage();
    const bridge = page.window.verdantaBridge;
    vm.runInContext("try { window.verdantaBridge = { invoke: () => 'falsch' }; } catch {}", page);
    vm.runInContext("try { window.verdantaBridge.invoke = () => 'falsch'; } catch {}", page);
    assert.equal(page.window.verdantaBridge, bridge);
    assert.equal(typeof bridge.invoke('state', {}).then, 'function');
  });
}

test('web_messages: frames and documents without the channel get no bridge', () => {
  for (const options of [{ top: false }, { channel: false }]) {
    const { page, sent } = webMessagesPage(options);
    assert.equal(page.window.verdantaBridge, undefined, JSON.stringify(options));
    assert.deepEqual(sent, []);
  }
});
