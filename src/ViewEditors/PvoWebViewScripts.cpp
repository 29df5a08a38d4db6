/*
 * Builds the JavaScript texts that PvoWebView runs in its page; most are function bodies that
 * return a string. Most of them are prefixed with one shared helper library, the object Q, whose
 * placeholder is replaced once per run by SessionToken(). Q holds the selection report, the block
 * and range utilities, the page's own copy, cut, paste and drag handling, and the single undo
 * history kept on window.quilleryHistory. Guarded wraps a body so that CallScript can tell a
 * completed call ('K' plus the answer) from a thrown one ('E'). StateReporter is the script Create
 * injects at document end: it installs the page's listeners, starts the history and posts
 * Q.report() to the view's message handler, whose lines StoreSelectionState parses into the
 * caches.
 */
#include "ViewEditors/PvoWebViewScripts.h"

#include "Util/SessionToken.h"

namespace PvoWebViewScripts {

// Name of the script message handler. Create registers it, OnScriptMessage accepts messages under
// it (or under an empty name), and StateReporter splices it unquoted into
// window.webkit.messageHandlers.<name>.postMessage. It must therefore stay a plain JavaScript
// identifier: otherwise the reporter's post throws, the throw is caught, and no report ever
// reaches the cache.
const char* const StateHandlerName = "quilleryState";

namespace {

// Helpers shared by the reporter and the direct queries, so that a value
// reads the same whichever way it reached the cache.
const char* const Helpers = R"JS(
var Q = {
  hex: function (c) {
    if (c === null || c === undefined) { return ''; }
    c = String(c).trim();
    var m = /^rgba?\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*(?:,\s*([\d.]+)\s*)?\)$/i.exec(c);
    if (m) {
      if (m[4] !== undefined && parseFloat(m[4]) === 0) { return ''; }
      return '#' + [m[1], m[2], m[3]].map(function (x) {
        var h = (+x).toString(16).toUpperCase(); return h.length < 2 ? '0' + h : h; }).join('');
    }
    m = /^#([0-9a-f])([0-9a-f])([0-9a-f])$/i.exec(c);
    if (m) { return ('#' + m[1] + m[1] + m[2] + m[2] + m[3] + m[3]).toUpperCase(); }
    if (/^#[0-9a-f]{6}$/i.test(c)) { return c.toUpperCase(); }
    return c;
  },
  font: function (f) {
    if (!f) { return ''; }
    var s = String(f).split(',')[0].trim().replace(/^["']+|["']+$/g, '');
    return /^-webkit-/i.test(s) ? '' : s;
  },
  value: function (n) {
    var v = document.queryCommandValue(n);
    var l = n.toLowerCase();
    if (l === 'forecolor' || l === 'backcolor' || l === 'hilitecolor') { return Q.hex(v); }
    if (l === 'fontname') { return Q.font(v); }
    if (l === 'formatblock') { return v ? String(v).toLowerCase() : ''; }
    return v === null || v === undefined ? '' : String(v);
  },
  report: function () {
    var s = '';
    ['Bold', 'Italic', 'Underline', 'StrikeThrough', 'Subscript', 'Superscript',
     'JustifyLeft', 'JustifyRight', 'JustifyCenter', 'JustifyFull',
     'InsertUnorderedList', 'InsertOrderedList'].forEach(function (n) {
      var on = false;
      try { on = document.queryCommandState(n); } catch (e) {}
      s += 's\t' + n + '\t' + (on ? '1' : '0') + '\n';
    });
    var sel = window.getSelection();
    s += 's\tSelection\t' + (sel && sel.rangeCount > 0 && !sel.isCollapsed ? '1' : '0') + '\n';
    ['FontName', 'FontSize', 'ForeColor', 'BackColor', 'FormatBlock'].forEach(function (n) {
      var v = '';
      try { v = Q.value(n); } catch (e) {}
      s += 'v\t' + n + '\t' + v.replace(/[\t\r\n]/g, ' ') + '\n';
    });
    var h = window.quilleryHistory;
    s += 'v\tHistory\t' + (h ? h.state() : '') + '\n';
    s += 'v\tChanges\t' + (h ? h.count : 0) + '\n';
    return s;
  },
  // The nodes a range covers, in document order: each text of it that
  // holds more than blanks and each element shown in place of text (an
  // image, a break). Text merely touched at an edge of the range (the next
  // paragraph after a triple click) does not count.
  covered: function (r) {
    var nodes = [];
    var root = r.commonAncestorContainer;
    var walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT);
    for (var n = root; n; n = walker.nextNode()) {
      if (!r.intersectsNode(n)) { continue; }
      if (n.nodeType === 3) {
        if (!/\S/.test(n.data)) { continue; }
        if (r.endContainer === n && r.endOffset === 0) { continue; }
        if (r.startContainer === n && r.startOffset === n.data.length) { continue; }
        nodes.push(n);
      } else if (/^(img|br|hr|svg|object|video|audio)$/.test(n.localName)) {
        nodes.push(n);
      }
    }
    return nodes;
  },
  // The innermost blocks that the range covers text of, in document order;
  // a caret gives the block it is in. Text merely touched at an edge of the
  // range (the next paragraph after a triple click) does not count.
  blocks: function (r) {
    var isBlock = function (n) {
      return n.nodeType === 1 && /^(p|h[1-6]|div|pre|address|li|dt|dd|blockquote|td|th|caption)$/.test(n.localName);
    };
    var blockOf = function (n) {
      for (var e = n.nodeType === 1 ? n : n.parentNode; e && e !== document.body; e = e.parentNode) {
        if (isBlock(e)) { return e; }
      }
      return null;
    };
    var found = [];
    var add = function (b) { if (b && found.indexOf(b) < 0) { found.push(b); } };
    if (r.collapsed) { add(blockOf(r.startContainer)); return found; }
    Q.covered(r).forEach(function (n) { add(blockOf(n.nodeType === 3 ? n : n.parentNode)); });
    if (!found.length) { add(blockOf(r.startContainer)); }
    // Only the innermost: a div that holds a selected paragraph is not itself converted.
    return found.filter(function (b) {
      return !found.some(function (o) { return o !== b && b.contains(o); });
    });
  },
  // The blocks a selection takes whole, as a triple click makes it: from
  // the start of a block to the start of the one after the last (or past
  // it), so that no text of a block outside them is covered. Null for any
  // other selection, and when a cell would be among them (a table keeps
  // its cells) or covered text lies outside them.
  wholeBlocks: function (r) {
    if (!r || r.collapsed) { return null; }
    var covered = Q.covered(r);
    var blocks = Q.blocks(r);
    if (!covered.length || !blocks.length) { return null; }
    if (blocks.some(function (b) { return /^(td|th|caption)$/.test(b.localName) || b.contains(r.endContainer); })) {
      return null; }
    if (!covered.every(function (n) { return blocks.some(function (b) { return b.contains(n); }); })) {
      return null; }
    var before = document.createRange();
    before.setStart(blocks[0], 0);
    before.setEnd(r.startContainer, r.startOffset);
    return before.collapsed || !Q.covered(before).length ? blocks : null;
  },
  // Takes the blocks out of the page as one step of the history, and with
  // them each bare container they leave empty, up to a cell or the body; a
  // container with an id, a class or any other attribute stays, empty, as
  // links and rules may name it. The caret goes where the selection ended,
  // the start of the next block, which stays as it was.
  removeBlocks: function (blocks, r) {
    var end = r.cloneRange(); end.collapse(false);
    var h = Q.history(); var change = h.begin();
    Q.dropBlocks(blocks, change);
    var s = window.getSelection(); s.removeAllRanges(); s.addRange(end);
    h.commit(change);
  },
  // The removal of removeBlocks, inside a step the caller has begun.
  dropBlocks: function (blocks, change) {
    var empty = function (e) {
      return !Array.prototype.some.call(e.childNodes, function (c) {
        return c.nodeType === 1 || (c.nodeType === 3 && /\S/.test(c.data)); });
    };
    blocks.forEach(function (b) {
      var parent = b.parentNode; if (!parent) { return; }
      change.touch(parent); change.touch(b);
      parent.removeChild(b);
      while (parent !== document.body && parent.parentNode && empty(parent) && !parent.attributes.length &&
             !/^(td|th|caption|tr|thead|tbody|tfoot|table|body|html)$/.test(parent.localName)) {
        var up = parent.parentNode; change.touch(up); up.removeChild(parent); parent = up;
      }
    });
  },
  // Whether a node shows something: text, or an image or the like.
  shows: function (n) {
    if (n.nodeType === 3) { return /\S/.test(n.data); }
    if (n.nodeType !== 1) { return false; }
    return /^(img|hr|svg|object|video|audio|iframe|embed|math)$/.test(n.localName) || Q.holdsContent(n);
  },
  // Whether the range holds the whole node.
  holdsNode: function (r, n) {
    var whole = document.createRange(); whole.selectNode(n);
    return r.compareBoundaryPoints(Range.START_TO_START, whole) <= 0 &&
           r.compareBoundaryPoints(Range.END_TO_END, whole) >= 0;
  },
  // The marker by which a paste knows the clipboard's markup for the
  // view's own copy of page nodes rather than the engine's rendering. Its
  // content is this run's token, which markup from elsewhere cannot hold.
  copyMark: 'quillery-copy',
  token: '@TOKEN@',
  // The display copy's inert forms of a script's type and of a script
  // link's scheme: storing the chapter makes only these live again.
  inertType: 'text/x-quillery-@TOKEN@-inert',
  inertScheme: 'x-quillery-@TOKEN@-inert:',
  // Whether markup shows anything: text, or an image or the like.
  showsMarkup: function (html) {
    var body = new DOMParser().parseFromString(html, 'text/html').body;
    return !!body && (/\S/.test(body.textContent) ||
                      !!body.querySelector('img,hr,svg,object,video,audio,iframe,embed,math,table,br'));
  },
  // Whether the clipboard's markup is a copy this run's pages made.
  isOwnCopy: function (html) {
    if (!html || html.indexOf(Q.token) < 0) { return false; }
    var d = new DOMParser().parseFromString(html, 'text/html');
    return Array.prototype.some.call(d.getElementsByTagName('meta'), function (m) {
      return m.getAttribute('name') === Q.copyMark && m.getAttribute('content') === Q.token; });
  },
  // What a copy or a cut puts on the clipboard as markup: the selected
  // nodes with their own attributes and nothing else, never the engine's
  // computed style. Whole blocks (a triple click) are those blocks, not the
  // container they stand in; part of a block comes inside bare copies of
  // the inline elements it lies in (bold text pastes bold), without their ids.
  copyMarkup: function (r) {
    var box = document.createElement('div');
    var blocks = Q.wholeBlocks(r);
    if (blocks) {
      // Items and definitions come in a copy of their list, its id left out.
      var list = null;
      blocks.forEach(function (b) {
        var c = b.cloneNode(true);
        if (/^(li|dt|dd)$/.test(b.localName) && b.parentNode && /^(ul|ol|dl)$/.test(b.parentNode.localName)) {
          if (!list || list.source !== b.parentNode) {
            list = { source: b.parentNode, copy: b.parentNode.cloneNode(false) };
            list.copy.removeAttribute('id'); box.appendChild(list.copy); }
          list.copy.appendChild(c); return; }
        list = null; box.appendChild(c); });
    } else {
      var f = r.cloneContents();
      var e = r.commonAncestorContainer; if (e.nodeType !== 1) { e = e.parentNode; }
      for (; e && e.nodeType === 1 && !Q.isBlock(e) && e !== document.documentElement; e = e.parentNode) {
        var c = e.cloneNode(false); c.removeAttribute('id'); c.appendChild(f);
        f = document.createDocumentFragment(); f.appendChild(c);
      }
      // Cells, rows and items taken out of their table or list would stand
      // loose where they go, and the store would move them out of the text:
      // they come in bare copies of what held them, up to the table or list.
      var loose = Array.prototype.some.call(f.childNodes, function (n) {
        return n.nodeType === 1 && /^(td|th|tr|thead|tbody|tfoot|li|dt|dd)$/.test(n.localName); });
      for (var p = r.commonAncestorContainer; loose && p && p.nodeType === 1 &&
           /^(tr|thead|tbody|tfoot|table|ul|ol|dl)$/.test(p.localName); p = p.parentNode) {
        var w = p.cloneNode(false); w.removeAttribute('id'); w.appendChild(f);
        f = document.createDocumentFragment(); f.appendChild(w);
        if (/^(table|ul|ol|dl)$/.test(p.localName)) { break; }
      }
      box.appendChild(f);
    }
    return '<meta name="' + Q.copyMark + '" content="' + Q.token + '"/>' + box.innerHTML;
  },
  // The page's copy and cut: the clipboard gets copyMarkup and the plain
  // text; false (the engine's own copy goes on) without a selection.
  copyOut: function (e) {
    var r = Q.range();
    if (!r || r.collapsed || !e.clipboardData) { return false; }
    e.clipboardData.setData('text/html', Q.copyMarkup(r));
    e.clipboardData.setData('text/plain', window.getSelection().toString());
    e.preventDefault();
    return true;
  },
  cutOut: function (e) {
    if (!Q.copyOut(e)) { return; }
    if (!document.body || !document.body.isContentEditable) { return; }
    var r = Q.range(); var blocks = Q.wholeBlocks(r);
    if (blocks) { Q.removeBlocks(blocks, r); } else { document.execCommand('delete', false, null); }
  },
  // The nodes a paste of the view's own copy gives, in this document.
  copiedNodes: function (html) {
    // The view's copy of an XHTML page is XML; an HTML page's is read as HTML.
    var xml = new DOMParser().parseFromString('<div xmlns="http://www.w3.org/1999/xhtml">' + html + '</div>',
                                              'application/xhtml+xml');
    var root = xml.getElementsByTagNameNS('*', 'parsererror').length
             ? new DOMParser().parseFromString(html, 'text/html').body : xml.documentElement;
    var nodes = [];
    var spaces = { xml: 'http://www.w3.org/XML/1998/namespace', xlink: 'http://www.w3.org/1999/xlink',
                   epub: 'http://www.idpf.org/2007/ops' };
    // Made anew by this document, not imported from the parser's: an
    // imported element would be written with a namespace declaration of its
    // own. Namespace declarations are the document's to write.
    // The page's own copies hold scripts, handlers and script links only in
    // the inert forms the page was shown with; anything live among them is
    // left out or made inert, so nothing live gets into the page (a frame's
    // srcdoc is a live page of its own). A script
    // link is read as the engine reads a URL, blanks and controls dropped.
    var own = function (n) {
      if (n.nodeType === 3) { return document.createTextNode(n.data); }
      if (n.localName === 'script' && n.getAttribute('type') !== Q.inertType) { return null; }
      var e = document.createElementNS(n.namespaceURI, n.localName);
      Array.prototype.forEach.call(n.attributes, function (a) {
        if (a.namespaceURI === 'http://www.w3.org/2000/xmlns/' || /^xmlns(:|$)/.test(a.name)) { return; }
        if (/^on|^srcdoc$/i.test(a.localName || a.name)) { return; }
        var prefix = a.name.indexOf(':') > 0 ? a.name.split(':')[0] : '';
        var ns = a.namespaceURI || (prefix ? spaces[prefix] : null);
        var value = /^javascript:/i.test(a.value.replace(/[\u0000-\u0020]/g, '')) ? Q.inertScheme + a.value : a.value;
        if (ns) { e.setAttributeNS(ns, a.name, value); } else { e.setAttribute(a.name, value); }
      });
      Array.prototype.forEach.call(n.childNodes, function (c) {
        var made = c.nodeType === 1 || c.nodeType === 3 ? own(c) : null;
        if (made) { e.appendChild(made); } });
      return e;
    };
    var take = function (from) {
      Array.prototype.forEach.call(from ? from.childNodes : [], function (n) {
        if (n.nodeType === 1 && /^(meta|script|style|link|title)$/.test(n.localName)) { return; }
        var made = n.nodeType === 1 || n.nodeType === 3 ? own(n) : null;
        if (made) { nodes.push(made); }
      });
    };
    take(root);
    var blank = function (n) { return n.nodeType === 3 && !/\S/.test(n.data); };
    while (nodes.length && blank(nodes[0])) { nodes.shift(); }
    while (nodes.length && blank(nodes[nodes.length - 1])) { nodes.pop(); }
    return nodes;
  },
  // The page's paste: the view's own copy goes in as its nodes (pasteNodes);
  // anything else is the engine's, over whole blocks narrowed to their text.
  pasteIn: function (e) {
    var dt = e.clipboardData; var r = Q.range();
    if (!dt || !r || !document.body || !document.body.isContentEditable) { return; }
    var html = dt.getData('text/html') || '';
    if (!Q.isOwnCopy(html)) {
      // Markup with nothing to show (the engine reads another program's
      // markup with its styles and head taken out) and no text beside it
      // would only take the selection away.
      if (html && !/\S/.test(dt.getData('text/plain') || '') && !Q.showsMarkup(html)) { e.preventDefault(); return; }
      Q.narrowWholeBlocks(); return;
    }
    e.preventDefault();
    // A copy with nothing to put in leaves the selection as it stands.
    var nodes = Q.copiedNodes(html);
    if (nodes.length) { Q.pasteNodes(nodes, r); }
  },
  // Takes the range's contents out for a paste or a drop: within one block
  // as they stand (the spaces beside them kept, an inline element they
  // emptied gone unless it has an id), across blocks by the engine, which
  // joins the two blocks. Answers the place left.
  cutRange: function (r, change) {
    if (r.collapsed) { return r; }
    var blockOf = function (n) {
      for (var e = n.nodeType === 1 ? n : n.parentNode; e; e = e.parentNode) { if (Q.isBlock(e)) { return e; } }
      return null;
    };
    if (blockOf(r.startContainer) !== blockOf(r.endContainer)) {
      var s = window.getSelection(); s.removeAllRanges(); s.addRange(r);
      document.execCommand('delete', false, null);
      return Q.range();
    }
    r.deleteContents();
    var at = r.startContainer; var off = r.startOffset;
    var indexIn = function (n) { return Array.prototype.indexOf.call(n.parentNode.childNodes, n); };
    if (at.nodeType === 3) {
      if (at.data.length) { return r; }
      off = indexIn(at); change.touch(at.parentNode); at = at.parentNode; at.removeChild(at.childNodes[off]);
    }
    while (at !== document.body && at.nodeType === 1 && !Q.isBlock(at) && !at.firstChild && !at.hasAttribute('id') &&
           !/^(img|br|hr)$/.test(at.localName) && at.parentNode) {
      var up = at.parentNode; off = indexIn(at); change.touch(up); up.removeChild(at); at = up;
    }
    var left = document.createRange(); left.setStart(at, off); left.collapse(true);
    return left;
  },
  // Where nodes go at a caret: inline ones right there (a text split in
  // two), blocks between the halves of the paragraph the caret splits
  // (the second half without the id) or beside it when the caret is at its
  // start or end; a container (item, cell, quote) takes them where the
  // caret is. Answers {parent, before}.
  placeFor: function (r, blocks) {
    var parent = r.startContainer; var before = null;
    if (parent.nodeType === 3) {
      var t = parent; var o = r.startOffset; parent = t.parentNode;
      if (o === 0) { before = t; } else if (o >= t.data.length) { before = t.nextSibling; }
      else { before = t.splitText(o); }
    } else { before = parent.childNodes[r.startOffset] || null; }
    if (!blocks) { return { parent: parent, before: before }; }
    var splits = function (e) {
      if (e === document.body || e.nodeType !== 1) { return false; }
      return !Q.isBlock(e) || /^(p|h[1-6]|pre|address)$/.test(e.localName) ||
             (e.localName === 'div' && !Q.holdsBlocks(e));
    };
    while (splits(parent) && parent.parentNode) {
      var any = function (from, to) {
        for (var n = from; n && n !== to; n = n.nextSibling) { if (Q.shows(n)) { return true; } }
        return false;
      };
      var up = parent.parentNode;
      if (!any(parent.firstChild, before)) { before = parent; }
      else if (!any(before, null)) { before = parent.nextSibling; }
      else {
        var half = parent.cloneNode(false); half.removeAttribute('id');
        while (before) { var next = before.nextSibling; half.appendChild(before); before = next; }
        up.insertBefore(half, parent.nextSibling); before = half;
      }
      parent = up;
    }
    return { parent: parent, before: before };
  },
  blockOf: function (n) {
    for (var e = n.nodeType === 1 ? n : n.parentNode; e; e = e.parentNode) {
      if (Q.isBlock(e) || e === document.body) { return e; } }
    return document.body;
  },
  // The text of a place's block, and how far into it the place lies.
  textAround: function (node, offset) {
    var block = Q.blockOf(node); var before = document.createRange();
    before.setStart(block, 0); before.setEnd(node, offset);
    var texts = []; var w = document.createTreeWalker(block, NodeFilter.SHOW_TEXT);
    for (var t = w.nextNode(); t; t = w.nextNode()) { texts.push(t); }
    return { texts: texts, full: texts.map(function (t) { return t.data; }).join(''), at: before.toString().length };
  },
  removeCharAt: function (around, k, change) {
    for (var i = 0; i < around.texts.length; ++i) {
      var t = around.texts[i];
      if (k < t.data.length) { change.touch(t); t.deleteData(k, 1); return; }
      k -= t.data.length;
    }
  },
  // Whether the range starts and ends between words, as a word chosen by a
  // double click does.
  atWordEdges: function (r) {
    var a = Q.textAround(r.startContainer, r.startOffset); var b = Q.textAround(r.endContainer, r.endOffset);
    var text = r.toString();
    return !/^\s/.test(text) && !/\s$/.test(text) && /\S/.test(text) &&
           !/[\p{L}\p{N}]/u.test(a.full.charAt(a.at - 1)) && !/[\p{L}\p{N}]/u.test(b.full.charAt(b.at));
  },
  // Where a word went from between two spaces, one of them goes with it.
  // The engine, joining two blocks, writes the second of the two spaces
  // that meet as a no-break space (`joined`), which goes then.
  tidySpaceAt: function (r, change, joined) {
    var around = Q.textAround(r.startContainer, r.startOffset);
    var before = around.full.charAt(around.at - 1); var after = around.full.charAt(around.at);
    var space = /^[ \t\r\n]$/;
    if (space.test(before) && (space.test(after) || (joined && after === '\u00a0') || !after)) {
      Q.removeCharAt(around, after ? around.at : around.at - 1, change);
    } else if (!before && space.test(after)) { Q.removeCharAt(around, around.at, change); }
  },
  // A word put between two words gets a space on the side that has none.
  spaceAround: function (nodes, change) {
    if (!nodes.length || nodes.some(Q.isBlock)) { return; }
    var first = nodes[0]; var last = nodes[nodes.length - 1];
    var moved = nodes.map(function (n) { return n.textContent; }).join('');
    var word = /[\p{L}\p{N}]/u; var ends = /[\p{L}\p{N}.,;:!?)\]]/u;
    var a = Q.textAround(first.parentNode, Array.prototype.indexOf.call(first.parentNode.childNodes, first));
    if (ends.test(a.full.charAt(a.at - 1)) && word.test(moved.charAt(0))) {
      var s1 = document.createTextNode(' '); change.touch(s1); first.parentNode.insertBefore(s1, first); }
    var b = Q.textAround(last.parentNode, Array.prototype.indexOf.call(last.parentNode.childNodes, last) + 1);
    if (word.test(b.full.charAt(b.at)) && ends.test(moved.charAt(moved.length - 1))) {
      var s2 = document.createTextNode(' '); change.touch(s2); last.parentNode.insertBefore(s2, last.nextSibling); }
  },
  // A press inside the selection may start a drag of it: the selection is
  // kept as it was at the press, for the engine widens it to wherever the
  // pointer first moves before it starts the drag.
  pressAt: function (e) {
    window.quilleryPress = null; window.quilleryDrag = null;
    var r = Q.range();
    if (!r || r.collapsed || e.button !== 0) { return; }
    var inside = Array.prototype.some.call(r.getClientRects(), function (b) {
      return e.clientX >= b.left && e.clientX <= b.right && e.clientY >= b.top && e.clientY <= b.bottom; });
    if (inside) { window.quilleryPress = r.cloneRange(); }
  },
  dragOut: function (e) {
    var r = window.quilleryPress || Q.range(); window.quilleryPress = null; window.quilleryDrag = null;
    if (!r || r.collapsed) { return; }
    var s = window.getSelection(); s.removeAllRanges(); s.addRange(r);
    var drag = { range: r.cloneRange(), html: Q.copyMarkup(r), text: r.toString(), words: Q.atWordEdges(r) };
    window.quilleryDrag = drag;
    if (e.dataTransfer) {
      e.dataTransfer.setData('text/html', drag.html); e.dataTransfer.setData('text/plain', drag.text); }
  },
  // A drop of what was dragged from this page moves exactly that, as one
  // step of the history: the dragged nodes go from where they were (whole
  // blocks as a cut takes them, the block after them kept) to the drop's
  // place, with their ids. A word keeps one plain space on each side.
  // Anything dragged from elsewhere is the engine's to drop.
  dropIn: function (e) {
    var d = window.quilleryDrag; window.quilleryDrag = null;
    if (!d || !document.body || !document.body.isContentEditable) { return; }
    e.preventDefault(); e.stopPropagation();
    if (e.dataTransfer) { e.dataTransfer.dropEffect = 'copy'; }
    var at = document.caretRangeFromPoint(e.clientX, e.clientY);
    var src = d.range;
    if (!at || !document.body.contains(at.startContainer) || src.comparePoint(at.startContainer, at.startOffset) === 0) {
      return; }
    // What goes in is made before anything is taken out, so that nothing
    // is lost if it cannot be made.
    var nodes = Q.copiedNodes(d.html);
    if (!nodes.length) { return; }
    var h = Q.history(); var change = h.begin();
    try {
      var mark = Q.make(document.body, 'span'); change.touch(mark);
      var place = Q.placeFor(at, false); change.touch(place.parent);
      place.parent.insertBefore(mark, place.before);
      var whole = Q.wholeBlocks(src); var left = null;
      if (whole) { Q.dropBlocks(whole, change); }
      else {
        var joined = Q.blockOf(src.startContainer) !== Q.blockOf(src.endContainer);
        left = Q.cutRange(src, change);
        if (d.words && left) { Q.tidySpaceAt(left, change, joined); }
      }
      // Should the engine's removal have taken the drop's place with it,
      // the nodes go back where they came from.
      var here = left ? left.cloneRange() : null;
      if (mark.parentNode) {
        here = document.createRange(); here.setStartBefore(mark); here.collapse(true);
        mark.parentNode.removeChild(mark);
      }
      if (!here) { here = document.createRange(); here.selectNodeContents(document.body); here.collapse(false); }
      nodes = Q.pasteNodes(nodes, here, change);
      if (d.words && !whole) { Q.spaceAround(nodes, change); }
    } finally { h.commit(change); }
  },
  // Bold (or italic) where the selection holds elements that already carry
  // that emphasis by their meaning (strong, em), which the engine's command
  // would take apart into its own element: each run of selected text that
  // does not show the emphasis yet goes into one element of the command,
  // the strong or em among it kept inside, as one step. 'engine' for
  // taking the emphasis off and for every other selection.
  emphasis: function (bold) {
    var wrap = bold ? 'b' : 'i'; var kept = bold ? 'strong' : 'em';
    var r = Q.range(); if (!r || r.collapsed) { return 'engine'; }
    if (document.queryCommandState(bold ? 'bold' : 'italic')) { return 'engine'; }
    if (!Array.prototype.some.call(document.getElementsByTagName(kept), function (k) { return r.intersectsNode(k); })) {
      return 'engine'; }
    var shown = function (e) {
      var cs = window.getComputedStyle(e);
      return bold ? parseInt(cs.fontWeight, 10) >= 600 || cs.fontWeight === 'bold'
                  : cs.fontStyle === 'italic' || cs.fontStyle.indexOf('oblique') === 0;
    };
    r = r.cloneRange(); var h = Q.history(); var change = h.begin();
    var ec = r.endContainer;
    if (ec.nodeType === 3 && r.endOffset > 0 && r.endOffset < ec.data.length) {
      change.touch(ec.parentNode); ec.splitText(r.endOffset); r.setEnd(ec, ec.data.length); }
    var sc = r.startContainer;
    if (sc.nodeType === 3 && r.startOffset > 0 && r.startOffset < sc.data.length) {
      change.touch(sc.parentNode); var t = sc.splitText(r.startOffset); r.setStart(t, 0); }
    var inline = function (e) { return e && e.nodeType === 1 && e !== document.body && !Q.isBlock(e); };
    var tops = [];
    Q.covered(r).forEach(function (n) {
      if (n.nodeType !== 3) { return; }
      var top = n; while (inline(top.parentNode) && Q.holdsNode(r, top.parentNode)) { top = top.parentNode; }
      if (!top.parentNode || shown(top.parentNode) || tops.indexOf(top) >= 0) { return; }
      tops.push(top); });
    var joins = function (n) {
      return (n.nodeType === 3 && !/\S/.test(n.data)) || n.nodeType === 8 || (inline(n) && Q.holdsNode(r, n)); };
    var runs = [];
    tops.forEach(function (n) {
      var run = runs[runs.length - 1];
      if (run) {
        var p = run[run.length - 1].nextSibling; while (p && p !== n && joins(p)) { p = p.nextSibling; }
        if (p === n) { run.push(n); return; } }
      runs.push([n]); });
    var made = [];
    runs.forEach(function (run) {
      var first = run[0]; var last = run[run.length - 1]; var parent = first.parentNode;
      var w = Q.make(parent, wrap); change.touch(parent); change.touch(w); parent.insertBefore(w, first);
      for (var c = first; c;) { var next = c.nextSibling; w.appendChild(c); if (c === last) { break; } c = next; }
      // A bare element of the command's own inside the new one says nothing more.
      Array.prototype.slice.call(w.getElementsByTagName(wrap)).forEach(function (inner) {
        if (inner.attributes.length) { return; } change.touch(inner.parentNode);
        while (inner.firstChild) { inner.parentNode.insertBefore(inner.firstChild, inner); }
        inner.parentNode.removeChild(inner); });
      made.push(w); });
    if (!made.length) { h.commit(change); return '0'; }
    Q.selectAcross(made[0], made[made.length - 1]); h.commit(change); return '1';
  },
  // An id that the page holds already, or that an earlier pasted node took,
  // leaves the pasted copy: the element in the book keeps it.
  freeIds: function (nodes) {
    var taken = {};
    nodes.forEach(function (n) {
      if (n.nodeType !== 1) { return; }
      [n].concat(Array.prototype.slice.call(n.querySelectorAll('[id]'))).forEach(function (e) {
        var id = e.getAttribute('id'); if (id === null) { return; }
        if (taken[id] || document.getElementById(id)) { e.removeAttribute('id'); } else { taken[id] = true; }
      });
    });
  },
  // Puts the nodes over the range as one step of the history: over whole
  // blocks, pasted blocks take their place and inline nodes go into the
  // first of them; elsewhere the selection goes and the nodes go in at
  // the caret. The caret ends after them.
  pasteNodes: function (nodes, r, change) {
    var h = Q.history(); var own = !change; if (own) { change = h.begin(); }
    var blocks = nodes.some(Q.isBlock);
    var whole = Q.wholeBlocks(r);
    var place;
    if (whole) {
      var first = whole[0];
      if (blocks) {
        var mark = Q.make(first, 'span'); change.touch(first.parentNode);
        first.parentNode.insertBefore(mark, first);
        Q.dropBlocks(whole, change);
        place = { parent: mark.parentNode, before: mark };
      } else {
        change.touch(first);
        while (first.firstChild) { first.removeChild(first.firstChild); }
        Q.dropBlocks(whole.slice(1), change);
        place = { parent: first, before: null };
      }
    } else {
      place = Q.placeFor(Q.cutRange(r.cloneRange(), change), blocks);
    }
    Q.freeIds(nodes);
    nodes.forEach(function (n) { change.touch(n); place.parent.insertBefore(n, place.before); });
    if (mark) { mark.parentNode.removeChild(mark); }
    var end = document.createRange();
    var last = nodes[nodes.length - 1];
    if (!last) { end.setStart(place.parent, 0); }
    else if (last.nodeType === 1 && Q.isBlock(last)) { end.selectNodeContents(last); end.collapse(false); }
    else { end.setStartAfter(last); }
    end.collapse(true);
    var s = window.getSelection(); s.removeAllRanges(); s.addRange(end);
    if (own) { h.commit(change); }
    return nodes;
  },
  // Narrows a selection of whole blocks to their text, so that what the
  // engine puts over it lands in the first block and the block after the
  // last is not merged into it.
  withinBlocks: function (blocks, r) {
    var last = blocks[blocks.length - 1];
    var inner = r.cloneRange(); inner.setEnd(last, last.childNodes.length);
    var s = window.getSelection(); s.removeAllRanges(); s.addRange(inner);
  },
  narrowWholeBlocks: function () {
    var r = Q.range(); var blocks = Q.wholeBlocks(r);
    if (blocks) { Q.withinBlocks(blocks, r); }
  },
  inList: function (b) {
    for (var e = b; e && e !== document.body; e = e.parentNode) {
      if (/^(li|ol|ul|dl|dt|dd)$/.test(e.localName)) { return true; }
    }
    return false;
  },
  // Elements that stand on lines of their own; anything else is inline.
  isBlock: function (n) {
    return n.nodeType === 1 && /^(p|h[1-6]|div|pre|address|li|dt|dd|dl|ul|ol|blockquote|table|caption|thead|tbody|tfoot|tr|td|th|hr|form|fieldset|center|noscript|body)$/.test(n.localName);
  },
  holdsBlocks: function (e) {
    for (var c = e.firstElementChild; c; c = c.nextElementSibling) { if (Q.isBlock(c)) { return true; } }
    return false;
  },
  // Text, or something shown in its place (an image, a rule).
  holdsContent: function (e) {
    return /\S/.test(e.textContent) || !!e.querySelector('img, svg, object, video, audio, hr, iframe, embed, math');
  },
  // What a block command works on, in document order: each block the range
  // covers text of that holds no blocks ({block: b}), and each run of loose
  // text and inline elements that a container (the body, an item, a cell, a
  // definition, a quote, a div among blocks) holds ({box: c, run: [nodes]}).
  // A caret gives the one it is in. Text merely touched at an edge of the
  // range (the next paragraph after a triple click) does not count.
  units: function (r) {
    var boxes = /^(body|li|dd|td|th|blockquote|div|form|fieldset|center|noscript)$/;
    var seen = new Map(); var found = [];
    var blank = function (n) {
      return n.nodeType === 8 || (n.nodeType === 3 && !/\S/.test(n.data));
    };
    var whole = function (b) {
      if (!seen.has(b)) { seen.set(b, { block: b }); }
      return seen.get(b);
    };
    var unitOf = function (n) {
      while (n.nodeType === 1 && Q.isBlock(n)) {
        if (/^(hr|table|thead|tbody|tfoot|tr|ul|ol|dl)$/.test(n.localName)) { return null; }
        if (!boxes.test(n.localName) || (n.localName === 'div' && !Q.holdsBlocks(n))) { return whole(n); }
        if (!n.firstChild) { return null; }
        n = n.firstChild;
      }
      var child = n; var e = n.parentNode;
      while (e && e.nodeType === 1 && !Q.isBlock(e)) { child = e; e = e.parentNode; }
      if (!e || e.nodeType !== 1) { return null; }
      if (!boxes.test(e.localName)) {
        // Loose text between a table's rows or a list's items is no unit.
        return /^(table|thead|tbody|tfoot|tr|ul|ol|dl)$/.test(e.localName) ? null : whole(e);
      }
      if (e.localName === 'div' && !Q.holdsBlocks(e)) { return whole(e); }
      if (seen.has(child)) { return seen.get(child); }
      var first = child; var last = child;
      while (first.previousSibling && !Q.isBlock(first.previousSibling)) { first = first.previousSibling; }
      while (last.nextSibling && !Q.isBlock(last.nextSibling)) { last = last.nextSibling; }
      while (first !== last && blank(first)) { first = first.nextSibling; }
      while (last !== first && blank(last)) { last = last.previousSibling; }
      var run = [];
      for (var c = first; ; c = c.nextSibling) { run.push(c); if (c === last) { break; } }
      var u = run.some(function (c) { return c.nodeType === 3 ? /\S/.test(c.data) : c.nodeType === 1; })
              ? { box: e, run: run } : null;
      for (var s = first.previousSibling; s && !Q.isBlock(s); s = s.previousSibling) { seen.set(s, u); }
      for (var t = last.nextSibling; t && !Q.isBlock(t); t = t.nextSibling) { seen.set(t, u); }
      run.forEach(function (c) { seen.set(c, u); });
      return u;
    };
    var taken = new Set();
    var add = function (n) {
      var u = n ? unitOf(n) : null;
      if (u && !taken.has(u)) { taken.add(u); found.push(u); }
    };
    if (r.collapsed) {
      var at = r.startContainer;
      if (at.nodeType === 1) { at = at.childNodes[r.startOffset] || at.childNodes[r.startOffset - 1] || at; }
      add(at); return found;
    }
    Q.covered(r).forEach(function (n) { add(n); });
    if (!found.length) { add(r.startContainer); }
    // A block that holds another unit is not itself converted.
    return found.filter(function (u) {
      return !u.block || !Q.holdsBlocks(u.block) ||
             !found.some(function (o) { return o !== u && u.block.contains(o.block || o.box); });
    });
  },
  // The list item a unit belongs to: the nearest item of a list outside any
  // table cell between them; null when it is in none.
  itemOf: function (u) {
    for (var e = u.block || u.box; e && e !== document.body; e = e.parentNode) {
      if (/^(td|th|caption)$/.test(e.localName)) { return null; }
      if (e.localName === 'li' && e.parentNode && /^(ul|ol)$/.test(e.parentNode.localName)) { return e; }
    }
    return null;
  },
  // Takes the item out of its list to where it stood: the items after it
  // go into a list of their own (the id stays with the first part), and the
  // item becomes a paragraph with its attributes; an item that holds blocks
  // gives them as they are, its loose text in paragraphs. Answers the nodes put in its place.
  unlist: function (item, change) {
    var list = item.parentNode; var parent = list.parentNode;
    change.touch(list); change.touch(parent); change.touch(item);
    var after = null;
    if (item.nextElementSibling) {
      after = list.cloneNode(false); after.removeAttribute('id'); change.touch(after);
      while (item.nextSibling) { after.appendChild(item.nextSibling); } }
    var out = []; var loose = null;
    if (!Q.holdsBlocks(item)) {
      loose = Q.make(item, 'p'); change.touch(loose); Q.copyAttributes(item, loose);
      while (item.firstChild) { loose.appendChild(item.firstChild); }
      out.push(loose);
    } else {
      var first = null;
      while (item.firstChild) {
        var c = item.firstChild;
        if (Q.isBlock(c)) { out.push(c); loose = null; item.removeChild(c); continue; }
        if (!loose) {
          if (c.nodeType !== 1 && !(c.nodeType === 3 && /\S/.test(c.data))) { item.removeChild(c); continue; }
          loose = Q.make(item, 'p'); change.touch(loose); out.push(loose);
          if (!first) { first = loose; Q.copyAttributes(item, loose); } }
        loose.appendChild(c);
      }
      if (!first && item.attributes.length) {
        // Blocks alone: a div keeps the item's id for the links to it.
        var box = Q.make(item, 'div'); change.touch(box); Q.copyAttributes(item, box);
        out.forEach(function (b) { box.appendChild(b); }); out = [box];
      }
    }
    var at = list.nextSibling;
    list.removeChild(item);
    out.forEach(function (n) { parent.insertBefore(n, at); });
    if (after) { parent.insertBefore(after, at); }
    if (!list.firstElementChild && !/\S/.test(list.textContent)) { parent.removeChild(list); }
    return out;
  },
  copyAttributes: function (from, to) {
    Array.prototype.forEach.call(from.attributes, function (a) { to.setAttributeNS(a.namespaceURI, a.name, a.value); });
  },
  // An id held by more than one element stays with the first that holds
  // content (the half of a split paragraph that has its text) and leaves the others.
  uniqueIds: function (root) {
    var all = new Map();
    root.querySelectorAll('[id]').forEach(function (e) {
      var id = e.getAttribute('id'); if (!all.has(id)) { all.set(id, []); } all.get(id).push(e); });
    all.forEach(function (list) {
      if (list.length < 2) { return; }
      var keep = list.filter(Q.holdsContent)[0] || list[0];
      list.forEach(function (e) { if (e !== keep) { e.removeAttribute('id'); } });
    });
  },
  selectAcross: function (first, last) {
    var s = window.getSelection(); var r = document.createRange();
    r.setStart(first, 0); r.setEnd(last, last.childNodes.length);
    s.removeAllRanges(); s.addRange(r);
  },
  make: function (like, name) { return document.createElementNS(like.namespaceURI, name); },
  // One history for every change to the page, in the order the changes
  // came: typing and the engine's commands as well as the view's own block
  // commands. A step is the list of mutations it made, which undo reverses
  // and redo replays on the very same nodes. The engine's own history is
  // never stepped: it does not hold the view's changes, so it would take
  // back the wrong one. Typing runs into one step until the caret moves
  // otherwise or another change comes; the rest are one step each.
  history: function () {
    var h = window.quilleryHistory;
    if (h) { return h; }
    h = window.quilleryHistory = { steps: [], done: 0, count: 0, open: false, typing: false,
                                   typedTo: null, before: null, last: null, depth: 0, held: [] };
    var where = function () {
      var r = Q.range(); return r ? [r.startContainer, r.startOffset, r.endContainer, r.endOffset] : null;
    };
    var same = function (a, b) {
      return !!a && !!b && a[0] === b[0] && a[1] === b[1] && a[2] === b[2] && a[3] === b[3];
    };
    var select = function (at) {
      if (!at || !document.contains(at[0]) || !document.contains(at[2])) { return; }
      try {
        var s = window.getSelection(); var r = document.createRange();
        r.setStart(at[0], at[1]); r.setEnd(at[2], at[3]); s.removeAllRanges(); s.addRange(r);
      } catch (x) {}
    };
    // The engine's declarations for an editable body are not the book's
    // (the page source drops them), so they are no step of the user's.
    var ignored = function (m) {
      return m.type === 'attributes' && m.attributeName === 'style' && m.target === document.body;
    };
    var qualified = function (m) {
      var a = m.attributeNamespace ? m.target.getAttributeNodeNS(m.attributeNamespace, m.attributeName) : null;
      if (a) { return a.name; }
      if (m.attributeNamespace === 'http://www.w3.org/1999/xlink') { return 'xlink:' + m.attributeName; }
      if (m.attributeNamespace === 'http://www.w3.org/XML/1998/namespace') { return 'xml:' + m.attributeName; }
      return m.attributeName;
    };
    var add = function (step, m) {
      if (ignored(m)) { return; }
      // A node's text or attribute goes back to what it was before the
      // step's first change of it: the later values are not needed.
      if (m.type === 'characterData') {
        if (step.texts.indexOf(m.target) >= 0) { return; }
        step.texts.push(m.target);
        step.ops.push({ type: 'text', node: m.target, old: m.oldValue }); return;
      }
      if (m.type === 'attributes') {
        var key = (m.attributeNamespace || '') + ' ' + m.attributeName;
        if (step.attrs.some(function (a) { return a[0] === m.target && a[1] === key; })) { return; }
        step.attrs.push([m.target, key]);
        step.ops.push({ type: 'attr', node: m.target, ns: m.attributeNamespace, name: m.attributeName,
                        qname: qualified(m), old: m.oldValue }); return;
      }
      step.ops.push({ type: 'list', node: m.target, next: m.nextSibling,
                      added: Array.prototype.slice.call(m.addedNodes),
                      removed: Array.prototype.slice.call(m.removedNodes) });
    };
    var setAttr = function (op, value) {
      if (value === null) { op.node.removeAttributeNS(op.ns, op.name); }
      else if (op.ns) { op.node.setAttributeNS(op.ns, op.qname, value); }
      else { op.node.setAttribute(op.name, value); }
    };
    var putChildren = function (op, out, into) {
      out.forEach(function (n) { if (n.parentNode === op.node) { op.node.removeChild(n); } });
      var at = op.next && op.next.parentNode === op.node ? op.next : null;
      into.forEach(function (n) { op.node.insertBefore(n, at); });
    };
    var revert = function (step) {
      for (var i = step.ops.length - 1; i >= 0; --i) {
        var op = step.ops[i];
        try {
          if (op.type === 'text') { op.now = op.node.data; op.node.data = op.old; }
          else if (op.type === 'attr') { op.now = op.node.getAttributeNS(op.ns, op.name); setAttr(op, op.old); }
          else { putChildren(op, op.added, op.removed); }
        } catch (x) {}
      }
    };
    var replay = function (step) {
      step.ops.forEach(function (op) {
        try {
          if (op.type === 'text') { op.node.data = op.now; }
          else if (op.type === 'attr') { setAttr(op, op.now); }
          else { putChildren(op, op.removed, op.added); }
        } catch (x) {}
      });
      // What went into a new element before it joined the page was never
      // seen, and the undo moved some of it back out: the element gets the
      // children it had at the end of the step again.
      step.shapes.forEach(function (shape) {
        try {
          var n = shape[0]; var at = n.firstChild;
          shape[1].forEach(function (c) { if (c === at) { at = at.nextSibling; } else { n.insertBefore(c, at); } });
          while (at) { var next = at.nextSibling; n.removeChild(at); at = next; }
        } catch (x) {}
      });
    };
    var shapesOf = function (step) {
      var shapes = [];
      var walk = function (n) {
        shapes.push([n, Array.prototype.slice.call(n.childNodes)]);
        for (var c = n.firstElementChild; c; c = c.nextElementSibling) { walk(c); }
      };
      step.ops.forEach(function (op) {
        if (op.type !== 'list') { return; }
        op.added.forEach(function (n) { if (n.nodeType === 1 && document.contains(n)) { walk(n); } });
      });
      return shapes;
    };
    // Puts the changes made since the last look into the history: into the
    // open typing step when they are typing that goes on from it.
    // Inside a command's step (begin to commit) nothing is taken: the
    // engine's own input events from within the command (a delete across
    // blocks) would close the step halfway.
    h.take = function (given) {
      if (h.depth) { if (given) { h.held = h.held.concat(given); } return; }
      var found = h.held.concat(given || [], h.watch.takeRecords()); h.held = [];
      var step = null;
      found.forEach(function (m) {
        if (ignored(m)) { return; }
        if (!step) {
          if (h.typing && h.open && h.done === h.steps.length && h.done > 0) {
            step = h.steps[h.done - 1];
          } else {
            // A new change ends what was undone; the oldest go past a bound.
            step = { ops: [], texts: [], attrs: [], shapes: [], from: h.before || h.last };
            h.steps = h.steps.slice(Math.max(0, h.done - 99), h.done);
            h.steps.push(step); h.done = h.steps.length;
          }
        }
        add(step, m);
      });
      if (step) { step.shapes = shapesOf(step); step.to = where(); h.open = h.typing; h.count += 1; }
    };
    // Changes that come without an input event (a script's) are reported
    // as they come, through the reporter's hook.
    h.watch = new MutationObserver(function (found) { h.take(found); if (h.changed) { h.changed(); } });
    h.watch.observe(document, { subtree: true, childList: true, attributes: true, attributeOldValue: true,
                                characterData: true, characterDataOldValue: true });
    var typingKinds = /^(insertText|insertReplacementText|insertCompositionText|insertParagraph|insertLineBreak|delete(Content|Word|SoftLine|HardLine)(Backward|Forward))$/;
    document.addEventListener('beforeinput', function (e) {
      var kind = e.inputType || '';
      if (kind === 'historyUndo' || kind === 'historyRedo') {
        e.preventDefault(); if (!h.depth) { h.step(kind === 'historyUndo'); } return;
      }
      if (h.depth) { return; }
      h.take();
      var at = where(); var typing = typingKinds.test(kind);
      if (!typing || !same(at, h.typedTo)) { h.open = false; }
      h.typing = typing; h.before = at;
    }, true);
    document.addEventListener('input', function () {
      if (h.depth) { return; }
      var typing = h.typing;
      h.take();
      h.typedTo = typing ? where() : null; h.typing = false; h.before = null;
    }, true);
    document.addEventListener('selectionchange', function () { h.last = where(); }, true);
    // Typing the view does in the engine's place: one typing step, which
    // the keys typed next join.
    h.typed = function (run) {
      h.take(); h.open = false; h.typing = true; h.before = where();
      try { run(); } finally { h.take(); h.typedTo = where(); h.typing = false; h.before = null; }
    };
    // "u" when there is a step to undo, "r" when there is one to redo.
    h.state = function () {
      h.take();
      return (h.done > 0 ? 'u' : '') + (h.done < h.steps.length ? 'r' : '');
    };
    // A command of the view's own: begin before it changes the page and
    // commit after, and all it changed is one step. The elements a command
    // touches are only listed, for the command to see whether it did any.
    // A command within a command adds to the outer one's step. A command
    // that failed before its commit leaves no step open past its script.
    h.begin = function () {
      if (!h.depth) {
        h.take(); h.open = false; h.typing = false;
        Promise.resolve().then(function () { if (h.depth) { h.depth = 0; h.take(); } });
      }
      h.depth += 1;
      var change = { from: where(), nodes: [] };
      change.touch = function (n) { if (change.nodes.indexOf(n) < 0) { change.nodes.push(n); } };
      return change;
    };
    h.commit = function (change) {
      h.depth = Math.max(0, h.depth - 1); if (h.depth) { return; }
      h.before = change.from; h.typing = false; h.take(); h.open = false; h.before = null;
    };
    // '1' when the step was taken, '0' when there was none to take.
    h.step = function (undo) {
      h.take(); h.open = false; h.typing = false;
      if (undo ? h.done === 0 : h.done >= h.steps.length) { return '0'; }
      var step = undo ? h.steps[--h.done] : h.steps[h.done++];
      if (undo) { revert(step); } else { replay(step); }
      h.watch.takeRecords();
      select(undo ? step.from : step.to);
      h.last = where(); h.count += 1;
      return '1';
    };
    h.last = where();
    return h;
  },
  range: function () {
    var sel = window.getSelection();
    if (!sel || sel.rangeCount === 0 || !document.documentElement) { return null; }
    var r = sel.getRangeAt(0);
    return document.documentElement.contains(r.commonAncestorContainer) ? r : null;
  }
};
)JS";

