// Runs in the host's isolated script world of every frame. Page scripts share
// the DOM with it but none of its objects: they can neither reach the message
// handler below nor change what `location` means here. Each text posted
// through `ipc` in this frame leaves with this frame's own address, and the
// host's answer comes back here, to this frame, whatever frame it is.
(function () {
  'use strict';
  var handler = window.webkit.messageHandlers.__HANDLER_NAME__;
  var location = window.location;
  var target = window;
  var answerEvent = '__zentario_ipc_answer__';
  var deliver = function (answer) {
    // The page's `ipc` script applies the answer in the page's own world.
    if (typeof answer !== 'string') return;
    target.dispatchEvent(new CustomEvent(answerEvent, { detail: answer }));
  };
  var ignore = function () {};
  window.addEventListener(
    '__zentario_ipc_message__',
    function (event) {
      // The text may hold the invoke key: no listener of the page's (all
      // added after this one) gets the event.
      event.stopImmediatePropagation();
      var text = event.detail;
      if (typeof text !== 'string') return;
      handler.postMessage([location.href, text]).then(deliver, ignore);
    },
    true
  );
})();
