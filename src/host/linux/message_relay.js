// Runs in the host's isolated script world of every frame. Page scripts share
// the DOM with it but none of its objects: they can neither reach the message
// handler below nor change what `location` means here. Each text posted
// through `ipc` in this frame leaves with this frame's own address.
(function () {
  'use strict';
  var handler = window.webkit.messageHandlers.__HANDLER_NAME__;
  var location = window.location;
  window.addEventListener(
    '__zentario_ipc_message__',
    function (event) {
      var text = event.detail;
      if (typeof text !== 'string') return;
      handler.postMessage([location.href, text]);
    },
    true
  );
})();
