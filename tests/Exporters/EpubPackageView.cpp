#include "Exporters/EpubPackageView.h"

#include <algorithm>
#include <memory>
#include <set>
#include <wx/log.h>
#include <wx/regex.h>
#include <wx/mstream.h>
#include <wx/tokenzr.h>
#include <wx/xml/xml.h>

#include "Util/UriText.h"
#include "Zip/ZipReadBack.h"
#include "support/TestSupport.h"

namespace EpubPackageView {

namespace {

const wxString NcxMediaType = "application/x-dtbncx+xml";

using Entries = std::map<wxString, std::string>;

wxString LocalName(const wxXmlNode& node)
{
    return node.GetName().AfterLast(':');
}

std::vector<const wxXmlNode*> ElementChildren(const wxXmlNode& parent, const wxString& localName = wxString())
{
    std::vector<const wxXmlNode*> children;
    for (const wxXmlNode* child = parent.GetChildren(); child != nullptr; child = child->GetNext()) {
        if (child->GetType() == wxXML_ELEMENT_NODE && (localName.empty() || LocalName(*child) == localName)) {
            children.push_back(child);
        }
    }
    return children;
}

const wxXmlNode* FirstChild(const wxXmlNode& parent, const wxString& localName)
{
    std::vector<const wxXmlNode*> children = ElementChildren(parent, localName);
    return children.empty() ? nullptr : children.front();
}

// The bytes in the encoding given, as UTF-8; false when iconv knows no
// such encoding or the bytes are not text in it.
bool IconvToUtf8(const std::string& bytes, const std::string& encoding, std::string& utf8)
{
    return TestSupport::Reencode(bytes, encoding.c_str(), "UTF-8", utf8);
}

// An XML file's bytes as UTF-8 whose declaration says so, decoded as a
// reader decodes them: by the byte-order mark, else by "<?" in two-byte
// units, else by the encoding the declaration names. The toolkit's reader
// alone reads a declared multi-byte encoding one byte at a time. Bytes that
// are not text in their encoding are left as they are.
std::string AsUtf8(const std::string& bytes)
{
    static const struct
    {
        const char* start;
        size_t length;
        const char* encoding;
    } Marks[] = {
        {"\xFF\xFE\x00\x00", 4, "UTF-32LE"}, {"\x00\x00\xFE\xFF", 4, "UTF-32BE"}, {"\xEF\xBB\xBF", 3, "UTF-8"},
        {"\xFF\xFE", 2, "UTF-16LE"},         {"\xFE\xFF", 2, "UTF-16BE"},
        {"<\x00?\x00", 4, "UTF-16LE*"},       {"\x00<\x00?", 4, "UTF-16BE*"},
    };
    std::string encoding;
    std::string body = bytes;
    for (const auto& mark : Marks) {
        if (bytes.compare(0, mark.length, mark.start, mark.length) == 0) {
            encoding = mark.encoding;
            // Without a mark the two-byte units are text from the first one.
            if (encoding.back() == '*') {
                encoding.pop_back();
            } else {
                body = bytes.substr(mark.length);
            }
            break;
        }
    }
    std::string utf8 = body;
    if (!encoding.empty() && encoding != "UTF-8" && !IconvToUtf8(body, encoding, utf8)) {
        return bytes;
    }
    wxRegEx declared("^<\\?xml[^>]*encoding[[:space:]]*=[[:space:]]*[\"']([^\"']*)[\"']", wxRE_ADVANCED);
    // Only the declaration, which is ASCII in every encoding read here.
    const size_t end = utf8.find("?>");
    const std::string head = end == std::string::npos ? std::string() : utf8.substr(0, std::min<size_t>(end, 200));
    const wxString headText = wxString::FromUTF8(head);
    size_t start = 0;
    size_t length = 0;
    if (headText.empty() || !declared.Matches(headText) || !declared.GetMatch(&start, &length, 1)) {
        return utf8;
    }
    const std::string name = headText.Mid(start, length).Upper().utf8_string();
    if (encoding.empty() && name != "UTF-8" && name != "UTF8" && !IconvToUtf8(body, name, utf8)) {
        return bytes;
    }
    // The declaration is ASCII: its characters are its bytes.
    return utf8.replace(start, length, "UTF-8");
}

// The text with the general entities its internal DTD subset declares put
// in place of their references, as a reader's parser expands them: the
// toolkit's reader drops every such reference.
std::string WithEntitiesExpanded(const std::string& text)
{
    const size_t doctype = text.find("<!DOCTYPE");
    const size_t open = doctype == std::string::npos ? std::string::npos : text.find_first_of("[>", doctype);
    if (open == std::string::npos || text[open] != '[') {
        return text;
    }
    const size_t close = text.find("]", open);
    if (close == std::string::npos) {
        return text;
    }
    std::map<std::string, std::string> values;
    for (size_t at = text.find("<!ENTITY", open); at != std::string::npos && at < close;
         at = text.find("<!ENTITY", at + 8)) {
        size_t name = text.find_first_not_of(" \t\r\n", at + 8);
        if (name == std::string::npos || text[name] == '%') {
            continue;
        }
        const size_t nameEnd = text.find_first_of(" \t\r\n", name);
        const size_t quote = nameEnd == std::string::npos ? nameEnd : text.find_first_not_of(" \t\r\n", nameEnd);
        if (quote == std::string::npos || (text[quote] != '"' && text[quote] != '\'')) {
            continue;
        }
        const size_t valueEnd = text.find(text[quote], quote + 1);
        if (valueEnd != std::string::npos) {
            // The first declaration of a name is the one that counts.
            values.emplace(text.substr(name, nameEnd - name), text.substr(quote + 1, valueEnd - quote - 1));
        }
    }
    const size_t bodyStart = text.find('>', close);
    if (values.empty() || bodyStart == std::string::npos) {
        return text;
    }
    std::string body = text.substr(bodyStart + 1);
    // Values may name other entities; a few rounds reach any that a book nests.
    for (int round = 0; round < 8 && body.size() < 16 * 1024 * 1024; ++round) {
        bool changed = false;
        for (const auto& [name, value] : values) {
            const std::string reference = "&" + name + ";";
            for (size_t at = body.find(reference); at != std::string::npos;
                 at = body.find(reference, at + value.size())) {
                body.replace(at, reference.size(), value);
                changed = true;
            }
        }
        if (!changed) {
            break;
        }
    }
    return text.substr(0, bodyStart + 1) + body;
}

// Parse errors of a broken source book are the test's finding, not log noise.
std::unique_ptr<wxXmlDocument> Parse(const std::string& file)
{
    wxLogNull quiet;
    auto document = std::make_unique<wxXmlDocument>();
    const std::string bytes = WithEntitiesExpanded(AsUtf8(file));
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    if (!document->Load(stream, "UTF-8") || document->GetRoot() == nullptr) {
        return nullptr;
    }
    return document;
}

// The archive path that a reference made inside `folder` names.
wxString Resolve(const wxString& folder, const wxString& reference)
{
    wxArrayString kept;
    for (const wxString& segment : wxSplit(folder + "/" + PercentDecode(reference), '/', '\0')) {
        if (segment.empty() || segment == ".") {
            continue;
        }
        if (segment == ".." && !kept.empty()) {
            kept.RemoveAt(kept.size() - 1);
        } else if (segment != "..") {
            kept.Add(segment);
        }
    }
    return wxJoin(kept, '/', '\0');
}

wxString FileNameOf(const wxString& path)
{
    return path.AfterLast('/');
}

// "https://example.org/a.mp3", "mailto:x": a reference outside the book.
bool CarriesScheme(const wxString& href)
{
    static const wxRegEx scheme("^[A-Za-z][A-Za-z0-9+.-]*:", wxRE_ADVANCED);
    return scheme.Matches(href);
}

void ReadNavPoints(const wxXmlNode& parent, const wxString& ncxFolder, int depth, std::vector<TocEntry>& toc)
{
    for (const wxXmlNode* point : ElementChildren(parent, "navPoint")) {
        TocEntry entry;
        entry.depth = depth;
        if (const wxXmlNode* label = FirstChild(*point, "navLabel")) {
            if (const wxXmlNode* text = FirstChild(*label, "text")) {
                entry.label = text->GetNodeContent().Strip(wxString::both);
            }
        }
        if (const wxXmlNode* content = FirstChild(*point, "content")) {
            wxString src = content->GetAttribute("src");
            wxString fragment = src.Contains("#") ? "#" + src.AfterFirst('#') : wxString();
            entry.target = FileNameOf(Resolve(ncxFolder, src.BeforeFirst('#'))) + fragment;
        }
        toc.push_back(entry);
        ReadNavPoints(*point, ncxFolder, depth + 1, toc);
    }
}

void ReadMetadata(const wxXmlNode& metadata, Package& package)
{
    for (const wxXmlNode* element : ElementChildren(metadata)) {
        // Old OEB packages wrap the Dublin Core elements in dc-metadata.
        if (LocalName(*element) == "dc-metadata") {
            ReadMetadata(*element, package);
        } else if (element->GetName().Contains(":") && LocalName(*element) != "meta") {
            package.metadata[LocalName(*element).Lower()].Add(element->GetNodeContent().Strip(wxString::both));
        }
    }
}

void ReadNcx(const Entries& entries, const wxString& ncxPath, Package& package)
{
    auto found = entries.find(ncxPath);
    if (found == entries.end()) {
        package.problem = "no NCX file " + ncxPath;
        return;
    }
    std::unique_ptr<wxXmlDocument> ncx = Parse(found->second);
    const wxXmlNode* navMap = ncx ? FirstChild(*ncx->GetRoot(), "navMap") : nullptr;
    if (navMap == nullptr) {
        package.problem = "no navMap in " + ncxPath;
        return;
    }
    ReadNavPoints(*navMap, ncxPath.BeforeLast('/'), 1, package.toc);
}

wxString PackagePath(const Entries& entries)
{
    auto container = entries.find("META-INF/container.xml");
    std::unique_ptr<wxXmlDocument> document = container == entries.end() ? nullptr : Parse(container->second);
    const wxXmlNode* rootfiles = document ? FirstChild(*document->GetRoot(), "rootfiles") : nullptr;
    const wxXmlNode* rootfile = rootfiles ? FirstChild(*rootfiles, "rootfile") : nullptr;
    return rootfile ? Resolve(wxString(), rootfile->GetAttribute("full-path")) : wxString();
}

} // namespace

wxString KindOfMediaType(const wxString& mediaType)
{
    const wxString type = mediaType.Lower();
    if (type == "application/xhtml+xml" || type == "text/html") {
        return "chapter";
    }
    if (type.StartsWith("image/")) {
        return "image";
    }
    if (type == "text/css") {
        return "style";
    }
    if (type.StartsWith("font/") || type.Contains("font") || type.Contains("opentype") || type.Contains("woff")) {
        return "font";
    }
    if (type == NcxMediaType) {
        return "ncx";
    }
    return "other " + type;
}

Package Read(const wxString& epubPath)
{
    Package package;
    Entries entries;
    for (const ZipReadBack::Entry& entry : ZipReadBack::ReadEntries(epubPath)) {
        entries[wxString::FromUTF8(entry.name.c_str())] = entry.data;
    }
    const wxString opfPath = PackagePath(entries);
    auto opfEntry = entries.find(opfPath);
    std::unique_ptr<wxXmlDocument> opf = opfEntry == entries.end() ? nullptr : Parse(opfEntry->second);
    if (!opf) {
        package.problem = "no readable package document";
        return package;
    }
    const wxString folder = opfPath.BeforeLast('/');
    const wxXmlNode& root = *opf->GetRoot();

    std::map<wxString, wxString> pathsById;
    wxString ncxPath;
    // A reader takes the items of every manifest, should a book have more than one.
    for (const wxXmlNode* manifest : ElementChildren(root, "manifest")) {
        for (const wxXmlNode* item : ElementChildren(*manifest, "item")) {
            // The file is the item; a fragment names a place inside it.
            const wxString path = Resolve(folder, item->GetAttribute("href").BeforeFirst('#'));
            const wxString mediaType = item->GetAttribute("media-type");
            // Of two items with one id (an invalid book), an itemref names the first.
            pathsById.emplace(item->GetAttribute("id"), path);
            const wxString href = item->GetAttribute("href");
            if (CarriesScheme(href)) {
                package.manifest.push_back({FileNameOf(href.BeforeFirst('#').BeforeFirst('?')),
                                            KindOfMediaType(mediaType), false, true, href});
                continue;
            }
            package.manifest.push_back(
                {FileNameOf(path), KindOfMediaType(mediaType), entries.count(path) != 0, false, path});
            if (mediaType == NcxMediaType && ncxPath.empty()) {
                ncxPath = path;
            }
        }
    }
    if (const wxXmlNode* spine = FirstChild(root, "spine")) {
        auto toc = pathsById.find(spine->GetAttribute("toc"));
        if (toc != pathsById.end()) {
            ncxPath = toc->second;
            for (ManifestFile& file : package.manifest) {
                if (!file.remote && file.path == ncxPath && file.name.Lower().EndsWith(".ncx")) {
                    file.kind = "ncx";
                }
            }
        }
        for (const wxXmlNode* itemref : ElementChildren(*spine, "itemref")) {
            const wxString path = pathsById[itemref->GetAttribute("idref")];
            package.spine.Add(FileNameOf(path));
            package.spineInArchive.push_back(entries.count(path) != 0);
            package.spinePaths.Add(path);
        }
    }
    if (const wxXmlNode* metadata = FirstChild(root, "metadata")) {
        ReadMetadata(*metadata, package);
    }
    std::set<wxString> listed;
    for (const ManifestFile& file : package.manifest) {
        listed.insert(file.path);
    }
    for (const auto& entry : entries) {
        if (entry.first != "mimetype" && !entry.first.StartsWith("META-INF/") && entry.first != opfPath &&
            !entry.first.EndsWith("/") && listed.count(entry.first) == 0) {
            package.unlisted.Add(entry.first);
        }
    }
    package.hasNcx = !ncxPath.empty();
    if (package.hasNcx) {
        ReadNcx(entries, ncxPath, package);
    }
    return package;
}

} // namespace EpubPackageView

