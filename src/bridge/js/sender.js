// The low-level sender: delivers one call message to the host. It tries the
// custom-scheme transport first; once a scheme request has failed in this
// document, every call goes over the page-to-host message channel instead.
// The invoke key lives only in this closure: it is no property of any object
// and no function's text contains it.
//
// Everything this script uses is taken here, before any page script runs,
// and the key and the objects that hold it are never handed to anything the
// page could replace later: no global, no prototype method or accessor, no
// iterator, no `call`/`apply`/`bind` looked up at call time. Objects holding
// the key have no prototype and are filled by plain assignment.
(function() {
'use strict';

const invokeKey = __TEMPLATE_invoke_key__;
const maxMessageBytes = __TEMPLATE_max_message_bytes__;

const internals = window.__ZENTARIO_INTERNALS__;
const apply = Reflect.apply;
const getPrototypeOf = Reflect.getPrototypeOf;
const fetchRequest = window.fetch;
const fetchTarget = window;
const stringify = JSON.stringify;
const create = Object.create;
const entries = Object.entries;
const fromEntries = Object.fromEntries;
const defineProperty = Object.defineProperty;
const isArray = Array.isArray;
const arrayFrom = Array.from;
const isView = ArrayBuffer.isView;
const MapClass = Map;
const mapEntries = Map.prototype.entries;
const BytesClass = Uint8Array;
const bytesFrom = Uint8Array.from;
const BufferClass = ArrayBuffer;
const HeadersClass = window.Headers;
const toText = String;
const toLowerCase = String.prototype.toLowerCase;
const split = String.prototype.split;
const promiseThen = Promise.prototype.then;
const headersGet = HeadersClass.prototype.get;
const responseJson = Response.prototype.json;
const responseText = Response.prototype.text;
const responseBuffer = Response.prototype.arrayBuffer;
const responseHeaders = Object.getOwnPropertyDescriptor(Response.prototype, 'headers').get;
const warn = console.warn;
const logger = console;
const ipcChannel = window.ipc;
const ipcPost = ipcChannel && ipcChannel.postMessage;

const serialisationMethod = '__ZENTARIO_TO_IPC_KEY__';
let schemeFailed = false;

function isInstance(value, Class) {
  // Walks the prototype chain itself: `instanceof` would ask the page's
  // Symbol.hasInstance.
  for (let proto = getPrototypeOf(value); proto !== null; proto = getPrototypeOf(proto)) {
    if (proto === Class.prototype) {
      return true;
    }
  }
  return false;
}

// Only the caller's arguments pass through here, never the key.
function toPlainValue(value) {
  if (value === null || typeof value !== 'object') {
    return value;
  }
  if (typeof value[serialisationMethod] === 'function') {
    value = value[serialisationMethod]();
    if (value === null || typeof value !== 'object') {
      return value;
    }
  }
  if (isInstance(value, MapClass)) {
    return fromEntries(apply(mapEntries, value, []));
  }
  if (isInstance(value, BytesClass)) {
    return arrayFrom(value);
  }
  if (isInstance(value, BufferClass)) {
    return arrayFrom(new BytesClass(value));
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
  if (payload === null || typeof payload !== 'object') {
    return null;
  }
  if (isInstance(payload, BufferClass)) {
    return new BytesClass(payload);
  }
  if (isView(payload)) {
    return new BytesClass(payload.buffer, payload.byteOffset, payload.byteLength);
  }
  if (isArray(payload)) {
    return apply(bytesFrom, BytesClass, [payload]);
  }
  return null;
}

// Header names lower-cased, so a caller's header never doubles one of ours.
function headerRecord(given) {
  const record = create(null);
  if (given === undefined || given === null) {
    return record;
  }
  const pairs = isInstance(given, HeadersClass) || isArray(given) ? arrayFrom(given) :
                                                                     entries(given);
  for (let i = 0; i < pairs.length; i++) {
    const pair = pairs[i];
    record[apply(toLowerCase, toText(pair[0]), [])] = toText(pair[1]);
  }
  return record;
}

function tooLarge(size) {
  return new Error('the call of ' + size + ' bytes is larger than the limit of ' +
                   maxMessageBytes + ' bytes');
}

// The call as JSON text, written out here so that the object holding the
// key never reaches the replacer or any other function.
function channelText(message, options, payload) {
  const payloadText = encodeJson(payload);
  return '{"cmd":' + stringify(message.cmd) + ',"callback":' + stringify(message.callback) +
      ',"error":' + stringify(message.error) +
      ',"payload":' + (payloadText === undefined ? 'null' : payloadText) +
      ',"options":' + encodeJson(options) +
      ',"__ZENTARIO_INVOKE_KEY__":' + stringify(invokeKey) + '}';
}

function sendOverChannel(message) {
  const options = create(null);
  const given = message.options;
  if (given !== undefined && given !== null) {
    const members = entries(given);
    for (let i = 0; i < members.length; i++) {
      options[members[i][0]] = members[i][1];
    }
  }
  if (options.headers !== undefined) {
    options.headers = headerRecord(options.headers);
  }
  options.customProtocolIpcBlocked = schemeFailed;
  const bytes = rawBytes(message.payload);
  // Bytes travel as decimal numbers: at least two characters each.
  if (bytes !== null && bytes.length * 2 > maxMessageBytes) {
    throw tooLarge(bytes.length * 2);
  }
  const text = channelText(message, options, bytes === null ? message.payload : arrayFrom(bytes));
  if (text.length > maxMessageBytes) {
    throw tooLarge(text.length);
  }
  if (typeof ipcPost !== 'function') {
    throw new Error('the host message channel is not available here');
  }
  apply(ipcPost, ipcChannel, [text]);
}

function readAnswer(response, headers) {
  const type = apply(split, apply(headersGet, headers, ['Content-Type']) || '', [','])[0];
  if (type === 'application/json') {
    return apply(responseJson, response, []);
  }
  if (type === 'text/plain') {
    return apply(responseText, response, []);
  }
  return apply(responseBuffer, response, []);
}

function sendOverScheme(message) {
  const bytes = rawBytes(message.payload);
  const headers = headerRecord(message.options && message.options.headers);
  headers['content-type'] = bytes === null ? 'application/json' : 'application/octet-stream';
  headers['zentario-callback'] = toText(message.callback);
  headers['zentario-error'] = toText(message.error);
  headers['zentario-invoke-key'] = invokeKey;
  const body = bytes === null ? encodeJson(message.payload) : bytes;
  const init = create(null);
  init.method = 'POST';
  init.body = body;
  init.headers = headers;

  const answered = apply(fetchRequest, fetchTarget, [internals.convertFileSrc(message.cmd, 'ipc'), init]);
  apply(promiseThen, answered, [
    function(response) {
      const answerHeaders = apply(responseHeaders, response, []);
      const handlerId = apply(headersGet, answerHeaders, ['Zentario-Response']) === 'ok' ?
          message.callback :
          message.error;
      return apply(promiseThen, readAnswer(response, answerHeaders), [function(answer) {
        internals.runCallback(handlerId, answer);
      }]);
    },
    function() {
      apply(warn, logger,
            ['The custom-scheme transport failed; using the message channel from now on.']);
      schemeFailed = true;
      try {
        sendOverChannel(message);
      } catch (failure) {
        internals.runCallback(message.error, toText(failure));
      }
    },
  ]);
}

function postMessage(message) {
  if (schemeFailed) {
    sendOverChannel(message);
  } else {
    sendOverScheme(message);
  }
}

defineProperty(internals, 'postMessage', {
  value: postMessage,
  writable: false,
  enumerable: false,
  configurable: false,
});
})();
