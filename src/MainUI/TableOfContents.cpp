#include "MainUI/TableOfContents.h"

#include <memory>
#include <vector>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/xml/xml.h>

#include "MainUI/NcxXmlFile.h"
#include "ResourceObjects/NCXResource.h"
#include "Util/AppConstants.h"
#include "Util/TextFiles.h"
#include "Util/UriText.h"
#include "Xml/MarkupBounds.h"

namespace {

const long TreeStyle =
    wxTR_HAS_BUTTONS | wxTR_NO_LINES | wxTR_LINES_AT_ROOT | wxTR_TWIST_BUTTONS | wxTR_HIDE_ROOT;
const wxString DocTitleName = "docTitle";
const wxString TextName = "text";
const wxString SrcName = "src";

// The panel's refreshes set the flag for their whole run and clear it on every way out.
class MuteScope
{
public:
    explicit MuteScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~MuteScope() { m_flag = false; }
    MuteScope(const MuteScope&) = delete;
    MuteScope& operator=(const MuteScope&) = delete;

private:
    bool& m_flag;
};

bool IsElement(const wxXmlNode* node, const wxString& name)
{
    return node->GetType() == wxXML_ELEMENT_NODE && node->GetName() == name;
}

wxXmlNode* FirstChildNamed(const wxXmlNode* node, const wxString& name)
{
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (IsElement(child, name)) {
            return child;
        }
    }
    return nullptr;
}

const wxXmlNode* FirstChildElement(const wxXmlNode* node)
{
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() == wxXML_ELEMENT_NODE) {
            return child;
        }
    }
    return nullptr;
}

// All the text inside the node, markup such as <tt> in a label included.
wxString TextContent(const wxXmlNode* node)
{
    wxString text;
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() == wxXML_TEXT_NODE || child->GetType() == wxXML_CDATA_SECTION_NODE) {
            text += child->GetContent();
        } else if (child->GetType() == wxXML_ELEMENT_NODE) {
            text += TextContent(child);
        }
    }
    return text;
}

// The text of a docTitle or navLabel: its "text" element, else whatever element comes first.
wxString LabelText(const wxXmlNode* label)
{
    const wxXmlNode* text = FirstChildNamed(label, TextName);
    if (!text) {
        text = FirstChildElement(label);
    }
    return text ? TextContent(text) : wxString();
}

// Found by name, not position: comments, navInfo or a reordered point must not shift them.
bool PointLabel(const wxXmlNode* navPoint, wxString& title)
{
    const wxXmlNode* label = FirstChildNamed(navPoint, NCX_NAVLABEL);
    if (!label) {
        return false;
    }
    title = LabelText(label);
    return true;
}

wxString PointSrc(const wxXmlNode* navPoint)
{
    const wxXmlNode* content = FirstChildNamed(navPoint, NCX_CONTENT);
    return content ? content->GetAttribute(SrcName, wxString()) : wxString();
}

// Links are kept relative to the Text folder; a src of "Text/" alone names no file and stays.
wxString LinkFromSrc(const wxString& src)
{
    if (src.StartsWith(TEXT_FOLDER_PREFIX) && src.length() > TEXT_FOLDER_PREFIX.length()) {
        return src.Mid(TEXT_FOLDER_PREFIX.length());
    }
    return src;
}

void AppendEntry(std::vector<TocEntry>& entries, const wxXmlNode* navPoint, const wxString& level)
{
    wxString title;
    if (!PointLabel(navPoint, title)) {
        return;
    }
    const wxString src = PointSrc(navPoint);
    wxString link = LinkFromSrc(src);
    if (link.empty()) {
        return;
    }
    TocEntry entry(title, link, level, src);
    entry.label = std::make_shared<const wxXmlNode>(*FirstChildNamed(navPoint, NCX_NAVLABEL));
    // The editor shows two levels; what lies deeper goes back under its entry.
    if (level != "1") {
        for (const wxXmlNode* child = navPoint->GetChildren(); child; child = child->GetNext()) {
            if (IsElement(child, NCX_NAVPOINT)) {
                entry.deeperPoints.push_back(std::make_shared<const wxXmlNode>(*child));
            }
        }
    }
    entries.push_back(std::move(entry));
}

void RemoveNavPoints(wxXmlNode* root)
{
    for (wxXmlNode* navMap = root->GetChildren(); navMap; navMap = navMap->GetNext()) {
        if (!IsElement(navMap, NCX_NAVMAP)) {
            continue;
        }
        wxXmlNode* child = navMap->GetChildren();
        while (child) {
            wxXmlNode* next = child->GetNext();
            if (IsElement(child, NCX_NAVPOINT)) {
                navMap->RemoveChild(child);
                delete child;
            }
            child = next;
        }
    }
}