// The helpers with this run's token in place: the marks of the display
// copy carry it, and so does the clipboard markup of the page's own copies.
const wxString& HelpersText()
{
    // Built on first use and kept for the program's life. The UTF-8 decoding and the token
    // substitution happen once, and every later script reuses the same text, so every page shown
    // in this run, and every copy it puts on the clipboard, carries the same token. The language
    // initializes a static local once, even if two threads reach it at the same time.
    static const wxString text = [] {
        wxString helpers = wxString::FromUTF8(Helpers);
        // Replace changes every occurrence, not only the first. The token, the inert script type
        // and the inert link scheme all carry the placeholder and must end up with the same value:
        // copiedNodes compares a script's type with inertType, and isOwnCopy compares a meta
        // element's content with token.
        helpers.Replace("@TOKEN@", SessionToken());
        return helpers;
    }();
    // The reference names the static above, so it stays valid for as long as the program runs.
    return text;
}

// Prefixes the helper library to a body. The helpers declare Q with var at the head of the text,
// so inside the function Guarded builds, Q is local to that one call. Every call therefore builds
// a fresh Q, and only state kept on window carries over between calls: the history, the press and
// drag ranges, and the stored body style. A body must not declare a Q of its own.
wxString WithHelpers(const wxString& body)
{
    // Plain concatenation: the body's first statement follows the helper object's closing
    // semicolon directly, so a body may begin with any statement, return included.
    return HelpersText() + body;
}

} // namespace

