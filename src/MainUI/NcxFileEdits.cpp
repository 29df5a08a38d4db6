#include "MainUI/NcxFileEdits.h"

#include <vector>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>

#include "SourceUpdates/ReferencePaths.h"
#include "Util/TextFiles.h"
#include "Util/UriText.h"
#include "Xml/MarkupBounds.h"

namespace {

const wxString XmlEncoding = "UTF-8";
const int SaveIndent = 2;
const wxString NavPointName = "navPoint";
const wxString ContentName = "content";
const wxString SrcName = "src";

// The toolkit reports a broken document through its log, which would open a
// window; the result says it all.
bool LoadXmlFile(wxXmlDocument& document, const wxString& path)
{
    wxLogNull quiet;
    // The toolkit's reader takes minutes over a long text, and its tree is
    // freed and written one call per level.
    return !path.empty() &&
        !MarkupBounds::Check(ReadUtf8TextFile(path), MarkupBounds::Dialect::Xml, MarkupBounds::MaxDepth,
                             MarkupBounds::MaxTextLength) &&
        document.Load(path, XmlEncoding) && document.GetRoot();
}

bool SaveXmlFile(const wxXmlDocument& document, const wxString& path)
{
    wxLogNull quiet;
    wxTempFileOutputStream stream(path);
    return stream.IsOk() && document.Save(stream, SaveIndent) && stream.Commit();
}

bool IsElement(const wxXmlNode* node, const wxString& name)
{
    return node->GetType() == wxXML_ELEMENT_NODE && node->GetName() == name;
}

// The book path a src names, relative to the NCX's folder; empty for links
// outside the book.
wxString LinkedPath(const wxString& src)
{
    const wxString file = src.BeforeFirst('#');
    if (file.empty() || ReferencePaths::CarriesScheme(file) || file.StartsWith("/")) {
        return wxString();
    }
    return ReferencePaths::NormalisePath(PercentDecode(file));
}

wxXmlNode* ContentOf(const wxXmlNode* navPoint)
{
    for (wxXmlNode* child = navPoint->GetChildren(); child; child = child->GetNext()) {
        if (IsElement(child, ContentName)) {
            return child;
        }
    }
    return nullptr;
}

bool Names(const wxXmlNode* navPoint, const wxString& bookPath)
{
    const wxXmlNode* content = ContentOf(navPoint);
    return content != nullptr && LinkedPath(content->GetAttribute(SrcName)) == bookPath;
}

// The walks below go through the points with a list of levels instead of a
// call per level: how deep the points go is up to the book.

bool Retarget(wxXmlNode* node, const wxString& oldBookPath, const wxString& newBookPath)
{
    bool changed = false;
    std::vector<wxXmlNode*> next{node->GetChildren()};
    while (!next.empty()) {
        wxXmlNode*& child = next.back();
        while (child != nullptr && !IsElement(child, NavPointName)) {
            child = child->GetNext();
        }
        if (child == nullptr) {
            next.pop_back();
            continue;
        }
        wxXmlNode* point = child;
        child = point->GetNext();
        if (Names(point, oldBookPath)) {
            wxXmlNode* content = ContentOf(point);
            const wxString src = content->GetAttribute(SrcName);
            const wxString fragment = src.Contains("#") ? "#" + src.AfterFirst('#') : wxString();
            content->DeleteAttribute(SrcName);
            content->AddAttribute(SrcName, PercentEncodePath(newBookPath) + fragment);
            changed = true;
        }
        next.push_back(point->GetChildren());
    }
    return changed;
}

// A point that names the file goes once the points under it are done; those
// that point elsewhere take its place in the order.
void LiftOut(wxXmlNode* parent, wxXmlNode* point)
{
    wxXmlNode* grandChild = point->GetChildren();
    while (grandChild) {
        wxXmlNode* following = grandChild->GetNext();
        if (IsElement(grandChild, NavPointName)) {
            point->RemoveChild(grandChild);
            parent->InsertChild(grandChild, point);
        }
        grandChild = following;
    }
    parent->RemoveChild(point);
    delete point;
}

bool Remove(wxXmlNode* node, const wxString& bookPath)
{
    bool changed = false;
    struct Level
    {
        wxXmlNode* node;
        wxXmlNode* next;
    };
    std::vector<Level> levels{{node, node->GetChildren()}};
    while (!levels.empty()) {
        Level& level = levels.back();
        while (level.next != nullptr && !IsElement(level.next, NavPointName)) {
            level.next = level.next->GetNext();
        }
        if (level.next != nullptr) {
            wxXmlNode* point = level.next;
            level.next = point->GetNext();
            levels.push_back({point, point->GetChildren()});
            continue;
        }
        wxXmlNode* done = level.node;
        levels.pop_back();
        if (!levels.empty() && Names(done, bookPath)) {
            LiftOut(levels.back().node, done);
            changed = true;
        }
    }
    return changed;
}

template <typename Edit>
bool EditFile(const wxString& ncxPath, Edit edit)
{
    wxXmlDocument document;
    if (!LoadXmlFile(document, ncxPath)) {
        return false;
    }
    return !edit(document.GetRoot()) || SaveXmlFile(document, ncxPath);
}

} // namespace

namespace NcxFileEdits {

bool RetargetLinks(const wxString& ncxPath, const wxString& oldBookPath, const wxString& newBookPath)
{
    return EditFile(ncxPath, [&](wxXmlNode* root) {
        bool changed = false;
        for (wxXmlNode* child = root->GetChildren(); child; child = child->GetNext()) {
            changed = Retarget(child, oldBookPath, newBookPath) || changed;
        }
        return changed;
    });
}

bool RemoveLinksTo(const wxString& ncxPath, const wxString& bookPath)
{
    return EditFile(ncxPath, [&](wxXmlNode* root) {
        bool changed = false;
        for (wxXmlNode* child = root->GetChildren(); child; child = child->GetNext()) {
            changed = Remove(child, bookPath) || changed;
        }
        return changed;
    });
}

} // namespace NcxFileEdits
