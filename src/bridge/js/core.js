// The bridge object's working parts: invoke with its callback registry, the
// address converter, the path module's constants, the pattern marker, the
// event internals, and last the transport function that invoke waits for.
(function() {
'use strict';

const internals = window.__ZENTARIO_INTERNALS__;
const schemeForm = __TEMPLATE_scheme_form__;
const transportCheckMs = 50;

function defineMember(target, name, value) {
  Object.defineProperty(target, name, {
    value: value,
    writable: false,
    enumerable: false,
    configurable: false,
  });
}

function deepFreeze(value) {
  if (value !== null && typeof value === 'object' && !Object.isFrozen(value)) {
    Object.freeze(value);
    for (const key of Object.getOwnPropertyNames(value)) {
      deepFreeze(value[key]);
    }
  }
  return value;
}

// Callback registry. Ids are random so that a page cannot guess the ids of
// calls made by other scripts.
const callbacks = new Map();
const randomSource = window.crypto;
const draw = new Uint32Array(1);

function newCallbackId() {
  do {
    randomSource.getRandomValues(draw);
  } while (callbacks.has(draw[0]));
  return draw[0];
}

function unregisterCallback(id) {
  callbacks.delete(id);
}

function transformCallback(callback, once) {
  const id = newCallbackId();
  callbacks.set(id, function(data) {
    if (once) {
      unregisterCallback(id);
    }
    return callback && callback(data);
  });
  return id;
}

function runCallback(id, data) {
  const handler = callbacks.get(id);
  if (handler) {
    handler(data);
  } else {
    console.warn(
        'Couldn\'t find callback id ' + id + '. This can happen when the page was ' +
        'reloaded while the host was still working on a call.');
  }
}

// Calls made before the transport function exists wait here, in call order.
const waitingSends = [];
let transportTimer = null;

function transportReady() {
  return typeof internals.ipc === 'function';
}

function sendWhenTransportReady(send) {
  waitingSends.push(send);
  if (transportTimer === null) {
    transportTimer = setInterval(function() {
      if (!transportReady()) {
        return;
      }
      clearInterval(transportTimer);
      transportTimer = null;
      for (const queued of waitingSends.splice(0)) {
        queued();
      }
    }, transportCheckMs);
  }
}

// A message that cannot even be sent (a header value that is no text, a
// payload that JSON cannot encode) rejects this call only.
function send(message, reject) {
  try {
    internals.ipc(message);
  } catch (failure) {
    callbacks.delete(message.callback);
    callbacks.delete(message.error);
    reject(failure);
  }
}

function invoke(cmd, args, options) {
  const payload = args === undefined ? {} : args;
  return new Promise(function(resolve, reject) {
    // The call's two one-shot handlers: whichever runs first removes both.
    const callback = newCallbackId();
    callbacks.set(callback, resolve);  // holds the id while the second is drawn
    const error = newCallbackId();
    callbacks.set(callback, function(result) {
      callbacks.delete(callback);
      callbacks.delete(error);
      resolve(result);
    });
    callbacks.set(error, function(failure) {
      callbacks.delete(callback);
      callbacks.delete(error);
      reject(failure);
    });
    const message = {
      cmd: cmd,
      callback: callback,
      error: error,
      payload: payload,
      options: options,
    };
    if (waitingSends.length === 0 && transportReady()) {
      send(message, reject);
    } else {
      sendWhenTransportReady(function() {
        send(message, reject);
      });
    }
  });
}

// Where the host serves content of a kind: "ipc" for calls, "asset" for files.
function convertFileSrc(filePath, kind) {
  const protocol = kind === undefined ? 'asset' : kind;
  const path = encodeURIComponent(filePath);
  return schemeForm === 'host' ? 'http://' + protocol + '.localhost/' + path :
                                 protocol + '://localhost/' + path;
}

defineMember(internals, 'callbacks', callbacks);
defineMember(internals, 'transformCallback', transformCallback);
defineMember(internals, 'unregisterCallback', unregisterCallback);
defineMember(internals, 'runCallback', runCallback);
defineMember(internals, 'invoke', invoke);
defineMember(internals, 'convertFileSrc', convertFileSrc);
defineMember(internals, 'plugins', deepFreeze({
               path: {sep: __TEMPLATE_os_sep__, delimiter: __TEMPLATE_os_delimiter__},
             }));

defineMember(window, '__ZENTARIO_EVENT_PLUGIN_INTERNALS__', Object.freeze({
  unregisterListener: function(event, eventId) {
    unregisterCallback(eventId);
  },
}));

// Brownfield: calls go straight to the host, with no isolating frame between.
defineMember(window, '__ZENTARIO_PATTERN__', deepFreeze({pattern: 'brownfield'}));

defineMember(internals, 'ipc', function(message) {
  internals.postMessage(message);
});
})();
