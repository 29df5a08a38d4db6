#include "MainUI/NcxFileEdits.h"

#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>

#include "SourceUpdates/ReferencePaths.h"
#include "Util/UriText.h"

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
    return !path.empty() && document.Load(path, XmlEncoding) && document.GetRoot();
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

bool Retarget(wxXmlNode* node, const wxString& oldBookPath, const wxString& newBookPath)
{
    bool changed = false;
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (!IsElement(child, NavPointName)) {
            continue;
        }
        if (Names(child, oldBookPath)) {
            wxXmlNode* content = ContentOf(child);
            const wxString src = content->GetAttribute(SrcName);
            const wxString fragment = src.Contains("#") ? "#" + src.AfterFirst('#') : wxString();
            content->DeleteAttribute(SrcName);
            content->AddAttribute(SrcName, PercentEncodePath(newBookPath) + fragment);
            changed = true;
        }
        changed = Retarget(child, oldBookPath, newBookPath) || changed;
    }
    return changed;
}

bool Remove(wxXmlNode* node, const wxString& bookPath)
{
    bool changed = false;
    wxXmlNode* child = node->GetChildren();
    while (child) {
        wxXmlNode* next = child->GetNext();
        if (IsElement(child, NavPointName)) {
            changed = Remove(child, bookPath) || changed;
            if (Names(child, bookPath)) {
                // The entries under it that point elsewhere keep their place in the order.
                wxXmlNode* grandChild = child->GetChildren();
                while (grandChild) {
                    wxXmlNode* following = grandChild->GetNext();
                    if (IsElement(grandChild, NavPointName)) {
                        child->RemoveChild(grandChild);
                        node->InsertChild(grandChild, child);
                    }
                    grandChild = following;
                }
                node->RemoveChild(child);
                delete child;
                changed = true;
            }
        }
        child = next;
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
