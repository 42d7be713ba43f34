// The content policy the pages are served with is in force: inline script does not run.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';

import { PageUnderTest, snapshot, usePages } from './harness.js';

// The selection page with an inline script, an inline handler and an inline style added.
const fixture = usePages(async () => {
  const html = await readFile(path.join(process.env.VERDANTA_PAGES_DIR, 'index.html'), 'utf8');
  const injected = html.replace(
    '</body>',
    '<script>window.__inline = true;</script>' +
      '<img src="x" onerror="window.__handler = true">' +
      '<div id="styled" style="color: rgb(1, 2, 3)">x</div></body>',
  );
  assert.notEqual(injected, html);
  return { '/injected.html': { type: 'text/html; charset=utf-8', body: injected } };
});

test('the policy allows only the own origin, the two script digests, no connections, no framing', () => {
  assert.match(
    fixture.server.policy,
    /^default-src 'self'; script-src 'self' 'sha256-[A-Za-z0-9+/]{43}=' 'sha256-[A-Za-z0-9+/]{43}='; style-src 'self'; connect-src 'none'; frame-ancestors 'none'; object-src 'none'; base-uri 'none'; form-action 'none'$/,
  );
});

test('inline script, inline handlers and inline style are refused; the page script runs', async () => {
  const p = await PageUnderTest.open(fixture.browser, fixture.server.url('/injected.html'), {
    state: [{ ok: snapshot() }],
  });
  try {
    const { page } = p;
    await p.waitForStart();
    assert.equal(await page.locator('#add-section').isVisible(), true);
    await page.waitForLoadState('load');
    assert.equal(await page.evaluate(() => window.__inline), undefined);
    assert.equal(await page.evaluate(() => window.__handler), undefined);
    const color = await page.locator('#styled').evaluate((e) => getComputedStyle(e).color);
    assert.notEqual(color, 'rgb(1, 2, 3)');
  } finally {
    await p.close();
  }
});
