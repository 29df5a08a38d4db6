#include "SourceUpdates/CssReferenceUpdater.h"

#include <wx/crt.h>

#include "SourceUpdates/ReferencePaths.h"
#include "SourceUpdates/SourceText.h"

namespace {

using SourceText::IsQuote;
using SourceText::StartsAt;
using SourceText::StartsAtNoCase;

const wxString CommentStart = "/*";
const wxString CommentEnd = "*/";
const wxString UrlStart = "url(";
const wxString ImportKeyword = "@import";

bool IsIdentifierChar(wxUniChar c)
{
    return wxIsalnum(c) || c == '-' || c == '_' || c.GetValue() > 0x7F;
}

void SkipSpaces(const wxString& text, size_t& at)
{
    while (at < text.length() && wxIsspace(text[at])) {
        ++at;
    }
}

/// Where the string opened by the quote at `open` ends: the index of its
/// closing quote. False for a string that a line break or the end of the
/// text cuts off; `end` then points at that break (or the end).
bool FindStringEnd(const wxString& text, size_t open, size_t& end)
{
    const wxUniChar quote = text[open];
    for (end = open + 1; end < text.length(); ++end) {
        const wxUniChar c = text[end];
        if (c == '\\') {
            ++end;
        } else if (c == quote) {
            return true;
        } else if (c == '\n') {
            return false;
        }
    }
    end = text.length();
    return false;
}

/// The reference inside a url( whose "(" lies just before `at`: its span in
/// [valueStart, valueEnd) and the index after the ")" in `after`. False for a
/// malformed form, which is then not touched.
bool ReadUrl(const wxString& text, size_t at, size_t& valueStart, size_t& valueEnd, size_t& after)
{
    SkipSpaces(text, at);
    if (at >= text.length()) {
        return false;
    }
    if (IsQuote(text[at])) {
        size_t close = 0;
        if (!FindStringEnd(text, at, close)) {
            return false;
        }
        valueStart = at + 1;
        valueEnd = close;
        at = close + 1;
        SkipSpaces(text, at);
    } else {
        valueStart = at;
        while (at < text.length() && text[at] != ')' && !wxIsspace(text[at])) {
            const wxUniChar c = text[at];
            if (IsQuote(c) || c == '(' || c == '\\') {
                return false;
            }
            ++at;
        }
        valueEnd = at;
        SkipSpaces(text, at);
    }
    if (at >= text.length() || text[at] != ')') {
        return false;
    }
    after = at + 1;
    return true;
}

} // namespace

CssReferenceUpdater::CssReferenceUpdater(const wxString& text, const ReferenceUpdateMap& updates,
                                         const wxString& originalPath, const wxString& newFolder)
    : m_text(text),
      m_updates(&updates),
      m_originalFolder(ReferencePaths::FolderOf(originalPath)),
      m_newFolder(newFolder)
{
}

wxString CssReferenceUpdater::UpdatedValue(size_t start, size_t end) const
{
    const wxString value = m_text.Mid(start, end - start);
    // A CSS escape would have to be decoded before the path could be looked
    // up; such references are rare enough to be left as written.
    if (value.Contains("\\")) {
        return value;
    }
    return ReferencePaths::UpdatedReference(value, m_originalFolder, m_newFolder, *m_updates);
}

namespace {

// One pass over the text, which knows just enough CSS to tell comments and
// strings from references: a "url(" inside a comment or a string is not one.
template <typename Visit>
void ForEachCssReference(const wxString& text, Visit&& visit)
{
    const size_t length = text.length();
    bool afterImport = false; // only blanks since an @import keyword
    size_t at = 0;
    while (at < length) {
        const wxUniChar c = text[at];
        if (StartsAt(text, at, CommentStart)) {
            const size_t end = text.find(CommentEnd, at + CommentStart.length());
            at = end == wxString::npos ? length : end + CommentEnd.length();
            continue;
        }
        if (IsQuote(c)) {
            size_t end = 0;
            const bool closed = FindStringEnd(text, at, end);
            if (closed && afterImport) {
                visit(at + 1, end);
            }
            afterImport = false;
            at = closed ? end + 1 : end;
            continue;
        }
        if (StartsAtNoCase(text, at, UrlStart) && (at == 0 || !IsIdentifierChar(text[at - 1]))) {
            size_t valueStart = 0;
            size_t valueEnd = 0;
            size_t after = 0;
            afterImport = false;
            if (ReadUrl(text, at + UrlStart.length(), valueStart, valueEnd, after)) {
                visit(valueStart, valueEnd);
                at = after;
            } else {
                at += UrlStart.length();
            }
            continue;
        }
        if (StartsAtNoCase(text, at, ImportKeyword) &&
            (at + ImportKeyword.length() >= length || !IsIdentifierChar(text[at + ImportKeyword.length()]))) {
            afterImport = true;
            at += ImportKeyword.length();
            continue;
        }
        if (!wxIsspace(c)) {
            afterImport = false;
        }
        ++at;
    }
}

} // namespace

std::vector<TextSpan> CssReferenceUpdater::ReferenceSpans(const wxString& text)
{
    std::vector<TextSpan> spans;
    ForEachCssReference(text, [&spans](size_t start, size_t end) { spans.push_back({start, end - start}); });
    return spans;
}

wxString CssReferenceUpdater::Apply() const
{
    if (m_originalFolder.empty() || m_updates->empty()) {
        return m_text;
    }
    const wxString& text = m_text;
    wxString result;
    size_t copiedUpTo = 0;
    bool changed = false;
    ForEachCssReference(text, [&](size_t start, size_t end) {
        const wxString updated = UpdatedValue(start, end);
        if (updated != text.Mid(start, end - start)) {
            result += text.Mid(copiedUpTo, start - copiedUpTo);
            result += updated;
            copiedUpTo = end;
            changed = true;
        }
    });
    if (!changed) {
        return m_text;
    }
    result += text.Mid(copiedUpTo);
    return result;
}