// Quotes text as a JavaScript double-quoted string literal, so that a command name, value, URL or
// markup from the view becomes data in the script and never ends the literal early. Example: the
// text a"b followed by a newline becomes "a\"b\n", eight characters with the quotes. An empty text
// becomes a pair of quotes.
wxString JsString(const wxString& text)
{
    wxString out = "\"";
    // Iterating a wxString yields whole code points as wxUniChar. A character outside the Basic
    // Multilingual Plane is therefore one step here, and the default branch copies it unchanged.
    for (wxUniChar c : text) {
        // The numeric code point compared below; for example, 0x2028 is the line separator.
        const wxUint32 code = c.GetValue();
        // A quote or a backslash would close the literal or turn its next character into an
        // escape, so both are escaped. Newline, carriage return and tab get their short escapes.
        switch (code) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        // A raw line break inside the literal would stop the script from parsing at all, and the
        // call would fail as a whole rather than return 'E'.
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // Control characters and the two JavaScript line separators would
            // end the literal or the line; write them as escapes.
            if (code < 0x20 || code == 0x2028 || code == 0x2029) {
                out += wxString::Format("\\u%04X", code);
            } else {
                // Everything else goes in as it stands, single quotes and angle brackets included:
                // the literal is double-quoted, so a single quote cannot end it.
                out += c;
            }
        }
    }
    // The closing quote pairs with the one the loop's output began with.
    return out + "\"";
}

