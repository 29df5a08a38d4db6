#include "Exporters/EpubPackageView.h"

#include <memory>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/tokenzr.h>
#include <wx/xml/xml.h>

#include "Util/UriText.h"
#include "Zip/ZipReadBack.h"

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

// Parse errors of a broken source book are the test's finding, not log noise.
std::unique_ptr<wxXmlDocument> Parse(const std::string& bytes)
{
    wxLogNull quiet;
    auto document = std::make_unique<wxXmlDocument>();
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
    if (const wxXmlNode* manifest = FirstChild(root, "manifest")) {
        for (const wxXmlNode* item : ElementChildren(*manifest, "item")) {
            // The file is the item; a fragment names a place inside it.
            const wxString path = Resolve(folder, item->GetAttribute("href").BeforeFirst('#'));
            const wxString mediaType = item->GetAttribute("media-type");
            // Of two items with one id (an invalid book), an itemref names the first.
            pathsById.emplace(item->GetAttribute("id"), path);
            package.manifest.push_back({FileNameOf(path), KindOfMediaType(mediaType), entries.count(path) != 0, path});
            if (mediaType == NcxMediaType && ncxPath.empty()) {
                ncxPath = path;
            }
        }
    }
    if (const wxXmlNode* spine = FirstChild(root, "spine")) {
        auto toc = pathsById.find(spine->GetAttribute("toc"));
        if (toc != pathsById.end()) {
            ncxPath = toc->second;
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
    package.hasNcx = !ncxPath.empty();
    if (package.hasNcx) {
        ReadNcx(entries, ncxPath, package);
    }
    return package;
}

} // namespace EpubPackageView

