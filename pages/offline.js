'use strict';

// The window's offline redirect puts the profile's origin into the fragment. Only a secure
// origin (or a local test server) becomes a retry link; anything else leaves the menu as the
// way on, so a page that sends the window here cannot plant a link of its own choosing.
(function showServer() {
  let url;
  try {
    url = new URL(decodeURIComponent(window.location.hash.slice(1)));
  } catch {
    return;
  }
  const usable =
    url.protocol === 'https:' || (url.protocol === 'http:' && url.hostname === 'localhost');
  if (!usable) {
    return;
  }
  document.getElementById('server').textContent = url.origin;
  const retry = document.getElementById('retry');
  retry.setAttribute('href', url.origin + '/');
  retry.hidden = false;
})();
