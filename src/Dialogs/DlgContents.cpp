/*
 * Implements the table-of-contents editor. The grid shows each row's level, title and shown link.
 * m_rows holds, at the same index, what that row hands back: encoded link, src, deeper points,
 * navLabel and origin. Rows enter and leave only through InsertRow and DeleteRow, which change
 * both together; GetEntries and HasChanges index m_rows by grid row and rely on that. Each button
 * handler first commits an open cell editor, so typed text is what gets read.
 */
#include "Dialogs/DlgContents.h"

#include <wx/button.h>
#include <wx/grid.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include "Dialogs/ColumnGrid.h"
#include "Dialogs/DialogFrame.h"
#include "Dialogs/DlgContentsEdit.h"
#include "Dialogs/OwnedDialog.h"
#include "Util/AppConstants.h"
#include "Util/UriText.h"

namespace {

// OK has its own identifier rather than wxID_OK, so OnOk handles it and can refuse duplicate
// titles before ending the dialog; Cancel keeps wxID_CANCEL.
const wxWindowID GridId = 1;
const wxWindowID AddAboveId = 4;
const wxWindowID AddBelowId = 5;
const wxWindowID DeleteId = 7;
const wxWindowID DeleteAllId = 8;
const wxWindowID Level1Id = 9;
const wxWindowID Level2Id = 10;
const wxWindowID DefaultId = 11;
const wxWindowID OkId = 12;
const wxWindowID ChapterId = 13;

const int LevelColumn = 0;
const int TitleColumn = 1;
const int LinkColumn = 2;

const GridColumn Columns[] = {{"Level", 50}, {"Table of Contents Entry Title", 300}, {"Link to", 145}};

// Levels are the level cell's text, compared as strings, so OnDelete treats any text other than
// "2" as not sub-level.
const wxString TopLevel = "1";
const wxString SubLevel = "2";

} // namespace

wxIMPLEMENT_CLASS(DlgContents, wxDialog);

wxBEGIN_EVENT_TABLE(DlgContents, wxDialog)
    EVT_BUTTON(AddAboveId, DlgContents::OnAddAbove)
    EVT_BUTTON(AddBelowId, DlgContents::OnAddBelow)
    EVT_BUTTON(DeleteId, DlgContents::OnDelete)
    EVT_BUTTON(DeleteAllId, DlgContents::OnDeleteAll)
    EVT_BUTTON(Level1Id, DlgContents::OnLevel1)
    EVT_BUTTON(Level2Id, DlgContents::OnLevel2)
    EVT_BUTTON(DefaultId, DlgContents::OnDefault)
    EVT_BUTTON(ChapterId, DlgContents::OnChapter)
    EVT_BUTTON(OkId, DlgContents::OnOk)
wxEND_EVENT_TABLE()

DlgContents::DlgContents(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style)
{
    Create(parent, id, title, pos, size, style);
}

DlgContents::~DlgContents() = default;

bool DlgContents::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style)
{
    if (!DialogFrame::Create(*this, parent, id, title, pos, size, style)) {
        return false;
    }
    CreateControls();
    DialogFrame::Finish(*this);
    return true;
}

// Ignores any later caption, so the one set at creation stays.
void DlgContents::SetTitle(const wxString&) {}

