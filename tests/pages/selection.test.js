// The server selection page against a fake command bridge.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { PageUnderTest, profile, snapshot, usePages } from './harness.js';

const fixture = usePages();

async function openSelection(plan) {
  return PageUnderTest.open(fixture.browser, fixture.server.url('/index.html'), plan);
}

// Runs `body` with a fresh page and checks afterwards that the page threw nothing.
async function withPage(plan, body) {
  const p = await openSelection(plan);
  try {
    await body(p);
    assert.deepEqual(p.errors, []);
  } finally {
    await p.close();
  }
}

const visible = (p, selector) => p.page.locator(selector).isVisible();
const card = (p, id) => p.page.locator(`#profiles li[data-id="${id}"]`);
const commands = async (p) => (await p.calls()).map((c) => c.command);

const changedAnswer = {
  error: {
    changed: {
      instanceId: 'f'.repeat(32),
      name: 'Neu',
      origin: 'https://server1.example',
      version: '2.0',
    },
    message: 'Achtung: Unter dieser Adresse antwortet eine andere Verdanta-Installation als bisher.',
  },
};

describe('start-up', () => {
  const cases = [
    {
      name: 'a blocked policy shows only its message, as an error',
      state: snapshot({ blocked: 'Die Richtlinie ist fehlerhaft.', autoOpen: profile(1).id }),
      status: { text: 'Die Richtlinie ist fehlerhaft.', error: true },
      sections: { list: false, add: false },
      then: ['state'],
    },
    {
      name: 'a notice is shown as an error and stops the automatic opening',
      state: snapshot({
        profiles: [profile(1)],
        notice: 'Die Serverprofile waren beschädigt.',
        autoOpen: profile(1).id,
        autoManaged: true,
      }),
      status: { text: 'Die Serverprofile waren beschädigt.', error: true },
      sections: { list: true, add: false },
      then: ['state'],
    },
    {
      name: 'autoManaged connects to the prescribed server and opens its profile',
      state: snapshot({ managed: { origin: 'https://a.example', name: null, color: null }, autoManaged: true }),
      ensure: { ok: profile(7).id },
      sections: { list: true, add: false },
      then: ['state', 'ensure_managed', 'state', 'open_profile'],
      opened: profile(7).id,
    },
    {
      name: 'autoOpen opens the named profile',
      state: snapshot({ profiles: [profile(1), profile(2)], autoOpen: profile(2).id }),
      sections: { list: true, add: false },
      then: ['state', 'open_profile'],
      opened: profile(2).id,
    },
    {
      name: 'without profiles the add section shows, without its cancel button',
      state: snapshot(),
      sections: { list: false, add: true },
      then: ['state'],
    },
  ];
  for (const c of cases) {
    test(c.name, () =>
      withPage(
        { state: [{ ok: c.state }], ensure_managed: [c.ensure ?? { error: 'unexpected' }], open_profile: [{ ok: null }] },
        async (p) => {
          await p.waitForStart();
          if (c.opened) {
            await p.waitForCalls('open_profile');
          }
          await p.waitForIdle();
          assert.deepEqual(await commands(p), c.then);
          if (c.status) {
            assert.deepEqual(await p.status(), { ...c.status, hidden: false });
          }
          assert.equal(await visible(p, '#list-section'), c.sections.list);
          assert.equal(await visible(p, '#add-section'), c.sections.add);
          if (c.sections.add) {
            assert.equal(await visible(p, '#cancel-add'), false);
          }
          if (c.opened) {
            const [open] = await p.calls('open_profile');
            assert.deepEqual(open.args, { id: c.opened });
          }
        },
      ),
    );
  }

  test('an address brought by a link waits in the add field, unchecked, instead of opening a profile', () =>
    withPage(
      {
        state: [{ ok: snapshot({ profiles: [profile(1)], autoOpen: profile(1).id, pendingAddress: 'https://neu.example:8443/a' }) }],
      },
      async (p) => {
        await p.waitForStart();
        await p.waitForIdle();
        assert.deepEqual(await commands(p), ['state']);
        assert.equal(await visible(p, '#add-section'), true);
        assert.equal(await visible(p, '#list-section'), false);
        assert.equal(await p.page.locator('#address').inputValue(), 'https://neu.example:8443/a');
        assert.equal(await visible(p, '#confirm-form'), false);
      },
    ));

  test('a prescribed server leaves no room for an address brought by a link', () =>
    withPage(
      {
        state: [{ ok: snapshot({ managed: { origin: 'https://a.example', name: null, color: null }, pendingAddress: 'https://b.example/' }) }],
      },
      async (p) => {
        await p.waitForStart();
        await p.waitForIdle();
        assert.equal(await visible(p, '#add-section'), false);
        assert.equal(await p.page.locator('#address').inputValue(), '');
      },
    ));

  test('a failing first snapshot shows its message and nothing else', () =>
    withPage({ state: [{ error: 'Nicht erlaubt.' }] }, async (p) => {
      await p.page.locator('#status').waitFor();
      assert.deepEqual(await p.status(), { text: 'Nicht erlaubt.', hidden: false, error: true });
      assert.equal(await visible(p, '#list-section'), false);
      assert.equal(await visible(p, '#add-section'), false);
    }));

  test('the progress text of the automatic opening names the profile', () =>
    withPage(
      {
        state: [{ ok: snapshot({ profiles: [profile(1, { name: 'Büro' })], autoOpen: profile(1).id }) }],
        open_profile: [{ hold: true }],
      },
      async (p) => {
        await p.waitForCalls('open_profile');
        assert.deepEqual(await p.status(), { text: 'Verbinde mit „Büro“ …', hidden: false, error: false });
        await p.settle('open_profile', { ok: null });
        await p.page.locator('#status').waitFor({ state: 'hidden' });
      },
    ));
});

