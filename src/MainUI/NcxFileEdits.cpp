#include "MainUI/NcxFileEdits.h"

#include <map>
#include <wx/xml/xml.h>

#include "MainUI/NcxXmlFile.h"
#include "SourceUpdates/ReferencePaths.h"
#include "Util/UriText.h"

namespace {

const wxString NavPointName = "navPoint";
const wxString PageTargetName = "pageTarget";
const wxString NavTargetName = "navTarget";
const wxString ContentName = "content";
const wxString SrcName = "src";
const wxString PlayOrderName = "playOrder";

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
    NcxXmlFile::ForEachNavPoint(*node, [&](wxXmlNode& point) {
        if (Names(&point, oldBookPath)) {
            wxXmlNode* content = ContentOf(&point);
            const wxString src = content->GetAttribute(SrcName);
            const wxString fragment = src.Contains("#") ? "#" + src.AfterFirst('#') : wxString();
            content->DeleteAttribute(SrcName);
            content->AddAttribute(SrcName, PercentEncodePath(newBookPath) + fragment);
            changed = true;
        }
    });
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

bool IsTarget(const wxXmlNode* node)
{
    return IsElement(node, PageTargetName) || IsElement(node, NavTargetName);
}

bool HoldsTargets(const wxXmlNode* list)
{
    for (const wxXmlNode* child = list->GetChildren(); child; child = child->GetNext()) {
        if (IsTarget(child)) {
            return true;
        }
    }
    return false;
}

// Page and nav targets do not nest: the ones naming the file simply go, and
// so does a page or nav list left without any, which no reader accepts.
bool RemoveTargets(wxXmlNode* node, const wxString& bookPath)
{
    bool changed = false;
    wxXmlNode* child = node->GetChildren();
    while (child) {
        wxXmlNode* next = child->GetNext();
        if (IsTarget(child)) {
            if (Names(child, bookPath)) {
                node->RemoveChild(child);
                delete child;
                changed = true;
            }
        } else if (child->GetType() == wxXML_ELEMENT_NODE && !IsElement(child, NavPointName) &&
                   RemoveTargets(child, bookPath)) {
            changed = true;
            if (!HoldsTargets(child)) {
                node->RemoveChild(child);
                delete child;
            }
        }
        child = next;
    }
    return changed;
}

// The play order of every point and target in the file, by the value each
// was written with. Values that are not whole numbers are left alone.
void CollectPlayOrders(wxXmlNode* node, std::map<long, std::vector<wxXmlNode*>>& byValue)
{
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE) {
            continue;
        }
        long value = 0;
        if ((IsElement(child, NavPointName) || IsTarget(child)) && child->GetAttribute(PlayOrderName).ToLong(&value)) {
            byValue[value].push_back(child);
        }
        CollectPlayOrders(child, byValue);
    }
}

// A removed entry leaves a hole in the play order, which reading systems
// and checkers refuse: the values still in use become 1, 2, 3 ... in their
// order, and entries that shared a value still share one.
void ClosePlayOrderGaps(wxXmlNode* root)
{
    std::map<long, std::vector<wxXmlNode*>> byValue;
    CollectPlayOrders(root, byValue);
    long next = 0;
    for (auto& [value, nodes] : byValue) {
        ++next;
        if (value == next) {
            continue;
        }
        for (wxXmlNode* node : nodes) {
            for (wxXmlAttribute* attribute = node->GetAttributes(); attribute; attribute = attribute->GetNext()) {
                if (attribute->GetName() == PlayOrderName) {
                    attribute->SetValue(wxString::Format("%ld", next));
                }
            }
        }
    }
}

template <typename Edit>
bool EditFile(const wxString& ncxPath, Edit edit)
{
    wxXmlDocument document;
    if (!NcxXmlFile::Load(document, ncxPath)) {
        return false;
    }
    return !edit(document.GetRoot()) || NcxXmlFile::Save(document, ncxPath);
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
        changed = RemoveTargets(root, bookPath) || changed;
        if (changed) {
            ClosePlayOrderGaps(root);
        }
        return changed;
    });
}

} // namespace NcxFileEdits
