/*
 * Helpers for round-trip tests of books. OpenAndSave writes a book's files as an archive, imports
 * it while recording notices, exports it through the exporter factory, and reads back both
 * archives' packages and entries. The reference checks scan each text entry: XML files are parsed
 * and walked by CollectReferences, CSS is matched by a regular expression, and files that fail to
 * parse are scanned as text. Each reference is then resolved by Target against its entry's folder.
 * UnresolvedReferences and ReferencesBrokenBySave compare those targets with the entry names, and
 * EpubcheckComparison gathers source and saved paths for one epubcheck run.
 */
#include "Importers/BookRoundTrip.h"

#include <cstring>
#include <regex>
#include <set>
#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/regex.h>
#include <xercesc/dom/DOM.hpp>

#include "Exporters/EpubCheckRunner.h"
#include "Exporters/ExporterFactory.h"
#include "Util/UriText.h"
#include "Util/Utf16.h"
#include "Xml/DomUtil.h"
#include "Zip/ZipReadBack.h"
#include "support/TestSupport.h"

using xercesc::DOMElement;
using xercesc::DOMNode;

namespace EpubTest {

namespace {

// Compares the name that DomUtil::GetNameWithoutPrefix gives, and only for element nodes, so text
// and attribute nodes never match.
bool IsElementNamed(const DOMNode* node, const char* localName)
{
    return node->getNodeType() == DOMNode::ELEMENT_NODE && DomUtil::GetNameWithoutPrefix(*node) == localName;
}

// Appends the text and CDATA of the node's descendants in document order, skipping script and
// style subtrees. Every other element is padded with a space on each side, so body holding
// "<p>a</p><p>b</p>" gives " a  b ", which VisibleText later collapses.
void CollectVisibleText(const DOMNode* node, wxString& text)
{
    for (const DOMNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        if (child->getNodeType() == DOMNode::TEXT_NODE || child->getNodeType() == DOMNode::CDATA_SECTION_NODE) {
            text += FromUtf16(child->getNodeValue());
        } else if (child->getNodeType() == DOMNode::ELEMENT_NODE && !IsElementNamed(child, "script") &&
                   !IsElementNamed(child, "style")) {
            text += " ";
            CollectVisibleText(child, text);
            text += " ";
        } else if (child->getNodeType() == DOMNode::ENTITY_REFERENCE_NODE) {
            // The loader reads no external DTD: a reference it cannot expand
            // (an XHTML 1.1 chapter's "&nbsp;") still stands for its character.
            const wxString name = FromUtf16(child->getNodeName());
            // An expanded entity reference carries its replacement text as children. An unknown,
            // unexpanded one is kept in its written form rather than dropped.
            if (child->hasChildNodes()) {
                CollectVisibleText(child, text);
            } else if (name == "nbsp") {
                text += wxUniChar(0xA0);
            } else {
                text += "&" + name + ";";
            }
        }
    }
}

/// The archive path that a reference inside the entry names; empty for one
/// that names no file of the book (a fragment, a remote resource).
std::string Target(const std::string& entry, const wxString& reference)
{
    // A network-path reference ("//host/x") names a server, as one with a scheme does.
    if (reference.empty() || reference.StartsWith("#") || reference.StartsWith("//") ||
        wxRegEx("^[A-Za-z][-A-Za-z0-9+.]*:").Matches(reference)) {
        return std::string();
    }
    // The fragment and query are cut before percent-decoding, so an encoded "%23" becomes part of
    // the file name instead of starting a fragment.
    const wxString path = PercentDecode(reference.BeforeFirst('#').BeforeFirst('?'));
    // With no slash the entry lies at the archive's root, and the reference is taken as written.
    const size_t slash = entry.rfind('/');
    // As a URL inside the container: a path that starts with "/" starts at its root.
    const wxString joined =
        (slash == std::string::npos || path.StartsWith("/") ? wxString() : wxString::FromUTF8(entry.substr(0, slash + 1))) +
        path;
    // Resolves the joined path segment by segment. "." and empty segments (from "//") are dropped,
    // and ".." removes the last kept segment but never goes above the root. For example,
    // "OEBPS/Text/" plus "../../../x.png" gives "x.png".
    std::vector<wxString> parts;
    for (const wxString& part : wxSplit(joined, '/', '\0')) {
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
    }
    wxString target;
    for (const wxString& part : parts) {
        target += (target.empty() ? "" : "/") + part;
    }
    // An empty result, as for "a/.." or "./", means the reference names no file, and
    // InternalReferences drops it.
    return target.utf8_string();
}

bool IsReferenceAttribute(const wxString& name)
{
    static const std::set<wxString> names = {"href",     "src",  "srcset", "data",  "poster",
                                             "longdesc", "cite", "altimg", "textref"};
    // Only the local part after any prefix is compared, so "xlink:href" counts. Namespace
    // declarations are excluded first because "xmlns:href" would otherwise pass as href.
    return !name.StartsWith("xmlns") && names.count(name.AfterLast(':')) != 0;
}

/// The URLs of a srcset list: the first word of each comma-parted candidate,
/// the words after it its descriptors.
std::vector<wxString> SourceSetCandidateUrls(const wxString& list)
{
    std::vector<wxString> urls;
    // expectUrl tells whether the next word starts a new candidate. It turns true after a word
    // ending in a comma, or after a descriptor that holds a comma.
    bool expectUrl = true;
    wxString spaced = list;
    // Other whitespace becomes a space, so a single split on spaces separates the list.
    for (const char* blank : {"\t", "\n", "\r", "\f"}) {
        spaced.Replace(blank, " ");
    }
    for (wxString word : wxSplit(spaced, ' ', '\0')) {
        if (word.empty()) {
            continue;
        }
        // Traced for "a.png 1x,b.png 2x": "a.png" is taken, "1x,b.png" yields "b.png" after its
        // comma, and "2x" is skipped as a descriptor. The result is a.png and b.png.
        if (!expectUrl) {
            // A descriptor ends its candidate at a comma ("1x,b.png 2x").
            if (!word.Contains(",")) {
                continue;
            }
            word = word.AfterFirst(',');
            expectUrl = true;
            if (word.empty()) {
                continue;
            }
        }
        const bool endsCandidate = word.EndsWith(",");
        // Trailing commas are stripped, so "a.png,," yields "a.png"; a word made only of commas
        // adds nothing.
        while (word.EndsWith(",")) {
            word.RemoveLast();
        }
        if (!word.empty()) {
            urls.push_back(word);
        }
        expectUrl = endsCandidate;
    }
    return urls;
}

/// The reference attribute's references: a srcset list each of its URLs.
void AddAttributeReferences(const wxString& name, const wxString& value,
                            std::vector<std::pair<wxString, wxString>>& references)
{
    // Every attribute but srcset yields its value as one reference. srcset yields one per
    // candidate URL, all under the name srcset.
    if (name.AfterLast(':') != "srcset") {
        references.emplace_back(name, value);
        return;
    }
    for (const wxString& url : SourceSetCandidateUrls(value)) {
        references.emplace_back(name, url);
    }
}

/// The url(...) and @import references of CSS text, comments left out.
void CollectCssReferences(const wxString& css, std::vector<std::pair<wxString, wxString>>& references)
{
    // Group 1 is set only for url(...), whose value lies in group 2, 3 or 4 (double-quoted,
    // single-quoted or bare). @import accepts only a quoted string, in group 6 or 7, so "@import
    // url(x)" is found by the url branch instead. The first matched value group is taken.
    static const std::regex reference(R"re((url)\(\s*(?:"([^"]*)"|'([^']*)'|([^'"\s)]*))\s*\))re"
                                      R"re(|(@import)\s*(?:"([^"]*)"|'([^']*)'))re",
                                      std::regex::icase);
    std::string text = css.utf8_string();
    // Comments are replaced by a space before matching, so a url() inside them is not counted; an
    // unclosed comment removes the rest of the text. The search resumes at the replaced position,
    // since the text after it has shifted.
    for (size_t open = text.find("/*"); open != std::string::npos; open = text.find("/*", open)) {
        const size_t close = text.find("*/", open + 2);
        text.replace(open, close == std::string::npos ? std::string::npos : close + 2 - open, " ");
    }
    for (std::sregex_iterator it(text.begin(), text.end(), reference), end; it != end; ++it) {
        const std::smatch& match = *it;
        for (int group : {2, 3, 4, 6, 7}) {
            if (match[group].matched) {
                references.emplace_back(match[1].matched ? "url" : "@import", wxString::FromUTF8(match[group].str()));
                break;
            }
        }
    }
}

// Walks the element and its descendant elements depth-first, adding reference attributes and the
// CSS of style attributes and style elements. It also records map names and ids into mapNames and
// usemap values into usemaps, for UnresolvedReferences.
void CollectReferences(const DOMElement* element, std::vector<std::pair<wxString, wxString>>& references,
                       std::set<wxString>& mapNames, std::vector<wxString>& usemaps)
{
    const xercesc::DOMNamedNodeMap* attributes = element->getAttributes();
    for (XMLSize_t i = 0; attributes != nullptr && i < attributes->getLength(); ++i) {
        const DOMNode* attribute = attributes->item(i);
        const wxString name = FromUtf16(attribute->getNodeName());
        if (IsReferenceAttribute(name)) {
            AddAttributeReferences(name, FromUtf16(attribute->getNodeValue()), references);
        } else if (name.AfterLast(':') == "style") {
            CollectCssReferences(FromUtf16(attribute->getNodeValue()), references);
        }
    }
    if (IsElementNamed(element, "style")) {
        // A sheet written for old browsers stands inside a comment.
        wxString css;
        // Every non-element child, comment nodes included, adds its value followed by a newline.
        for (const DOMNode* child = element->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
            if (child->getNodeType() != DOMNode::ELEMENT_NODE) {
                css += FromUtf16(child->getNodeValue()) + "\n";
            }
        }
        CollectCssReferences(css, references);
    }
    if (IsElementNamed(element, "map")) {
        // Both name and id are recorded so that a usemap matches either; an absent attribute adds
        // the empty string that getAttribute returns.
        mapNames.insert(FromUtf16(element->getAttribute(u"name")));
        mapNames.insert(FromUtf16(element->getAttribute(u"id")));
    }
    if (element->hasAttribute(u"usemap")) {
        usemaps.push_back(FromUtf16(element->getAttribute(u"usemap")));
    }
    for (const DOMElement* child = element->getFirstElementChild(); child != nullptr;
         child = child->getNextElementSibling()) {
        CollectReferences(child, references, mapNames, usemaps);
    }
}

const std::set<wxString>& XmlExtensions()
{
    static const std::set<wxString> extensions = {"xhtml", "xht", "html", "htm", "smil", "ncx", "opf", "svg", "xml"};
    return extensions;
}

// &amp; is decoded last and each search resumes one past the replacement, so "&amp;lt;" becomes
// "&lt;" and not "<".
std::string DecodeXmlEntities(const std::string& text)
{
    static const std::pair<const char*, const char*> named[] = {
        {"&quot;", "\""}, {"&apos;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
    std::string decoded = text;
    for (const auto& [entity, character] : named) {
        for (size_t at = decoded.find(entity); at != std::string::npos; at = decoded.find(entity, at + 1)) {
            decoded.replace(at, std::strlen(entity), character);
        }
    }
    return decoded;
}

/// The reference attributes and style texts of markup that is no XML, read as text.
void CollectAttributesAsText(const wxString& markup, std::vector<std::pair<wxString, wxString>>& references)
{
    // Matches name="value" or name='value' after whitespace, with an optional prefix on the name;
    // group 2 or 3 holds the value, which is entity-decoded before use.
    static const std::regex attribute(
        R"re(\s((?:[A-Za-z_][-\w.]*:)?[A-Za-z_][-\w.]*)\s*=\s*(?:"([^"]*)"|'([^']*)'))re");
    const std::string text = markup.utf8_string();
    for (std::sregex_iterator it(text.begin(), text.end(), attribute), end; it != end; ++it) {
        const wxString name = wxString::FromUTF8((*it)[1].str());
        const wxString value = wxString::FromUTF8(DecodeXmlEntities((*it)[(*it)[2].matched ? 2 : 3].str()));
        if (IsReferenceAttribute(name)) {
            AddAttributeReferences(name, value, references);
        } else if (name.AfterLast(':') == "style") {
            CollectCssReferences(value, references);
        }
    }
    // Each "<style" is paired with the next "</style" after it. One without a close, or whose '>'
    // comes after that close, is skipped.
    for (size_t open = text.find("<style"); open != std::string::npos; open = text.find("<style", open + 1)) {
        const size_t start = text.find('>', open);
        const size_t close = text.find("</style", open);
        if (start != std::string::npos && close != std::string::npos && start < close) {
            CollectCssReferences(wxString::FromUTF8(text.substr(start + 1, close - start - 1)), references);
        }
    }
}

} // namespace

wxString DecodedByIconv(const char* encoding, const std::string& bytes)
{
    std::string utf8;
    // Converts through TestSupport::Reencode into UTF-8. When that returns false, a non-fatal
    // failure naming the encoding is added.
    if (!TestSupport::Reencode(bytes, encoding, "UTF-8", utf8)) {
        ADD_FAILURE() << encoding << " cannot read the bytes";
        return wxString();
    }
    return wxString::FromUTF8(utf8);
}

Entries EntriesOf(const wxString& archive)
{
    Entries entries;
    for (const ZipReadBack::Entry& entry : ZipReadBack::ReadEntries(archive)) {
        // A later entry whose name was already seen replaces the earlier entry's data.
        entries[entry.name] = entry.data;
    }
    return entries;
}

wxString RoundTrip::Entry(const std::string& name) const
{
    auto found = entries.find(name);
    // The bytes are read as UTF-8. A missing entry gives an empty text, the same as an empty
    // entry.
    return found == entries.end() ? wxString() : wxString::FromUTF8(found->second);
}

RoundTrip OpenAndSave(const BookFiles& files, const wxString& folder, const wxString& name)
{
    RoundTrip book;
    book.sourcePath = folder + "/" + name + ".epub";
    files.Write(book.sourcePath);
    {
        RecordingNotifier notifier;
        book.outcome = Import(book.sourcePath);
        book.told = notifier.messages;
    }
    // Without a book nothing is exported, and path, the packages and the entries stay empty.
    if (!book.outcome.book) {
        return book;
    }
    book.path = folder + "/" + name + "-saved.epub";
    ExporterFactory exporters;
    Exporter* exporter = exporters.GetExporter(book.path, book.outcome.book);
    // exported is false when the factory gives no exporter for the path or when ExportBook fails;
    // failureReason tells the two apart.
    book.exported = exporter != nullptr && exporter->ExportBook();
    if (!book.exported) {
        book.failureReason = exporter == nullptr ? wxString("no exporter") : exporter->GetFailureReason();
        return book;
    }
    // The packages and entries of both archives are read only after a successful save.
    book.source = EpubPackageView::Read(book.sourcePath);
    book.package = EpubPackageView::Read(book.path);
    book.sourceEntries = EntriesOf(book.sourcePath);
    book.entries = EntriesOf(book.path);
    return book;
}

wxString VisibleText(const std::string& xhtml)
{
    DomDocumentPtr document = DomUtil::LoadTextIntoDocument(wxString::FromUTF8(xhtml));
    wxString raw;
    CollectVisibleText(document->getDocumentElement(), raw);
    wxString collapsed;
    // blank starts true, so leading blanks are dropped. Each run of space, tab, newline or
    // carriage return then becomes one space, and Trim removes a trailing one, so " a  b " becomes
    // "a b". A no-break space is no blank and stays.
    bool blank = true;
    for (wxUniChar c : raw) {
        const bool isBlank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (isBlank && !blank) {
            collapsed += ' ';
        } else if (!isBlank) {
            collapsed += c;
        }
        blank = isBlank;
    }
    return collapsed.Trim();
}

wxString BookReference::Describe() const
{
    return wxString::FromUTF8(referrer) + ": " + how + "=" + written;
}

std::vector<BookReference> InternalReferences(const Entries& entries)
{
    std::vector<BookReference> found;
    for (const auto& [name, data] : entries) {
        std::vector<std::pair<wxString, wxString>> references;
        // The kind is chosen by lowercase extension: css is scanned as CSS, the XML extensions are
        // parsed, and any other entry, such as an image, gives no references.
        const wxString extension = wxFileName(wxString::FromUTF8(name)).GetExt().Lower();
        const wxString text = wxString::FromUTF8(data);
        if (extension == "css") {
            CollectCssReferences(text, references);
        } else if (XmlExtensions().count(extension) != 0) {
            std::set<wxString> mapNames;
            std::vector<wxString> usemaps;
            DomDocumentPtr document;
            // A load that throws or yields no root element leaves the file to
            // CollectAttributesAsText, so markup that is not well-formed is still scanned.
            try {
                document = DomUtil::LoadTextIntoDocument(text);
            } catch (...) {
            }
            if (document && document->getDocumentElement() != nullptr) {
                CollectReferences(document->getDocumentElement(), references, mapNames, usemaps);
            } else {
                CollectAttributesAsText(text, references);
            }
        }
        // References whose Target is empty (fragments, schemes, network paths, or paths resolving
        // to the root) are not recorded.
        for (const auto& [how, written] : references) {
            const std::string target = Target(name, written);
            if (!target.empty()) {
                found.push_back({name, how, written, target});
            }
        }
    }
    return found;
}

wxArrayString UnresolvedReferences(const Entries& entries)
{
    wxArrayString unresolved;
    for (const BookReference& reference : InternalReferences(entries)) {
        // Targets are compared with entry names byte for byte, so a difference in case counts as
        // unresolved.
        if (entries.count(reference.target) == 0) {
            unresolved.Add(reference.Describe());
        }
    }
    // Image maps are checked only in xhtml, xht and html files, each within its own document: the
    // part of a usemap after its first '#' must equal some map's name or id.
    for (const auto& [name, data] : entries) {
        const wxString extension = wxFileName(wxString::FromUTF8(name)).GetExt().Lower();
        if (extension != "xhtml" && extension != "xht" && extension != "html") {
            continue;
        }
        DomDocumentPtr document;
        try {
            document = DomUtil::LoadTextIntoDocument(wxString::FromUTF8(data));
        } catch (...) {
        }
        if (!document || document->getDocumentElement() == nullptr) {
            continue;
        }
        std::vector<std::pair<wxString, wxString>> references;
        std::set<wxString> mapNames;
        std::vector<wxString> usemaps;
        CollectReferences(document->getDocumentElement(), references, mapNames, usemaps);
        for (const wxString& usemap : usemaps) {
            if (mapNames.count(usemap.AfterFirst('#')) == 0) {
                unresolved.Add(wxString::FromUTF8(name) + ": usemap=" + usemap);
            }
        }
    }
    return unresolved;
}

wxArrayString ReferencesBrokenBySave(const Entries& source, const Entries& saved)
{
    // Broken in the source: by the name of the file they name, which the
    // import keeps (folders it does not).
    std::multiset<wxString> brokenBefore;
    // brokenBefore is a multiset, so each broken source reference excuses exactly one broken saved
    // reference to a file of the same base name. For example, two source references to a missing
    // "a.png" excuse two in the saved book, and a third is reported.
    for (const BookReference& reference : InternalReferences(source)) {
        if (source.count(reference.target) == 0) {
            brokenBefore.insert(wxString::FromUTF8(reference.target).AfterLast('/'));
        }
    }
    wxArrayString broken;
    for (const BookReference& reference : InternalReferences(saved)) {
        if (saved.count(reference.target) != 0) {
            continue;
        }
        const auto kept = brokenBefore.find(wxString::FromUTF8(reference.target).AfterLast('/'));
        if (kept == brokenBefore.end()) {
            broken.Add(reference.Describe());
        } else {
            brokenBefore.erase(kept);
        }
    }
    return broken;
}

wxString MainIdentifierOf(const wxString& opf)
{
    wxRegEx attribute("unique-identifier=\"([^\"]*)\"");
    const wxString id = attribute.Matches(opf) ? attribute.GetMatch(opf, 1) : wxString("<none>");
    wxRegEx element("<dc:identifier[^>]*id=\"" + id + "\"[^>]*>([^<]*)<");
    return element.Matches(opf) ? element.GetMatch(opf, 1) : wxString("<none>");
}

wxArrayString Names(std::initializer_list<const char*> names)
{
    wxArrayString list;
    for (const char* name : names) {
        list.Add(name);
    }
    return list;
}

void EpubcheckComparison::Add(const wxString& source, const wxString& saved, const std::string& label)
{
    // An empty label is replaced by the source path, which then names the pair in SCOPED_TRACE.
    m_pairs.push_back({source, saved, label.empty() ? source.utf8_string() : label});
}

void EpubcheckComparison::Add(const RoundTrip& book, const std::string& label)
{
    Add(book.sourcePath, book.path, label);
}

void EpubcheckComparison::ExpectNoMoreErrorsThanSources() const
{
    wxString why;
    if (!EpubCheckRunner::Available(why)) {
        // GTEST_SKIP returns from this method and marks the running test skipped.
        GTEST_SKIP() << "epubcheck comparison skipped: " << why.utf8_string();
    }
    wxArrayString books;
    for (const Pair& pair : m_pairs) {
        books.Add(pair.source);
        books.Add(pair.saved);
    }
    // Every path goes to one CheckAll call. Each report is then looked up by path, and operator[]
    // inserts a default report for any path missing from the result.
    std::map<wxString, EpubCheckRunner::Report> reports = EpubCheckRunner::CheckAll(books);
    for (const Pair& pair : m_pairs) {
        SCOPED_TRACE(pair.label);
        const EpubCheckRunner::Report& source = reports[pair.source];
        const EpubCheckRunner::Report& saved = reports[pair.saved];
        // ASSERT_TRUE returns from the method at the first pair that could not be checked, leaving
        // later pairs unchecked.
        ASSERT_TRUE(source.checked && saved.checked) << saved.output.utf8_string();
        // Only error counts are compared, and fewer errors in the saved book pass; on failure,
        // both problem lists are printed.
        EXPECT_LE(saved.errors, source.errors) << pair.source.utf8_string() << "\nsource:\n"
                                               << wxJoin(source.problems, '\n').utf8_string() << "\nsaved:\n"
                                               << wxJoin(saved.problems, '\n').utf8_string();
    }
}

} // namespace EpubTest