// Wraps a body into one expression the engine evaluates to a string: 'K' followed by the body's
// return value as a string, or 'E' when the body threw. CallScript counts only a 'K' answer as
// success and strips that first character. Examples: a body returning '1' gives 'K1'. One
// returning nothing, undefined or null gives 'K', an empty but successful answer. One returning 0
// gives 'K0'. One that throws gives 'E', which CallScript reports as failure.
wxString Guarded(const wxString& body)
{
    // The body runs inside its own function. Its var declarations, the helpers' Q among them, stay
    // local, and its return statement returns from that inner function only.
    return "(function () { try { var r = (function () {" + body +
           "})(); return 'K' + (r === undefined || r === null ? '' : String(r)); }"
           " catch (e) { return 'E'; } })()";
}

// The page's own listeners and history, run once per document as the user script Create adds at
// document end. Unlike the texts passed to CallScript, it is a whole expression, not a body for
// Guarded. All listeners go on the document in the capture phase, so they fire in the order they
// were added. The id mend and the whole-block handler come ahead of the listeners that Q.history()
// adds below. The handler's stopImmediatePropagation keeps the history's beforeinput listener from
// seeing edits the view records itself. Reports go out on selectionchange, input, keyup and
// mouseup, on every change the history takes, and after each Ctrl+Z, Ctrl+Y or Ctrl+Shift+Z step.
wxString StateReporter()
{
    // The window flag makes a second run in the same document return at once, so no listener is
    // added twice. The body's style attribute is stored before any edit, so that PageSource can
    // tell the book's declarations from the engine's; it is null when the body has none or no body
    // exists yet. The helpers are spliced in inside the same closure, so every listener shares
    // that one Q. Ctrl together with Alt or Meta is left to the engine, and Ctrl+Shift+Y is
    // neither undo nor redo.
    return "(function () { if (window.quilleryStateReporter) { return; }"
           " window.quilleryStateReporter = true;"
           " window.quilleryBodyStyle = document.body ? document.body.getAttribute('style') : null;" +
           HelpersText() +
           // Enter splits a block into two that both carry its id: the id
           // stays with the half that holds the block's first text. This
           // listener comes before the history's, so that the mend is part of
           // the Enter's own step and one Undo takes both back.
           " document.addEventListener('input', function (e) {"
           "   if (e.inputType === 'insertParagraph') { try { Q.uniqueIds(document); } catch (x) {} } }, true);"
           // A selection of whole blocks (a triple click) that is cut,
           // deleted or typed over: the engine would pour the next block's
           // text into the first block's element and drop the next block's
           // own, its id with it. The view removes the blocks, or narrows
           // the selection to their text before typing over it. This comes
           // before the history's listener, which the view's step replaces.
           " document.addEventListener('beforeinput', function (e) {"
           "   var kind = e.inputType || '';"
           "   var removing = /^(deleteByCut|delete(Content|Word|SoftLine|HardLine)(Backward|Forward))$/.test(kind);"
           "   var typing = /^(insertText|insertReplacementText|insertParagraph|insertLineBreak)$/.test(kind);"
           // The page's own Ctrl+B and Ctrl+I keep strong and em as the ribbon's commands do.
           "   if (kind === 'formatBold' || kind === 'formatItalic') {"
           "     if (Q.emphasis(kind === 'formatBold') !== 'engine') { e.preventDefault(); e.stopImmediatePropagation(); }"
           "     return; }"
           "   if (!removing && !typing) { return; }"
           "   var r = Q.range(); var blocks = Q.wholeBlocks(r);"
           "   if (!blocks) { return; }"
           "   e.preventDefault(); e.stopImmediatePropagation();"
           "   if (removing) { Q.removeBlocks(blocks, r); return; }"
           "   var text = e.data !== null && e.data !== undefined ? e.data"
           "              : (e.dataTransfer ? e.dataTransfer.getData('text/plain') : '');"
           "   Q.history().typed(function () {"
           "     Q.withinBlocks(blocks, r);"
           "     if (/^insert(Paragraph|LineBreak)$/.test(kind)) { document.execCommand(kind, false, null); }"
           "     else { document.execCommand('insertText', false, text); } });"
           " }, true);"
           // The clipboard gets the selected nodes as the page holds them and
           // a paste of them puts those nodes in, so that the engine's
           // rendering of a copy (its computed style, the empty blocks around
           // a paragraph) never reaches the chapter.
           " document.addEventListener('copy', function (e) { try { Q.copyOut(e); } catch (x) {} }, true);"
           " document.addEventListener('cut', function (e) { try { Q.cutOut(e); } catch (x) {} }, true);"
           " document.addEventListener('paste', function (e) { try { Q.pasteIn(e); } catch (x) {} }, true);"
           // A drag within the page moves the selection as it was at the press.
           " document.addEventListener('mousedown', function (e) { try { Q.pressAt(e); } catch (x) {} }, true);"
           " document.addEventListener('dragstart', function (e) { try { Q.dragOut(e); } catch (x) {} }, true);"
           " document.addEventListener('drop', function (e) { try { Q.dropIn(e); } catch (x) {} }, true);"
           " document.addEventListener('dragend', function () { window.quilleryDrag = null; }, true);"
           // Pointer motion the engine still takes for a mouse move once the
           // drag has begun would widen the selection again, and the engine
           // refuses a drop onto its own selection.
           " document.addEventListener('mousemove', function (e) {"
           "   if (window.quilleryDrag && (e.buttons & 1)) { e.preventDefault(); } }, true);"
           // Watching starts before the page's first edit, ahead of the
           // reports below, so that each report knows the edit it follows.
           " Q.history();"
           " var post = function () { try { window.webkit.messageHandlers." +
           StateHandlerName + ".postMessage(Q.report()); } catch (e) {} };"
           " Q.history().changed = post;"
           " ['selectionchange', 'input', 'keyup', 'mouseup'].forEach(function (t) {"
           " document.addEventListener(t, post, true); });"
           // The engine binds no key to its history here: the page takes
           // Ctrl+Z for undo and Ctrl+Y or Ctrl+Shift+Z for redo, stepping
           // the page's history as the ribbon's buttons do.
           " document.addEventListener('keydown', function (e) {"
           "   if (!e.ctrlKey || e.altKey || e.metaKey) { return; }"
           "   var k = String(e.key || '').toLowerCase();"
           "   var undo = k === 'z' && !e.shiftKey; var redo = (k === 'z' && e.shiftKey) || (k === 'y' && !e.shiftKey);"
           "   if (!undo && !redo) { return; }"
           "   e.preventDefault();"
           "   Q.history().step(undo);"
           "   post(); }, true); })();";
}

