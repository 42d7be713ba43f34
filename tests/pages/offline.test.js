// The offline page: what it makes of the fragment of its own address.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { PageUnderTest, usePages } from './harness.js';

const fixture = usePages();

// shown: the origin the page names and links to, or null for neither.
const cases = [
  { fragment: 'https://server.example:8443', shown: 'https://server.example:8443' },
  { fragment: 'https://server.example/app', shown: 'https://server.example' },
  { fragment: 'https://server.example:443/', shown: 'https://server.example' },
  { fragment: 'https%3A%2F%2Fserver.example', shown: 'https://server.example' },
  { fragment: 'https://Server.EXAMPLE', shown: 'https://server.example' },
  { fragment: 'http://localhost:8080', shown: 'http://localhost:8080' },
  { fragment: 'http://server.example', shown: null },
  { fragment: 'http://localhost.example', shown: null },
  { fragment: '', shown: null },
  { fragment: 'kein Server', shown: null },
  { fragment: 'server.example', shown: null },
  { fragment: 'https%3A%2F%2Fserver.example%E0%A4%A', shown: null },
  { fragment: 'javascript:alert(1)', shown: null },
  { fragment: 'javascript%3Aalert(1)', shown: null },
  { fragment: 'ftp://server.example', shown: null },
  { fragment: 'file:///etc/passwd', shown: null },
  { fragment: 'data:text/html,<b>x</b>', shown: null },
  { fragment: 'https://<b>x</b>', shown: null },
];

for (const c of cases) {
  test(`fragment ${JSON.stringify(c.fragment)} ${c.shown ? 'shows ' + c.shown : 'shows no server'}`, async () => {
    const p = await PageUnderTest.open(fixture.browser, fixture.server.url('/offline.html#' + c.fragment));
    try {
      const { page } = p;
      await page.waitForLoadState('load');
      // The texts are there whatever the fragment holds.
      assert.equal(await page.title(), 'Keine Verbindung – Verdanta');
      assert.equal(await page.getByRole('heading', { level: 2 }).textContent(), 'Keine Verbindung zum Server');
      assert.equal(await page.locator('.card p').count(), 5);
      const retry = page.locator('#retry');
      if (c.shown) {
        await retry.waitFor();
        assert.equal(await page.locator('#server').textContent(), c.shown);
        assert.equal(await retry.getAttribute('href'), c.shown + '/');
        assert.equal(await retry.textContent(), 'Erneut versuchen');
      } else {
        // offline.js has run once the document is loaded (it is deferred).
        assert.equal(await page.locator('#server').textContent(), '');
        assert.equal(await retry.isVisible(), false);
        assert.equal(await retry.getAttribute('href'), null);
      }
      assert.equal(await page.locator('#server *').count(), 0);
      assert.deepEqual(p.errors, []);
    } finally {
      await p.close();
    }
  });
}

test('clicking the retry element without a link leaves the page where it is', async () => {
  const p = await PageUnderTest.open(fixture.browser, fixture.server.url('/offline.html#ftp://server.example'));
  try {
    const before = p.page.url();
    await p.page.evaluate(() => document.getElementById('retry').click());
    await p.page.waitForTimeout(100);
    assert.equal(p.page.url(), before);
  } finally {
    await p.close();
  }
});
