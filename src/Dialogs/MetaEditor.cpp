/*
 * Edits the book's package metadata in a form, with title, author (plus its file-as text) and
 * language in fields and every other record as a row of a four-column grid. AttachBook must come
 * first: it takes the book's package resource, reads its records and splits them between fields
 * and grid through FillFromRecords. The Add buttons append rows chosen in an AddMetadata chooser,
 * Remove deletes a grid row, and OK runs SaveToBook. That rebuilds m_records wholesale from the
 * fields and the grid, writes them to the package and marks the book modified. Before anything
 * reads the grid, CommitCellEdit flushes an open cell editor.
 */
#include "Dialogs/MetaEditor.h"

#include <exception>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/datetime.h>
#include <wx/grid.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "BookModel/Metadata.h"
#include "Dialogs/AddMetadata.h"
#include "Dialogs/DialogFrame.h"
#include "ResourceObjects/OPFResource.h"
#include "Xml/XmlFailureText.h"

namespace {

// The event table routes the three grid buttons by these ids; OK uses the stock wxID_OK.
const wxWindowID AddBasicId = 0;
const wxWindowID AddRoleId = 1;
const wxWindowID RemoveId = 3;

// ColumnCount closes the enum at 4: the grid's column count and the size of the label and width
// tables.
enum Column { NameColumn, ValueColumn, FileAsColumn, RoleTypeColumn, ColumnCount };

// What a cell holds when its column means nothing for the row.
const wxString Blank = " ";
// The choice shows English by name while the record holds the code "en"; SetLanguage and
// SaveToBook translate between the two.
const wxString English = "English";
const wxString EnglishCode = "en";
// The value given to each newly added record other than a date, for the user to overwrite in the
// grid.
const wxString NewValue = "type your information.";
const wxSize LabelSize(55, 23);

// Exact, case-sensitive comparison against each listed code; a code not listed gives false.
bool IsOneOf(const wxString& code, std::initializer_list<const char*> codes)
{
    for (const char* one : codes) {
        if (code == one) {
            return true;
        }
    }
    return false;
}

// Each of these chooser codes becomes a "date" record whose File As holds the code.
bool IsDateCode(const wxString& code)
{
    return IsOneOf(code, {"creation", "modification", "publication", "customdate"});
}

// Each of these chooser codes becomes an "identifier" record whose File As holds the code.
bool IsIdentifierCode(const wxString& code)
{
    return IsOneOf(code, {"DOI", "ISBN", "ISSN", "customidentifier"});
}

wxStaticText* Label(wxWindow* parent, const wxString& text)
{
    auto* label = new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, LabelSize);
    // The theme's font may need more room than the fixed size gives: the
    // label grows to its text rather than cutting it off.
    wxSize room = label->GetBestSize();
    // IncTo keeps the larger of each side: a best size of 70 by 17 becomes a minimum of 70 by 23.
    room.IncTo(LabelSize);
    label->SetMinSize(room);
    return label;
}

// The placeholder of a column that means nothing for the row is no text.
wxString WithoutPlaceholder(const wxString& text)
{
    // Example: " " becomes empty text; any other text, including two spaces, is kept as it stands.
    return text == Blank ? wxString() : text;
}

} // namespace

wxIMPLEMENT_CLASS(MetaEditor, wxDialog);

wxBEGIN_EVENT_TABLE(MetaEditor, wxDialog)
    EVT_BUTTON(AddBasicId, MetaEditor::OnAddBasic)
    EVT_BUTTON(AddRoleId, MetaEditor::OnAddRole)
    EVT_BUTTON(RemoveId, MetaEditor::OnRemove)
    EVT_BUTTON(wxID_OK, MetaEditor::OnOk)
wxEND_EVENT_TABLE()

MetaEditor::MetaEditor(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                       const wxSize& size, long style)
{
    Create(parent, id, title, pos, size, style);
}

MetaEditor::~MetaEditor() = default;