// The same report the page posts on its own, read on demand by RefreshSelectionState. Each entry
// is one line of kind, name and answer split by tabs. Tabs and line breaks inside a value become
// spaces, so StoreSelectionState's three-field check holds. Its History entry ('u', 'r', both or
// empty) is what CanUndo and CanRedo read. Reading it first takes any pending page changes into
// the history. The report reads window.quilleryHistory directly, so it never creates a history.
wxString StateReport() { return WithHelpers("return Q.report();"); }

// Undoes or redoes one step of the page's own history and answers '1' when a step was taken, '0'
// at either end. The engine's history is never stepped. If no history exists yet, Q.history()
// creates an empty one, which has nothing to step and answers '0'.
wxString HistoryStep(bool undo)
{
    // The bool becomes the literal true or false in the call. The step then selects the range
    // recorded for it: the place before the change on undo, the place after it on redo.
    return WithHelpers(wxString("return Q.history().step(") + (undo ? "true" : "false") + ");");
}

// Works on a deep copy of the document element, so the ids and styles changed here never touch the
// page on show. The body style stored by StateReporter decides which engine declarations go: each
// of the three properties is removed unless its name occurs in the stored text. Example: a body
// loaded with style="color: red", to which the engine added overflow-wrap, is stored with its
// colour only. A body loaded without a style loses the attribute once it is empty. Without the
// reporter the stored value is undefined, and nothing is stripped.
wxString PageSource()
{
    // An editable page gets wrapping and space-keeping declarations on its
    // body from the engine; they are not the book's, so the copy drops those
    // the body did not have when the page was loaded.
    // An id held twice (a copied block, an old split) is kept once, so that
    // the stored chapter names each place once.
    return WithHelpers("var root = document.documentElement; if (!root) { return ''; }"
           " var copy = root.cloneNode(true); Q.uniqueIds(copy);"
           " var body = copy.getElementsByTagName('body')[0];"
           " if (body && window.quilleryBodyStyle !== undefined) {"
           "   var had = window.quilleryBodyStyle || '';"
           "   ['overflow-wrap', '-webkit-nbsp-mode', 'line-break'].forEach(function (p) {"
           "     if (had.indexOf(p) < 0) { body.style.removeProperty(p); } });"
           "   if (!body.getAttribute('style')) { body.removeAttribute('style'); } }"
           " return copy.outerHTML;");
}

