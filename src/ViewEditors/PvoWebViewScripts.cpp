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
    ['FontName', 'FontSize', 'ForeColor', 'BackColor', 'FormatBlock'].forEach(function (n) {
      var v = '';
      try { v = Q.value(n); } catch (e) {}
      s += 'v\t' + n + '\t' + v.replace(/[\t\r\n]/g, ' ') + '\n';
    });
    return s;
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
           " var post = function () { try { window.webkit.messageHandlers." +
           StateHandlerName + ".postMessage(Q.report()); } catch (e) {} };"
           " ['selectionchange', 'input', 'keyup', 'mouseup'].forEach(function (t) {"
           " document.addEventListener(t, post, true); }); })();";
}

wxString StateReport() { return WithHelpers("return Q.report();"); }

wxString PageSource()
{
    // An editable page gets wrapping and space-keeping declarations on its
    // body from the engine; they are not the book's, so the copy drops those
    // the body did not have when the page was loaded.
    return "var root = document.documentElement; if (!root) { return ''; }"
           " var copy = root.cloneNode(true);"
           " var body = copy.getElementsByTagName('body')[0];"
           " if (body && window.quilleryBodyStyle !== undefined) {"
           "   var had = window.quilleryBodyStyle || '';"
           "   ['overflow-wrap', '-webkit-nbsp-mode', 'line-break'].forEach(function (p) {"
           "     if (had.indexOf(p) < 0) { body.style.removeProperty(p); } });"
           "   if (!body.getAttribute('style')) { body.removeAttribute('style'); } }"
           " return copy.outerHTML;";
}

wxString HasParserError()
{
    // The engine's XML parser puts this element into the page it could not
    // parse: its message, then the part of the page before the first error.
    return "return document.getElementsByTagNameNS('*', 'parsererror').length > 0 ? '1' : '0';";
}

wxString PageText() { return "return document.body ? document.body.innerText : '';"; }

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

wxString DeleteSelection() { return "return document.execCommand('delete', false, null) ? '1' : '0';"; }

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
