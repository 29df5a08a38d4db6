// The HTML cleaner's small text repairs, made with plain string and
// regular-expression work before or after Tidy runs.

#include "Xml/HtmlCleaner.h"

#include <wx/regex.h>

#include "Xml/XmlPatterns.h"

namespace HtmlCleaner {

namespace {

const wxString SvgNamespaceUri = "http://www.w3.org/2000/svg";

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

} // namespace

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

} // namespace HtmlCleaner
