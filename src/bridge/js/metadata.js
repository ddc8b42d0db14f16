// Labels of the window and web view this document belongs to, written in by
// the host.
(function() {
'use strict';

const windowLabel = __TEMPLATE_window_label__;
const webviewLabel = __TEMPLATE_webview_label__;

const metadata = Object.freeze({
  currentWindow: Object.freeze({label: windowLabel}),
  currentWebview: Object.freeze({windowLabel: windowLabel, label: webviewLabel}),
});

Object.defineProperty(window.__ZENTARIO_INTERNALS__, 'metadata', {
  value: metadata,
  writable: false,
  enumerable: false,
  configurable: false,
});
})();