void DlgContents::CreateControls()
{
    auto* top = new wxFlexGridSizer(3, 1, 0, 0);
    top->AddGrowableCol(0);
    top->AddGrowableRow(0);

    auto* body = new wxFlexGridSizer(1, 2, 0, 0);
    body->AddGrowableCol(0);
    body->AddGrowableRow(0);

    auto* gridBox = new wxFlexGridSizer(1, 1, 0, 0);
    gridBox->AddGrowableCol(0);
    gridBox->AddGrowableRow(0);
    m_grid = MakeColumnGrid(this, GridId, wxSize(550, 300), Columns, WXSIZEOF(Columns));
    m_grid->SetColLabelAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
    gridBox->Add(m_grid, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
    body->Add(gridBox, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);

    auto* side = new wxFlexGridSizer(8, 1, 0, 0);
    struct ButtonRow {
        wxButton** member;
        wxWindowID id;
        const char* label;
    };
    // Each entry stores its new button in the member it points to; the side sizer's eight rows
    // match these eight buttons.
    const ButtonRow sideButtons[] = {
        {&m_addAbove, AddAboveId, "Add &Above"}, {&m_addBelow, AddBelowId, "Add &Below"},
        {&m_delete, DeleteId, "&Delete"},        {&m_deleteAll, DeleteAllId, "&Delete All"},
        {&m_level1, Level1Id, "&Level 1"},       {&m_level2, Level2Id, "&Level 2"},
        {&m_default, DefaultId, "&Default"},     {&m_chapter, ChapterId, "&Chapter"},
    };
    for (const ButtonRow& button : sideButtons) {
        *button.member = new wxButton(this, button.id, button.label);
        side->Add(*button.member, 1, wxEXPAND | wxALL, 3);
    }
    body->Add(side, 1, wxEXPAND | wxRIGHT | wxTOP, 5);
    top->Add(body, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);

    // A horizontal box centres nothing horizontally, and the toolkit asserts
    // on the flag, so the buttons carry only their border.
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_ok = new wxButton(this, OkId, "&OK");
    buttons->Add(m_ok, 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, "&Cancel"), 0, wxALL, 5);
    top->Add(buttons, 1, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxTOP, 10);

    SetSizer(top);
    Layout();
}

wxString DlgContents::DisplayedLink(const wxString& link)
{
    // Drops everything up to and including the first occurrence of the prefix; a link without the
    // prefix is decoded whole.
    const int prefix = link.Find(TEXT_FOLDER_PREFIX);
    const wxString shown = prefix == wxNOT_FOUND ? link : link.Mid(prefix + TEXT_FOLDER_PREFIX.length());
    return PercentDecode(shown);
}

wxString DlgContents::LinkForName(const wxString& name) const
{
    // A name that is exactly a chapter file, or has no "#", is encoded as one piece. Otherwise
    // "ch1.xhtml#s2" becomes the prefix, the encoded "ch1.xhtml", a literal "#" and the encoded
    // "s2".
    if (m_htmlFiles.Index(name) != wxNOT_FOUND || !name.Contains("#")) {
        return TEXT_FOLDER_PREFIX + PercentEncodePath(name);
    }
    return TEXT_FOLDER_PREFIX + PercentEncodePath(name.BeforeFirst('#')) + "#" +
           PercentEncodePath(name.AfterFirst('#'));
}

void DlgContents::InsertRow(int position, const wxString& level, const wxString& title,
                            const wxString& shownLink, Row row)
{
    // Grid row and m_rows entry go in at the same position to stay aligned; only the title cell
    // stays editable.
    m_grid->InsertRows(position, 1, true);
    m_grid->SetCellValue(position, LevelColumn, level);
    m_grid->SetCellValue(position, TitleColumn, title);
    m_grid->SetCellValue(position, LinkColumn, shownLink);
    m_grid->SetReadOnly(position, LevelColumn);
    m_grid->SetReadOnly(position, LinkColumn);
    m_rows.insert(m_rows.begin() + position, std::move(row));
}

void DlgContents::DeleteRow(int position)
{
    m_grid->DeleteRows(position, 1, true);
    m_rows.erase(m_rows.begin() + position);
}

void DlgContents::CommitCellEdit()
{
    // Saves the editor's text into its cell before closing it; otherwise GetCellValue would return
    // the text from before the edit.
    if (m_grid->IsCellEditControlEnabled()) {
        m_grid->SaveEditControlValue();
        m_grid->DisableCellEditControl();
    }
}

bool DlgContents::SelectedRows(int& first, int& last) const
{
    // Only rows selected whole appear here. The first and last entries are taken as the range, and
    // both are checked against the row count.
    const wxArrayInt selected = m_grid->GetSelectedRows();
    if (selected.empty()) {
        return false;
    }
    first = selected.front();
    last = selected.back();
    const int count = m_grid->GetNumberRows();
    return first >= 0 && first < count && last >= 0 && last < count;
}

wxString DlgContents::Level(int row) const
{
    return m_grid->GetCellValue(row, LevelColumn);
}

void DlgContents::ShowRefusal(const wxString& message)
{
    wxMessageBox(message, wxEmptyString, wxOK | wxICON_INFORMATION, this);
}

