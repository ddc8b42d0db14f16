// The low-level sender: delivers one call message to the host. It tries the
// custom-scheme transport first; once a scheme request has failed in this
// document, every call goes over the page-to-host message channel instead.
// The invoke key lives only in this closure: it is no property of any object
// and no function's text contains it.
(function() {
'use strict';

const invokeKey = __TEMPLATE_invoke_key__;

// Taken before any page script runs, so later page changes to these globals
// never see the key.
const fetchRequest = window.fetch.bind(window);
const internals = window.__ZENTARIO_INTERNALS__;
const stringify = JSON.stringify;
const HeadersClass = window.Headers;

const serialisationMethod = '__ZENTARIO_TO_IPC_KEY__';
let schemeFailed = false;

function toPlainValue(value) {
  if (value !== null && typeof value === 'object' &&
      typeof value[serialisationMethod] === 'function') {
    value = value[serialisationMethod]();
  }
  if (value instanceof Map) {
    return Object.fromEntries(value.entries());
  }
  if (value instanceof Uint8Array) {
    return Array.from(value);
  }
  if (value instanceof ArrayBuffer) {
    return Array.from(new Uint8Array(value));
  }
  return value;
}

function encodeJson(value) {
  return stringify(value, function(key, member) {
    return toPlainValue(member);
  });
}

// Buffers, typed arrays and plain arrays travel as bytes; null for others.
function rawBytes(payload) {
  if (payload instanceof ArrayBuffer) {
    return new Uint8Array(payload);
  }
  if (ArrayBuffer.isView(payload)) {
    return new Uint8Array(payload.buffer, payload.byteOffset, payload.byteLength);
  }
  if (Array.isArray(payload)) {
    return Uint8Array.from(payload);
  }
  return null;
}

// Every object that holds the key has no prototype, so page code that added
// accessors to Object.prototype (toJSON, a header name, a fetch option) is
// never called with it.
function bareObject(members) {
  return Object.assign(Object.create(null), members);
}

// Header names lower-cased, so a caller's header never doubles one of ours.
function headerRecord(given) {
  const record = Object.create(null);
  if (given === undefined || given === null) {
    return record;
  }
  const pairs = given instanceof HeadersClass || Array.isArray(given) ? Array.from(given) :
                                                                        Object.entries(given);
  for (const [name, value] of pairs) {
    record[String(name).toLowerCase()] = String(value);
  }
  return record;
}

function sendOverChannel(message) {
  const options = bareObject(message.options);
  if (options.headers !== undefined) {
    options.headers = headerRecord(options.headers);
  }
  options.customProtocolIpcBlocked = schemeFailed;
  const bytes = rawBytes(message.payload);
  const call = bareObject({
    cmd: message.cmd,
    callback: message.callback,
    error: message.error,
    payload: bytes === null ? message.payload : Array.from(bytes),
    options: options,
    __ZENTARIO_INVOKE_KEY__: invokeKey,
  });
  window.ipc.postMessage(encodeJson(call));
}

function readAnswer(response, headers) {
  const type = (headers.get('Content-Type') || '').split(',')[0];
  if (type === 'application/json') {
    return response.json();
  }
  if (type === 'text/plain') {
    return response.text();
  }
  return response.arrayBuffer();
}

function sendOverScheme(message) {
  const bytes = rawBytes(message.payload);
  const headers = headerRecord(message.options && message.options.headers);
  headers['content-type'] = bytes === null ? 'application/json' : 'application/octet-stream';
  headers['zentario-callback'] = String(message.callback);
  headers['zentario-error'] = String(message.error);
  headers['zentario-invoke-key'] = invokeKey;
  const body = bytes === null ? encodeJson(message.payload) : bytes;

  fetchRequest(
      internals.convertFileSrc(message.cmd, 'ipc'),
      bareObject({method: 'POST', body: body, headers: headers}))
      .then(
          function(response) {
            const answerHeaders = response.headers;
            const handlerId = answerHeaders.get('Zentario-Response') === 'ok' ?
                message.callback :
                message.error;
            return readAnswer(response, answerHeaders).then(function(answer) {
              internals.runCallback(handlerId, answer);
            });
          },
          function() {
            console.warn(
                'The custom-scheme transport failed; using the message channel from now on.');
            schemeFailed = true;
            sendOverChannel(message);
          });
}

function postMessage(message) {
  if (schemeFailed) {
    sendOverChannel(message);
  } else {
    sendOverScheme(message);
  }
}

Object.defineProperty(internals, 'postMessage', {
  value: postMessage,
  writable: false,
  enumerable: false,
  configurable: false,
});
})();
