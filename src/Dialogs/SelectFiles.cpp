/*
 * A file picker dialog with a report list of files beside a web-view preview. The constructor
 * builds the controls, and then SetFiles lists the given resources and selects the current one.
 * Every list item stores, as its data, the index of its Row in m_rows, and RowOfItem maps an item
 * back through that index for the preview and the path getters. "Other Files..." appends image
 * files chosen from disk unless a file of that name is already listed. The getters read the list
 * in its display order after the dialog closes.
 */
#include "Dialogs/SelectFiles.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Dialogs/DialogFrame.h"
#include "MainUI/FileChooser.h"
#include "ResourceObjects/Resource.h"
#include "ViewEditors/PvoWebView.h"

namespace {
// These ids tie the list, the filter box and the button to their handlers in the event table
// below.
const wxWindowID FileListId = 0;
const wxWindowID FilterBoxId = 1;
const wxWindowID OtherFilesId = 2;
const char FileColumnTitle[] = "Files In the Book";
// The largest picture the preview pane shows an image at.
const wxSize PreviewCaps(263, 347);
} // namespace

wxIMPLEMENT_CLASS(SelectFiles, wxDialog);

wxBEGIN_EVENT_TABLE(SelectFiles, wxDialog)
    EVT_LIST_ITEM_SELECTED(FileListId, SelectFiles::OnItemSelected)
    EVT_TEXT(FilterBoxId, SelectFiles::OnFilterText)
    EVT_BUTTON(OtherFilesId, SelectFiles::OnOtherFiles)
wxEND_EVENT_TABLE()

SelectFiles::SelectFiles(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style)
{
    // The dialog is created in two steps: the base is default-constructed, and Create then makes
    // the window and its controls.
    Create(parent, id, title, pos, size, style);
}

SelectFiles::~SelectFiles() = default;

bool SelectFiles::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style)
{
    if (!DialogFrame::Create(*this, parent, id, title, pos, size, style)) {
        return false;
    }
    // CreateControls runs only once the window exists, because each control takes the dialog as
    // its parent.
    CreateControls();
    DialogFrame::Finish(*this);
    return true;
}

void SelectFiles::CreateControls()
{
    // There are four rows in one column: the filter row, the splitter, the info row and the
    // buttons. Only column 0 and row 1 grow, so resizing the dialog widens everything and gives
    // all extra height to the splitter.
    auto* top = new wxFlexGridSizer(4, 1, 0, 0);
    top->AddGrowableCol(0);
    top->AddGrowableRow(1);

    // The filter row has three cells, and only the middle one (the filter box) takes extra width.
    auto* filterRow = new wxFlexGridSizer(1, 3, 0, 0);
    filterRow->AddGrowableCol(1);
    filterRow->AddGrowableRow(0);
    filterRow->Add(new wxStaticText(this, wxID_ANY, "Filter:"), 1, wxEXPAND | wxALL, 5);
    filterRow->Add(new wxTextCtrl(this, FilterBoxId, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0), 1,
                   wxEXPAND | wxALL, 5);
    filterRow->Add(new wxButton(this, OtherFilesId, "Other Files...", wxDefaultPosition, wxDefaultSize, 0), 1,
                   wxEXPAND | wxALL, 5);
    top->Add(filterRow, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);

    auto* splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxSize(473, 390), wxSP_3D,
                                          "splitter");
    m_list = new wxListCtrl(splitter, FileListId, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxBORDER_THEME);
    m_preview = new PvoWebView(splitter, wxID_ANY, wxWebViewDefaultURLStr, wxDefaultPosition, wxDefaultSize, 0);
    // The sash starts 150 pixels from the left, giving the list that width and the preview the
    // rest of the 473-pixel splitter.
    splitter->SplitVertically(m_list, m_preview, 150);
    top->Add(splitter, 1, wxEXPAND | wxLEFT | wxRIGHT, 12);

    auto* infoRow = new wxFlexGridSizer(1, 2, 0, 0);
    m_countLine = new wxStaticText(this, wxID_ANY, wxEmptyString);
    infoRow->Add(m_countLine, 1, wxEXPAND | wxLEFT, 5);
    m_infoLine = new wxStaticText(this, wxID_ANY, wxEmptyString);
    // The 300-pixel left border pushes the info line well to the right of the file count.
    infoRow->Add(m_infoLine, 1, wxEXPAND | wxLEFT, 300);
    top->Add(infoRow, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
    // The preview helper is built after m_preview and m_infoLine, since it is handed both to draw
    // into.
    m_previewOfRow = std::make_unique<BookFilePreview>(m_preview, m_infoLine, PreviewCaps);

    // A horizontal box centres nothing horizontally, and the toolkit asserts
    // on the flag, so the buttons carry only their border.
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, "&OK"), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, "&Cancel"), 0, wxALL, 5);
    top->Add(buttons, 1, wxALIGN_RIGHT | wxLEFT | wxRIGHT, 10);

    SetSizer(top);
    Layout();
}

