// The window's own page script: tells the page it runs in the desktop shell,
// and turns window.open calls and link clicks that leave the window (another
// origin, a new tab or window asked for by target or by a modifier or middle
// click) into external-open requests, which the navigation policy hands to the
// user's browser or handler. Links with a download attribute stay with the
// engine's download handling.
(function() {
'use strict';

window.__ZENTARIO_DESKTOP = true;

// The protocols the policy hands on, as URL objects write them.
const handOffProtocols = __TEMPLATE_hand_off_schemes__;
// Content that belongs to the page itself; the engine keeps it.
const inPageProtocols = ['blob:', 'data:'];
const svgNamespace = 'http://www.w3.org/2000/svg';
const PageURL = URL;
const encode = encodeURIComponent;

function requestExternalOpen(address) {
  location.href = 'zentario-open:' + encode(address);
}

const engineOpen = window.open;

window.open = function open(url) {
  if (!url || String(url) === 'about:blank') {
    return engineOpen.apply(window, arguments);
  }
  try {
    requestExternalOpen(new PageURL(String(url), location.href).href);
  } catch (unresolvable) {
    // Nothing to open.
  }
  return null;
};

// The innermost link on the event's path, shadow trees included: an HTML
// <a> or <area> with an href, or an SVG <a> with href or xlink:href.
function linkOf(event) {
  for (const node of event.composedPath()) {
    if (!node || node.nodeType !== 1) {
      continue;
    }
    const name = node.localName;
    if (node.namespaceURI === svgNamespace) {
      if (name === 'a' && node.href && node.href.baseVal) {
        return {element: node, href: node.href.baseVal, target: node.target.baseVal};
      }
    } else if ((name === 'a' || name === 'area') && node.hasAttribute('href')) {
      return {element: node, href: node.href, target: node.target};
    }
  }
  return null;
}

// A link without a target of its own takes the document's <base target>.
function effectiveTarget(link) {
  if (link.target) {
    return link.target;
  }
  const base = link.element.ownerDocument.querySelector('base[target]');
  return base ? base.getAttribute('target') : '';
}

function handleLink(event, newWindow) {
  if (event.defaultPrevented) {
    return;
  }
  const link = linkOf(event);
  if (!link || link.element.hasAttribute('download')) {
    return;
  }
  let resolved;
  try {
    resolved = new PageURL(link.href, link.element.baseURI);
  } catch (unresolvable) {
    return;
  }
  if (inPageProtocols.includes(resolved.protocol)) {
    return;
  }
  if (!handOffProtocols.includes(resolved.protocol)) {
    // javascript: and other schemes: never followed, never handed on.
    event.preventDefault();
    return;
  }
  const blank = effectiveTarget(link).toLowerCase() === '_blank';
  if (newWindow || blank || resolved.origin !== location.origin) {
    event.preventDefault();
    requestExternalOpen(resolved.href);
  }
}

// A click the page has already cancelled is the page's own to handle. Alt
// asks for no new window: an Alt-click leaves the window only when the link
// does.
document.addEventListener('click', function(event) {
  if (event.button !== 0) {
    return;
  }
  handleLink(event, event.ctrlKey || event.shiftKey || event.metaKey);
}, true);

// A middle click asks for a new tab; it comes as auxclick only.
document.addEventListener('auxclick', function(event) {
  if (event.button === 1) {
    handleLink(event, true);
  }
}, true);
})();
