#include "SourceUpdates/MarkupReferenceUpdater.h"

#include <vector>
#include <wx/crt.h>
#include <wx/debug.h>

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

/// The references of a markup value that stand for one character: the
/// five named ones XML knows, and the numeric ones.
const struct
{
    const char* name;
    wxUniChar character;
} NamedCharacters[] = {
    {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''},
};

/// The character the reference at `at` (its "&") stands for, and in `length`
/// how long it is written; 0 when no reference is read there (an unknown
/// name, no ";", a number that names no character), its "&" then being text.
wxUniChar CharacterReferenceAt(const wxString& text, size_t at, size_t& length)
{
    const size_t semicolon = text.find(';', at + 1);
    if (semicolon == wxString::npos) {
        return 0;
    }
    length = semicolon + 1 - at;
    const wxString name = text.Mid(at + 1, semicolon - at - 1);
    if (!name.StartsWith("#")) {
        for (const auto& named : NamedCharacters) {
            if (name == named.name) {
                return named.character;
            }
        }
        return 0;
    }
    const bool hex = name.length() > 1 && (name[1] == 'x' || name[1] == 'X');
    const wxString digits = name.Mid(hex ? 2 : 1);
    if (digits.empty() || digits.length() > 8) {
        return 0;
    }
    unsigned long code = 0;
    for (wxUniChar c : digits) {
        const int digit = hex ? HexDigitValue(c) : (wxIsdigit(c) ? static_cast<int>(c.GetValue() - '0') : -1);
        if (digit < 0) {
            return 0;
        }
        code = code * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
    }
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return wxUniChar(static_cast<wxUint32>(code));
}

/// A value as written in a tag, its character references read, with the
/// place in the written text where each character of it starts (and, last,
/// the written length), so that a part of the value can be copied as written.
struct ReadValue
{
    wxString text;
    std::vector<size_t> writtenAt;
};

ReadValue ReadAttributeValue(const wxString& written)
{
    ReadValue value;
    value.text.reserve(written.length());
    value.writtenAt.reserve(written.length() + 1);
    for (size_t at = 0; at < written.length();) {
        value.writtenAt.push_back(at);
        size_t length = 0;
        const wxUniChar c = written[at] == '&' ? CharacterReferenceAt(written, at, length) : wxUniChar(0);
        if (c != 0) {
            value.text += c;
            at += length;
        } else {
            value.text += written[at++];
        }
    }
    value.writtenAt.push_back(written.length());
    return value;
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
    const bool isStyle = localName.IsSameAs(StyleName, false);
    if (!isStyle && !ArrayContains(ReferencePaths::ChapterFileAttributeNames(), localName, false)) {
        return written;
    }
    const ReadValue value = ReadAttributeValue(written);
    // An unquoted value is quoted once it is rewritten: the new one may hold
    // what would end it.
    const wxUniChar writtenQuote = quote == 0 ? wxUniChar('"') : quote;
    const wxString quoted = quote == 0 ? "\"" : "";
    if (isStyle) {
        const wxString updated = CssReferenceUpdater(value.text, *m_updates, m_originalPath, m_newFolder).Apply();
        return updated == value.text ? written : quoted + EscapedFor(updated, writtenQuote) + quoted;
    }
    // Each reference (one, or each URL of a srcset list) that moved gets its
    // path written anew; its fragment and every character around it are
    // copied as they were written.
    std::vector<TextSpan> references;
    if (localName.IsSameAs(ReferencePaths::SourceSetAttributeName, false)) {
        references = SourceSetUrls(value.text);
    } else {
        references.push_back({0, value.text.length()});
    }
    wxString updated;
    size_t copiedUpTo = 0;
    bool rewritten = false;
    for (const TextSpan& span : references) {
        const wxString reference = value.text.Mid(span.start, span.length);
        const wxString moved =
            ReferencePaths::UpdatedReference(reference, m_originalFolder, m_newFolder, *m_updates);
        if (moved == reference) {
            continue;
        }
        const size_t hash = reference.find('#');
        const size_t kept = hash == wxString::npos ? 0 : reference.length() - hash;
        wxASSERT_MSG(moved.EndsWith(reference.Right(kept)), "a moved reference lost its fragment");
        const size_t keptFrom = value.writtenAt[span.start + span.length - kept];
        updated += written.Mid(copiedUpTo, value.writtenAt[span.start] - copiedUpTo);
        updated += EscapedFor(moved.Left(moved.length() - kept), writtenQuote);
        updated += written.Mid(keptFrom, value.writtenAt[span.start + span.length] - keptFrom);
        copiedUpTo = value.writtenAt[span.start + span.length];
        rewritten = true;
    }
    if (!rewritten) {
        return written;
    }
    updated += written.Mid(copiedUpTo);
    if (quote == 0) {
        // What an unquoted value held as written cannot end the quoted one.
        updated.Replace("\"", "&quot;");
    }
    return quoted + updated + quoted;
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