describe('adding a server', () => {
  const found = {
    origin: 'https://neu.example',
    name: 'Neuer Server',
    version: '1.4.2',
    instanceId: 'c'.repeat(32),
  };

  test('check, confirm, save and open the new profile', () =>
    withPage(
      {
        state: [{ ok: snapshot() }, { ok: snapshot({ profiles: [profile(9, { name: 'Laden' })] }) }],
        check_server: [{ ok: found }],
        add_profile: [{ ok: profile(9).id }],
        open_profile: [{ hold: true }],
      },
      async (p) => {
        const { page } = p;
        await page.locator('#address').fill(' neu.example ');
        await page.getByRole('button', { name: 'Adresse prüfen' }).click();
        await page.locator('#confirm-form').waitFor();
        assert.equal(await page.locator('#found-origin').textContent(), found.origin);
        assert.equal(await page.locator('#found-name').textContent(), found.name);
        assert.equal(await page.locator('#found-version').textContent(), found.version);
        assert.equal(await page.evaluate(() => document.activeElement.id), 'profile-name');
        assert.equal(await p.status().then((s) => s.hidden), true);
        assert.deepEqual((await p.calls('check_server'))[0].args, { address: ' neu.example ' });

        await page.locator('#profile-name').fill('Laden');
        await page.getByRole('radio', { name: 'Grün' }).check();
        await page.getByRole('button', { name: 'Bestätigen und zur Anmeldung' }).click();
        await p.waitForCalls('open_profile');
        assert.deepEqual((await p.calls('add_profile'))[0].args, {
          origin: found.origin,
          instanceId: found.instanceId,
          name: 'Laden',
          color: 'green',
        });
        assert.deepEqual(await commands(p), ['state', 'check_server', 'add_profile', 'state', 'open_profile']);
        assert.deepEqual((await p.calls('open_profile'))[0].args, { id: profile(9).id });
        // The opening is a run of its own, after the saving run has ended.
        assert.deepEqual(await p.status(), { text: 'Verbinde mit „Laden“ …', hidden: false, error: false });
        assert.equal(await visible(p, '#list-section'), true);
        await p.settle('open_profile', { ok: null });
      },
    ));

  test('typing after a check hides the confirmation and forgets the server', () =>
    withPage(
      { state: [{ ok: snapshot() }], check_server: [{ ok: found }], add_profile: [{ ok: 'x' }] },
      async (p) => {
        const { page } = p;
        await page.locator('#address').fill('neu.example');
        await page.locator('#address').press('Enter');
        await page.locator('#confirm-form').waitFor();
        await page.locator('#address').press('x');
        assert.equal(await visible(p, '#confirm-form'), false);
        await page.evaluate(() => document.getElementById('confirm-form').requestSubmit());
        assert.deepEqual(await commands(p), ['state', 'check_server']);
      },
    ));

  test('the colour choice survives a second check; the profile name does not', () =>
    withPage({ state: [{ ok: snapshot() }], check_server: [{ ok: found }] }, async (p) => {
      const { page } = p;
      await page.locator('#address').fill('neu.example');
      await page.locator('#address').press('Enter');
      await page.locator('#confirm-form').waitFor();
      await page.locator('#profile-name').fill('Alt');
      await page.getByRole('radio', { name: 'Violett' }).check();
      await page.locator('#address').press('Enter');
      await p.waitForCalls('check_server', 2);
      await page.locator('#confirm-form').waitFor();
      assert.equal(await page.locator('#profile-name').inputValue(), '');
      assert.equal(await page.getByRole('radio', { name: 'Violett' }).isChecked(), true);
    }));

  test('a double click and a repeated submit send one check', () =>
    withPage({ state: [{ ok: snapshot() }], check_server: [{ hold: true }] }, async (p) => {
      const { page } = p;
      await page.locator('#address').fill('neu.example');
      await page.getByRole('button', { name: 'Adresse prüfen' }).dblclick();
      await p.waitForCalls('check_server');
      await page.evaluate(() => document.getElementById('check-form').requestSubmit());
      assert.equal((await p.calls('check_server')).length, 1);
      assert.deepEqual(await p.status(), { text: 'Prüfe Adresse …', hidden: false, error: false });
      await p.settle('check_server', { ok: found });
      await page.locator('#confirm-form').waitFor();
      assert.equal((await p.calls('check_server')).length, 1);
    }));

  test('a failed check shows the message literally and offers no confirmation', () =>
    withPage(
      {
        state: [{ ok: snapshot() }],
        check_server: [{ ok: found }, { error: 'Kein <b>Verdanta</b>-Server.<img src=x>' }],
      },
      async (p) => {
        const { page } = p;
        await page.locator('#address').fill('neu.example');
        await page.locator('#address').press('Enter');
        await page.locator('#confirm-form').waitFor();
        await page.locator('#address').press('Enter');
        await p.waitForCalls('check_server', 2);
        await p.waitForIdle();
        assert.deepEqual(await p.status(), {
          text: 'Kein <b>Verdanta</b>-Server.<img src=x>',
          hidden: false,
          error: true,
        });
        assert.equal(await page.locator('#status *').count(), 0);
        assert.equal(await visible(p, '#confirm-form'), false);
      },
    ));

  test('"Server hinzufügen" starts afresh and "Abbrechen" returns to the list', () =>
    withPage(
      { state: [{ ok: snapshot({ profiles: [profile(1)] }) }], check_server: [{ ok: found }] },
      async (p) => {
        const { page } = p;
        await page.getByRole('button', { name: 'Server hinzufügen' }).click();
        assert.equal(await visible(p, '#cancel-add'), true);
        await page.locator('#address').fill('neu.example');
        await page.locator('#address').press('Enter');
        await page.locator('#confirm-form').waitFor();
        await page.getByRole('button', { name: 'Abbrechen' }).click();
        assert.equal(await visible(p, '#list-section'), true);
        await page.getByRole('button', { name: 'Server hinzufügen' }).click();
        assert.equal(await page.locator('#address').inputValue(), '');
        assert.equal(await visible(p, '#confirm-form'), false);
        assert.equal(await page.evaluate(() => document.activeElement.id), 'address');
      },
    ));
});