// Needs no helpers: it only counts parsererror elements in any namespace. It answers '1' whichever
// namespace the engine gives that element, and '0' for a page without one, an HTML page included.
wxString HasParserError()
{
    // The engine's XML parser puts this element into the page it could not
    // parse: its message, then the part of the page before the first error.
    return "return document.getElementsByTagNameNS('*', 'parsererror').length > 0 ? '1' : '0';";
}

// The body's text as innerText renders it, which follows layout and CSS: text that is not
// displayed is left out. A document without a body gives an empty answer, but the call still
// succeeds.
wxString PageText() { return "return document.body ? document.body.innerText : '';"; }

// Reads the selection directly, without Q.range, and answers '1' only for a range that is not
// collapsed. Q.report's cached Selection entry applies the same test, so CanCopy's cache read and
// this live query agree on the same selection.
wxString HasSelection()
{
    return "var s = window.getSelection(); return s && s.rangeCount > 0 && !s.isCollapsed ? '1' : '0';";
}

// The selection's text as the engine serializes it. No selection, or an empty one, gives an empty
// but successful answer; WrapSelection takes that as no text and uses the value in its place.
wxString SelectedText() { return "var s = window.getSelection(); return s ? s.toString() : '';"; }

// The markup of the range's cloned contents, serialized through a div. Unlike copyMarkup, it adds
// neither the inline elements around a partial selection nor the list or table around loose cells,
// so a word inside bold text comes without its b. Q.range gives null when there is no selection or
// its range lies outside the document element, and the answer is then empty.
wxString SelectedSource()
{
    return WithHelpers("var r = Q.range(); if (!r) { return ''; }"
                       " var box = document.createElement('div'); box.appendChild(r.cloneContents());"
                       " return box.innerHTML;");
}