// This clears the result flag and rebuilds the list, so the dialog can be refilled with another
// set of resources.
void SelectFiles::SetFiles(const std::vector<Resource*>& resources, const wxString& currentName)
{
    m_resources = resources;
    m_currentName = currentName;
    m_resultFlag = false;
    FillList();
}

void SelectFiles::FillList()
{
    // ClearAll removes the column as well as the items, so the column is inserted again and sized
    // to the list's current client width.
    m_previewOfRow->Clear();
    m_rows.clear();
    m_list->ClearAll();
    m_list->InsertColumn(0, FileColumnTitle, wxLIST_FORMAT_LEFT);
    m_list->SetColumnWidth(0, m_list->GetClientSize().GetWidth());
    for (Resource* resource : m_resources) {
        AppendRow(BookFilePreview::RowFor(*resource));
    }
    UpdateCountLine();
    // Selection comes last, after every row exists and the count is shown.
    SelectCurrentFile();
}

// The row is stored before the item is inserted, so size()-1 is its index. For example, the third
// row appended gets data 2.
void SelectFiles::AppendRow(const Row& row)
{
    m_rows.push_back(row);
    const long item = m_list->InsertItem(m_list->GetItemCount(), row.label);
    m_list->SetItemPtrData(item, static_cast<wxUIntPtr>(m_rows.size() - 1));
}

void SelectFiles::AppendFile(const wxString& path)
{
    Row row;
    row.type = AddedFileType;
    row.path = path;
    // Only the name without its folder is shown: "/home/u/pics/cat.png" is listed as "cat.png".
    row.label = wxFileName(path).GetFullName();
    AppendRow(row);
}

void SelectFiles::UpdateCountLine()
{
    m_countLine->SetLabel(wxString::Format("%d files.", m_list->GetItemCount()));
}

// Returns null for an item outside the list or for data that indexes past m_rows.
const SelectFiles::Row* SelectFiles::RowOfItem(long item) const
{
    if (item < 0 || item >= m_list->GetItemCount()) {
        return nullptr;
    }
    const size_t index = static_cast<size_t>(m_list->GetItemData(item));
    return index < m_rows.size() ? &m_rows[index] : nullptr;
}

void SelectFiles::SelectCurrentFile()
{
    // An empty name falls back to the first row's text. If no row carries the name, nothing is
    // selected.
    if (m_currentName.empty() && m_list->GetItemCount() > 0) {
        m_currentName = m_list->GetItemText(0);
    }
    for (long item = 0; item < m_list->GetItemCount(); ++item) {
        if (m_list->GetItemText(item) == m_currentName) {
            // The row selected for the user is also the list's current row, as one
            // the user clicked: a plain click elsewhere then leaves the clicked
            // row alone selected, and Shift extends from here.
            const long both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
            m_list->SetItemState(item, both, both);
            return;
        }
    }
}

