'use strict';

// The selection page keeps nothing of its own beyond the last `state` snapshot; every change goes
// through a command and is followed by a new snapshot. Texts from servers and profiles only ever
// reach the page through textContent.

const COLORS = [
  { value: 'blue', label: 'Blau' },
  { value: 'green', label: 'Grün' },
  { value: 'red', label: 'Rot' },
  { value: 'violet', label: 'Violett' },
  { value: 'orange', label: 'Orange' },
  { value: 'slate', label: 'Grau' },
];

let profiles = [];
let found = null;
let managed = null;
let blocked = null;
let busy = false;

const $ = (id) => document.getElementById(id);

function invoke(command, args) {
  return window.verdantaBridge.invoke(command, args);
}

function element(tag, className, text) {
  const node = document.createElement(tag);
  if (className) {
    node.className = className;
  }
  if (text !== undefined) {
    node.textContent = text;
  }
  return node;
}

function button(text, className, onClick) {
  const node = element('button', className, text);
  node.type = 'button';
  node.addEventListener('click', onClick);
  return node;
}

function status(text, isError) {
  const line = $('status');
  line.textContent = text;
  line.hidden = text === '';
  line.className = isError ? 'error' : '';
  if (isError && text !== '') {
    line.scrollIntoView({ block: 'nearest' });
  }
}

function messageOf(failure) {
  if (typeof failure === 'string' && failure !== '') {
    return failure;
  }
  if (failure && typeof failure.message === 'string' && failure.message !== '') {
    return failure.message;
  }
  return 'Unbekannter Fehler';
}

// One action at a time: a second click while an action runs is dropped, not queued. Only the
// buttons disabled here are enabled again, so a button that was disabled before stays so.
async function run(progress, action) {
  if (busy) {
    return;
  }
  busy = true;
  status(progress, false);
  const disabled = Array.from(document.querySelectorAll('button')).filter((b) => !b.disabled);
  for (const b of disabled) {
    b.disabled = true;
  }
  try {
    await action();
  } catch (failure) {
    status(messageOf(failure), true);
  } finally {
    busy = false;
    for (const b of disabled) {
      b.disabled = false;
    }
  }
}

function colorPicker(group, selected) {
  const fieldset = element('fieldset', 'colors');
  fieldset.append(element('legend', '', 'Farbe der Titelleiste'));
  for (const color of COLORS) {
    const label = element('label');
    const radio = element('input');
    radio.type = 'radio';
    radio.name = group;
    radio.value = color.value;
    radio.checked = color.value === selected;
    label.append(radio, element('span', 'swatch c-' + color.value), color.label);
    fieldset.append(label);
  }
  return fieldset;
}

function chosenColor(container, group) {
  const radios = Array.from(container.querySelectorAll('input[type="radio"]'));
  const checked = radios.find((r) => r.name === group && r.checked);
  return checked ? checked.value : 'blue';
}

function cardOf(id) {
  return Array.from($('profiles').children).find((card) => card.dataset.id === id) || null;
}

function showSection(name) {
  $('list-section').hidden = name !== 'list';
  $('add-section').hidden = name !== 'add';
  $('cancel-add').hidden = profiles.length === 0;
}

// Replaces any warning box on the card by a new one with the text and the buttons given.
function showWarning(card, text, buttons) {
  removeWarning(card);
  const box = element('div', 'warning');
  const row = element('div', 'row');
  row.append(...buttons);
  box.append(element('p', '', text), row);
  card.append(box);
}

function removeWarning(card) {
  for (const box of card.querySelectorAll('.warning')) {
    box.remove();
  }
}

function profileCard(profile) {
  const card = element('li', 'card');
  // A colour outside the known six simply gets no bar colour; a class name cannot hold a blank.
  if (typeof profile.color === 'string' && /^\S+$/.test(profile.color)) {
    card.classList.add('b-' + profile.color);
  }
  card.dataset.id = profile.id;
  const host = element('div', 'host', profile.origin + (profile.open ? ' · geöffnet' : ''));
  const row = element('div', 'row');
  const main = button(profile.open ? 'Fenster anzeigen' : 'Öffnen', '', () =>
    managed ? connectManaged() : openProfile(profile.id),
  );
  row.append(main);
  if (!managed) {
    row.append(
      button('Bearbeiten', 'secondary', () => editProfile(card, profile)),
      button('Entfernen', 'secondary', () => confirmRemove(card, profile)),
    );
  }
  card.append(element('div', 'name', profile.name), host, row);
  return card;
}

function render() {
  $('profiles').replaceChildren(...profiles.map(profileCard));
  $('show-add').hidden = Boolean(managed);
  $('connect-managed').hidden = !(managed && profiles.length === 0);
  const hint = $('managed-hint');
  hint.hidden = !managed;
  hint.textContent = managed ? 'Dein Administrator gibt den Server vor: ' + managed.origin : '';
  if (blocked) {
    showSection(null);
  } else {
    showSection(managed || profiles.length > 0 ? 'list' : 'add');
  }
}

async function refresh() {
  const snapshot = await invoke('state', {});
  profiles = Array.isArray(snapshot.profiles) ? snapshot.profiles : [];
  managed = snapshot.managed || null;
  blocked = snapshot.blocked || null;
  render();
  return snapshot;
}

function openProfile(id) {
  const profile = profiles.find((p) => p.id === id);
  const name = profile ? profile.name : 'Server';
  return run('Verbinde mit „' + name + '“ …', async () => {
    try {
      await invoke('open_profile', { id });
    } catch (failure) {
      if (failure && typeof failure === 'object' && failure.changed) {
        status(messageOf(failure), true);
        showChanged(id, failure.changed);
        return;
      }
      throw failure;
    }
    // On success the command closes this window; nothing more to do here.
    status('', false);
  });
}