describe('the busy guard', () => {
  test('disables every button while an action runs and re-enables exactly those', () =>
    withPage(
      { state: [{ ok: snapshot({ profiles: [profile(1), profile(2)] }) }], open_profile: [{ hold: true }] },
      async (p) => {
        const { page } = p;
        // A button that something else had disabled must stay disabled.
        await page.evaluate(() => (document.getElementById('connect-managed').disabled = true));
        await card(p, profile(1).id).getByRole('button', { name: 'Öffnen' }).click();
        await p.waitForCalls('open_profile');
        const enabledWhileBusy = await page.evaluate(() =>
          Array.from(document.querySelectorAll('button')).filter((b) => !b.disabled).length,
        );
        assert.equal(enabledWhileBusy, 0);
        await card(p, profile(2).id).getByRole('button', { name: 'Öffnen' }).click({ force: true });
        await p.settle('open_profile', { error: { changed: null, message: 'Server nicht erreichbar.' } });
        await p.waitForIdle();
        const disabledAfter = await page.evaluate(() =>
          Array.from(document.querySelectorAll('button')).filter((b) => b.disabled).map((b) => b.id),
        );
        assert.deepEqual(disabledAfter, ['connect-managed']);
        assert.equal((await p.calls('open_profile')).length, 1);
      },
    ));
});

