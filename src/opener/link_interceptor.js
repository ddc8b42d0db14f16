// Sends links that would open a new tab or window (target "_blank", or a
// Ctrl/Shift click) to the host's opener instead of the engine. Clicks that
// an earlier listener already took are left alone.
(function() {
'use strict';

const openableProtocols = ['http:', 'https:', 'mailto:', 'tel:'];

window.addEventListener('click', function(event) {
  if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) {
    return;
  }
  const anchor = event.composedPath().find(function(node) {
    return node instanceof Node && node.nodeName.toUpperCase() === 'A';
  });
  if (!anchor || !anchor.href) {
    return;
  }
  if (!(anchor.target === '_blank' || event.ctrlKey || event.shiftKey)) {
    return;
  }
  const url = new URL(anchor.href);
  if (!openableProtocols.includes(url.protocol)) {
    return;
  }
  event.preventDefault();
  window.__ZENTARIO_INTERNALS__.invoke('plugin:opener|open_url', {url: url});
});
})();
