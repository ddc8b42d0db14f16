// Replaces the page's web Notification API with one that shows native
// notifications through the host's notification service. Permission is
// always granted there, so pages never meet the engine's own prompt.
(function() {
'use strict';

let permissionValue = 'default';
let permissionWritable = false;

// An async function, so that a missing bridge object becomes a rejected
// promise like any refused command; the call itself is made at once.
async function send(command, args) {
  return window.__ZENTARIO_INTERNALS__.invoke(command, args);
}

function storePermission(value) {
  permissionWritable = true;
  try {
    window.Notification.permission = value;
  } finally {
    permissionWritable = false;
  }
}

// Taken before any page code runs, which may replace them.
const assign = Object.assign;
const isArray = Array.isArray;

window.Notification = function Notification(title, options) {
  // A copy: pages reuse one options object (or freeze it), and it stays as
  // the page left it. An array stays an array and a primitive is wrapped, so
  // the service refuses them as it refuses any options that are not a record.
  let copy = options || {};
  if (typeof options === 'object' && options !== null) {
    copy = assign(isArray(options) ? [] : {}, options);
  }
  send('plugin:notification|notify', {options: assign(copy, {title: title})});
};

window.Notification.requestPermission = async function requestPermission() {
  const answer = await send('plugin:notification|request_permission', {});
  storePermission(answer);
  return answer;
};

Object.defineProperty(window.Notification, 'permission', {
  enumerable: true,
  configurable: false,
  get: function() {
    return permissionValue;
  },
  set: function(value) {
    if (!permissionWritable) {
      throw new Error('Readonly property');
    }
    permissionValue = value;
  },
});

if (__TEMPLATE_windows__) {
  Promise.resolve('granted').then(storePermission);
} else {
  send('plugin:notification|is_permission_granted', {})
      .then(
          function(granted) {
            if (granted === true) {
              storePermission('granted');
            } else if (granted === false) {
              storePermission('denied');
            }
          },
          function() {});
}
})();
