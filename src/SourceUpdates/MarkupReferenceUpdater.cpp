#include "SourceUpdates/MarkupReferenceUpdater.h"

#include <vector>
#include <wx/debug.h>

#include "SourceUpdates/CssReferenceUpdater.h"
#include "SourceUpdates/ReferencePaths.h"
#include "Util/CharConversion.h"
#include "Util/UriText.h"
#include "Xml/MarkupEdits.h"
#include "Xml/MarkupReader.h"

namespace {

using Kind = MarkupReader::Kind;

wxString FromUtf8(std::string_view text)
{
    return wxString::FromUTF8(text.data(), text.size());
}

std::string ToUtf8(const wxString& text)
{
    return Utf8ForReading(text);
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

/// Where each character of UTF-8 text starts, and last its length: the
/// characters a wxString of it counts.
std::vector<size_t> CharacterStarts(std::string_view utf8)
{
    std::vector<size_t> starts;
    starts.reserve(utf8.size() + 1);
    for (size_t at = 0; at < utf8.size(); ++at) {
        if ((static_cast<unsigned char>(utf8[at]) & 0xC0) != 0x80) {
            starts.push_back(at);
        }
    }
    starts.push_back(utf8.size());
    return starts;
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

std::string MarkupReferenceUpdater::UpdatedAttribute(const wxString& name, std::string_view written,
                                                     char quote) const
{
    const std::string unchanged(written);
    const bool isStyle = name.AfterLast(':').IsSameAs("style", false);
    if (!isStyle && !ReferencePaths::NamesFiles(name)) {
        return unchanged;
    }
    std::vector<size_t> writtenAt;
    const std::string read = MarkupReader::Decode(written, &writtenAt);
    const wxString value = FromUtf8(read);
    // An unquoted value is quoted once it is rewritten: the new one may hold
    // what would end it.
    const wxUniChar writtenQuote = quote == 0 ? wxUniChar('"') : wxUniChar(quote);
    const std::string quoted = quote == 0 ? "\"" : "";
    if (isStyle) {
        const wxString updated = CssReferenceUpdater(value, *m_updates, m_originalPath, m_newFolder).Apply();
        return updated == value ? unchanged : quoted + ToUtf8(EscapedFor(updated, writtenQuote)) + quoted;
    }
    // Each reference (one, or each URL of a srcset list) that moved gets its
    // path written anew; its fragment and every character around it are
    // copied as they were written.
    std::vector<TextSpan> references;
    if (name.AfterLast(':').IsSameAs(ReferencePaths::SourceSetAttributeName, false)) {
        references = SourceSetUrls(value);
    } else {
        references.push_back({0, value.length()});
    }
    const std::vector<size_t> starts = CharacterStarts(read);
    std::string updated;
    size_t copiedUpTo = 0;
    bool rewritten = false;
    for (const TextSpan& span : references) {
        const wxString reference = value.Mid(span.start, span.length);
        const wxString moved =
            ReferencePaths::UpdatedReference(reference, m_originalFolder, m_newFolder, *m_updates);
        if (moved == reference) {
            continue;
        }
        const size_t hash = reference.find('#');
        const size_t kept = hash == wxString::npos ? 0 : reference.length() - hash;
        wxASSERT_MSG(moved.EndsWith(reference.Right(kept)), "a moved reference lost its fragment");
        const size_t from = writtenAt[starts[span.start]];
        const size_t keptFrom = writtenAt[starts[span.start + span.length - kept]];
        const size_t to = writtenAt[starts[span.start + span.length]];
        updated.append(written, copiedUpTo, from - copiedUpTo);
        updated += ToUtf8(EscapedFor(moved.Left(moved.length() - kept), writtenQuote));
        updated.append(written, keptFrom, to - keptFrom);
        copiedUpTo = to;
        rewritten = true;
    }
    if (!rewritten) {
        return unchanged;
    }
    updated.append(written, copiedUpTo, std::string_view::npos);
    if (quote == 0) {
        // What an unquoted value held as written cannot end the quoted one.
        std::string escaped;
        for (const char c : updated) {
            escaped += c == '"' ? std::string("&quot;") : std::string(1, c);
        }
        updated = escaped;
    }
    return quoted + updated + quoted;
}

wxString MarkupReferenceUpdater::Apply() const
{
    if (m_originalFolder.empty() || m_updates->empty()) {
        return m_text;
    }
    for (const wxUniChar c : m_text) {
        const wxUint32 code = c.GetValue();
        if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
            // A character UTF-8 cannot hold: the text is kept as it is, whole.
            return m_text;
        }
    }
    const std::string utf8 = Utf8ForReading(m_text);
    const std::string_view text(utf8);
    // A tag cut off by the end of the text, or whose quote never closes, is
    // text; a comment or a script never ended holds the rest of the text.
    MarkupReader reader(text, MarkupReader::Unterminated::TagsAsText);
    MarkupReader::Token token;
    MarkupEdits edits;
    bool inStyle = false;
    while (reader.Next(token)) {
        // A style element's text is CSS; a script's is no markup and is passed over.
        if (token.kind == Kind::RawText) {
            if (inStyle) {
                const wxString css = FromUtf8(reader.Text(token.content));
                const wxString updated = CssReferenceUpdater(css, *m_updates, m_originalPath, m_newFolder).Apply();
                if (updated != css) {
                    edits.Replace(token.content, ToUtf8(updated));
                }
            }
            continue;
        }
        inStyle = token.kind == Kind::StartTag && MarkupReader::SameName(reader.LocalName(token), "style");
        // A tag a "<" cuts short is left as written.
        if ((token.kind != Kind::StartTag && token.kind != Kind::EmptyElementTag) || !token.closed) {
            continue;
        }
        for (const MarkupReader::Attribute& attribute : token.attributes) {
            if (!attribute.hasValue) {
                continue;
            }
            const std::string_view written = reader.WrittenValue(attribute);
            const std::string updated =
                UpdatedAttribute(FromUtf8(reader.AttributeName(attribute)), written, attribute.quote);
            if (updated != written) {
                edits.Replace(attribute.value, updated);
            }
        }
    }
    return edits.Empty() ? m_text : FromUtf8(edits.Apply(text));
}
