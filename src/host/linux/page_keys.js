// Runs in the host's isolated script world of every frame. The engine keeps
// Alt+Left and Alt+Right for itself (as page scrolling), so the window never
// learns whether the page took them; this tells the host of each one the
// page let pass. Page scripts cannot reach the handler or forge a trusted
// event.
(function () {
  'use strict';
  var handler = window.webkit.messageHandlers.__HANDLER_NAME__;
  var later = window.setTimeout;
  window.addEventListener(
    'keydown',
    function (event) {
      if (!event.isTrusted || !event.altKey) return;
      if (event.key !== 'ArrowLeft' && event.key !== 'ArrowRight') return;
      // Once every listener of the page has had the event.
      later(function () {
        if (event.defaultPrevented) return;
        handler.postMessage([event.key, event.ctrlKey, event.shiftKey, event.altKey, event.metaKey]);
      }, 0);
    },
    true
  );
})();
