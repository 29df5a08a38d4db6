#include "ViewEditors/PvoWebViewScripts.h"

namespace PvoWebViewScripts {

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
    var empty = function (e) {
      return !Array.prototype.some.call(e.childNodes, function (c) {
        return c.nodeType === 1 || (c.nodeType === 3 && /\S/.test(c.data)); });
    };
    blocks.forEach(function (b) {
      var parent = b.parentNode; change.touch(parent); change.touch(b);
      parent.removeChild(b);
      while (parent !== document.body && parent.parentNode && empty(parent) && !parent.attributes.length &&
             !/^(td|th|caption|tr|thead|tbody|tfoot|table|body|html)$/.test(parent.localName)) {
        var up = parent.parentNode; change.touch(up); up.removeChild(parent); parent = up;
      }
    });
    var s = window.getSelection(); s.removeAllRanges(); s.addRange(end);
    h.commit(change);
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
                                   typedTo: null, before: null, last: null };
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
    h.take = function (given) {
      var found = (given || []).concat(h.watch.takeRecords());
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
        e.preventDefault(); h.step(kind === 'historyUndo'); return;
      }
      h.take();
      var at = where(); var typing = typingKinds.test(kind);
      if (!typing || !same(at, h.typedTo)) { h.open = false; }
      h.typing = typing; h.before = at;
    }, true);
    document.addEventListener('input', function () {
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
    h.begin = function () {
      h.take(); h.open = false; h.typing = false;
      var change = { from: where(), nodes: [] };
      change.touch = function (n) { if (change.nodes.indexOf(n) < 0) { change.nodes.push(n); } };
      return change;
    };
    h.commit = function (change) {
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

wxString WithHelpers(const wxString& body)
{
    return wxString::FromUTF8(Helpers) + body;
}

} // namespace

wxString JsString(const wxString& text)
{
    wxString out = "\"";
    for (wxUniChar c : text) {
        const wxUint32 code = c.GetValue();
        switch (code) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // Control characters and the two JavaScript line separators would
            // end the literal or the line; write them as escapes.
            if (code < 0x20 || code == 0x2028 || code == 0x2029) {
                out += wxString::Format("\\u%04X", code);
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

wxString Guarded(const wxString& body)
{
    return "(function () { try { var r = (function () {" + body +
           "})(); return 'K' + (r === undefined || r === null ? '' : String(r)); }"
           " catch (e) { return 'E'; } })()";
}

wxString StateReporter()
{
    return "(function () { if (window.quilleryStateReporter) { return; }"
           " window.quilleryStateReporter = true;"
           " window.quilleryBodyStyle = document.body ? document.body.getAttribute('style') : null;" +
           wxString::FromUTF8(Helpers) +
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
           // A paste over whole blocks goes into the first of them, as
           // typing does; the engine would merge the next block into it.
           "   if (k === 'v') { Q.narrowWholeBlocks(); return; }"
           "   var undo = k === 'z' && !e.shiftKey; var redo = (k === 'z' && e.shiftKey) || (k === 'y' && !e.shiftKey);"
           "   if (!undo && !redo) { return; }"
           "   e.preventDefault();"
           "   Q.history().step(undo);"
           "   post(); }, true); })();";
}

wxString StateReport() { return WithHelpers("return Q.report();"); }

wxString HistoryStep(bool undo)
{
    return WithHelpers(wxString("return Q.history().step(") + (undo ? "true" : "false") + ");");
}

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

wxString HasParserError()
{
    // The engine's XML parser puts this element into the page it could not
    // parse: its message, then the part of the page before the first error.
    return "return document.getElementsByTagNameNS('*', 'parsererror').length > 0 ? '1' : '0';";
}

wxString PageText() { return "return document.body ? document.body.innerText : '';"; }

wxString NarrowWholeBlocks() { return WithHelpers("Q.narrowWholeBlocks(); return '1';"); }

wxString HasSelection()
{
    return "var s = window.getSelection(); return s && s.rangeCount > 0 && !s.isCollapsed ? '1' : '0';";
}

wxString SelectedText() { return "var s = window.getSelection(); return s ? s.toString() : '';"; }

wxString SelectedSource()
{
    return WithHelpers("var r = Q.range(); if (!r) { return ''; }"
                       " var box = document.createElement('div'); box.appendChild(r.cloneContents());"
                       " return box.innerHTML;");
}

wxString ClearSelection() { return "var s = window.getSelection(); if (s) { s.removeAllRanges(); } return '1';"; }

wxString DeleteSelection()
{
    // Whole blocks go as the user's own Delete takes them.
    return WithHelpers("var r = Q.range(); var blocks = Q.wholeBlocks(r);"
                       " if (blocks) { Q.removeBlocks(blocks, r); return '1'; }"
                       " return document.execCommand('delete', false, null) ? '1' : '0';");
}

wxString CommandEnabled(const wxString& command)
{
    return "return document.queryCommandEnabled(" + JsString(command) + ") ? '1' : '0';";
}

wxString ExecCommand(const wxString& command, const wxString& value, bool withValue)
{
    return "return document.execCommand(" + JsString(command) + ", false, " +
           (withValue ? JsString(value) : wxString("null")) + ") ? '1' : '0';";
}

wxString InsertHtmlAtSelection(const wxString& markup)
{
    // Only a selection inside this page may be replaced: with none, the
    // engine would insert at a place the user never chose.
    return WithHelpers("if (!Q.range()) { return '0'; }"
                       " return document.execCommand('insertHTML', false, " + JsString(markup) +
                       ") ? '1' : '0';");
}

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
    return WithHelpers("if (!Q.range()) { return '0'; }"
                       " return document.execCommand('createLink', false, " + JsString(url) + ") ? '1' : '0';");
}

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
    return wxString("if (!document.body) { return '0'; } document.") + which +
           "Color = " + JsString(colour) + "; return '1';";
}

wxString GetDocumentColour(const char* which)
{
    return WithHelpers(wxString("return document.body ? Q.hex(document.") + which + "Color) : '';");
}

} // namespace PvoWebViewScripts