function showChanged(id, changed) {
  const card = cardOf(id);
  if (!card) {
    return;
  }
  const text =
    'Das kann nach einer Neuinstallation normal sein, aber auch ein falscher oder manipulierter ' +
    'Server. Melde dich nur an, wenn du weißt, warum sich ' +
    changed.origin +
    ' geändert hat. Deine bisherige Anmeldung wird dann verworfen.';
  const cancel = button('Abbrechen', 'secondary', () => {
    removeWarning(card);
    status('', false);
  });
  const trust = button('Neue Installation vertrauen', 'danger', () =>
    run('Übernehme neue Installation …', async () => {
      const newId = await invoke('trust_server', { id, instanceId: changed.instanceId });
      await refresh();
      // The opening runs inside this action; release the guard so it is not refused.
      busy = false;
      await openProfile(newId);
    }),
  );
  showWarning(card, text, [cancel, trust]);
}

function editProfile(card, profile) {
  const form = element('form', 'edit');
  const inputId = 'name-' + profile.id;
  const label = element('label', '', 'Profilname');
  label.htmlFor = inputId;
  const name = element('input');
  name.type = 'text';
  name.id = inputId;
  name.maxLength = 40;
  name.autocomplete = 'off';
  name.value = profile.name;
  name.setAttribute('aria-label', 'Profilname');
  const group = 'color-' + profile.id;
  const save = element('button', '', 'Speichern');
  save.type = 'submit';
  const cancel = button('Abbrechen', 'secondary', () => {
    status('', false);
    render();
  });
  const row = element('div', 'row');
  row.append(save, cancel);
  form.append(label, name, colorPicker(group, profile.color), row);
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    const args = { id: profile.id, name: name.value, color: chosenColor(form, group) };
    run('Speichere …', async () => {
      await invoke('update_profile', args);
      await refresh();
      status('', false);
    });
  });
  card.replaceChildren(form);
  name.focus();
}

function confirmRemove(card, profile) {
  const addition = profile.open ? ' und das offene Fenster geschlossen' : '';
  const text =
    'Profil „' +
    profile.name +
    '“ entfernen? Die gespeicherte Anmeldung auf diesem PC wird gelöscht' +
    addition +
    '. Auf dem Server bleibt alles erhalten.';
  const cancel = button('Abbrechen', 'secondary', () => removeWarning(card));
  const remove = button('Endgültig entfernen', 'danger', () =>
    run('Entferne Profil …', async () => {
      await invoke('remove_profile', { id: profile.id });
      await refresh();
      status('', false);
    }),
  );
  showWarning(card, text, [cancel, remove]);
}

async function connectManaged() {
  let id = null;
  await run('Verbinde mit dem vorgegebenen Server …', async () => {
    id = await invoke('ensure_managed', {});
    await refresh();
    status('', false);
  });
  if (id) {
    await openProfile(id);
  }
}

function forgetFound() {
  found = null;
  $('confirm-form').hidden = true;
}

function checkAddress(event) {
  event.preventDefault();
  // A repeated check must not leave the earlier result confirmable.
  forgetFound();
  const address = $('address').value;
  run('Prüfe Adresse …', async () => {
    const result = await invoke('check_server', { address });
    found = result;
    $('found-origin').textContent = result.origin;
    $('found-name').textContent = result.name;
    $('found-version').textContent = result.version;
    $('profile-name').value = '';
    $('confirm-form').hidden = false;
    status('', false);
    $('profile-name').focus();
  });
}

async function addProfile(event) {
  event.preventDefault();
  if (!found) {
    return;
  }
  const args = {
    origin: found.origin,
    instanceId: found.instanceId,
    name: $('profile-name').value,
    color: chosenColor($('confirm-form'), 'new-color'),
  };
  let newId = null;
  await run('Speichere Profil …', async () => {
    newId = await invoke('add_profile', args);
    found = null;
    await refresh();
    status('', false);
  });
  if (newId) {
    await openProfile(newId);
  }
}

function showAddSection() {
  status('', false);
  forgetFound();
  $('check-form').reset();
  showSection('add');
  $('address').focus();
}

// A refresh never throws away what the user has open: an edit form or a warning box.
function refreshOnFocus() {
  if (busy || $('list-section').hidden || $('profiles').querySelector('form, .warning')) {
    return;
  }
  refresh().catch((failure) => status(messageOf(failure), true));
}

async function start() {
  let snapshot;
  try {
    snapshot = await refresh();
  } catch (failure) {
    status(messageOf(failure), true);
    return;
  }
  if (snapshot.blocked) {
    status(snapshot.blocked, true);
  } else if (snapshot.pendingAddress && !snapshot.managed) {
    // A link to a server not saved yet: the user checks and adds it as any address.
    showAddSection();
    $('address').value = snapshot.pendingAddress;
    if (snapshot.notice) {
      status(snapshot.notice, true);
    }
  } else if (snapshot.notice) {
    status(snapshot.notice, true);
  } else if (snapshot.autoManaged) {
    await connectManaged();
  } else if (snapshot.autoOpen) {
    await openProfile(snapshot.autoOpen);
  }
}

$('add-colors').append(colorPicker('new-color', 'blue'));
$('show-add').addEventListener('click', showAddSection);
$('cancel-add').addEventListener('click', () => {
  status('', false);
  showSection('list');
});
$('connect-managed').addEventListener('click', () => connectManaged());
$('address').addEventListener('input', forgetFound);
$('check-form').addEventListener('submit', checkAddress);
$('confirm-form').addEventListener('submit', addProfile);
window.addEventListener('focus', refreshOnFocus);
start();
