// The Dom port's JavaScript half (an Emscripten --js-library), called from web/dom.cpp.
// Implements: building ui trees with createElement/setAttribute/textContent (never innerHTML),
// showing, hiding, classes, texts, style properties through the CSS object model, reading a
// field's text, selecting an element's text, the click, press and field-key listeners that
// send (name space, action, argument) back to the game, and focus for keys and gamepads (into an
// element, to the nearest control in a direction, modal elements with the page inert around them).
// Also $zlText, the shared helper that hands texts to the game in buffers it frees.
// Calls on an element that is not in the page do nothing.

var zlDomLibrary = {
  // Texts cross whole, NUL included, through the browser's own encoder and decoder: an unpaired
  // surrogate becomes U+FFFD and never takes the character after it along.
  $zlText: {
    read: function (ptr, length) {
      return length > 0 ? new TextDecoder('utf-8', { ignoreBOM: true }).decode(HEAPU8.subarray(ptr, ptr + length)) : '';
    },
    // [pointer, byte length] of a copy of text in the game's memory; the receiver frees it.
    give: function (text) {
      var bytes = new TextEncoder().encode(String(text));
      var ptr = _zl_web_alloc(bytes.length);
      HEAPU8.set(bytes, ptr);
      HEAPU8[ptr + bytes.length] = 0;
      return [ptr, bytes.length];
    },
    // The JSON text of a value, its texts first made well formed: JSON.stringify writes an
    // unpaired surrogate as an escape that the game's strict reader refuses, whole text and all.
    json: function (value) {
      return JSON.stringify(value, function (key, v) {
        if (typeof v !== 'string') return v;
        return v.toWellFormed ? v.toWellFormed() : new TextDecoder('utf-8', { ignoreBOM: true }).decode(new TextEncoder().encode(v));
      });
    },
  },

  $zlDom__deps: ['$zlText'],
  $zlDom: {
    el: function (id, length) {
      return document.getElementById(zlText.read(id, length));
    },
    build: function (n) {
      var e = document.createElement(n[0]);
      if (n[1]) e.className = n[1];
      var attrs = n[2];
      for (var i = 0; i < attrs.length; i++) e.setAttribute(attrs[i][0], attrs[i][1]);
      if (n[3]) e.textContent = n[3];
      var children = n[4];
      for (var j = 0; j < children.length; j++) e.appendChild(zlDom.build(children[j]));
      return e;
    },
    tagged: 0,  // ids given to tagged elements that had none
    send: function (ns, action, arg) {
      var a = zlText.give(ns), b = zlText.give(action), c = zlText.give(arg);
      _zl_dom_click(a[0], a[1], b[0], b[1], c[0], c[1]);
    },

    // Focus. A control takes focus when it is enabled, shown, and not behind a modal element.
    focusable: 'button:not([disabled]), a[href], input:not([disabled]), [tabindex]:not([tabindex="-1"])',
    takesFocus: function (e) {
      return e.matches(zlDom.focusable) && e.getClientRects().length > 0 && !e.closest('[inert]');
    },
    controls: function (scope) {
      return Array.prototype.filter.call(scope.querySelectorAll(zlDom.focusable), zlDom.takesFocus);
    },
    // A control is known again after its screen was rebuilt by its id, or by its tag and its data
    // attributes (what it sends).
    dataOf: function (e) {
      return Array.prototype.filter.call(e.attributes, function (a) {
        return a.name.startsWith('data-') && a.name !== 'data-focus';
      }).map(function (a) { return a.name + '=' + a.value; }).sort().join('\n');
    },
    describe: function (e) {
      if (!(e instanceof Element) || e === document.body) return null;
      return { el: e, id: e.id, tag: e.tagName, data: zlDom.dataOf(e) };
    },
    refocus: function (d) {
      var target = d.el.isConnected ? d.el : (d.id && document.getElementById(d.id)) || null;
      if (!target && d.data) {
        target = Array.prototype.find.call(document.getElementsByTagName(d.tag), function (c) {
          return zlDom.dataOf(c) === d.data;
        }) || null;
      }
      if (target && zlDom.takesFocus(target)) target.focus();
    },
    // Modal elements, the top one last, each with the control that had focus before it.
    modals: [],
    // Tab and Shift+Tab go round the top modal element's controls instead of leaving the page.
    tabAround: function (ev) {
      if (ev.key !== 'Tab' || ev.altKey || ev.ctrlKey || ev.metaKey || !zlDom.modals.length) return;
      var items = zlDom.controls(zlDom.modals[zlDom.modals.length - 1].el);
      if (!items.length) return;
      var at = items.indexOf(document.activeElement);
      if (at >= 0 && at !== (ev.shiftKey ? 0 : items.length - 1)) return;
      ev.preventDefault();
      items[ev.shiftKey ? items.length - 1 : 0].focus();
    },
    tabbing: false,
    // Everything in the body but the top modal element is inert; live regions keep speaking, and
    // a blocking notice of its own stays reachable.
    inertAround: function () {
      var top = zlDom.modals.length ? zlDom.modals[zlDom.modals.length - 1].el : null;
      Array.prototype.forEach.call(document.body.children, function (child) {
        var keep = !top || child.contains(top) || child.matches('[aria-live], [aria-modal="true"]');
        if (!keep && !child.hasAttribute('inert')) {
          child.setAttribute('inert', '');
          child.setAttribute('data-zl-inert', '');
        } else if (keep && child.hasAttribute('data-zl-inert')) {
          child.removeAttribute('inert');
          child.removeAttribute('data-zl-inert');
        }
      });
    },
  },

  zl_dom_exists: function (id, idLength) {
    return zlDom.el(id, idLength) ? 1 : 0;
  },

  // An empty id inserts into the page's body.
  zl_dom_insert: function (id, idLength, json, jsonLength, replace) {
    var parent = idLength ? zlDom.el(id, idLength) : document.body;
    if (!parent) return;
    var node = zlDom.build(JSON.parse(zlText.read(json, jsonLength)));
    // A node whose id is already in the page replaces it (a rebuilt element keeps one copy).
    var twin = node.id && document.getElementById(node.id);
    if (twin && twin !== parent && !replace) twin.remove();
    if (replace) parent.replaceChildren(node);
    else parent.appendChild(node);
  },

  zl_dom_insert_before: function (id, idLength, json, jsonLength) {
    var anchor = zlDom.el(id, idLength);
    if (!anchor || !anchor.parentNode) return;
    anchor.parentNode.insertBefore(zlDom.build(JSON.parse(zlText.read(json, jsonLength))), anchor);
  },

  // Every element carrying the attribute, in document order, loses it; the answer is the JSON
  // list of [id, value], and an element without an id is given one.
  zl_dom_take_tagged: function (attr, attrLength, textPtr, lengthPtr) {
    var name = zlText.read(attr, attrLength);
    var found = [];
    document.querySelectorAll('[' + name + ']').forEach(function (e) {
      if (!e.id) e.id = 'zl-t' + (++zlDom.tagged);
      found.push([e.id, e.getAttribute(name)]);
      e.removeAttribute(name);
    });
    var given = zlText.give(zlText.json(found));
    HEAP32[textPtr >> 2] = given[0];
    HEAP32[lengthPtr >> 2] = given[1];
  },

  // Element additions and removals anywhere in the page, gathered into one call per task.
  zl_dom_watch_tree: function () {
    var pending = false;
    new MutationObserver(function () {
      if (pending) return;
      pending = true;
      queueMicrotask(function () {
        pending = false;
        _zl_dom_tree_changed();
      });
    }).observe(document.body, {childList: true, subtree: true});
  },

  zl_dom_clear: function (id, idLength) {
    var e = zlDom.el(id, idLength);
    if (e) e.replaceChildren();
  },

  zl_dom_remove: function (id, idLength) {
    var e = zlDom.el(id, idLength);
    if (e) e.remove();
  },

  zl_dom_hidden: function (id, idLength, hidden) {
    var e = zlDom.el(id, idLength);
    if (e) e.hidden = !!hidden;
  },

  zl_dom_class: function (id, idLength, name, nameLength, on) {
    var e = zlDom.el(id, idLength);
    if (e) e.classList.toggle(zlText.read(name, nameLength), !!on);
  },

  zl_dom_text: function (id, idLength, text, textLength) {
    var e = zlDom.el(id, idLength);
    if (e) e.textContent = zlText.read(text, textLength);
  },

  zl_dom_style: function (id, idLength, property, propertyLength, value, valueLength) {
    var e = zlDom.el(id, idLength);
    if (e) e.style.setProperty(zlText.read(property, propertyLength), zlText.read(value, valueLength));
  },

  zl_dom_body_data: function (name, nameLength, value, valueLength) {
    document.body.setAttribute('data-' + zlText.read(name, nameLength), zlText.read(value, valueLength));
  },

  zl_dom_scroll_top: function (id, idLength) {
    var e = zlDom.el(id, idLength);
    if (e) e.scrollTop = 0;
  },

  // 1 and the field's text when the element is in the page, else 0.
  zl_dom_value: function (id, idLength, textPtr, lengthPtr) {
    var e = zlDom.el(id, idLength);
    if (!e) return 0;
    var given = zlText.give(typeof e.value === 'string' ? e.value : '');
    HEAP32[textPtr >> 2] = given[0];
    HEAP32[lengthPtr >> 2] = given[1];
    return 1;
  },

  zl_dom_select: function (id, idLength) {
    var e = zlDom.el(id, idLength);
    var selection = window.getSelection && window.getSelection();
    if (!e || !selection) return 0;
    var range = document.createRange();
    range.selectNodeContents(e);
    selection.removeAllRanges();
    selection.addRange(range);
    return 1;
  },

  // Key-downs in text fields inside the layer end there (the window's listener steers the race);
  // Enter in a field with the attribute sends its action.
  zl_dom_listen_fields: function (id, idLength, attr, attrLength, ns, nsLength) {
    var layer = zlDom.el(id, idLength);
    if (!layer) return;
    var attrName = zlText.read(attr, attrLength), name = zlText.read(ns, nsLength);
    layer.addEventListener('keydown', function (ev) {
      var field = ev.target;
      if (!(field instanceof HTMLInputElement || field instanceof HTMLTextAreaElement)) return;
      ev.stopPropagation();
      if (ev.key !== 'Enter' || ev.isComposing || !field.hasAttribute(attrName)) return;
      ev.preventDefault();
      zlDom.send(name, field.getAttribute(attrName), '');
    });
  },

  // Sliders: every step sends its value; keys that move a slider stay with it.
  zl_dom_listen_inputs: function (id, idLength, ns, nsLength) {
    var layer = zlDom.el(id, idLength);
    if (!layer) return;
    var name = zlText.read(ns, nsLength);
    var moves = ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End', 'PageUp', 'PageDown'];
    layer.addEventListener('input', function (ev) {
      var field = ev.target;
      if (field instanceof HTMLInputElement && field.hasAttribute('data-input'))
        zlDom.send(name, field.getAttribute('data-input'), field.value);
    });
    layer.addEventListener('keydown', function (ev) {
      if (ev.target instanceof HTMLInputElement && ev.target.type === 'range' && moves.indexOf(ev.key) >= 0)
        ev.stopPropagation();
    });
  },

  zl_dom_listen_clicks: function (id, idLength, ns, nsLength) {
    var layer = zlDom.el(id, idLength);
    if (!layer) return;
    var layerNs = zlText.read(ns, nsLength);
    layer.addEventListener('click', function (ev) {
      var target = ev.target instanceof Element ? ev.target.closest('[data-action]') : null;
      if (!target || !layer.contains(target)) return;
      if (target.disabled || target.getAttribute('aria-disabled') === 'true') return;
      var scope = target.closest('[data-ns]');
      var name = scope && layer.contains(scope) ? scope.getAttribute('data-ns') : layerNs;
      zlDom.send(name, target.getAttribute('data-action'), target.getAttribute('data-arg') || '');
    });
  },

  zl_dom_listen_page: function (action, actionLength, arg, argLength, ns, nsLength) {
    var actionName = zlText.read(action, actionLength), argName = zlText.read(arg, argLength);
    var name = zlText.read(ns, nsLength);
    document.addEventListener('click', function (ev) {
      var target = ev.target instanceof Element ? ev.target.closest('[' + actionName + ']') : null;
      if (!target || target.disabled || target.getAttribute('aria-disabled') === 'true') return;
      zlDom.send(name, target.getAttribute(actionName), target.getAttribute(argName) || '');
    });
  },

  // Into the element's first descendant carrying the attribute, else its first control.
  zl_dom_focus_inside: function (id, idLength, attr, attrLength) {
    var scope = zlDom.el(id, idLength);
    if (!scope) return;
    var target = scope.querySelector('[' + zlText.read(attr, attrLength) + ']');
    if (!target || !zlDom.takesFocus(target)) target = zlDom.controls(scope)[0];
    if (target) target.focus();
  },

  // move: 0 up, 1 down, 2 left, 3 right (FocusMove). The nearest control lying wholly beyond the
  // focused one's edge in that direction wins; one off to the side (not in line with the focused
  // one) counts its sideways distance double, and among equals the better aligned one wins.
  zl_dom_move_focus: function (id, idLength, move) {
    var scope = zlDom.el(id, idLength);
    if (!scope || scope.hidden) return 0;
    var items = zlDom.controls(scope);
    var from = document.activeElement;
    if (items.indexOf(from) < 0) {
      var marked = scope.querySelector('[data-focus]');
      var first = marked && zlDom.takesFocus(marked) ? marked : items[0];
      if (!first) return 0;
      first.focus();
      return 1;
    }
    var a = from.getBoundingClientRect();
    var best = null, bestScore = Infinity;
    items.forEach(function (e) {
      if (e === from) return;
      var r = e.getBoundingClientRect();
      var gap = [a.top - r.bottom, r.top - a.bottom, a.left - r.right, r.left - a.right][move];
      if (gap < -2) return;
      var aside = move < 2 ? Math.max(0, r.left - a.right, a.left - r.right) : Math.max(0, r.top - a.bottom, a.top - r.bottom);
      var skew = move < 2 ? r.left + r.right - a.left - a.right : r.top + r.bottom - a.top - a.bottom;
      var score = Math.max(0, gap) + 2 * aside + Math.abs(skew) / 1000;
      if (score < bestScore) {
        best = e;
        bestScore = score;
      }
    });
    if (!best) return 0;
    best.focus();
    return 1;
  },

  zl_dom_click_focused: function (id, idLength) {
    var scope = zlDom.el(id, idLength), e = document.activeElement;
    if (!scope || !(e instanceof HTMLElement) || e === scope || !scope.contains(e) || !zlDom.takesFocus(e)) return 0;
    e.click();
    return 1;
  },

  zl_dom_modal: function (id, idLength, on) {
    var e = zlDom.el(id, idLength);
    if (!e) return;
    var at = zlDom.modals.findIndex(function (m) { return m.el === e; });
    var back = null;
    if (on && at < 0) zlDom.modals.push({ el: e, back: zlDom.describe(document.activeElement) });
    if (on && !zlDom.tabbing) {
      document.addEventListener('keydown', zlDom.tabAround, true);
      zlDom.tabbing = true;
    }
    if (!on && at >= 0) back = zlDom.modals.splice(at, 1)[0].back;
    zlDom.inertAround();
    if (back) zlDom.refocus(back);
  },

  zl_dom_listen_press: function (id, idLength, ns, nsLength, action, actionLength) {
    var e = zlDom.el(id, idLength);
    if (!e) return;
    var name = zlText.read(ns, nsLength), act = zlText.read(action, actionLength);
    e.addEventListener('pointerdown', function (ev) {
      ev.preventDefault();
      ev.stopPropagation();
      zlDom.send(name, act, '');
    });
  },
};

Object.keys(zlDomLibrary).forEach(function (name) {
  if (name.startsWith('zl_dom_')) zlDomLibrary[name + '__deps'] = ['$zlDom'];
});
mergeInto(LibraryManager.library, zlDomLibrary);
