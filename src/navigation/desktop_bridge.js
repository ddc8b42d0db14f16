// The window's own page script: tells the page it runs in the desktop shell,
// and turns window.open calls and clicks on links that leave the page's
// origin (or ask for a new tab) into external-open requests, which the
// navigation policy hands to the user's browser or handler.
(function() {
'use strict';

window.__ZENTARIO_DESKTOP = true;

function requestExternalOpen(address) {
  location.href = 'zentario-open:' + encodeURIComponent(address);
}

const engineOpen = window.open;

window.open = function open(url) {
  if (!url || String(url) === 'about:blank') {
    return engineOpen.apply(window, arguments);
  }
  try {
    requestExternalOpen(new URL(String(url), location.href).href);
  } catch (unresolvable) {
    // Nothing to open.
  }
  return null;
};

document.addEventListener('click', function(event) {
  const target = event.target;
  if (!target || typeof target.closest !== 'function') {
    return;
  }
  const link = target.closest('a[href]');
  if (!link) {
    return;
  }
  if (link.hasAttribute('download')) {
    return;
  }
  let resolved;
  try {
    resolved = new URL(link.href, location.href);
  } catch (unresolvable) {
    return;
  }
  if (resolved.protocol === 'blob:' || resolved.protocol === 'data:') {
    return;
  }
  if (link.target === '_blank' || resolved.origin !== location.origin) {
    event.preventDefault();
    requestExternalOpen(resolved.href);
  }
}, true);
})();
