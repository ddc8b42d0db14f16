// Marks the document as running inside the desktop shell and creates the
// bridge object the other bridge scripts fill. Runs first of the bridge's
// scripts; a bridge object that already exists is kept.
(function() {
'use strict';

Object.defineProperty(window, 'isZentarioShell', {
  value: true,
  writable: false,
  enumerable: false,
  configurable: false,
});

if (!Object.prototype.hasOwnProperty.call(window, '__ZENTARIO_INTERNALS__')) {
  Object.defineProperty(window, '__ZENTARIO_INTERNALS__', {
    value: {},
    writable: false,
    enumerable: false,
    configurable: false,
  });
}
})();
