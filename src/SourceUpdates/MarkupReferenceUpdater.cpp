#include "SourceUpdates/MarkupReferenceUpdater.h"

#include <wx/crt.h>

#include "SourceUpdates/CssReferenceUpdater.h"
#include "SourceUpdates/ReferencePaths.h"
#include "SourceUpdates/SourceText.h"
#include "Util/StringArrays.h"
#include "Util/UriText.h"

namespace {

using SourceText::IsQuote;
using SourceText::StartsAt;
using SourceText::StartsAtNoCase;

const wxString StyleName = "style";
const wxString ScriptName = "script";
const wxString EndTagStart = "</";

/// Markup that holds no attributes, by its opening and closing text; the
/// comment and the CDATA section before the declaration, which opens alike.
const struct
{
    const char* open;
    const char* close;
} UnreadMarkup[] = {
    {"<!--", "-->"},
    {"<![CDATA[", "]]>"},
    {"<?", "?>"},
    {"<!", ">"},
};

bool IsBlank(wxUniChar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsTagNameStart(wxUniChar c)
{
    return wxIsalpha(c) || c == '_' || c.GetValue() > 0x7F;
}

bool IsTagNameChar(wxUniChar c)
{
    return IsTagNameStart(c) || wxIsdigit(c) || c == ':' || c == '-' || c == '.';
}

bool EndsAttributeName(wxUniChar c)
{
    return IsBlank(c) || IsQuote(c) || c == '=' || c == '>' || c == '<' || c == '/';
}

/// Where the end tag of the element named `name` starts at or after `from`
/// (the name compared ignoring case); the end of the text when there is none.
size_t EndTagOf(const wxString& text, const wxString& name, size_t from)
{
    for (size_t at = text.find(EndTagStart, from); at != wxString::npos; at = text.find(EndTagStart, at + 1)) {
        const size_t after = at + EndTagStart.length() + name.length();
        if (StartsAtNoCase(text, at + EndTagStart.length(), name) &&
            (after >= text.length() || !IsTagNameChar(text[after]))) {
            return at;
        }
    }
    return text.length();
}

/// The value written back between its quotes: only what would end it or
/// open markup is written as a reference.
wxString EscapedFor(const wxString& value, wxUniChar quote)
{
    wxString escaped;
    for (wxUniChar c : value) {
        if (c == '&') {
            escaped += "&amp;";
        } else if (c == '<') {
            escaped += "&lt;";
        } else if (c == quote) {
            escaped += c == '"' ? "&quot;" : "&#39;";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

MarkupReferenceUpdater::MarkupReferenceUpdater(const wxString& text, const ReferenceUpdateMap& updates,
                                               const wxString& originalPath, const wxString& newFolder)
    : m_text(text),
      m_updates(&updates),
      m_originalPath(originalPath),
      m_originalFolder(ReferencePaths::FolderOf(originalPath)),
      m_newFolder(newFolder)
{
}

wxString MarkupReferenceUpdater::UpdatedAttribute(const wxString& name, const wxString& written,
                                                  wxUniChar quote) const
{
    const wxString localName = name.AfterLast(':');
    const wxString value = UnescapeAttributeValue(written);
    wxString updated;
    if (localName.IsSameAs(StyleName, false)) {
        updated = CssReferenceUpdater(value, *m_updates, m_originalPath, m_newFolder).Apply();
    } else if (ArrayContains(ReferencePaths::ChapterFileAttributeNames(), localName, false)) {
        updated = ReferencePaths::UpdatedAttributeValue(localName, value, m_originalFolder, m_newFolder, *m_updates);
    } else {
        return written;
    }
    if (updated == value) {
        return written;
    }
    // An unquoted value is quoted once it is rewritten: the new one may hold
    // what would end it.
    return quote == 0 ? "\"" + EscapedFor(updated, '"') + "\"" : EscapedFor(updated, quote);
}

size_t MarkupReferenceUpdater::UpdateTag(size_t open, wxString& result) const
{
    const wxString& text = m_text;
    const size_t length = text.length();
    size_t at = open + 1;
    if (at >= length || !IsTagNameStart(text[at])) {
        return open;
    }
    while (at < length && IsTagNameChar(text[at])) {
        ++at;
    }
    const wxString tagName = text.Mid(open + 1, at - open - 1);
    wxString tag = text.Mid(open, at - open);
    const auto copyBlanks = [&] {
        const size_t start = at;
        while (at < length && IsBlank(text[at])) {
            ++at;
        }
        tag += text.Mid(start, at - start);
    };
    bool selfClosed = false;
    while (true) {
        copyBlanks();
        if (at >= length || text[at] == '<') {
            return open; // cut off: no tag after all
        }
        if (text[at] == '>') {
            tag += text[at++];
            break;
        }
        if (StartsAt(text, at, "/>")) {
            tag += "/>";
            at += 2;
            selfClosed = true;
            break;
        }
        const size_t nameStart = at;
        while (at < length && !EndsAttributeName(text[at])) {
            ++at;
        }
        if (at == nameStart) {
            tag += text[at++]; // a stray quote or slash
            continue;
        }
        const wxString name = text.Mid(nameStart, at - nameStart);
        tag += name;
        size_t equals = at;
        while (equals < length && IsBlank(text[equals])) {
            ++equals;
        }
        if (equals >= length || text[equals] != '=') {
            continue; // an attribute without a value
        }
        tag += text.Mid(at, equals + 1 - at);
        at = equals + 1;
        copyBlanks();
        if (at >= length) {
            return open;
        }
        if (IsQuote(text[at])) {
            const wxUniChar quote = text[at];
            const size_t close = text.find(quote, at + 1);
            if (close == wxString::npos) {
                return open;
            }
            tag += quote;
            tag += UpdatedAttribute(name, text.Mid(at + 1, close - at - 1), quote);
            tag += quote;
            at = close + 1;
        } else {
            const size_t valueStart = at;
            while (at < length && !IsBlank(text[at]) && text[at] != '>') {
                ++at;
            }
            tag += UpdatedAttribute(name, text.Mid(valueStart, at - valueStart), 0);
        }
    }
    result += tag;
    // A style element's text is CSS; a script's is no markup and is passed over.
    const wxString localName = tagName.AfterLast(':');
    const bool isStyle = localName.IsSameAs(StyleName, false);
    if (selfClosed || (!isStyle && !localName.IsSameAs(ScriptName, false))) {
        return at;
    }
    const size_t end = EndTagOf(text, tagName, at);
    const wxString content = text.Mid(at, end - at);
    result += isStyle ? CssReferenceUpdater(content, *m_updates, m_originalPath, m_newFolder).Apply() : content;
    return end;
}

wxString MarkupReferenceUpdater::Apply() const
{
    if (m_originalFolder.empty() || m_updates->empty()) {
        return m_text;
    }
    const wxString& text = m_text;
    const size_t length = text.length();
    wxString result;
    result.reserve(length);
    size_t at = 0;
    while (at < length) {
        const size_t open = text.find('<', at);
        if (open == wxString::npos) {
            result += text.Mid(at);
            break;
        }
        result += text.Mid(at, open - at);
        at = open;
        for (const auto& markup : UnreadMarkup) {
            if (StartsAt(text, open, markup.open)) {
                const size_t close = text.find(markup.close, open + wxStrlen(markup.open));
                at = close == wxString::npos ? length : close + wxStrlen(markup.close);
                break;
            }
        }
        if (at != open) {
            result += text.Mid(open, at - open);
            continue;
        }
        at = UpdateTag(open, result);
        if (at == open) {
            result += text[at++];
        }
    }
    return result;
}