// Answers '1' whenever it runs, whether or not there was a selection to clear; ClearSelection in
// the view ignores the answer.
wxString ClearSelection() { return "var s = window.getSelection(); if (s) { s.removeAllRanges(); } return '1';"; }

// Whole blocks, as a triple click selects them, go through removeBlocks. That makes one history
// step, removes the bare containers they leave empty, and puts the caret at the start of the
// following block, which keeps its element and id. Any other selection goes to the engine's
// delete, whose own result gives '1' or '0'. Q.wholeBlocks answers null for no range, so no
// selection reaches the engine's branch.
wxString DeleteSelection()
{
    // Whole blocks go as the user's own Delete takes them.
    return WithHelpers("var r = Q.range(); var blocks = Q.wholeBlocks(r);"
                       " if (blocks) { Q.removeBlocks(blocks, r); return '1'; }"
                       " return document.execCommand('delete', false, null) ? '1' : '0';");
}

// The command name is quoted by JsString, so a name holding a quote stays one string argument. An
// unknown name either gives '0' or throws, and both read as false in IsCommandEnabled.
wxString CommandEnabled(const wxString& command)
{
    return "return document.queryCommandEnabled(" + JsString(command) + ") ? '1' : '0';";
}

// Runs document.execCommand with the user-interface flag false, so the engine opens no dialog of
// its own. Without a value the third argument is null; with one, it is the value quoted by
// JsString, even an empty value. Example: ExecCommand("ForeColor", "#FF0000", true) builds a call
// with "ForeColor", false and "#FF0000". The answer is '1' only when the engine reports that it
// carried the command out.
wxString ExecCommand(const wxString& command, const wxString& value, bool withValue)
{
    return "return document.execCommand(" + JsString(command) + ", false, " +
           (withValue ? JsString(value) : wxString("null")) + ") ? '1' : '0';";
}

// Q.range is null with no selection or with one outside the document element, so the engine's
// insertHTML runs only at a place the user chose. The markup is quoted by JsString and then parsed
// by the engine, which may rewrite what surrounds it, as WrapSelectedText's comment describes for
// the spaces beside it.
wxString InsertHtmlAtSelection(const wxString& markup)
{
    // Only a selection inside this page may be replaced: with none, the
    // engine would insert at a place the user never chose.
    return WithHelpers("if (!Q.range()) { return '0'; }"
                       " return document.execCommand('insertHTML', false, " + JsString(markup) +
                       ") ? '1' : '0';");
}

// A collapsed range at the body's offset 0 is set, then Q.range is asked again. If the engine
// refused or dropped that selection, the call answers '0' rather than insert at some other place.
// With a selection already present, nothing is moved and the markup replaces it.
wxString InsertHtmlAtSelectionOrBodyStart(const wxString& markup)
{
    // A page the user has not clicked into holds no selection: the markup
    // goes where a freshly opened page has its caret, the first place at the
    // start of the body that takes text (the engine settles the range there).
    return WithHelpers("var r = Q.range();"
                       " if (!r) {"
                       "   if (!document.body) { return '0'; }"
                       "   var s = window.getSelection(); var start = document.createRange();"
                       "   start.setStart(document.body, 0); start.collapse(true);"
                       "   s.removeAllRanges(); s.addRange(start);"
                       "   if (!Q.range()) { return '0'; }"
                       " }"
                       " return document.execCommand('insertHTML', false, " + JsString(markup) +
                       ") ? '1' : '0';");
}

// Answers '1' when the cloned contents hold an element at any depth, or when the range lies wholly
// inside an inline element. It answers '0' for a caret, for no selection, and for plain text whose
// nearest element ancestor is a block. Example: a word inside b in a paragraph clones to text
// alone, but the walk reaches b, an inline element, so InsertLink uses createLink. The same word
// in a bare p reaches p first, so WrapSelection wraps its text. Text directly in the body gives
// '0', since the walk stops below the body.
wxString SelectionHasMarkup()
{
    // Text inside bold or any other inline element of its block counts: its
    // own text alone would leave that element out of the link.
    return WithHelpers("var r = Q.range(); if (!r || r.collapsed) { return '0'; }"
                       " var f = r.cloneContents();"
                       " for (var n = f.firstChild; n; n = n.nextSibling) { if (n.nodeType === 1) { return '1'; } }"
                       " if (f.querySelector && f.querySelector('*')) { return '1'; }"
                       " for (var e = r.commonAncestorContainer; e && e !== document.body; e = e.parentNode) {"
                       "   if (e.nodeType === 1) { return Q.isBlock(e) ? '0' : '1'; } }"
                       " return '0';");
}

wxString CreateLink(const wxString& url)
{
    // The URL is quoted by JsString and passed to the engine's createLink, which keeps the
    // selected inline elements inside the new link. The answer is '0' without a selection inside
    // the document, or when the engine refuses.
    return WithHelpers("if (!Q.range()) { return '0'; }"
                       " return document.execCommand('createLink', false, " + JsString(url) + ") ? '1' : '0';");
}

// The element name, the attribute name and the value are each quoted by JsString. The element is
// made in the body's namespace, so in an XHTML page it is an XHTML element. Its only child is the
// selection's plain text, never its markup. pasteNodes puts it in as one history step, with the
// caret after it; over whole blocks an inline element such as a goes into the emptied first block.
// A caret or an empty text answers '0', and WrapSelection then inserts escaped markup through
// InsertHtml.
wxString WrapSelectedText(const wxString& element, const wxString& attribute, const wxString& value)
{
    // The selection's text goes into the element where it stood, and the
    // text beside it stays as it was: the engine's insertion of the same
    // markup turns the plain spaces beside it into non-breaking ones.
    return WithHelpers("var r = Q.range(); if (!r || r.collapsed || !document.body) { return '0'; }"
                       " var text = window.getSelection().toString(); if (!text) { return '0'; }"
                       " var e = Q.make(document.body, " + JsString(element) + ");"
                       " e.setAttribute(" + JsString(attribute) + ", " + JsString(value) + ");"
                       " e.appendChild(document.createTextNode(text));"
                       " Q.pasteNodes([e], r); return '1';");
}

wxString Emphasis(const wxString& command)
{
    // Any command other than bold, case aside, builds the italic form, so the view may call this
    // only for Bold and Italic, as RunCommand does. The answer is '1' when the page wrapped text
    // and '0' when there was nothing to wrap. 'engine' means the engine's own command should run,
    // which RunBlockScript then does.
    return WithHelpers(wxString("return Q.emphasis(") + (command.Lower() == "bold" ? "true" : "false") + ");");
}

// The level is written into the tag by wxString::Format, so the script text must hold no other %
// sign; the view's FormatHeading admits only 1 to 6. The units come from Q.units. A dt or caption
// is skipped, and a block already of this level is counted but left alone. A loose run is wrapped
// inside its container, and any other block is replaced by a heading that takes its attributes and
// children. The step is committed only when something was touched; otherwise the microtask queued
// by begin closes it. The answer is '1' when any unit became or already was such a heading, with
// the selection across them.
wxString FormatHeading(int level)
{
    // Each block is replaced where it stands by a heading that takes its
    // attributes (id, class, ...) and its children as they are, inside a
    // list item, a cell or a definition as well; the loose text of such a
    // container gets a heading around it inside the container, which stays.
    // Done by the view, not the engine's block command, so that the change
    // is one step of the view's record whatever the number of blocks.
    return WithHelpers(wxString::Format(
        "var r = Q.range(); if (!r) { return '0'; }"
        " var tag = 'h%d'; var made = []; var h = Q.history(); var change = h.begin();"
        " Q.units(r).forEach(function (u) {"
        "   var b = u.block;"
        "   if (b && /^(dt|caption)$/.test(b.localName)) { return; }"
        "   if (b && b.localName === tag) { made.push(b); return; }"
        "   var head = Q.make(b || u.box, tag); change.touch(head);"
        "   if (!b) {"
        "     change.touch(u.box); u.box.insertBefore(head, u.run[0]);"
        "     u.run.forEach(function (c) { head.appendChild(c); }); made.push(head); return; }"
        "   change.touch(b.parentNode); change.touch(b);"
        "   Q.copyAttributes(b, head);"
        "   while (b.firstChild) { head.appendChild(b.firstChild); }"
        "   b.parentNode.replaceChild(head, b); made.push(head); });"
        " if (!made.length) { return '0'; }"
        " Q.selectAcross(made[0], made[made.length - 1]);"
        " if (change.nodes.length) { h.commit(change); } return '1';",
        level));
}

