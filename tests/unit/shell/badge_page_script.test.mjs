// The page's side of the unread count, run in a bare JavaScript context with each transport
// played by the test: what each call tells, which calls are refused, and where nothing may be
// told. BRIDGE_SCRIPT_PRINTER names the program that prints the script.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { test } from 'node:test';
import vm from 'node:vm';

const script = (transport) =>
  execFileSync(process.env.BRIDGE_SCRIPT_PRINTER, ['badge', transport], { encoding: 'utf8' });

function context(globals) {
  const page = vm.createContext(globals);
  vm.runInContext('class Navigator {}; var navigator = new Navigator();', page);
  page.window = page;
  return page;
}

// A document whose `verdanta-badge` events a relay, played by the test, would read.
function documentEventsPage() {
  const document = new EventTarget();
  const told = [];
  document.addEventListener('verdanta-badge', (event) => told.push(event.detail));
  const page = context({ document, CustomEvent });
  vm.runInContext(script('document_events'), page);
  return { page, told };
}

// A document with a web message channel; a frame, or one without the channel, as asked.
function webMessagesPage({ top = true, channel = true } = {}) {
  const posted = [];
  const webview = { postMessage: (text) => posted.push(text) };
  const page = context(channel ? { chrome: { webview } } : {});
  page.top = top ? page : {};
  vm.runInContext(script('web_messages'), page);
  return { page, told: posted };
}

const calls = [
  // [what the page calls, what is told, or null when the call is refused]
  ['navigator.setAppBadge(12)', '12'],
  ['navigator.setAppBadge()', '1'],
  ['navigator.setAppBadge(3.7)', '3'],
  ['navigator.setAppBadge("4")', '4'],
  ['navigator.setAppBadge(1e12)', '1000000000000'],
  ['navigator.setAppBadge(0)', '0'],
  ['navigator.clearAppBadge()', '0'],
  ['navigator.setAppBadge(-1)', null],
  ['navigator.setAppBadge(NaN)', null],
  ['navigator.setAppBadge(Infinity)', null],
  ['navigator.setAppBadge("viele")', null],
];

for (const [transport, makePage, told] of [
  ['document_events', documentEventsPage, (count) => count],
  ['web_messages', webMessagesPage, (count) => `verdanta-badge ${count}`],
]) {
  test(`${transport}: each call tells its count or is refused with a TypeError`, async () => {
    for (const [call, count] of calls) {
      const { page, told: seen } = makePage();
      const outcome = await vm.runInContext(call, page).then(() => 'resolved', (error) => error.name);
      if (count === null) {
        assert.equal(outcome, 'TypeError', call);
        assert.deepEqual(seen, [], call);
      } else {
        assert.equal(outcome, 'resolved', call);
        assert.deepEqual(seen, [told(count)], call);
      }
    }
  });
}

test('web_messages: a frame, or a document without the channel, gets no badge calls', () => {
  for (const options of [{ top: false }, { channel: false }]) {
    const { page, told } = webMessagesPage(options);
    assert.equal(vm.runInContext('typeof navigator.setAppBadge', page), 'undefined', JSON.stringify(options));
    assert.deepEqual(told, []);
  }
});