std::unique_ptr<wxXmlNode> MakeElement(const wxString& name)
{
    return std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, name);
}

// The play order written here holds the attribute's place; its value is
// the reading order's, given once the whole file is written.
void SetPointNumber(wxXmlNode& point, std::size_t number)
{
    point.DeleteAttribute("id");
    point.DeleteAttribute("playOrder");
    point.AddAttribute("id", wxString::Format("navPoint-%d", static_cast<int>(number)));
    point.AddAttribute("playOrder", wxString::Format("%d", static_cast<int>(number)));
}

// Kept points are numbered on with the rest, so no id or play order is
// written twice.
void RenumberKeptPoints(wxXmlNode& point, std::size_t& number)
{
    NcxXmlFile::ForEachNavPoint(point, [&number](wxXmlNode& found) { SetPointNumber(found, ++number); });
}

std::unique_ptr<wxXmlNode> MakeNavPoint(const TocEntry& entry, std::size_t& number)
{
    std::unique_ptr<wxXmlNode> point = MakeElement(NCX_NAVPOINT);
    SetPointNumber(*point, ++number);

    // A label the user did not retitle goes back as it was read.
    if (entry.label && LabelText(entry.label.get()) == entry.title) {
        point->AddChild(new wxXmlNode(*entry.label));
    } else {
        std::unique_ptr<wxXmlNode> text = MakeElement(TextName);
        text->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), entry.title));
        std::unique_ptr<wxXmlNode> label = MakeElement(NCX_NAVLABEL);
        label->AddChild(text.release());
        point->AddChild(label.release());
    }

    std::unique_ptr<wxXmlNode> content = MakeElement(NCX_CONTENT);
    content->AddAttribute(SrcName, entry.src.empty() ? entry.link : entry.src);
    point->AddChild(content.release());

    for (const std::shared_ptr<const wxXmlNode>& kept : entry.deeperPoints) {
        auto copy = std::make_unique<wxXmlNode>(*kept);
        SetPointNumber(*copy, ++number);
        RenumberKeptPoints(*copy, number);
        point->AddChild(copy.release());
    }
    return point;
}

} // namespace

TableOfContents::TableOfContents(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE),
      m_tree(new wxTreeCtrl(this, GetId(), wxDefaultPosition, wxDefaultSize, TreeStyle))
{
    m_tree->SetInitialSize(wxSize(0, 0));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_tree, 1, wxEXPAND);
    SetSizer(sizer);
}

void TableOfContents::SetBook(const BookPtr& book)
{
    m_book = book;
    RefreshFromBook();
}

void TableOfContents::RefreshFromBook()
{
    if (m_muted) {
        return;
    }
    {
        MuteScope mute(m_muted);
        ParseBookNcx();
    }
    m_tree->ExpandAll();
}

void TableOfContents::RefreshFromFile(const wxString& path)
{
    if (m_muted) {
        return;
    }
    {
        MuteScope mute(m_muted);
        ParseNcx(ReadUtf8TextFile(path));
    }
    m_tree->ExpandAll();
}

void TableOfContents::ParseBookNcx()
{
    ParseNcx(GetBookNcxText());
}

wxString TableOfContents::GetBookNcxText() const
{
    NCXResource* ncx = m_book ? m_book->GetNcxResource() : nullptr;
    return ncx ? ncx->GetText() : wxString();
}

void TableOfContents::ParseNcx(const wxString& text)
{
    wxXmlDocument document;
    bool loaded = NcxXmlFile::LoadText(document, text);

    // Whatever the text holds, nothing of the previous book may stay behind.
    m_tree->Freeze();
    m_tree->DeleteAllItems();
    m_rootItem = wxTreeItemId();
    m_lastItem = wxTreeItemId();
    if (loaded) {
        m_rootItem = m_tree->AddRoot(wxString());
        for (const wxXmlNode* child = document.GetRoot()->GetChildren(); child; child = child->GetNext()) {
            if (IsElement(child, DocTitleName)) {
                m_tree->SetItemText(m_rootItem, LabelText(child));
            } else if (IsElement(child, NCX_NAVMAP)) {
                AddNavPointItems(child, m_rootItem);
            }
        }
    }
    m_tree->Thaw();
}

void TableOfContents::AddNavPointItems(const wxXmlNode* node, const wxTreeItemId& parent)
{
    // In document order, with a list of the next child at each level and the
    // item it goes under, instead of a call per level: how deep the points
    // go is up to the book. A navMap may start with navInfo or navLabel;
    // its points follow them.
    struct Level
    {
        const wxXmlNode* next;
        wxTreeItemId item;
    };
    std::vector<Level> levels{{node->GetChildren(), parent}};
    while (!levels.empty()) {
        Level& level = levels.back();
        while (level.next != nullptr && !IsElement(level.next, NCX_NAVPOINT)) {
            level.next = level.next->GetNext();
        }
        if (level.next == nullptr) {
            levels.pop_back();
            continue;
        }
        const wxXmlNode* point = level.next;
        level.next = point->GetNext();
        wxString title;
        PointLabel(point, title);
        const wxTreeItemId item = m_tree->AppendItem(level.item, title, -1, -1, new ItemData(PointSrc(point)));
        m_lastItem = item;
        levels.push_back({point->GetChildren(), item});
    }
}