// A unit inside a cell is kept only when that cell's table contains the selection's common
// ancestor, so a selection spanning a whole table leaves its cells alone. When every unit already
// lies in an item of a list of this kind, each item is taken out once by Q.unlist. Otherwise,
// lists of the other kind are renamed in place, and every other unit becomes an li. A new li joins
// the previous new list only when that list is its first node's previous sibling, blanks and
// comments aside. Example: three sibling paragraphs become one list, but a table between them
// starts a second list. The backslash is doubled so that the JavaScript receives \S.
wxString MakeList(const wxString& listName)
{
    // Each selected block becomes one item of a list put where the first of
    // its run of sibling blocks stood; the item takes the block's attributes
    // (its id above all: other chapters link to it) and children, and the
    // block goes. The loose text of a container becomes an item inside it.
    // A cell's blocks are taken only when the selection lies in its table
    // (each cell then gets lists of its own): across a table the lists are
    // made around it and the table stays whole.
    // When every selected block is in a list of this kind already, the
    // command takes those items out of their lists again; a list of the
    // other kind is changed into this kind.
    return WithHelpers(
        "var r = Q.range(); if (!r) { return '0'; }"
        " var name = " + JsString(listName) + ";"
        " var units = Q.units(r).filter(function (u) {"
        "   var e = u.block || u.box;"
        "   if (/^(dt|caption)$/.test(e.localName)) { return false; }"
        "   for (; e && e !== document.body; e = e.parentNode) {"
        "     if (/^(td|th)$/.test(e.localName)) {"
        "       for (var t = e; t && t.localName !== 'table'; t = t.parentNode) {}"
        "       return (t || e).contains(r.commonAncestorContainer); } }"
        "   return true; });"
        " if (!units.length) { return '0'; }"
        " var items = units.map(Q.itemOf);"
        " var h = Q.history(); var change = h.begin(); var made = [];"
        " if (items.every(function (it) { return it && it.parentNode.localName === name; })) {"
        "   items.filter(function (it, i) { return items.indexOf(it) === i; }).forEach(function (it) {"
        "     made = made.concat(Q.unlist(it, change)); });"
        " } else {"
        "   var lists = [];"
        "   items.forEach(function (it) {"
        "     if (it && it.parentNode.localName !== name && lists.indexOf(it.parentNode) < 0) { lists.push(it.parentNode); } });"
        "   lists.forEach(function (old) {"
        "     var fresh = Q.make(old, name); change.touch(fresh); change.touch(old.parentNode); change.touch(old);"
        "     Q.copyAttributes(old, fresh);"
        "     while (old.firstChild) { fresh.appendChild(old.firstChild); }"
        "     old.parentNode.replaceChild(fresh, old); });"
        "   var list = null;"
        "   units.forEach(function (u, i) {"
        "     if (items[i]) { made.push(items[i]); return; }"
        "     var b = u.block; var parent = b ? b.parentNode : u.box; var first = b || u.run[0];"
        "     change.touch(parent); if (b) { change.touch(b); }"
        "     var prev = first.previousSibling;"
        "     while (prev && (prev.nodeType === 8 || (prev.nodeType === 3 && !/\\S/.test(prev.data)))) { prev = prev.previousSibling; }"
        "     if (!list || list.parentNode !== parent || prev !== list) {"
        "       list = Q.make(parent, name); change.touch(list); parent.insertBefore(list, first); }"
        "     var li = Q.make(parent, 'li'); change.touch(li);"
        "     if (b) {"
        "       Q.copyAttributes(b, li);"
        "       while (b.firstChild) { li.appendChild(b.firstChild); }"
        "       parent.removeChild(b);"
        "     } else { u.run.forEach(function (c) { li.appendChild(c); }); }"
        "     list.appendChild(li); made.push(li); });"
        " }"
        " if (!made.length) { return '0'; }"
        " Q.selectAcross(made[0], made[made.length - 1]); h.commit(change); return '1';");
}

// A block inside a list, or a cell or caption, sends the whole command to the engine's Indent
// through the 'engine' answer. Otherwise a block joins the current blockquote when it is that
// quote's next element sibling, which it becomes once the block before it has moved in. Example:
// sibling paragraphs p1 and p2 get one quote, inserted before p1. A block under another parent, or
// one after an unselected block, starts a new quote. The quote's fixed style gives a 40px left
// margin with no border or padding. Every selected block moves, so any non-empty set of blocks
// answers '1'.
wxString Indent()
{
    // A blockquote around each run of selected sibling blocks, inside their
    // own parent: no ancestor is split, so the block stays in its container.
    // Within a list the engine nests the items as lists do; a cell's own
    // text is the engine's too, as a quote cannot stand in a row.
    return WithHelpers(
        "var r = Q.range(); if (!r) { return '0'; }"
        " var blocks = Q.blocks(r); if (!blocks.length) { return '0'; }"
        " if (blocks.some(function (b) { return Q.inList(b) || /^(td|th|caption)$/.test(b.localName); })) {"
        "   return 'engine'; }"
        " var h = Q.history(); var change = h.begin();"
        " var quote = null; var moved = [];"
        " blocks.forEach(function (b) {"
        "   change.touch(b.parentNode);"
        "   if (!quote || quote.nextElementSibling !== b) {"
        "     quote = Q.make(b, 'blockquote'); change.touch(quote);"
        "     quote.setAttribute('style', 'margin: 0 0 0 40px; border: none; padding: 0px;');"
        "     b.parentNode.insertBefore(quote, b); }"
        "   quote.appendChild(b); moved.push(b); });"
        " Q.selectAcross(moved[0], moved[moved.length - 1]); h.commit(change); return '1';");
}

// Blocks whose parent is not a blockquote are skipped, and if none moved the answer is '0'.
// Example: a quote holds p1, p2 and p3, and p1 and p2 are selected. p1 leaves, p2 and p3 go into a
// copy of the quote without its id, and the emptied original goes. Then p2 leaves that copy, p3
// goes into a second copy, and the first copy goes. The result is p1, p2 and a quote holding p3. A
// split happens only when an element follows the block. Lists and cells go to the engine, as in
// Indent.
wxString Outdent()
{
    // The inverse of Indent: each selected block whose parent is a
    // blockquote moves out of it to where it stood, the quote split around
    // it when it holds other blocks, and a quote left empty goes.
    return WithHelpers(
        "var r = Q.range(); if (!r) { return '0'; }"
        " var blocks = Q.blocks(r); if (!blocks.length) { return '0'; }"
        " if (blocks.some(function (b) { return Q.inList(b) || /^(td|th|caption)$/.test(b.localName); })) {"
        "   return 'engine'; }"
        " var h = Q.history(); var change = h.begin();"
        " var moved = [];"
        " blocks.forEach(function (b) {"
        "   var quote = b.parentNode;"
        "   if (!quote || quote.localName !== 'blockquote' || quote === document.body) { return; }"
        "   change.touch(quote); change.touch(quote.parentNode);"
        "   var after = null;"
        "   if (b.nextElementSibling) {"
        // The second half of a split quote is a new element: an id stays
        // with the first, or the page would hold it twice.
        "     after = quote.cloneNode(false); after.removeAttribute('id'); change.touch(after);"
        "     while (b.nextSibling) { after.appendChild(b.nextSibling); } }"
        "   quote.parentNode.insertBefore(b, quote.nextSibling);"
        "   if (after) { b.parentNode.insertBefore(after, b.nextSibling); }"
        "   if (!quote.firstElementChild && !/\\S/.test(quote.textContent)) { quote.parentNode.removeChild(quote); }"
        "   moved.push(b); });"
        " if (!moved.length) { return '0'; }"
        " Q.selectAcross(moved[0], moved[moved.length - 1]); h.commit(change); return '1';");
}

// The points go in through wxString::Format, so the script may hold no other % sign; any int is
// written as it stands, so 0 gives 0pt. With styleWithCSS off, the engine writes font elements
// carrying a size attribute, which the script can then find. The range is read again after the
// command, so that the intersection test uses the selection as the engine left it. Each size-7
// font touching the range loses its size attribute. A font with no other attribute is replaced by
// a span holding its children; otherwise a span goes inside it, so a face or a colour stays.
// Example: 12 gives a span with font-size 12pt.
wxString FontSizeInPoints(int points)
{
    // The engine's size command knows only the seven HTML sizes: apply the
    // largest, then turn the sizes inside the selection into CSS point sizes;
    // a face or colour on the same element stays. A caret alone would only
    // change the typing style, which no point size can follow.
    return WithHelpers(wxString::Format(
        "var r = Q.range(); if (!r || r.collapsed) { return '0'; }"
        " document.execCommand('styleWithCSS', false, false);"
        " if (!document.execCommand('fontSize', false, '7')) { return '0'; }"
        " r = Q.range(); if (!r) { return '0'; }"
        " var hits = [];"
        " document.querySelectorAll('font[size=\"7\"]').forEach(function (f) {"
        "   if (r.intersectsNode(f)) { hits.push(f); } });"
        " hits.forEach(function (f) {"
        "   var span = document.createElementNS(f.namespaceURI, 'span');"
        "   span.style.fontSize = '%dpt';"
        "   while (f.firstChild) { span.appendChild(f.firstChild); }"
        "   f.removeAttribute('size');"
        "   if (f.attributes.length === 0) { f.parentNode.replaceChild(span, f); } else { f.appendChild(span); }"
        " });"
        " return '1';",
        points));
}

wxString SetDocumentColour(const char* which, const wxString& colour)
{
    // The part name is joined in unquoted to form document.bgColor or document.fgColor, so it must
    // be one of the two literals the view passes, "bg" or "fg". The colour is quoted by JsString
    // and interpreted by the engine. The answer is '0' only for a document without a body.
    return wxString("if (!document.body) { return '0'; } document.") + which +
           "Color = " + JsString(colour) + "; return '1';";
}

wxString GetDocumentColour(const char* which)
{
    // Reads the same property and normalizes it with Q.hex. rgb(255, 0, 0) becomes #FF0000, #abc
    // becomes #AABBCC, and a colour with zero alpha becomes empty. Any other text, such as a
    // colour name, comes back as the engine gives it. An unset colour reads as an empty string,
    // which Q.hex returns unchanged.
    return WithHelpers(wxString("return document.body ? Q.hex(document.") + which + "Color) : '';");
}

} // namespace PvoWebViewScripts
