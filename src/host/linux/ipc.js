// The page's `ipc` global: a frozen, read-only object whose postMessage hands
// one text to the host. The text goes to this frame's message relay (an
// isolated script world the page cannot reach) as a private DOM event on this
// frame's own window; the relay adds the frame's real address before it
// reaches the host, so nothing the page puts into the event can change the
// sender the host sees.
(function () {
  'use strict';
  var eventName = '__zentario_ipc_message__';
  var target = window;
  var dispatch = EventTarget.prototype.dispatchEvent;
  var CustomEventType = CustomEvent;
  var postMessage = function (message) {
    dispatch.call(target, new CustomEventType(eventName, { detail: String(message) }));
  };
  Object.defineProperty(window, 'ipc', {
    value: Object.freeze({ postMessage: postMessage }),
    writable: false,
    enumerable: false,
    configurable: false,
  });
})();
