/*
 * A link-target picker dialog. SetTargets stores the current file, the chapters and the book.
 * FillList then builds m_targets: one row for each file and one for each element id in it, taken
 * from the book's id-by-file map. ShowMatchingRows rebuilds the visible list from m_targets for
 * the filter text, storing each row's index in m_targets as its item data. Picking a row writes
 * its pick text into the target box, and SelectMatchingTarget selects the row that a proposed
 * target names.
 */
#include "Dialogs/SelectHyperlink.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Dialogs/DialogFrame.h"
#include "ResourceObjects/Resource.h"
#include "Util/UriText.h"

namespace {
const wxWindowID TargetListId = 0;
const wxWindowID FilterBoxId = 1;
const char TargetColumnTitle[] = "Targets in the Book";
} // namespace

// Ids that start with this prefix are skipped when targets are listed.
const wxString SelectHyperlink::IndexMarkIdPrefix = "varek_index_id_";

wxIMPLEMENT_CLASS(SelectHyperlink, wxDialog);

wxBEGIN_EVENT_TABLE(SelectHyperlink, wxDialog)
    EVT_LIST_ITEM_SELECTED(TargetListId, SelectHyperlink::OnItemSelected)
    EVT_TEXT(FilterBoxId, SelectHyperlink::OnFilterText)
wxEND_EVENT_TABLE()

SelectHyperlink::SelectHyperlink(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                 const wxSize& size, long style)
{
    Create(parent, id, title, pos, size, style);
}

SelectHyperlink::~SelectHyperlink() = default;

bool SelectHyperlink::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                             const wxSize& size, long style)
{
    if (!DialogFrame::Create(*this, parent, id, title, pos, size, style)) {
        return false;
    }
    CreateControls();
    DialogFrame::Finish(*this);
    return true;
}

void SelectHyperlink::CreateControls()
{
    auto* top = new wxFlexGridSizer(4, 1, 0, 0);
    top->AddGrowableCol(0);
    top->AddGrowableRow(1);

    auto* filterRow = new wxFlexGridSizer(1, 2, 0, 0);
    filterRow->AddGrowableCol(1);
    filterRow->AddGrowableRow(0);
    filterRow->Add(new wxStaticText(this, wxID_ANY, "Filter:"), 1, wxEXPAND | wxALL, 4);
    filterRow->Add(new wxTextCtrl(this, FilterBoxId, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0), 1,
                   wxEXPAND | wxALL, 4);
    top->Add(filterRow, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);

    m_list = new wxListCtrl(this, TargetListId, wxDefaultPosition, wxSize(400, 300),
                            wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_THEME);
    top->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT, 12);

    auto* targetRow = new wxFlexGridSizer(1, 2, 0, 0);
    targetRow->AddGrowableCol(1);
    targetRow->AddGrowableRow(0);
    targetRow->Add(new wxStaticText(this, wxID_ANY, "Target:"), 1, wxEXPAND | wxALL, 4);
    m_targetBox = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0);
    targetRow->Add(m_targetBox, 1, wxEXPAND | wxALL, 4);
    top->Add(targetRow, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);

    // A horizontal box centres nothing horizontally, and the toolkit asserts
    // on the flag, so the buttons carry only their border.
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, "&OK"), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, "&Cancel"), 0, wxALL, 5);
    top->Add(buttons, 1, wxALIGN_RIGHT | wxLEFT | wxRIGHT, 10);

    SetSizer(top);
    Layout();
}

void SelectHyperlink::SetTargets(const wxString& defaultTarget, Resource* currentFile,
                                 const std::vector<Resource*>& chapters, const BookPtr& book)
{
    m_defaultTarget = defaultTarget;
    m_currentFile = currentFile;
    m_chapters = chapters;
    m_book = book;
    FillList();
    // ChangeValue sets the text without sending a text event.
    m_targetBox->ChangeValue(m_defaultTarget);
    if (!m_defaultTarget.empty()) {
        SelectMatchingTarget(m_defaultTarget);
    }
    m_targetBox->SetFocus();
}

wxString SelectHyperlink::TargetText() const
{
    return m_targetBox->GetValue();
}

void SelectHyperlink::FillList()
{
    m_targets.clear();
    // The book maps each HTML file name to the ids inside it. Without a book the map is empty, so
    // each file gets only its own row.
    m_idCache = m_book ? m_book->GetIdsByHtmlFile() : std::map<wxString, wxArrayString>();
    // Because each file's rows go to the front, current file C with chapters A and B ends as B's
    // rows, then A's, then C's. The current file is skipped in the loop (by pointer) so it is not
    // listed twice.
    AddTargetsOfFile(m_currentFile);
    for (Resource* chapter : m_chapters) {
        if (chapter != m_currentFile) {
            AddTargetsOfFile(chapter);
        }
    }
    ShowMatchingRows(wxString());
}

