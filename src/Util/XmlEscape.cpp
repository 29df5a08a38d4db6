/*
 * Escapes the five XML specials in one pass over the input, so the "&" of a reference it writes is
 * never escaped again.
 */
#include "Util/XmlEscape.h"

wxString EscapeXmlAttribute(const wxString& text)
{
    wxString escaped;
    escaped.reserve(text.length());
    for (wxUniChar c : text) {
        switch (c.GetValue()) {
        case '&': escaped += "&amp;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}
