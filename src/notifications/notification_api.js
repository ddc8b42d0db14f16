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

window.Notification = function Notification(title, options) {
  // Object.assign writes into the caller's own object (or a wrapper of a
  // primitive) and throws on a frozen one, such as a reused options object.
  const notificationOptions = Object.assign(options || {}, {title: title});
  Object.freeze(notificationOptions);
  send('plugin:notification|notify', {options: notificationOptions});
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