void DlgContents::SetEntries(const std::vector<TocEntry>& entries)
{
    CommitCellEdit();
    // Kept for HasChanges, which compares rows with these by index.
    m_given = entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TocEntry& entry = entries[i];
        Row row;
        // The link is stored with the prefix added for handing back, while the grid shows it
        // decoded. Rows fill positions 0 to n-1, ahead of any rows already present. Each SelectRow
        // replaces the previous selection, so the last row ends selected.
        row.link = TEXT_FOLDER_PREFIX + entry.link;
        row.src = entry.src;
        row.deeperPoints = entry.deeperPoints;
        row.label = entry.label;
        row.origin = static_cast<int>(i);
        const int position = static_cast<int>(i);
        InsertRow(position, entry.level, entry.title, DisplayedLink(entry.link), std::move(row));
        m_grid->SelectRow(position, false);
    }
}

void DlgContents::GetEntries(std::vector<TocEntry>& entries)
{
    CommitCellEdit();
    // Appends without clearing the vector. Rows added in the dialog carry an empty src, no deeper
    // points and a null label.
    for (int i = 0; i < m_grid->GetNumberRows(); ++i) {
        const Row& row = m_rows[static_cast<std::size_t>(i)];
        TocEntry entry(m_grid->GetCellValue(i, TitleColumn), row.link, Level(i), row.src, row.deeperPoints);
        entry.label = row.label;
        entries.push_back(std::move(entry));
    }
}

bool DlgContents::HasChanges()
{
    CommitCellEdit();
    // A new row has origin -1 and a moved row an origin other than its index, so either counts as
    // a change. Example: delete row 0 of three and add one row; the sizes match, but row 0 now has
    // origin 1. Links are not compared.
    if (m_rows.size() != m_given.size()) {
        return true;
    }
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const int row = static_cast<int>(i);
        if (m_rows[i].origin != row || m_grid->GetCellValue(row, TitleColumn) != m_given[i].title ||
            Level(row) != m_given[i].level) {
            return true;
        }
    }
    return false;
}

int DlgContents::FindDuplicateTitle()
{
    std::vector<TocEntry> entries;
    GetEntries(entries);
    // Returns at the earliest row that has a match; every match of that row lies after it. Titles
    // A, B, B, A give 3, not 2. Empty titles match each other.
    for (std::size_t a = 0; a < entries.size(); ++a) {
        for (std::size_t b = 0; b < entries.size(); ++b) {
            if (b != a && entries[b].title == entries[a].title) {
                return static_cast<int>(b);
            }
        }
    }
    return -1;
}

bool DlgContents::IsDuplicateEntry(const wxString& title, const wxString& link)
{
    CommitCellEdit();
    for (int i = 0; i < m_grid->GetNumberRows(); ++i) {
        // Either match suffices. The link is compared with the shown link cells: decoded names for
        // given rows, and the name as picked or typed for added ones.
        if (m_grid->GetCellValue(i, TitleColumn) == title || m_grid->GetCellValue(i, LinkColumn) == link) {
            ShowDuplicateMessage();
            return true;
        }
    }
    return false;
}

void DlgContents::ShowDuplicateMessage()
{
    wxMessageBox("Please do not type the same title or the same linkto.", "Information",
                 wxOK | wxICON_INFORMATION);
}

void DlgContents::AddEntry(bool below)
{
    CommitCellEdit();
    wxString title;
    wxString link;
    {
        // Title and link are copied out inside this block, while edit is in scope.
        OwnedDialog<DlgContentsEdit> edit(new DlgContentsEdit(this, wxEmptyString, wxID_ANY, wxEmptyString,
                                                              wxDefaultPosition, wxDefaultSize,
                                                              wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER));
        edit->SetFileNames(GetHtmlFiles());
        if (edit->ShowModal() != wxID_OK) {
            return;
        }
        title = edit->GetEntryTitle();
        link = edit->GetLinkTo();
    }
    // An entry without a link is dropped silently, even after OK.
    if (link.empty()) {
        return;
    }
    // With five rows and rows 2 to 3 selected, Add Above inserts at 2 and Add Below at 4. With
    // rows but no selection, the positions are 1 and 0; an empty grid always takes 0.
    int position = 0;
    if (m_grid->GetNumberRows() > 0) {
        int first = 0;
        int last = 0;
        if (SelectedRows(first, last)) {
            position = below ? last + 1 : first;
        } else {
            position = below ? 1 : 0;
        }
    }
    if (IsDuplicateEntry(title, link)) {
        return;
    }
    Row row;
    row.link = LinkForName(link);
    // The grid shows the link as picked or typed, while the row hands back its encoded form.
    InsertRow(position, TopLevel, title, link, std::move(row));
    m_grid->SelectRow(position, false);
}