void SelectHyperlink::AddTargetsOfFile(Resource* file)
{
    if (file == nullptr) {
        return;
    }
    const wxString name = file->GetFilename();
    const bool isCurrent = m_currentFile != nullptr && m_currentFile->GetFilename() == name;
    wxArrayString ids;
    // The empty id stands for the file itself and yields the row without a fragment.
    ids.Add(wxString());
    auto cached = m_idCache.find(name);
    if (cached != m_idCache.end()) {
        for (const wxString& id : cached->second) {
            ids.Add(id);
        }
    }

    // Links go into a chapter's markup as URI references: names and ids
    // with blanks, "#" or letters beyond ASCII are percent-encoded.
    const wxString fileLink = (m_currentFile ? "../" : "") + PercentEncodePath(file->GetBookRelativePath());
    std::vector<Target> rows;
    for (const wxString& id : ids) {
        // Index-mark ids are dropped before any row is made, for both the file and the current
        // file.
        if (id.StartsWith(IndexMarkIdPrefix)) {
            continue;
        }
        // A row starts as the file's name for its label, and the file link for both its link and
        // its pick.
        Target row{name, fileLink, fileLink};
        // Take file "ch 2.xhtml" at "Text/ch 2.xhtml" with id "n 1". Its label is "ch 2.xhtml#n
        // 1", its link and pick are "../Text/ch%202.xhtml#n%201". In the current file, the label
        // becomes "#n 1" and the pick becomes just "#n%201".
        if (!id.empty()) {
            const wxString fragment = "#" + PercentEncodePath(id);
            row.link += fragment;
            row.pick = row.link;
            if (isCurrent) {
                row.label = "#" + id;
                row.pick = fragment;
            } else {
                row.label += "#" + id;
            }
        }
        rows.push_back(row);
    }
    // Each file's rows go in front of the rows already listed.
    m_targets.insert(m_targets.begin(), rows.begin(), rows.end());
}

// The filter is matched against lowercased labels, so callers pass it already lowercased. Item
// data is the index in m_targets, not the position in the list: with filter "ch2", only matching
// rows are shown, each still carrying its original index.
long SelectHyperlink::ShowMatchingRows(const wxString& filter)
{
    // GTK's list control has no hidden or filtered rows, so the list is
    // rebuilt with the rows that match.
    m_list->Freeze();
    // Freezing holds back repaints during the rebuild. ClearAll also drops the column, so it is
    // added again.
    m_list->ClearAll();
    m_list->InsertColumn(0, TargetColumnTitle, wxLIST_FORMAT_LEFT);
    m_list->SetColumnWidth(0, m_list->GetClientSize().GetWidth());
    long shown = 0;
    for (size_t i = 0; i < m_targets.size(); ++i) {
        if (!filter.empty() && !m_targets[i].label.Lower().Contains(filter)) {
            continue;
        }
        long item = m_list->InsertItem(shown, m_targets[i].label);
        m_list->SetItemPtrData(item, static_cast<wxUIntPtr>(i));
        ++shown;
    }
    m_list->Thaw();
    return shown;
}

// Returns null for an item outside the list or for data past the end of m_targets.
const SelectHyperlink::Target* SelectHyperlink::TargetOfItem(long item) const
{
    if (item < 0 || item >= m_list->GetItemCount()) {
        return nullptr;
    }
    const size_t index = static_cast<size_t>(m_list->GetItemData(item));
    return index < m_targets.size() ? &m_targets[index] : nullptr;
}

void SelectHyperlink::SelectMatchingTarget(const wxString& target)
{
    // "#intro" with current file "ch1.xhtml" becomes "ch1.xhtml#intro", and
    // "../Text/ch1.xhtml#intro" is cut to "ch1.xhtml#intro". Row links are cut to their last
    // segment the same way, so a row whose link is "../Text/ch1.xhtml#intro" matches either form.
    wxString wanted = target;
    if (wanted.StartsWith("#") && m_currentFile != nullptr) {
        wanted = PercentEncodePath(m_currentFile->GetFilename()) + wanted;
    }
    if (wanted.Contains("/")) {
        wanted = wanted.AfterLast('/');
    }
    // Compared decoded, so that a target written with or without escapes
    // finds its row.
    wanted = PercentDecode(wanted);
    for (long item = 0; item < m_list->GetItemCount(); ++item) {
        const Target* row = TargetOfItem(item);
        if (row == nullptr) {
            continue;
        }
        wxString link = row->link.Contains("/") ? row->link.AfterLast('/') : row->link;
        if (PercentDecode(link) == wanted) {
            m_list->SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        }
    }
}

void SelectHyperlink::OnItemSelected(wxListEvent& event)
{
    if (const Target* row = TargetOfItem(event.GetIndex())) {
        // SetValue replaces whatever the user had typed.
        m_targetBox->SetValue(row->pick);
    }
}

void SelectHyperlink::OnFilterText(wxCommandEvent& event)
{
    // The filter is lowercased here to match the lowercased labels. A nonempty filter with matches
    // selects the top visible row, or row 0 when the list reports none.
    const wxString filter = event.GetString().Lower();
    const long shown = ShowMatchingRows(filter);
    if (!filter.empty() && shown > 0) {
        const long top = m_list->GetTopItem();
        m_list->SetItemState(top < 0 ? 0 : top, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
}