describe('opening a profile', () => {
  const failures = [
    { answer: { error: 'Server nicht erreichbar.' }, shown: 'Server nicht erreichbar.' },
    { answer: { error: { changed: null, message: 'Dieses Profil gibt es nicht mehr.' } }, shown: 'Dieses Profil gibt es nicht mehr.' },
    { answer: { error: { changed: null } }, shown: 'Unbekannter Fehler' },
    { answer: { error: null }, shown: 'Unbekannter Fehler' },
    { answer: { error: '' }, shown: 'Unbekannter Fehler' },
  ];
  for (const f of failures) {
    test(`a failure ${JSON.stringify(f.answer.error)} shows "${f.shown}"`, () =>
      withPage(
        { state: [{ ok: snapshot({ profiles: [profile(1)] }) }], open_profile: [f.answer] },
        async (p) => {
          await card(p, profile(1).id).getByRole('button', { name: 'Öffnen' }).click();
          await p.waitForIdle();
          assert.deepEqual(await p.status(), { text: f.shown, hidden: false, error: true });
          assert.equal(await p.page.locator('.warning').count(), 0);
        },
      ));
  }

  test('an open window is shown as such and brought forward', () =>
    withPage(
      { state: [{ ok: snapshot({ profiles: [profile(1, { open: true })] }) }], open_profile: [{ ok: null }] },
      async (p) => {
        const c = card(p, profile(1).id);
        assert.equal(await c.locator('.host').textContent(), 'https://server1.example · geöffnet');
        await c.getByRole('button', { name: 'Fenster anzeigen' }).click();
        await p.waitForCalls('open_profile');
        await p.waitForIdle();
        assert.equal((await p.status()).hidden, true);
      },
    ));

  test('a changed installation warns; "Abbrechen" withdraws the warning', () =>
    withPage(
      { state: [{ ok: snapshot({ profiles: [profile(1), profile(2)] }) }], open_profile: [changedAnswer] },
      async (p) => {
        const c = card(p, profile(1).id);
        await c.getByRole('button', { name: 'Öffnen' }).click();
        await c.locator('.warning').waitFor();
        assert.deepEqual(await p.status(), { text: changedAnswer.error.message, hidden: false, error: true });
        assert.equal(
          await c.locator('.warning p').textContent(),
          'Das kann nach einer Neuinstallation normal sein, aber auch ein falscher oder manipulierter ' +
            'Server. Melde dich nur an, wenn du weißt, warum sich https://server1.example geändert hat. ' +
            'Deine bisherige Anmeldung wird dann verworfen.',
        );
        assert.equal(await card(p, profile(2).id).locator('.warning').count(), 0);
        // A second failure replaces the box instead of adding one.
        await c.getByRole('button', { name: 'Öffnen' }).click();
        await p.waitForCalls('open_profile', 2);
        await p.waitForIdle();
        assert.equal(await c.locator('.warning').count(), 1);
        await c.getByRole('button', { name: 'Abbrechen' }).click();
        assert.equal(await c.locator('.warning').count(), 0);
        assert.equal((await p.status()).hidden, true);
      },
    ));

  test('trusting the new installation opens the profile under its new id without a second click', () =>
    withPage(
      {
        state: [
          { ok: snapshot({ profiles: [profile(1, { name: 'Büro' })] }) },
          { ok: snapshot({ profiles: [profile(5, { name: 'Büro' })] }) },
        ],
        open_profile: [changedAnswer, { hold: true }],
        trust_server: [{ ok: profile(5).id }],
      },
      async (p) => {
        const c = card(p, profile(1).id);
        await c.getByRole('button', { name: 'Öffnen' }).click();
        await c.getByRole('button', { name: 'Neue Installation vertrauen' }).click();
        await p.waitForCalls('open_profile', 2);
        assert.deepEqual(await commands(p), ['state', 'open_profile', 'trust_server', 'state', 'open_profile']);
        const calls = await p.calls();
        assert.deepEqual(calls[2].args, { id: profile(1).id, instanceId: 'f'.repeat(32) });
        assert.deepEqual(calls[4].args, { id: profile(5).id });
        assert.deepEqual(await p.status(), { text: 'Verbinde mit „Büro“ …', hidden: false, error: false });
        // Still one action at a time while the nested opening runs.
        assert.equal(await p.page.locator('button:not([disabled])').count(), 0);
        await p.settle('open_profile', { error: 'Server nicht erreichbar.' });
        await p.waitForIdle();
        assert.deepEqual(await p.status(), { text: 'Server nicht erreichbar.', hidden: false, error: true });
        assert.equal(await p.page.locator('button:is([disabled])').count(), 0);
      },
    ));
});