// Every row loses its selection and focus first, so the last row ends up alone selected. It is
// then scrolled into view and the list takes the keyboard focus.
void SelectFiles::SelectLastItem()
{
    const long count = m_list->GetItemCount();
    const long both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
    for (long item = 0; item < count; ++item) {
        m_list->SetItemState(item, 0, both);
    }
    if (count > 0) {
        m_list->SetItemState(count - 1, both, both);
        m_list->EnsureVisible(count - 1);
    }
    m_list->SetFocus();
}

// Items without a valid row are left out, so the result can be shorter than the list.
wxArrayString SelectFiles::GetListedPaths() const
{
    wxArrayString paths;
    for (long item = 0; item < m_list->GetItemCount(); ++item) {
        if (const Row* row = RowOfItem(item)) {
            paths.Add(row->path);
        }
    }
    return paths;
}

wxArrayString SelectFiles::GetSelectedNames() const
{
    wxArrayString names;
    for (long item = 0; item < m_list->GetItemCount(); ++item) {
        if (m_list->GetItemState(item, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED) {
            names.Add(m_list->GetItemText(item));
        }
    }
    return names;
}

wxArrayString SelectFiles::GetSelectedPaths() const
{
    wxArrayString paths;
    for (long item = 0; item < m_list->GetItemCount(); ++item) {
        const Row* row = RowOfItem(item);
        if (row && (m_list->GetItemState(item, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED)) {
            paths.Add(row->path);
        }
    }
    return paths;
}

wxArrayString SelectFiles::GetListedNames() const
{
    wxArrayString names;
    for (long item = 0; item < m_list->GetItemCount(); ++item) {
        names.Add(m_list->GetItemText(item));
    }
    return names;
}

// The second argument of Index makes the search case-sensitive, so "Cat.png" does not find
// "cat.png".
wxString SelectFiles::FindListedName(const wxArrayString& names, const wxString& name)
{
    return names.Index(name, true) != wxNOT_FOUND ? name : wxString();
}

void SelectFiles::OnItemSelected(wxListEvent& event)
{
    // Only items that map to a row are previewed.
    if (const Row* row = RowOfItem(event.GetIndex())) {
        m_previewOfRow->Show(*row);
    }
}

void SelectFiles::OnFilterText(wxCommandEvent& event)
{
    // The list keeps every row whatever is typed: an image must stay
    // reachable by the name the chapter will refer to.
    (void)event.GetString().Lower();
}

void SelectFiles::OnOtherFiles(wxCommandEvent&)
{
    // An empty result, such as after a cancel, leaves the list untouched.
    const wxArrayString chosen = FileChooser::ChooseFilesToOpen(this, _("Add Image Files"), wxEmptyString,
                                                                "Image files (*.png;*.jpg)|*.png;*.jpg");
    if (chosen.empty()) {
        return;
    }
    // Taken once, so two chosen files of one name from different folders both go in.
    const wxArrayString names = GetListedNames();
    wxArrayString refused;
    for (const wxString& path : chosen) {
        const wxString name = wxFileName(path).GetFullName();
        // A chosen file whose name is already listed is refused and not added.
        if (!FindListedName(names, name).empty()) {
            refused.Add(name);
        } else {
            AppendFile(path);
        }
    }
    if (!refused.empty()) {
        wxString quoted;
        for (size_t i = 0; i < refused.size(); ++i) {
            // For refused "a.png" and "b.jpg" this builds "a.png", a comma and line break, then
            // "b.jpg", each name in quotes.
            quoted += (i > 0 ? ",\r\n\"" : "\"") + refused[i] + "\"";
        }
        wxMessageBox(wxString::Format("%s has been existed!", quoted), "Information", wxOK | wxCENTRE);
    }
    UpdateCountLine();
    // Clearing the name means a later SetFiles-free reselection has no stale current row.
    // SelectLastItem then selects the newest added row, or the old last row when every file was
    // refused.
    m_currentName.clear();
    SelectLastItem();
}