bool MetaEditor::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                        const wxSize& size, long style)
{
    if (!DialogFrame::Create(*this, parent, id, title, pos, size, style)) {
        return false;
    }
    CreateControls();
    DialogFrame::Finish(*this);
    return true;
}

void MetaEditor::CreateControls()
{
    auto* top = new wxFlexGridSizer(5, 1, 0, 0);
    top->AddGrowableCol(0);
    // The five rows are title, author, language, grid and OK; row 3, the grid, is the only one
    // that takes extra height.
    top->AddGrowableRow(3);
    const int fieldFlags = wxEXPAND | wxALL;

    // Four columns are declared but only two items are added; column 1, the title field, takes the
    // spare width.
    auto* titleRow = new wxFlexGridSizer(1, 4, 0, 0);
    titleRow->AddGrowableRow(0);
    titleRow->AddGrowableCol(1);
    titleRow->Add(Label(this, "Title:"), 1, fieldFlags, 4);
    m_title = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0);
    titleRow->Add(m_title, 1, fieldFlags, 4);
    top->Add(titleRow, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);

    auto* authorRow = new wxFlexGridSizer(1, 4, 0, 0);
    authorRow->AddGrowableRow(0);
    authorRow->AddGrowableCol(1);
    // The author and File-As fields share the spare width.
    authorRow->AddGrowableCol(3);
    authorRow->Add(Label(this, "Author:"), 1, fieldFlags, 4);
    m_author = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0);
    authorRow->Add(m_author, 1, fieldFlags, 4);
    authorRow->Add(Label(this, "File-As:"), 1, fieldFlags, 4);
    m_fileAs = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0);
    authorRow->Add(m_fileAs, 1, fieldFlags, 4);
    top->Add(authorRow, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);

    auto* languageRow = new wxFlexGridSizer(1, 2, 0, 0);
    languageRow->AddGrowableRow(0);
    languageRow->AddGrowableCol(1);
    languageRow->Add(Label(this, "Language:"), 1, fieldFlags, 4);
    m_language = new wxChoice(this, wxID_ANY);
    // Until a book is attached the choice holds English alone, selected.
    SetLanguage(wxString());
    languageRow->Add(m_language, 1, fieldFlags, 4);
    top->Add(languageRow, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);

    auto* gridRow = new wxFlexGridSizer(1, 2, 0, 0);
    gridRow->AddGrowableRow(0);
    gridRow->AddGrowableCol(0);
    m_grid = new wxGrid(this, wxID_ANY, wxDefaultPosition, wxSize(550, 300), wxWANTS_CHARS);
    // Starts with no rows and selects whole rows, which OnRemove relies on through
    // GetSelectedRows.
    m_grid->CreateGrid(0, ColumnCount, wxGrid::wxGridSelectRows);
    m_grid->SetColLabelSize(20);
    m_grid->SetRowLabelSize(20);
    m_grid->SetUseNativeColLabels(true);
    const char* const labels[ColumnCount] = {"Name", "Value", "File As", "Role Type"};
    const int widths[ColumnCount] = {100, 200, 150, 100};
    for (int column = 0; column < ColumnCount; ++column) {
        m_grid->SetColLabelValue(column, labels[column]);
        m_grid->SetColSize(column, widths[column]);
    }
    gridRow->Add(m_grid, 0, fieldFlags, 4);
    // A vertical box centres nothing vertically, and the toolkit asserts on
    // the flag, so the buttons are only centred across.
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    buttons->Add(new wxButton(this, AddBasicId, "Add Basic"), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    buttons->Add(new wxButton(this, AddRoleId, "Add Role"), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    buttons->Add(new wxButton(this, RemoveId, "Remove"), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    buttons->AddSpacer(20);
    gridRow->Add(buttons, 0, fieldFlags, 4);
    top->Add(gridRow, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);

    // Likewise a horizontal box centres nothing across.
    auto* okRow = new wxBoxSizer(wxHORIZONTAL);
    okRow->Add(new wxButton(this, wxID_OK, "&OK"), 0, wxALL, 5);
    okRow->Add(new wxButton(this, wxID_CANCEL, "&Cancel"), 0, wxALL, 5);
    top->Add(okRow, 1, wxALIGN_RIGHT | wxLEFT | wxRIGHT, 10);

    SetSizer(top);
    Layout();
}

bool MetaEditor::AttachBook(const BookPtr& book)
{
    m_book = book;
    // A null book gives a null package resource; the method then returns false with the fields and
    // grid left as they were and only the records cleared.
    m_opf = book ? book->GetOpfResource() : nullptr;
    m_records.clear();
    if (m_opf == nullptr) {
        return false;
    }
    try {
        // If reading throws, the assignment never happens, so m_records stays empty and the fields
        // and grid are not refreshed.
        m_records = m_opf->GetDCMetadata();
    } catch (...) {
        wxMessageBox(wxString::Format("The book's metadata cannot be read: the package document is not well formed "
                                      "(%s).",
                                      DescribeXmlFailure(std::current_exception())),
                     "Information", wxOK | wxICON_INFORMATION, GetParent());
        return false;
    }
    // The grid is emptied before filling, so attaching a book twice does not stack its rows.
    ClearFields();
    FillFromRecords();
    return true;
}

void MetaEditor::ClearFields()
{
    CommitCellEdit();
    if (m_grid->GetNumberRows() > 0) {
        m_grid->DeleteRows(0, m_grid->GetNumberRows());
    }
    m_title->Clear();
    m_author->Clear();
    m_fileAs->Clear();
}

void MetaEditor::FillFromRecords()
{
    bool titleShown = false;
    bool authorShown = false;
    bool languageShown = false;
    for (const MetadataEntry& record : m_records) {
        const wxString value = record.value.MakeString();
        // Each of the three fields takes only the first matching record; later ones fall to the
        // grid. Example: records title "A" then title "B" show "A" in the field and "B" as a grid
        // row.
        if (!titleShown && record.name == "title") {
            titleShown = true;
            m_title->SetValue(value);
        } else if (!authorShown &&
                   (record.name == "author" || (record.name == "aut" && record.elementKind == "creator"))) {
            authorShown = true;
            // An author record with an empty value shows its File As text in the author field too,
            // so the field is filled when only the file-as form exists.
            m_author->SetValue(value.empty() ? record.fileAs : value);
            m_fileAs->SetValue(record.fileAs);
        } else if (!languageShown && record.name == "language") {
            languageShown = true;
            SetLanguage(value);
        } else {
            InsertRecordRow(record);
        }
    }
}

void MetaEditor::SetLanguage(const wxString& code)
{
    // The choice names English only; any other code is offered as it stands,
    // so that OK never rewrites the book's language.
    m_language->Clear();
    m_language->Append(English);
    // Examples: "fr" gives the choices English and fr with fr selected; "en", "English" or an
    // empty code select English, so a book with no language record gains "en" when saved.
    if (!code.empty() && code != EnglishCode && code != English) {
        m_language->Append(code);
        m_language->SetSelection(1);
    } else {
        m_language->SetSelection(0);
    }
}

void MetaEditor::InsertRecordRow(const MetadataEntry& record)
{
    const Metadata* metadata = Metadata::Instance();
    const int row = m_grid->GetNumberRows();
    m_grid->AppendRows(1);
    wxString name;
    wxString fileAs = record.fileAs;
    wxString roleType = Blank;
    bool fileAsReadOnly = false;
    bool roleTypeReadOnly = false;
    // There are three kinds of row. A relator code is a role with editable File As and Role Type,
    // and a date or identifier keeps File As editable for its kind. Anything else gets a read-only
    // placeholder in File As.
    if (metadata->IsRelatorCode(record.name)) {
        name = metadata->GetNameForCode(record.name);
        // A role with no element kind is shown as a contributor.
        roleType = metadata->GetElementLabel(record.elementKind.empty() ? wxString("contributor") : record.elementKind);
    } else if (record.name == "date" || record.name == "identifier") {
        name = metadata->GetElementLabel(record.name);
        roleTypeReadOnly = true;
    } else {
        name = metadata->GetNameForCode(record.name);
        fileAs = Blank;
        fileAsReadOnly = true;
    }
    m_grid->SetCellValue(row, NameColumn, name);
    m_grid->SetCellValue(row, ValueColumn, record.value.MakeString());
    m_grid->SetCellValue(row, FileAsColumn, fileAs);
    m_grid->SetCellValue(row, RoleTypeColumn, roleType);
    // The name is never editable, because SaveToBook maps it back to a code.
    m_grid->SetReadOnly(row, NameColumn);
    m_grid->SetReadOnly(row, FileAsColumn, fileAsReadOnly);
    m_grid->SetReadOnly(row, RoleTypeColumn, roleTypeReadOnly);
}

void MetaEditor::AddRecordsByName(const wxArrayString& codes)
{
    const Metadata* metadata = Metadata::Instance();
    for (const wxString& code : codes) {
        MetadataEntry record;
        record.name = code;
        // A relator code is added as a contributor; SaveToBook sets the kind again from the Role
        // Type cell.
        if (metadata->IsRelatorCode(code)) {
            record.elementKind = "contributor";
        }
        if (IsDateCode(code)) {
            // Example: the code "publication" becomes a "date" record valued with today's date as
            // YYYY-MM-DD, with "publication" in its File As.
            record.name = "date";
            record.value = wxDateTime::Today().FormatISODate();
            record.fileAs = code;
        } else if (IsIdentifierCode(code)) {
            // Likewise "ISBN" becomes an "identifier" record with the placeholder value and File
            // As "ISBN".
            record.name = "identifier";
            record.value = NewValue;
            record.fileAs = code;
        } else {
            record.value = NewValue;
        }
        // The grid row is what SaveToBook reads; it rebuilds m_records from the form, replacing
        // this entry.
        m_records.push_back(record);
        InsertRecordRow(record);
    }
}

void MetaEditor::CommitCellEdit()
{
    // A value typed into a cell reaches the grid only when its editor closes;
    // OK or a button pressed without leaving the cell must not lose it.
    if (m_grid->IsCellEditControlEnabled()) {
        m_grid->SaveEditControlValue();
        m_grid->DisableCellEditControl();
    }
}

wxArrayString MetaEditor::SplitMetadataValues(const wxString& text)
{
    wxArrayString values;
    // One value per field: non-empty text gives one entry and empty text none, so an empty field
    // writes no record.
    if (!text.empty()) {
        values.Add(text);
    }
    return values;
}

bool MetaEditor::SaveToBook()
{
    CommitCellEdit();
    const Metadata* metadata = Metadata::Instance();
    // The records are rebuilt from the form in a fixed order: title, author, language, then the
    // grid rows from top to bottom.
    m_records.clear();
    AppendValues("title", SplitMetadataValues(m_title->GetValue()), wxString(), wxString());
    // With the author field empty the File-As text stands in; with both empty no author record is
    // written.
    const wxString author = m_author->GetValue().empty() ? m_fileAs->GetValue() : m_author->GetValue();
    // Passing the creator label as the role type makes AppendRecord mark the author a creator.
    AppendValues("aut", SplitMetadataValues(author), metadata->GetElementLabel("creator"), m_fileAs->GetValue());
    const int language = m_language->GetSelection();
    wxString code = language == wxNOT_FOUND ? wxString() : m_language->GetString(static_cast<unsigned>(language));
    // The English entry is written as "en"; any other entry is written as its own text.
    AppendValues("language", SplitMetadataValues(code == English ? EnglishCode : code), wxString(), wxString());
    for (int row = 0; row < m_grid->GetNumberRows(); ++row) {
        const wxString name = m_grid->GetCellValue(row, NameColumn);
        wxString rowCode;
        // The grid's names are labels: dates and identifiers are matched by their element label,
        // other names are mapped back to codes.
        if (name == metadata->GetElementLabel("date")) {
            rowCode = "date";
        } else if (name == metadata->GetElementLabel("identifier")) {
            rowCode = "identifier";
        } else {
            rowCode = metadata->GetCodeForName(name);
        }
        // The role type means something for a role only, the File As text
        // for a role, a date and an identifier only.
        const bool role = metadata->IsRelatorCode(rowCode);
        const wxString roleType = role ? m_grid->GetCellValue(row, RoleTypeColumn) : wxString();
        const wxString fileAs = role || rowCode == "date" || rowCode == "identifier"
                                    ? WithoutPlaceholder(m_grid->GetCellValue(row, FileAsColumn))
                                    : wxString();
        AppendValues(rowCode, SplitMetadataValues(m_grid->GetCellValue(row, ValueColumn)), roleType, fileAs);
    }
    try {
        // On failure m_records already holds the new records but the book is not marked modified,
        // and OnOk keeps the dialog open.
        m_opf->SetDCMetadata(m_records);
    } catch (...) {
        wxMessageBox(wxString::Format("The metadata was not written: the package document is not well formed "
                                      "(%s).",
                                      DescribeXmlFailure(std::current_exception())),
                     "Information", wxOK | wxICON_INFORMATION, this);
        return false;
    }
    m_book->SetModified(true);
    return true;
}

void MetaEditor::AppendValues(const wxString& code, const wxArrayString& values, const wxString& roleType,
                              const wxString& fileAs)
{
    for (const wxString& value : values) {
        AppendRecord(code, value, roleType, fileAs);
    }
}

void MetaEditor::AppendRecord(const wxString& code, const wxString& value, const wxString& roleType,
                              const wxString& fileAs)
{
    const Metadata* metadata = Metadata::Instance();
    MetadataEntry record;
    record.name = code;
    record.value = value;
    // Only the exact creator or contributor label sets an element kind; an empty or placeholder
    // role type leaves it empty.
    if (roleType == metadata->GetElementLabel("creator")) {
        record.elementKind = "creator";
    } else if (roleType == metadata->GetElementLabel("contributor")) {
        record.elementKind = "contributor";
    }
    record.fileAs = fileAs;
    m_records.push_back(record);
}

void MetaEditor::ChooseAndAdd(bool roles)
{
    CommitCellEdit();
    const Metadata* metadata = Metadata::Instance();
    AddMetadata chooser(this, wxID_ANY, "Add metadata property", wxDefaultPosition, wxDefaultSize,
                        wxDEFAULT_DIALOG_STYLE);
    // Add Role offers the relator map, Add Basic the basic one.
    chooser.SetMetadataMap(roles ? metadata->GetRelatorMap() : metadata->GetBasicMap());
    if (chooser.ShowModal() == wxID_OK) {
        // Cancelling the chooser adds nothing.
        AddRecordsByName(chooser.GetSelectedEntries());
    }
}

void MetaEditor::OnAddBasic(wxCommandEvent&)
{
    ChooseAndAdd(false);
}

void MetaEditor::OnAddRole(wxCommandEvent&)
{
    ChooseAndAdd(true);
}

void MetaEditor::OnRemove(wxCommandEvent&)
{
    CommitCellEdit();
    // Only the first row in the grid's selected list is removed, even when several rows are
    // selected.
    const wxArrayInt selected = m_grid->GetSelectedRows();
    if (m_grid->GetNumberRows() == 0 || selected.empty()) {
        return;
    }
    const int row = selected[0];
    if (row < 0 || row >= m_grid->GetNumberRows()) {
        return;
    }
    // Only the grid row goes; its record disappears at save because SaveToBook rebuilds m_records
    // from the grid.
    m_grid->DeleteRows(row, 1);
}

void MetaEditor::OnOk(wxCommandEvent&)
{
    // Handling wxID_OK here replaces the dialog's own OK handling, so the dialog closes only
    // through the calls below; without a book, or after a failed save, it stays open.
    if (!m_opf || !SaveToBook()) {
        return;
    }
    // A modal run ends with wxID_OK; a modeless dialog is hidden instead.
    if (IsModal()) {
        EndModal(wxID_OK);
    } else {
        Hide();
    }
}