describe('editing a profile', () => {
  test('saves the typed name and the picked colour', () =>
    withPage(
      {
        state: [
          { ok: snapshot({ profiles: [profile(1, { name: 'Alt', color: 'red' })] }) },
          { ok: snapshot({ profiles: [profile(1, { name: 'Neu', color: 'slate' })] }) },
        ],
        update_profile: [{ ok: null }],
      },
      async (p) => {
        const { page } = p;
        const c = card(p, profile(1).id);
        await c.getByRole('button', { name: 'Bearbeiten' }).click();
        const name = c.getByRole('textbox', { name: 'Profilname' });
        assert.equal(await name.inputValue(), 'Alt');
        assert.equal(await name.evaluate((n) => n === document.activeElement), true);
        assert.equal(await name.getAttribute('maxlength'), '40');
        assert.equal(await c.getByRole('radio', { name: 'Rot' }).isChecked(), true);
        await name.fill('Neu ');
        await c.getByRole('radio', { name: 'Grau' }).check();
        await c.getByRole('button', { name: 'Speichern' }).click();
        await p.waitForCalls('state', 2);
        await p.waitForIdle();
        assert.deepEqual((await p.calls('update_profile'))[0].args, { id: profile(1).id, name: 'Neu ', color: 'slate' });
        assert.equal(await c.locator('.name').textContent(), 'Neu');
        assert.match(await c.getAttribute('class'), /\bb-slate\b/);
        assert.equal((await p.status()).hidden, true);
      },
    ));

  test('a colour outside the six starts with none checked and saves blue', () =>
    withPage(
      { state: [{ ok: snapshot({ profiles: [profile(1, { color: 'pink' })] }) }], update_profile: [{ ok: null }] },
      async (p) => {
        const c = card(p, profile(1).id);
        await c.getByRole('button', { name: 'Bearbeiten' }).click();
        assert.equal(await c.locator('input[type=radio]:checked').count(), 0);
        await c.getByRole('button', { name: 'Speichern' }).click();
        await p.waitForCalls('update_profile');
        assert.equal((await p.calls('update_profile'))[0].args.color, 'blue');
      },
    ));

  test('"Abbrechen" restores the card from the last snapshot without asking again', () =>
    withPage({ state: [{ ok: snapshot({ profiles: [profile(1)] }) }] }, async (p) => {
      const c = card(p, profile(1).id);
      await c.getByRole('button', { name: 'Bearbeiten' }).click();
      await c.getByRole('textbox').fill('Verworfen');
      await c.getByRole('button', { name: 'Abbrechen' }).click();
      assert.equal(await c.locator('.name').textContent(), 'Profil 1');
      assert.equal(await c.locator('form').count(), 0);
      assert.deepEqual(await commands(p), ['state']);
    }));
});

describe('removing a profile', () => {
  for (const open of [false, true]) {
    test(`asks first${open ? ', naming the open window' : ''}, then removes`, () =>
      withPage(
        {
          state: [{ ok: snapshot({ profiles: [profile(1, { name: 'Büro', open })] }) }, { ok: snapshot() }],
          remove_profile: [{ ok: null }],
        },
        async (p) => {
          const c = card(p, profile(1).id);
          await c.getByRole('button', { name: 'Entfernen' }).click();
          assert.equal(
            await c.locator('.warning p').textContent(),
            'Profil „Büro“ entfernen? Die gespeicherte Anmeldung auf diesem PC wird gelöscht' +
              (open ? ' und das offene Fenster geschlossen' : '') +
              '. Auf dem Server bleibt alles erhalten.',
          );
          await c.getByRole('button', { name: 'Entfernen', exact: true }).click();
          assert.equal(await c.locator('.warning').count(), 1);
          await c.getByRole('button', { name: 'Endgültig entfernen' }).click();
          await p.waitForCalls('state', 2);
          await p.waitForIdle();
          assert.deepEqual((await p.calls('remove_profile'))[0].args, { id: profile(1).id });
          // The last profile is gone: the page offers to add one.
          assert.equal(await visible(p, '#add-section'), true);
          assert.equal(await visible(p, '#cancel-add'), false);
        },
      ));
  }

  test('"Abbrechen" withdraws the question', () =>
    withPage({ state: [{ ok: snapshot({ profiles: [profile(1)] }) }] }, async (p) => {
      const c = card(p, profile(1).id);
      await c.getByRole('button', { name: 'Entfernen' }).click();
      await c.locator('.warning').getByRole('button', { name: 'Abbrechen' }).click();
      assert.equal(await c.locator('.warning').count(), 0);
      assert.deepEqual(await commands(p), ['state']);
    }));
});

