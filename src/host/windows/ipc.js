// The page's `ipc` global: a frozen, read-only object whose postMessage hands
// one text to the host through the engine's web-message channel. The engine
// itself tells the host which document sent it, so nothing the page puts into
// the text can change the sender the host sees. The channel's function is
// taken before any page script runs, so the page cannot swap it afterwards.
(function () {
  'use strict';
  var channel = window.chrome && window.chrome.webview;
  var send =
    channel && typeof channel.postMessage === 'function' ? channel.postMessage.bind(channel) : null;
  // The text may hold the invoke key: String is the one taken here, not
  // whatever the page puts in its place later.
  var toText = String;
  var postMessage = function (message) {
    if (send === null) throw new Error('the host message channel is not available here');
    send(toText(message));
  };
  Object.defineProperty(window, 'ipc', {
    value: Object.freeze({ postMessage: postMessage }),
    writable: false,
    enumerable: false,
    configurable: false,
  });
})();
