// The page's `ipc` global: a frozen, read-only object whose postMessage hands
// one text to the host. The text goes to this frame's message relay (an
// isolated script world the page cannot reach) as a private DOM event on this
// frame's own window; the relay adds the frame's real address before it
// reaches the host, so nothing the page puts into the event can change the
// sender the host sees.
//
// The host's answer to a posted text comes back the same way, from the relay
// of this frame, and is applied here in the page's world (see PageReply):
// {"callback": id, "value": v} or {"callback": id, "bytes": [...]} runs the
// bridge's callback, {"console": text} logs an error. Everything used is
// captured before any page script runs.
//
// The relay stops the message event before any listener of the page sees it.
(function () {
  'use strict';
  var messageEvent = '__zentario_ipc_message__';
  var answerEvent = '__zentario_ipc_answer__';
  var target = window;
  var dispatch = EventTarget.prototype.dispatchEvent;
  var listen = EventTarget.prototype.addEventListener;
  var apply = Reflect.apply;
  var create = Object.create;
  var toText = String;
  var CustomEventType = CustomEvent;
  var Bytes = Uint8Array;
  var parse = JSON.parse;
  var isArray = Array.isArray;
  var logError = console.error;
  var logger = console;
  // The text may hold the invoke key: it meets no function the page could
  // have replaced since (the event's options have no prototype, so no
  // accessor of Object.prototype is asked for `bubbles` and the like).
  var postMessage = function (message) {
    var options = create(null);
    options.detail = toText(message);
    apply(dispatch, target, [new CustomEventType(messageEvent, options)]);
  };
  var applyAnswer = function (event) {
    var answer;
    try {
      answer = parse(event.detail);
    } catch (e) {
      return;
    }
    if (answer === null || typeof answer !== 'object') return;
    if (typeof answer.console === 'string') {
      apply(logError, logger, [answer.console]);
      return;
    }
    var value = isArray(answer.bytes) ? new Bytes(answer.bytes).buffer : answer.value;
    var internals = window.__ZENTARIO_INTERNALS__;
    if (internals && typeof internals.runCallback === 'function') {
      internals.runCallback(answer.callback, value);
    }
  };
  apply(listen, target, [answerEvent, applyAnswer, true]);
  Object.defineProperty(window, 'ipc', {
    value: Object.freeze({ postMessage: postMessage }),
    writable: false,
    enumerable: false,
    configurable: false,
  });
})();