describe('a prescribed server', () => {
  const managed = { origin: 'https://firma.example', name: 'Firma', color: 'green' };

  test('without a profile: the hint and "Verbinden", nothing to add', () =>
    withPage(
      {
        state: [{ ok: snapshot({ managed }) }, { ok: snapshot({ managed, profiles: [profile(3)] }) }],
        ensure_managed: [{ ok: profile(3).id }],
        open_profile: [{ ok: null }],
      },
      async (p) => {
        assert.equal(await visible(p, '#list-section'), true);
        assert.equal(await p.page.locator('#managed-hint').textContent(),
          'Dein Administrator gibt den Server vor: https://firma.example');
        assert.equal(await visible(p, '#show-add'), false);
        await p.page.getByRole('button', { name: 'Verbinden' }).click();
        await p.waitForCalls('open_profile');
        assert.deepEqual(await commands(p), ['state', 'ensure_managed', 'state', 'open_profile']);
        assert.deepEqual((await p.calls('open_profile'))[0].args, { id: profile(3).id });
        assert.equal(await visible(p, '#connect-managed'), false);
      },
    ));

  test('a card connects through the prescribed server and cannot be edited or removed', () =>
    withPage(
      {
        state: [{ ok: snapshot({ managed, profiles: [profile(3)] }) }],
        ensure_managed: [{ ok: profile(3).id }],
        open_profile: [{ ok: null }],
      },
      async (p) => {
        const c = card(p, profile(3).id);
        assert.deepEqual(await c.getByRole('button').allTextContents(), ['Öffnen']);
        assert.equal(await visible(p, '#connect-managed'), false);
        await c.getByRole('button', { name: 'Öffnen' }).click();
        await p.waitForCalls('open_profile');
        assert.deepEqual(await commands(p), ['state', 'ensure_managed', 'state', 'open_profile']);
      },
    ));

  test('a failing connection opens nothing', () =>
    withPage(
      { state: [{ ok: snapshot({ managed }) }], ensure_managed: [{ error: 'Server nicht erreichbar.' }] },
      async (p) => {
        await p.page.getByRole('button', { name: 'Verbinden' }).click();
        await p.waitForIdle();
        assert.deepEqual(await p.status(), { text: 'Server nicht erreichbar.', hidden: false, error: true });
        assert.deepEqual(await commands(p), ['state', 'ensure_managed']);
      },
    ));
});