void DlgContents::OnAddAbove(wxCommandEvent&)
{
    AddEntry(false);
}

void DlgContents::OnAddBelow(wxCommandEvent&)
{
    AddEntry(true);
}

void DlgContents::OnDelete(wxCommandEvent&)
{
    CommitCellEdit();
    if (m_grid->GetNumberRows() == 0) {
        return;
    }
    int first = 0;
    int last = 0;
    // Only the first selected row is deleted. With levels 1, 2, 2, 1, row 0 is refused because row
    // 1 is not level 1. Row 1 may be deleted, and the last row always may.
    if (SelectedRows(first, last)) {
        // A level-1 row goes only once no level-2 rows hang below it.
        if (Level(first) != SubLevel && first + 1 < m_grid->GetNumberRows() && Level(first + 1) != TopLevel) {
            ShowRefusal("Please delete grade 2 of contents title before delete grade 1 of contents.");
        } else {
            DeleteRow(first);
        }
    }
    // Selection returns to row 0 whether the row was deleted or the deletion was refused.
    if (m_grid->GetNumberRows() > 0) {
        m_grid->SelectRow(0, false);
    }
}

void DlgContents::OnDeleteAll(wxCommandEvent&)
{
    CommitCellEdit();
    while (m_grid->GetNumberRows() > 0) {
        DeleteRow(0);
    }
}

void DlgContents::OnLevel1(wxCommandEvent&)
{
    CommitCellEdit();
    int first = 0;
    int last = 0;
    if (m_grid->GetNumberRows() > 0 && SelectedRows(first, last)) {
        m_grid->SetCellValue(first, LevelColumn, TopLevel);
    }
}

void DlgContents::OnLevel2(wxCommandEvent&)
{
    CommitCellEdit();
    int first = 0;
    int last = 0;
    if (m_grid->GetNumberRows() == 0 || !SelectedRows(first, last)) {
        return;
    }
    // Only row 0 is guarded; any other row may become level 2 whatever the row above it holds.
    if (first == 0) {
        ShowRefusal("The first row must be set to level 1.");
        return;
    }
    m_grid->SetCellValue(first, LevelColumn, SubLevel);
}

void DlgContents::OnDefault(wxCommandEvent&)
{
    CommitCellEdit();
    while (m_grid->GetNumberRows() > 0) {
        DeleteRow(0);
    }
    // Builds one level-1 row per chapter file, titled by TitleForFileName. Their origin is -1, so
    // HasChanges reports a change unless both lists are empty.
    for (std::size_t i = 0; i < m_htmlFiles.size(); ++i) {
        const wxString& name = m_htmlFiles[i];
        Row row;
        row.link = LinkForName(name);
        InsertRow(static_cast<int>(i), TopLevel, DlgContentsEdit::TitleForFileName(name), name, std::move(row));
    }
    if (m_grid->GetNumberRows() > 0) {
        m_grid->SelectRow(m_grid->GetNumberRows() - 1, false);
    }
}

void DlgContents::OnChapter(wxCommandEvent&)
{
    CommitCellEdit();
    for (int i = 0; i < m_grid->GetNumberRows(); ++i) {
        // Overwrites every title, typed ones included; the third row becomes DEFAULT_CHAPTER_TITLE
        // followed by " 3".
        m_grid->SetCellValue(i, TitleColumn, wxString::Format("%s %d", DEFAULT_CHAPTER_TITLE, i + 1));
    }
}

void DlgContents::OnOk(wxCommandEvent& event)
{
    CommitCellEdit();
    const int duplicate = FindDuplicateTitle();
    if (duplicate == -1) {
        DialogFrame::EndModalOk(*this, event);
        return;
    }
    ShowRefusal("Don't type repeat string.");
    m_grid->SelectRow(duplicate, false);
    // In a long table the refused row may lie below the view: the user has to see which one it is.
    m_grid->MakeCellVisible(duplicate, TitleColumn);
}
