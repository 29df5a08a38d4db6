/*
 * Collects the book-relative paths that a markup text or a style sheet refers to. BookPaths walks
 * MarkupReader tokens and hands a PathCollector the values of file-naming attributes, each URL of
 * a srcset list, the raw text of style elements, and attribute values written with a '(';
 * StyleSheetPaths hands it the whole CSS text. The collector trims each reference, drops the ones
 * that name no book file, resolves the rest against the referrer's folder and gathers them in a
 * set, which is moved out once reading ends.
 */
#include "SourceUpdates/ReferencedFiles.h"

#include "ResourceObjects/TextResource.h"
#include "SourceUpdates/CssReferenceUpdater.h"
#include "SourceUpdates/ReferencePaths.h"
#include "Util/CharConversion.h"
#include "Util/TextFiles.h"
#include "Util/UriText.h"
#include "Xml/MarkupReader.h"

namespace ReferencedFiles {

namespace {

class PathCollector
{
public:
    PathCollector(const wxString& referrerFolder, RootReferences roots)
        : m_folder(referrerFolder)
        , m_roots(roots)
    {
    }

    /// Enters the file one reference (its characters already read) names.
    void Add(wxString reference)
    {
        // Blanks are trimmed and everything from '#' and then '?' is cut, so " a.png#top " becomes
        // "a.png"; a bare fragment such as "#note" comes out empty and is dropped.
        reference = reference.Strip(wxString::both).BeforeFirst('#').BeforeFirst('?');
        if (reference.empty() || ReferencePaths::IsNetworkPath(reference) ||
            ReferencePaths::CarriesScheme(reference)) {
            return;
        }
        wxString path;
        // Mid(1) drops the leading "/" so that the path is read from the top of the folders rather
        // than from the referrer's folder.
        if (reference.StartsWith("/")) {
            if (m_roots == RootReferences::Skipped) {
                return;
            }
            // Nothing lies above the root for a ".." to climb to.
            path = ReferencePaths::NormalisePath(PercentDecode(reference)).Mid(1);
        } else {
            // With folder "Text", "../Images/a.png" is joined to "Text/../Images/a.png" before it
            // is decoded and normalised; a referrer at the top has an empty folder and keeps the
            // reference as written.
            const wxString joined = m_folder.empty() ? reference : m_folder + "/" + reference;
            path = ReferencePaths::NormalisePath(PercentDecode(joined));
        }
        // A path that still starts with "../", or is the parent folder name itself, climbs above
        // the top and names no book file.
        if (path.empty() || path.StartsWith("../") || path == ReferencePaths::ParentFolderName) {
            return;
        }
        m_paths.insert(path);
    }

    void AddStyleText(const wxString& css)
    {
        for (const TextSpan& span : CssReferenceUpdater::ReferenceSpans(css)) {
            Add(css.Mid(span.start, span.length));
        }
    }

    /// A file-naming attribute's value: one reference, or a srcset list of them.
    void AddAttribute(const wxString& name, const wxString& value)
    {
        // Only the part after any prefix is compared, ignoring case, with the srcset name; every
        // other file-naming attribute holds a single reference.
        if (!name.AfterLast(':').IsSameAs(ReferencePaths::SourceSetAttributeName, false)) {
            Add(value);
            return;
        }
        // The blanks and commas that part a list's candidates are never escaped.
        for (const TextSpan& url : SourceSetUrls(value)) {
            Add(value.Mid(url.start, url.length));
        }
    }

    std::set<wxString>& Paths() { return m_paths; }

private:
    wxString m_folder;
    RootReferences m_roots;
    std::set<wxString> m_paths;
};

wxString FromUtf8(std::string_view text)
{
    return wxString::FromUTF8(text.data(), text.size());
}

bool IsStyleElement(std::string_view localName)
{
    return MarkupReader::SameName(localName, "style");
}

} // namespace

std::set<wxString> BookPaths(const wxString& markup, const wxString& referrerFolder, RootReferences roots)
{
    PathCollector collector(referrerFolder, roots);
    const std::string utf8 = Utf8ForReading(markup);
    using Kind = MarkupReader::Kind;
    // Markup a text never ends is read on as text: what follows may still name files.
    MarkupReader reader(utf8, MarkupReader::Unterminated::IsText);
    MarkupReader::Token token;
    // True only for the raw text that directly follows a style start tag, so a script's raw text
    // is never read as CSS.
    bool inStyle = false;
    while (reader.Next(token)) {
        if (token.kind == Kind::RawText) {
            if (inStyle) {
                collector.AddStyleText(FromUtf8(reader.Text(token.content)));
            }
            continue;
        }
        // This is set for every token that is not raw text, so any other tag clears it.
        inStyle = token.kind == Kind::StartTag && IsStyleElement(reader.LocalName(token));
        if (token.kind != Kind::StartTag && token.kind != Kind::EmptyElementTag) {
            continue;
        }
        for (const MarkupReader::Attribute& attribute : token.attributes) {
            // An attribute written without a value names nothing.
            if (!attribute.hasValue) {
                continue;
            }
            // The written form is only tested for '('; the value handed on is the one MarkupReader
            // gives back with character references read.
            const std::string_view written = reader.WrittenValue(attribute);
            const wxString name = FromUtf8(reader.AttributeName(attribute));
            if (ReferencePaths::NamesFiles(name)) {
                collector.AddAttribute(name, FromUtf8(reader.Value(attribute)));
            } else if (written.find('(') != std::string_view::npos) {
                // A style attribute, or a drawing's fill="url(...)" and the like.
                collector.AddStyleText(FromUtf8(reader.Value(attribute)));
            }
        }
    }
    return std::move(collector.Paths());
}

std::set<wxString> StyleSheetPaths(const wxString& css, const wxString& referrerFolder, RootReferences roots)
{
    PathCollector collector(referrerFolder, roots);
    collector.AddStyleText(css);
    return std::move(collector.Paths());
}

std::set<wxString> BookPathsOf(const TextResource& referrer)
{
    // A style sheet or drawing nobody opened has its text only on disk.
    const wxString text = referrer.IsTextSet() ? referrer.GetText() : ReadUtf8TextFile(referrer.GetFullPath());
    // "Text/ch1.xhtml" gives "Text"; a file at the top, which has no '/', gives an empty folder.
    const wxString folder = referrer.GetBookRelativePath().BeforeLast('/');
    return referrer.Type() == Resource::CSSResourceType ? StyleSheetPaths(text, folder) : BookPaths(text, folder);
}

} // namespace ReferencedFiles