describe('refresh on focus', () => {
  // Each case prepares the page, then the window gains the focus.
  const cases = [
    { name: 'refreshes the plain list', prepare: async () => {}, refreshes: true },
    {
      name: 'keeps an open remove confirmation',
      prepare: (p) => card(p, profile(1).id).getByRole('button', { name: 'Entfernen' }).click(),
      refreshes: false,
    },
    {
      name: 'keeps an open edit form',
      prepare: (p) => card(p, profile(1).id).getByRole('button', { name: 'Bearbeiten' }).click(),
      refreshes: false,
    },
    {
      name: 'keeps a changed-installation warning',
      prepare: async (p) => {
        await card(p, profile(1).id).getByRole('button', { name: 'Öffnen' }).click();
        await card(p, profile(1).id).locator('.warning').waitFor();
      },
      refreshes: false,
    },
    {
      name: 'waits while an action runs',
      prepare: async (p) => {
        await p.plan('open_profile', [{ hold: true }]);
        await card(p, profile(1).id).getByRole('button', { name: 'Öffnen' }).click();
        await p.waitForCalls('open_profile');
      },
      refreshes: false,
    },
    {
      name: 'leaves the add section alone',
      prepare: (p) => p.page.getByRole('button', { name: 'Server hinzufügen' }).click(),
      refreshes: false,
    },
  ];
  for (const c of cases) {
    test(c.name, () =>
      withPage(
        {
          state: [
            { ok: snapshot({ profiles: [profile(1)] }) },
            { ok: snapshot({ profiles: [profile(1, { open: true })] }) },
          ],
          open_profile: [changedAnswer],
        },
        async (p) => {
          await p.page.locator('#profiles li').waitFor();
          await c.prepare(p);
          await p.focusWindow();
          if (c.refreshes) {
            await p.waitForCalls('state', 2);
            await p.page.getByText('https://server1.example · geöffnet').waitFor();
            assert.equal(await p.page.getByRole('button', { name: 'Fenster anzeigen' }).count(), 1);
          } else {
            // Give a wrongly started refresh the time to arrive.
            await p.page.evaluate(() => new Promise((r) => setTimeout(r, 100)));
            assert.equal((await p.calls('state')).length, 1);
          }
        },
      ),
    );
  }

  test('a failing refresh shows its message', () =>
    withPage(
      { state: [{ ok: snapshot({ profiles: [profile(1)] }) }, { error: 'Nicht erlaubt.' }] },
      async (p) => {
        await p.page.locator('#profiles li').waitFor();
        await p.focusWindow();
        await p.page.locator('#status.error').waitFor();
        assert.equal((await p.status()).text, 'Nicht erlaubt.');
      },
    ));
});

test('texts from servers and profiles are shown literally, never as markup', () => {
  const markup = '<img src=x onerror="window.__injected=1"><b>fett</b>';
  return withPage(
    {
      state: [
        {
          ok: snapshot({
            profiles: [profile(1, { name: markup, origin: 'https://a.example/' + markup, color: 'x y' })],
            managed: null,
          }),
        },
      ],
      check_server: [{ ok: { origin: markup, name: markup, version: markup, instanceId: 'c'.repeat(32) } }],
      open_profile: [{ error: { changed: { ...changedAnswer.error.changed, origin: markup }, message: markup } }],
    },
    async (p) => {
      const { page } = p;
      const c = card(p, profile(1).id);
      assert.equal(await c.locator('.name').textContent(), markup);
      assert.equal(await c.locator('.host').textContent(), 'https://a.example/' + markup);
      await c.getByRole('button', { name: 'Entfernen' }).click();
      assert.match(await c.locator('.warning p').textContent(), /^Profil „<img src=x/);
      await c.getByRole('button', { name: 'Abbrechen' }).click();
      await c.getByRole('button', { name: 'Öffnen' }).click();
      await c.locator('.warning').waitFor();
      assert.equal((await p.status()).text, markup);
      assert.match(await c.locator('.warning p').textContent(), /warum sich <img src=x/);
      await c.getByRole('button', { name: 'Abbrechen' }).click();

      await page.getByRole('button', { name: 'Server hinzufügen' }).click();
      await page.locator('#address').fill('a.example');
      await page.locator('#address').press('Enter');
      await page.locator('#confirm-form').waitFor();
      for (const id of ['found-origin', 'found-name', 'found-version']) {
        assert.equal(await page.locator('#' + id).textContent(), markup);
      }
      assert.equal(await page.locator('main img').count(), 1); // the icon only
      assert.equal(await page.locator('main b').count(), 0);
      assert.equal(await page.evaluate(() => window.__injected), undefined);
    },
  );
});

test('profile cards carry their colour and keep the snapshot order', () =>
  withPage(
    {
      state: [
        {
          ok: snapshot({
            profiles: [profile(3, { color: 'green' }), profile(1, { color: 'orange' }), profile(2)],
          }),
        },
      ],
    },
    async (p) => {
      const cards = p.page.locator('#profiles li');
      assert.deepEqual(
        await cards.evaluateAll((all) => all.map((li) => [li.dataset.id.slice(-1), li.className])),
        [
          ['3', 'card b-green'],
          ['1', 'card b-orange'],
          ['2', 'card b-blue'],
        ],
      );
      const picker = await p.page.locator('#add-colors label').allTextContents();
      assert.deepEqual(picker, ['Blau', 'Grün', 'Rot', 'Violett', 'Orange', 'Grau']);
      assert.equal(await p.page.locator('#add-colors input[name="new-color"]:checked').getAttribute('value'), 'blue');
    },
  ));