wxString TableOfContents::GetSelectedText() const
{
    if (!m_tree->IsShownOnScreen() || !m_tree->IsFocusable()) {
        return wxString();
    }
    wxTreeItemId item = m_tree->GetSelection();
    return item.IsOk() ? m_tree->GetItemText(item) : wxString();
}

wxString TableOfContents::GetSelectedSrc() const
{
    if (!m_tree->IsShownOnScreen() || !m_tree->IsFocusable()) {
        return wxString();
    }
    return GetItemSrc(m_tree->GetSelection());
}

wxString TableOfContents::GetItemSrc(const wxTreeItemId& item) const
{
    if (!item.IsOk()) {
        return wxString();
    }
    auto* data = dynamic_cast<ItemData*>(m_tree->GetItemData(item));
    return data ? data->GetSrc() : wxString();
}

wxString TableOfContents::LinkFileName(const wxString& link)
{
    // The fragment goes first: an escaped "#" belongs to the file name.
    return PercentDecode(link.BeforeFirst('#')).AfterLast('/');
}

bool TableOfContents::ReadEntriesFromNcx(std::vector<TocEntry>& entries, const wxString& path)
{
    if (path.empty() || !wxFileName::FileExists(path)) {
        return false;
    }
    wxXmlDocument document;
    if (!NcxXmlFile::LoadText(document, ReadUtf8TextFile(path))) {
        return false;
    }
    // Each point is read on its own, so that a point without label or src
    // cannot lend its title or link to the next one.
    for (const wxXmlNode* navMap = document.GetRoot()->GetChildren(); navMap; navMap = navMap->GetNext()) {
        if (!IsElement(navMap, NCX_NAVMAP)) {
            continue;
        }
        for (const wxXmlNode* point = navMap->GetChildren(); point; point = point->GetNext()) {
            if (!IsElement(point, NCX_NAVPOINT)) {
                continue;
            }
            AppendEntry(entries, point, "1");
            for (const wxXmlNode* sub = point->GetChildren(); sub; sub = sub->GetNext()) {
                if (IsElement(sub, NCX_NAVPOINT)) {
                    AppendEntry(entries, sub, "2");
                }
            }
        }
    }
    return true;
}

bool TableOfContents::WriteEntriesToNcx(const std::vector<TocEntry>& entries, const wxString& path,
                                        bool* noNavMap, const NcxFileEdits::ReadingOrder& order)
{
    if (noNavMap) {
        *noNavMap = false;
    }
    if (path.empty() || !wxFileName::FileExists(path)) {
        return false;
    }
    // Cleared and refilled in one document and saved once, so that the file
    // never holds an emptied navMap.
    wxXmlDocument document;
    if (!NcxXmlFile::Load(document, path)) {
        return false;
    }
    wxXmlNode* navMap = FirstChildNamed(document.GetRoot(), NCX_NAVMAP);
    if (!navMap) {
        // There is nowhere to put the entries: saying it was written would lose them unseen.
        if (noNavMap) {
            *noNavMap = true;
        }
        return false;
    }
    RemoveNavPoints(document.GetRoot());
    std::size_t number = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::unique_ptr<wxXmlNode> point = MakeNavPoint(entries[i], number);
        i = WriteChildNavPoints(point.get(), entries, i, number);
        navMap->AddChild(point.release());
    }
    // The page and nav targets keep the values of the old points: all are
    // numbered together, by where their targets stand in the book.
    NcxFileEdits::NumberPlayOrders(*document.GetRoot(), order);
    return NcxXmlFile::Save(document, path);
}

std::size_t TableOfContents::WriteChildNavPoints(wxXmlNode* parent, const std::vector<TocEntry>& entries,
                                                 std::size_t index, std::size_t& number)
{
    std::size_t last = index;
    for (std::size_t i = index + 1; i < entries.size() && entries[i].level != "1"; ++i) {
        parent->AddChild(MakeNavPoint(entries[i], number).release());
        last = i;
    }
    return last;
}

bool TableOfContents::ClearNavMap(const wxString& path)
{
    wxXmlDocument document;
    if (!NcxXmlFile::Load(document, path)) {
        return false;
    }
    RemoveNavPoints(document.GetRoot());
    return NcxXmlFile::Save(document, path);
}
