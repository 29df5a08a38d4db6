// The HTML cleaner's small text repairs, made with plain string and
// regular-expression work before or after Tidy runs.

#include "Xml/HtmlCleaner.h"

#include <wx/crt.h>
#include <wx/regex.h>

#include "Xml/XmlPatterns.h"

namespace HtmlCleaner {

namespace {

const wxString SvgNamespaceUri = "http://www.w3.org/2000/svg";
const wxString Xhtml11Doctype =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">";
const wxString Html5Doctype = "<!DOCTYPE html>";

/// Positions near the top of the text, where the declaration and DOCTYPE stand.
bool InDoctypeRange(size_t position)
{
    return position >= 1 && position <= 199;
}

/// Inserts the insertion at offset characters after the first occurrence of
/// the marker, when that occurrence is near the top; false when nothing was inserted.
bool InsertAfterMarker(wxString& text, const wxString& marker, size_t offset, const wxString& insertion)
{
    const size_t at = text.find(marker);
    if (at == wxString::npos || !InDoctypeRange(at)) {
        return false;
    }
    text.insert(at + offset, insertion);
    return true;
}

/// True when the prolog of the text declares the HTML5 DOCTYPE, which has
/// neither a public nor a system identifier.
bool HasHtml5Doctype(const wxString& text)
{
    static const wxRegEx html5("^<!DOCTYPE[[:space:]]+html[[:space:]]*>", wxRE_ADVANCED | wxRE_ICASE);
    // The DOCTYPE stands before the root element, near the start.
    const wxString prolog = text.Left(2048).Lower();
    const size_t start = prolog.find("<!doctype");
    const size_t root = prolog.find("<html");
    return start != wxString::npos && (root == wxString::npos || start < root) && html5.Matches(text.Mid(start, 64));
}

/// The tidied chapter written for the HTML5 DOCTYPE, which declares no named
/// entity beyond XML's own five: non-breaking spaces as "&#160;". Empty when
/// the chapter uses another named entity, which only an XHTML DOCTYPE declares.
wxString WrittenForHtml5(const wxString& tidied)
{
    wxString written = tidied;
    written.Replace("&nbsp;", "&#160;");
    for (size_t amp = written.find('&'); amp != wxString::npos; amp = written.find('&', amp + 1)) {
        size_t end = amp + 1;
        while (end < written.length() && wxIsalnum(written[end])) {
            ++end;
        }
        if (end == amp + 1 || end >= written.length() || written[end] != ';' || !wxIsalpha(written[amp + 1])) {
            continue;
        }
        const wxString name = written.Mid(amp + 1, end - amp - 1);
        if (name != "amp" && name != "lt" && name != "gt" && name != "quot" && name != "apos") {
            return wxString();
        }
    }
    return written;
}

/// The DOCTYPE declaration that Tidy wrote after the XML declaration
/// replaced by the given one; the text unchanged when Tidy wrote none.
wxString ReplaceTidyDoctype(const wxString& tidied, const wxString& doctype)
{
    const size_t start = tidied.find("<!DOCTYPE");
    const size_t root = tidied.find("<html");
    if (start == wxString::npos || (root != wxString::npos && root < start)) {
        return tidied;
    }
    // Tidy writes its DOCTYPE without an internal subset: the first ">" ends it.
    const size_t end = tidied.find('>', start);
    if (end == wxString::npos) {
        return tidied;
    }
    return tidied.Left(start) + doctype + tidied.Mid(end + 1);
}

/// Where the DOCTYPE declaration stands before the root element: its start
/// and length; false when the text has none.
bool FindDoctype(const wxString& text, size_t& start, size_t& length)
{
    start = text.find("<!DOCTYPE");
    if (start == wxString::npos) {
        return false;
    }
    for (size_t tag = text.find('<'); tag != wxString::npos && tag < start; tag = text.find('<', tag + 1)) {
        if (tag + 1 < text.length() && wxIsalpha(text[tag + 1])) {
            return false; // an element comes first: the text is the DOCTYPE's only in a comment or content
        }
    }
    // Quoted identifiers and an internal subset may hold ">".
    wxUniChar quote = 0;
    int subset = 0;
    for (size_t at = start + 2; at < text.length(); ++at) {
        const wxUniChar c = text[at];
        if (quote != 0) {
            quote = c == quote ? wxUniChar(0) : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++subset;
        } else if (c == ']') {
            --subset;
        } else if (c == '>' && subset <= 0) {
            length = at + 1 - start;
            return true;
        }
    }
    return false;
}

} // namespace

wxString DoctypeOf(const wxString& text)
{
    size_t start = 0;
    size_t length = 0;
    return FindDoctype(text, start, length) ? text.Mid(start, length) : wxString();
}

wxString WithDoctype(const wxString& text, const wxString& doctype)
{
    size_t start = 0;
    size_t length = 0;
    if (FindDoctype(text, start, length)) {
        if (doctype.empty() && start + length < text.length() && text[start + length] == '\n') {
            ++length; // the line of its own that the declaration stood on goes with it
        }
        return text.Left(start) + doctype + text.Mid(start + length);
    }
    if (doctype.empty()) {
        return text;
    }
    const size_t declarationEnd = text.StartsWith("<?xml") ? text.find("?>") : wxString::npos;
    const size_t at = declarationEnd == wxString::npos ? 0 : declarationEnd + 2;
    return text.Left(at) + (at == 0 ? doctype + "\n" : "\n" + doctype) + text.Mid(at);
}

wxString NormalizeNbsp(const wxString& text)
{
    // Plain replacement: a regular-expression replacement would read the "&"
    // of "&nbsp;" as the whole match.
    const wxString spellings[] = {wxString(wxUniChar(0x00A0)), "&#160;", "&#x00a0;", "&#x00A0;"};
    wxString normalized = text;
    for (const wxString& spelling : spellings) {
        normalized.Replace(spelling, "&nbsp;");
    }
    return normalized;
}

wxString FixDoctypeAndBreaks(const wxString& text)
{
    // 1. Only an XHTML DOCTYPE whose public identifier lacks its "-//" is touched.
    const wxString doctypeOpening = "<!DOCTYPE html PUBLIC \"";
    wxString repaired = text;
    const size_t doctypeAt = repaired.find(doctypeOpening + "W3C");
    if (doctypeAt == wxString::npos) {
        return text;
    }

    // 2. Directly after the opening quote of the public identifier.
    if (InDoctypeRange(doctypeAt)) {
        repaired.insert(doctypeAt + doctypeOpening.length(), "-//");
    }

    // 3. The declaration directly followed by the DOCTYPE, in the text as passed in.
    const size_t declarationEnd = text.find("?><!DOCTYPE");
    if (declarationEnd == wxString::npos || !InDoctypeRange(declarationEnd)) {
        return repaired;
    }

    // 4. Between "?>" and "<!DOCTYPE"; the DOCTYPE's repair lies further on,
    // so the position is still that of the text as passed in.
    repaired.insert(declarationEnd + 2, "\n");

    // 5. Between the DOCTYPE's ">" and "<html".
    InsertAfterMarker(repaired, "\"><html ", 2, "\n\n");

    // 6. Between the DOCTYPE's ">" and "<ncx".
    const bool isNcx = InsertAfterMarker(repaired, "\"><ncx ", 2, "\n");

    // 7. After the public identifier's closing quote.
    InsertAfterMarker(repaired, "//EN\" \"http://", 5, isNcx ? "\n" : "\n ");

    // 8.
    return repaired;
}

wxString FixSvgPrefixes(const wxString& text)
{
    wxString fixed = text;
    wxRegEx("<\\s*svg\\s*:\\s*svg").ReplaceAll(&fixed, "<svg xmlns=\"" + SvgNamespaceUri + "\"");
    wxRegEx("<\\s*svg\\s*:").ReplaceAll(&fixed, "<");
    return fixed;
}

wxString RemoveMetaCharset(const wxString& text)
{
    const wxRegEx headEnd(HeadEndPattern);
    if (!headEnd.Matches(text)) {
        return text;
    }
    size_t headEndAt = 0;
    size_t headEndLength = 0;
    headEnd.GetMatch(&headEndAt, &headEndLength);

    // Only the head's own meta elements go; one in the body was put there on purpose.
    wxString head = text.Left(headEndAt);
    if (wxRegEx("<meta[^>]+charset[^>]+>").ReplaceAll(&head, wxEmptyString) <= 0) {
        return text;
    }
    return head + text.Mid(headEndAt);
}

wxString WithChapterDoctype(const wxString& tidied, const wxString& source)
{
    // Tidy's strict rules make the chapter valid XHTML 1.1 too, and EPUB 2
    // readers and validators expect that DOCTYPE; a chapter of an EPUB 3
    // book, written with the HTML5 DOCTYPE, must keep it to stay valid
    // there, unless it uses entities that only XHTML declares.
    const wxString html5 = HasHtml5Doctype(source) ? WrittenForHtml5(tidied) : wxString();
    return html5.empty() ? ReplaceTidyDoctype(tidied, Xhtml11Doctype) : ReplaceTidyDoctype(html5, Html5Doctype);
}

} // namespace HtmlCleaner
