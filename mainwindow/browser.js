// The browser adapter's script library. It runs in an isolated script world of the page (the
// page's own scripts are off): it sees the page's DOM but shares no variables with it.
// Every entry returns plain values (text, numbers, true/false) so the window gets them whole.
window.QuorBrowser = (function () {
  'use strict';

  // Elements that are selected as one object rather than as text.
  var kControlTags = /^(IMG|TABLE|HR|INPUT|BUTTON|SELECT|TEXTAREA|OBJECT|EMBED|IFRAME)$/;
  var drag_enabled = false;
  var drag = null;

  function body() { return document.body; }

  function currentRange() {
    var s = document.getSelection();
    return (s && s.rangeCount) ? s.getRangeAt(0) : null;
  }

  function selectRange(r) {
    var s = document.getSelection();
    s.removeAllRanges();
    s.addRange(r);
  }

  function elementOf(node) {
    return (node && node.nodeType === 1) ? node : (node ? node.parentElement : null);
  }

  // The element when the selection covers exactly one element that is selected as an object.
  function controlElement(r) {
    if (!r || r.collapsed || r.startContainer !== r.endContainer) return null;
    if (r.startContainer.nodeType !== 1 || r.endOffset - r.startOffset !== 1) return null;
    var n = r.startContainer.childNodes[r.startOffset];
    if (!n || n.nodeType !== 1) return null;
    if (kControlTags.test(n.tagName) || n.style.position === 'absolute') return n;
    return null;
  }

  function selectionType() {
    var r = currentRange();
    if (!r || r.collapsed) return 'None';
    return controlElement(r) ? 'Control' : 'Text';
  }

  function selectedElement() {
    var r = currentRange();
    if (!r) return null;
    var c = controlElement(r);
    if (c) return c;
    return elementOf(r.startContainer);
  }

  function selectedHtml() {
    var r = currentRange();
    if (!r || r.collapsed) return '';
    var d = document.createElement('div');
    d.appendChild(r.cloneContents());
    return d.innerHTML;
  }

  function editable() {
    return document.designMode === 'on' || (body() && body().isContentEditable);
  }

  function insideBody(r) {
    return r && body() && body().contains(r.commonAncestorContainer);
  }

  // While editing, fragments go in through the engine's own "insertHTML", so that its Undo
  // (Ctrl+Z) takes them back like typing. A page only being viewed has no editing history: there
  // the fragment is put in place on the range itself, at the end of the body when no caret is
  // in it.
  function insertHtml(html) {
    var r = currentRange();
    if (!body()) return false;
    if (editable() && insideBody(r)) {
      // The engine's "insertHTML" of a lone line break splits the paragraph; its own line
      // break command puts a BR in place, as typing Shift+Enter does.
      var command = /^\s*<br\s*\/?>\s*$/i.test(html) ? 'insertLineBreak' : 'insertHTML';
      if (document.execCommand(command, false, html)) return true;
    }
    if (!insideBody(r)) {
      r = document.createRange();
      r.selectNodeContents(body());
      r.collapse(false);
    }
    r.deleteContents();
    var frag = r.createContextualFragment(html);
    var last = frag.lastChild;
    r.insertNode(frag);
    if (last) {
      r = document.createRange();
      r.setStartAfter(last);
      r.collapse(true);
      selectRange(r);
    }
    return true;
  }

  // ---- Pasted and dropped HTML ----
  // What comes in from elsewhere keeps no scripts, embedded frames or objects, event handlers or
  // script addresses: the stored page must stay inert wherever it is shown or exported.
  var kRemovedTags = 'script, iframe, object, embed';
  var kAddressAttributes = /^(href|src|action|formaction|xlink:href|data|lowsrc|dynsrc|background|poster|cite|longdesc)$/i;

  function scriptAddress(value) {
    var a = String(value).replace(/[\u0000-\u0020]/g, '').toLowerCase();
    return a.indexOf('javascript:') === 0 || a.indexOf('vbscript:') === 0;
  }

  function safeFragment(html) {
    // A template's content is inert: nothing in it loads or runs while it is cleaned.
    var t = document.createElement('template');
    t.innerHTML = html;
    var removed = t.content.querySelectorAll(kRemovedTags);
    for (var i = 0; i < removed.length; i++) {
      if (removed[i].parentNode) removed[i].parentNode.removeChild(removed[i]);
    }
    var all = t.content.querySelectorAll('*');
    for (var j = 0; j < all.length; j++) {
      var e = all[j];
      for (var k = e.attributes.length - 1; k >= 0; k--) {
        var a = e.attributes[k];
        if (/^on/i.test(a.name) || (kAddressAttributes.test(a.name) && scriptAddress(a.value))) {
          e.removeAttribute(a.name);
        }
      }
    }
    return t.innerHTML;
  }

  var dragging_inside = false;  // a drag that started on this page moves its own (clean) HTML
  document.addEventListener('dragstart', function () { dragging_inside = true; }, true);
  document.addEventListener('dragend', function () { dragging_inside = false; }, true);

  function onPasteOrDrop(ev) {
    if (!editable()) return;
    if (ev.type === 'drop' && dragging_inside) return;
    var data = ev.type === 'drop' ? ev.dataTransfer : ev.clipboardData;
    var html = data ? data.getData('text/html') : '';
    if (!html) return;  // plain text and files: the engine's own handling is safe
    ev.preventDefault();
    ev.stopPropagation();
    if (ev.type === 'drop') {
      var at = document.caretRangeFromPoint(ev.clientX, ev.clientY);
      if (at) selectRange(at);
    }
    document.execCommand('insertHTML', false, safeFragment(html));
  }
  document.addEventListener('paste', onPasteOrDrop, true);
  document.addEventListener('drop', onPasteOrDrop, true);

  // ---- Absolute position and dragging ----

  function positionTarget() {
    var r = currentRange();
    if (!r || r.collapsed) return null;
    var c = controlElement(r);
    if (c) return c;
    var e = elementOf(r.commonAncestorContainer);
    if (!e || e === body() || e === document.documentElement || !body().contains(e)) return null;
    return e;
  }

  function setAbsolute(e, on) {
    if (on) {
      var rect = e.getBoundingClientRect();
      e.style.position = 'absolute';
      e.style.left = Math.round(rect.left + window.scrollX) + 'px';
      e.style.top = Math.round(rect.top + window.scrollY) + 'px';
    } else {
      e.style.position = '';
      e.style.left = '';
      e.style.top = '';
    }
    return true;
  }

  function onMouseDown(ev) {
    if (!drag_enabled || !editable() || ev.button !== 0) return;
    var e = ev.target;
    while (e && e !== body() && !(e.style && e.style.position === 'absolute')) e = e.parentElement;
    if (!e || e === body()) return;
    drag = { el: e, x: ev.clientX, y: ev.clientY,
             left: parseInt(e.style.left, 10) || 0, top: parseInt(e.style.top, 10) || 0 };
    ev.preventDefault();
  }

  function onMouseMove(ev) {
    if (!drag) return;
    drag.el.style.left = (drag.left + ev.clientX - drag.x) + 'px';
    drag.el.style.top = (drag.top + ev.clientY - drag.y) + 'px';
    ev.preventDefault();
  }

  function onMouseUp() { drag = null; }

  document.addEventListener('mousedown', onMouseDown, true);
  document.addEventListener('mousemove', onMouseMove, true);
  document.addEventListener('mouseup', onMouseUp, true);

  // ---- Link clicks ----
  // A click on a link goes to the window, which decides what it becomes; the engine starts no
  // navigation of its own for it. Until the window's channel is connected (or where it is
  // missing) the engine's navigation check decides instead. Links in a page being edited are
  // not followed: a click there places the caret.
  var link_host = null;
  var link_host_asked = false;

  function connectLinkHost() {
    if (link_host_asked || typeof QWebChannel !== 'function' || !window.qt ||
        !window.qt.webChannelTransport) {
      return;
    }
    link_host_asked = true;
    new QWebChannel(window.qt.webChannelTransport, function (channel) {
      link_host = channel.objects.quorLinks || null;
    });
  }

  function linkOf(node) {
    for (var e = elementOf(node); e; e = e.parentElement) {
      if ((e.tagName === 'A' || e.tagName === 'AREA') && e.hasAttribute('href')) return e;
    }
    return null;
  }

  // The part after "#" of a link to an anchor of this very document, or null for any other
  // link. Such a link is no navigation: the view scrolls to the anchor and that is all.
  function jumpOf(href) {
    var at = href.indexOf('#');
    if (at < 0) return null;
    var here = location.href, here_at = here.indexOf('#');
    if (here_at >= 0) here = here.slice(0, here_at);
    return href.slice(0, at) === here ? href.slice(at + 1) : null;
  }

  // Scrolls to the element with that id, or to the link anchor (A NAME) of that name; an empty
  // name or "top" without such an element goes to the top. False when there is no such anchor.
  function jump(fragment) {
    var name = fragment;
    try { name = decodeURIComponent(fragment); } catch (e) { /* taken as written */ }
    var target = name ? document.getElementById(name) : null;
    if (!target && name) {
      var named = document.getElementsByName(name);
      for (var i = 0; i < named.length && !target; i++) {
        if (named[i].tagName === 'A') target = named[i];
      }
    }
    if (target) {
      target.scrollIntoView();
      return true;
    }
    if (name === '' || name.toLowerCase() === 'top') {
      window.scrollTo(0, 0);
      return true;
    }
    return false;
  }

  function onLinkClick(ev) {
    if (editable()) return;
    // The main button follows a link; the middle one asks for a new window, which is followed
    // the same way.
    if (ev.type === 'click' ? ev.button !== 0 : ev.button !== 1) return;
    var a = linkOf(ev.target);
    if (!a || a.isContentEditable) return;
    var href = a.href;  // resolved against the document, as the engine would
    if (!href || /^javascript:/i.test(href)) return;
    var fragment = jumpOf(href);
    if (fragment !== null) {
      // Done here even before the window's channel is connected: the engine's own jump would
      // leave the anchor in the document's address.
      ev.preventDefault();
      jump(fragment);
      return;
    }
    if (!link_host) return;
    ev.preventDefault();
    link_host.followLink(href);
  }

  document.addEventListener('click', onLinkClick, true);
  document.addEventListener('auxclick', onLinkClick, true);
  connectLinkHost();
  document.addEventListener('DOMContentLoaded', connectLinkHost);

  function truth(value) {
    return !(value === false || value === 'false' || value === 'False' || value === '0' ||
             value === '' || value === null || value === undefined);
  }

  // Commands the document's editor lacks, or that act differently here.
  var own_commands = {
    absoluteposition: {
      exec: function (v) { var e = positionTarget(); return e ? setAbsolute(e, truth(v)) : false; },
      enabled: function () { return positionTarget() !== null; },
      state: function () { var e = positionTarget(); return !!e && e.style.position === 'absolute'; }
    },
    '2d-position': {
      exec: function (v) { drag_enabled = truth(v); drag = null; return true; },
      enabled: function () { return editable(); },
      state: function () { return drag_enabled; }
    },
    unselect: {
      exec: function () { document.getSelection().removeAllRanges(); return true; },
      enabled: function () { return true; },
      state: function () { return false; }
    }
  };

  function own(name) { return own_commands[String(name).toLowerCase()]; }

  // ---- Tables ----

  function tables() { return document.getElementsByTagName('TABLE'); }
  function table(i) { return tables()[i] || null; }

  function caretTable() {
    var e = selectedElement();
    while (e && e.tagName !== 'TABLE') e = e.parentElement;
    if (!e) return -1;
    return Array.prototype.indexOf.call(tables(), e);
  }

  // ---- Find ----

  function lowerEach(s) {
    var out = '';
    for (var i = 0; i < s.length; i++) {
      var c = s.charAt(i), l = c.toLowerCase();
      out += (l.length === 1) ? l : c;
    }
    return out;
  }

  function isWordChar(c) { return /[0-9A-Za-z_\u00C0-\u024F\u0370-\u03FF\u0400-\u04FF]/.test(c); }

  // The block (or table cell) a text node belongs to: text of different blocks never runs together.
  function blockOf(node) {
    for (var e = node.parentElement; e && e !== body(); e = e.parentElement) {
      var d = window.getComputedStyle(e).display;
      if (d !== 'inline' && d !== 'contents') return e;
    }
    return body();
  }

  // The page's text as one string, a line end between blocks, and where each text node starts.
  function pageText() {
    var list = [], text = '', last_block = null;
    var w = document.createTreeWalker(body(), NodeFilter.SHOW_TEXT);
    for (var n = w.nextNode(); n; n = w.nextNode()) {
      var block = blockOf(n);
      if (last_block !== null && block !== last_block) text += '\n';
      last_block = block;
      list.push({ node: n, start: text.length });
      text += n.data;
    }
    return { list: list, text: text };
  }

  function positionOf(page, container, offset) {
    var list = page.list;
    for (var i = 0; i < list.length; i++) {
      if (list[i].node === container) return list[i].start + Math.min(offset, container.data.length);
    }
    var point = document.createRange();
    point.setStart(container, offset);
    for (var j = 0; j < list.length; j++) {
      if (point.comparePoint(list[j].node, 0) >= 0) return list[j].start;
    }
    return page.text.length;
  }

  // The text node and offset of a position; at_end prefers the end of a node to the start of
  // the next.
  function locate(list, pos, at_end) {
    for (var i = list.length - 1; i >= 0; i--) {
      var n = list[i];
      if (pos > n.start || (!at_end && pos === n.start) || (at_end && pos === n.start && i === 0)) {
        return { node: n.node, offset: Math.min(pos - n.start, n.node.data.length) };
      }
    }
    return { node: list[0].node, offset: 0 };
  }

  function hidden(node) {
    for (var e = node.parentElement; e && e !== body(); e = e.parentElement) {
      if (/^(SCRIPT|STYLE|NOSCRIPT|TEMPLATE)$/.test(e.tagName)) return true;
    }
    return false;
  }

  function find(text, match_case, whole_word, backwards, from_top) {
    if (!body() || !text) return false;
    var page = pageText();
    if (!page.list.length) return false;
    var hay = match_case ? page.text : lowerEach(page.text);
    var needle = match_case ? text : lowerEach(text);
    var r = currentRange();
    var start;
    if (from_top || !insideBody(r)) {
      start = backwards ? hay.length : 0;
    } else {
      start = backwards ? positionOf(page, r.startContainer, r.startOffset)
                        : positionOf(page, r.endContainer, r.endOffset);
    }
    var at = backwards ? (start - needle.length < 0 ? -1 : hay.lastIndexOf(needle, start - needle.length))
                       : hay.indexOf(needle, start);
    while (at >= 0) {
      var ok = true;
      if (whole_word) {
        ok = !(at > 0 && isWordChar(hay.charAt(at - 1))) &&
             !(at + needle.length < hay.length && isWordChar(hay.charAt(at + needle.length)));
      }
      var from = locate(page.list, at, false);
      if (ok && !hidden(from.node)) {
        var to = locate(page.list, at + needle.length, true);
        var m = document.createRange();
        m.setStart(from.node, from.offset);
        m.setEnd(to.node, to.offset);
        selectRange(m);
        var rect = m.getBoundingClientRect();
        if (rect.top < 0 || rect.bottom > window.innerHeight || rect.left < 0 ||
            rect.right > window.innerWidth) {
          window.scrollBy(rect.left < 0 || rect.right > window.innerWidth ? rect.left - 20 : 0,
                          rect.top - window.innerHeight / 3);
        }
        return true;
      }
      at = backwards ? (at === 0 ? -1 : hay.lastIndexOf(needle, at - 1)) : hay.indexOf(needle, at + 1);
    }
    return false;
  }

  function placeCaret() {
    if (!body()) return false;
    if (insideBody(currentRange())) return true;
    var r = document.createRange();
    r.selectNodeContents(body());
    r.collapse(true);
    selectRange(r);
    return true;
  }

  return {
    safeFragment: safeFragment,
    bodyHtml: function () { return body() ? body().innerHTML : ''; },
    // A new body is a new page: it is shown from the top, wherever the last one was scrolled.
    setBodyHtml: function (html) {
      if (!body()) return false;
      body().innerHTML = html;
      window.scrollTo(0, 0);
      // A page shown again while it is edited (Undo, Redo) keeps a caret to type at.
      if (editable()) placeCaret();
      return true;
    },
    jump: jump,
    documentHtml: function () {
      var d = document.doctype, head = '';
      if (d) {
        head = '<!DOCTYPE ' + d.name + (d.publicId ? ' PUBLIC "' + d.publicId + '"' : '') +
               (d.systemId ? (d.publicId ? ' "' : ' SYSTEM "') + d.systemId + '"' : '') + '>\n';
      }
      return head + document.documentElement.outerHTML;
    },
    // The document for saving: the same, declared as UTF-8 in place of any other encoding.
    documentHtmlUtf8: function () {
      var root = document.documentElement.cloneNode(true);
      var metas = root.querySelectorAll('meta[charset], meta[http-equiv]');
      for (var i = 0; i < metas.length; i++) {
        var m = metas[i];
        if (m.hasAttribute('charset') ||
            String(m.getAttribute('http-equiv')).toLowerCase() === 'content-type') {
          m.parentNode.removeChild(m);
        }
      }
      var head = root.querySelector('head');
      if (!head) {
        head = document.createElement('head');
        root.insertBefore(head, root.firstChild);
      }
      var meta = document.createElement('meta');
      meta.setAttribute('charset', 'utf-8');
      head.insertBefore(meta, head.firstChild);
      var d = document.doctype;
      return (d ? '<!DOCTYPE ' + d.name + '>\n' : '') + root.outerHTML;
    },
    setDesignMode: function (on) { document.designMode = on ? 'on' : 'off'; return true; },
    // A page being edited always has a caret: with no selection in the body (a new empty page,
    // a page whose selection was cleared) typed keys would go nowhere. The caret goes to the
    // start of the body; a selection the user made stays.
    placeCaret: placeCaret,
    designMode: function () { return document.designMode === 'on'; },

    exec: function (name, value) {
      var c = own(name);
      if (c) return c.exec(value);
      if (String(name).toLowerCase() === 'inserthtml') return insertHtml(value);
      return document.execCommand(name, false, value);
    },
    enabled: function (name) {
      var c = own(name);
      return c ? c.enabled() : document.queryCommandEnabled(name);
    },
    state: function (name) {
      var c = own(name);
      return c ? c.state() : document.queryCommandState(name);
    },
    value: function (name) {
      var c = own(name);
      return c ? String(c.state()) : String(document.queryCommandValue(name));
    },

    selectionType: selectionType,
    selectedText: function () {
      var r = currentRange();
      return (r && !r.collapsed) ? r.toString() : '';
    },
    selectedHtml: selectedHtml,
    insertHtml: insertHtml,
    collapse: function (to_start) {
      var r = currentRange();
      if (!r) return false;
      r.collapse(to_start);
      selectRange(r);
      return true;
    },
    selectAll: function () {
      if (!body()) return false;
      var r = document.createRange();
      r.selectNodeContents(body());
      selectRange(r);
      return true;
    },
    selectedTag: function () {
      var e = selectedElement();
      return e ? e.tagName.toUpperCase() : '';
    },

    tableCount: function () { return tables().length; },
    caretTable: caretTable,
    rowCount: function (t) { var e = table(t); return e ? e.rows.length : -1; },
    cellCount: function (t, row) {
      var e = table(t);
      return (e && row >= 0 && row < e.rows.length) ? e.rows[row].cells.length : -1;
    },
    appendRow: function (t, cells) {
      var e = table(t);
      if (!e) return false;
      var row = e.insertRow(-1);
      cells.forEach(function (h) { row.insertCell(-1).innerHTML = h; });
      return true;
    },
    deleteLastRow: function (t) {
      var e = table(t);
      if (!e || !e.rows.length) return false;
      e.deleteRow(-1);
      return true;
    },
    appendColumn: function (t, cells) {
      var e = table(t);
      if (!e) return false;
      for (var i = 0; i < e.rows.length; i++) {
        e.rows[i].insertCell(-1).innerHTML = (i < cells.length) ? cells[i] : '&nbsp;';
      }
      return true;
    },
    deleteLastCell: function (t, row) {
      var e = table(t);
      if (!e || row < 0 || row >= e.rows.length || !e.rows[row].cells.length) return false;
      e.rows[row].deleteCell(-1);
      return true;
    },
    cellText: function (t, row, cell) {
      var e = table(t);
      if (!e || row < 0 || row >= e.rows.length) return '';
      var c = e.rows[row].cells[cell];
      return c ? c.innerText : '';
    },

    addStyleSheet: function (rules) {
      var st = document.createElement('style');
      (document.head || document.documentElement).appendChild(st);
      var sheet = st.sheet;
      for (var i = 0; i < rules.length; i++) {
        try {
          var at = sheet.insertRule(rules[i][0] + '{' + rules[i][1] + '}', sheet.cssRules.length);
          // A declaration the browser does not understand leaves an empty rule: refused.
          if (rules[i][1].trim() !== '' && sheet.cssRules[at].style.length === 0) {
            sheet.deleteRule(at);
            return i;
          }
        } catch (e) {
          return i;
        }
      }
      return -1;
    },

    find: find,

    elementRect: function (selector) {
      var e = document.querySelector(selector);
      if (!e) return [];
      var r = e.getBoundingClientRect();
      return [r.left, r.top, r.width, r.height];
    }
  };
})();
