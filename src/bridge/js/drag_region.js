// Drag regions: a primary-button press on an element marked with
// data-zentario-drag-region asks the host to move the window (single press)
// or to toggle maximisation (double click). Controls inside a region keep
// their own behaviour unless they carry the attribute themselves.
(function() {
'use strict';

const attribute = 'data-zentario-drag-region';
const controlTags = new Set(['A', 'BUTTON', 'INPUT', 'SELECT', 'TEXTAREA', 'LABEL', 'SUMMARY']);
const controlRoles =
    new Set(['button', 'link', 'menuitem', 'tab', 'checkbox', 'radio', 'switch', 'option']);

function isControl(element) {
  if (controlTags.has(element.tagName.toUpperCase())) {
    return true;
  }
  if (element.isContentEditable) {
    return true;
  }
  const tabIndex = element.getAttribute('tabindex');
  if (tabIndex !== null && Number.parseInt(tabIndex, 10) !== -1) {
    return true;
  }
  const role = element.getAttribute('role');
  if (role !== null) {
    for (const token of role.trim().toLowerCase().split(/\s+/)) {
      if (controlRoles.has(token)) {
        return true;
      }
    }
  }
  return false;
}

// Walks from the pressed element outwards; the nearest element that decides
// wins. "false" disables the region for everything inside it, "deep" covers
// the whole subtree, any other value covers the element itself only.
function inDragRegion(event) {
  let first = true;
  for (const node of event.composedPath()) {
    if (!(node instanceof Element)) {
      continue;
    }
    const value = node.getAttribute(attribute);
    if (value === 'false') {
      return false;
    }
    if (value === 'deep') {
      return true;
    }
    if (value !== null) {
      if (first) {
        return true;
      }
    } else if (isControl(node)) {
      return false;
    }
    first = false;
  }
  return false;
}

document.addEventListener('mousedown', function(event) {
  if (event.button !== 0 || (event.detail !== 1 && event.detail !== 2)) {
    return;
  }
  if (!inDragRegion(event)) {
    return;
  }
  event.preventDefault();
  event.stopPropagation();
  const command = event.detail === 2 ? 'internal_toggle_maximize' : 'start_dragging';
  window.__ZENTARIO_INTERNALS__.invoke('plugin:window|' + command);
});
})();
