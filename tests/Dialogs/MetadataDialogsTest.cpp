/*
 * Tests drive the metadata editor and the add-property chooser through real modal loops, then
 * check the on-screen controls, the book's records, its package text and its modified flag. A
 * shown frame is the parent of every dialog, and books are built from metadata records with the
 * modified flag cleared first. Actions are queued on the DialogAnswerer before a dialog is shown,
 * so they run inside that dialog's ShowModal and must end it. Helpers find controls by type among
 * a dialog's direct children. Messages the dialogs show are collected by the answerer and checked
 * after the loop returns.
 */
#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/datetime.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "BookModel/Metadata.h"
#include "Dialogs/AddMetadata.h"
#include "Dialogs/MetaEditor.h"
#include "ResourceObjects/OPFResource.h"
#include "support/DialogDriver.h"
#include "support/PackageView.h"
#include "support/TestSupport.h"
#include "support/WindowShot.h"

using TestSupport::Click;
using TestSupport::DialogAnswerer;
using TestSupport::DialogPtr;
using TestSupport::End;
using TestSupport::Ending;

namespace {

// Ids of the editor buttons that Click presses: one adds basic properties, one adds roles, one
// removes the selected row.
const wxWindowID AddBasicId = 0;
const wxWindowID AddRoleId = 1;
const wxWindowID RemoveId = 3;

// Keeps only direct children that cast to T, in child order; a dialog without such a child yields
// an empty vector.
template <class T> std::vector<T*> ChildrenOf(wxWindow& window)
{
    std::vector<T*> found;
    for (wxWindow* child : window.GetChildren()) {
        if (T* typed = dynamic_cast<T*>(child)) {
            found.push_back(typed);
        }
    }
    return found;
}

// Each accessor takes the first child of its type, or the one at index for FieldOf; at() throws
// std::out_of_range when there is none, which fails the test instead of dereferencing null.
wxGrid* GridOf(wxDialog& dialog) { return ChildrenOf<wxGrid>(dialog).at(0); }
wxChoice* LanguageOf(wxDialog& dialog) { return ChildrenOf<wxChoice>(dialog).at(0); }
// Title, author and file-as, in the order on screen.
wxTextCtrl* FieldOf(wxDialog& dialog, size_t index) { return ChildrenOf<wxTextCtrl>(dialog).at(index); }
wxListCtrl* ListOf(wxDialog& dialog) { return ChildrenOf<wxListCtrl>(dialog).at(0); }
wxStaticText* DescriptionOf(wxDialog& dialog) { return ChildrenOf<wxStaticText>(dialog).at(0); }

using Row = std::vector<wxString>;

// Reads the grid row by row, keeping each cell's text as shown. Six rows of four columns give six
// vectors of four strings, so blank cells compare as whatever text the grid holds, such as " ".
std::vector<Row> RowsOf(wxGrid* grid)
{
    std::vector<Row> rows;
    for (int row = 0; row < grid->GetNumberRows(); ++row) {
        Row cells;
        for (int column = 0; column < grid->GetNumberCols(); ++column) {
            cells.push_back(grid->GetCellValue(row, column));
        }
        rows.push_back(cells);
    }
    return rows;
}

// fileAs and kind default to empty. Date and identifier records pass their event or scheme in the
// fileAs slot, as the expected rows show.
MetadataEntry Record(const wxString& name, const wxString& value, const wxString& fileAs = wxString(),
                     const wxString& kind = wxString())
{
    MetadataEntry record;
    record.name = name;
    record.value = value;
    record.fileAs = fileAs;
    record.elementKind = kind;
    return record;
}

// Clears the modified flag after storing the records, so a later IsModified() reflects only what
// the dialog did.
BookPtr BookWith(const std::vector<MetadataEntry>& records)
{
    BookPtr book(new Book);
    book->SetDublinCoreMetadata(records);
    book->SetModified(false);
    return book;
}

wxString PackageText(const BookPtr& book)
{
    return book->GetOpfResource()->GetText();
}

/// Selects the list rows with these texts, as clicks with Ctrl held would.
void SelectRows(wxListCtrl* list, std::initializer_list<const char*> texts)
{
    for (const char* text : texts) {
        // FindItem with -1 searches from the first row for an exact text match. The assertion
        // names the missing text when a row is not listed.
        const long row = list->FindItem(-1, wxString::FromUTF8(text));
        ASSERT_NE(row, -1) << text;
        // Setting the state adds to the selection without clearing other rows, so several rows end
        // up selected together.
        list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
}

/// Types the text into the grid cell's editor and leaves the editor open,
/// as a user who has not yet left the cell.
void TypeIntoCell(wxGrid* grid, int row, int column, const wxString& text)
{
    // The cursor must be on the cell first, because EnableCellEditControl opens the editor at the
    // cursor.
    grid->SetGridCursor(row, column);
    grid->EnableCellEditControl();
    ASSERT_TRUE(grid->IsCellEditControlShown());
    wxGridCellEditor* editor = grid->GetCellEditor(row, column);
    auto* field = dynamic_cast<wxTextCtrl*>(editor->GetControl());
    // GetCellEditor hands back a reference-counted editor, and DecRef releases that reference once
    // its control has been taken.
    editor->DecRef();
    ASSERT_NE(field, nullptr);
    // The new text stays only in the open editor control, not in the grid cell, until the editor
    // is closed.
    field->SetValue(text);
}

} // namespace

class MetadataDialogs : public ::testing::Test
{
protected:
    // A shown frame gives every dialog an owner on screen.
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "opener", wxDefaultPosition, wxSize(400, 300));
        m_frame->Show();
    }
    void TearDown() override
    {
        // Destroy is deferred. Yielding runs the pending deletion so the frame is gone before the
        // next test starts.
        m_frame->Destroy();
        wxTheApp->Yield(true);
    }

    // Uses EXPECT rather than ASSERT because the helper returns a value. The editor is returned
    // even if AttachBook refused the book.
    DialogPtr<MetaEditor> MakeEditor(const BookPtr& book)
    {
        DialogPtr<MetaEditor> editor(new MetaEditor(m_frame, wxID_ANY, wxString::FromUTF8("Metadata Editor\xEF\xBC\x9A"),
                                                    wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE));
        EXPECT_TRUE(editor->AttachBook(book));
        return editor;
    }

    /// Shows the editor with the action run inside its modal loop.
    int Run(wxDialog& dialog, std::function<void(wxDialog&)> action)
    {
        // The action is queued before ShowModal because ShowModal blocks; the action must end the
        // dialog or the loop never returns.
        m_dialogs.QueueInLoop(std::move(action));
        return dialog.ShowModal();
    }

    /// Opens the chooser from the editor's button and runs the action in the chooser's loop.
    void Choose(wxDialog& editor, wxWindowID button, std::function<void(wxDialog&)> action)
    {
        // The click opens the chooser modally inside the editor's loop, and the queued action runs
        // in the chooser's loop. Calls made one after another therefore open and close the chooser
        // in turn.
        m_dialogs.QueueInLoop(std::move(action));
        Click(editor, button);
    }

    // Runs queued actions inside modal loops and records the messages the dialogs show.
    DialogAnswerer m_dialogs;
    wxFrame* m_frame = nullptr;
};

// The title and the first author fill the three text fields and do not appear in the grid. Every
// other record except the language becomes one grid row, in record order.
TEST_F(MetadataDialogs, RecordsFillTheFieldsAndOneRowEach)
{
    BookPtr book = BookWith({
        Record("title", "A Title"),
        Record("aut", "Jane Doe", "Doe, Jane", "creator"),
        Record("aut", "John Roe", "", "creator"),
        Record("edt", "Ed Itor", "Itor, Ed", "contributor"),
        Record("edt", "Cre Ator", "", "creator"),
        Record("date", "2020-05-06", "publication"),
        Record("identifier", "978-3-16-148410-0", "ISBN"),
        Record("subject", "Birds"),
        Record("language", "fr"),
    });
    DialogPtr<MetaEditor> editor = MakeEditor(book);
    // The title, given as UTF-8 bytes, must come back unchanged.
    EXPECT_EQ(editor->GetTitle(), wxString::FromUTF8("Metadata Editor\xEF\xBC\x9A"));
    EXPECT_EQ(FieldOf(*editor, 0)->GetValue(), "A Title");
    EXPECT_EQ(FieldOf(*editor, 1)->GetValue(), "Jane Doe");
    EXPECT_EQ(FieldOf(*editor, 2)->GetValue(), "Doe, Jane");
    wxChoice* language = LanguageOf(*editor);
    // The choice holds exactly English and then the book's own code, which is selected.
    ASSERT_EQ(language->GetCount(), 2u);
    EXPECT_EQ(language->GetString(0), "English");
    EXPECT_EQ(language->GetStringSelection(), "fr");

    wxGrid* grid = GridOf(*editor);
    const std::vector<Row> expected = {
        {"Author", "John Roe", "", "Creator"},
        {"Editor", "Ed Itor", "Itor, Ed", "Contributor"},
        {"Editor", "Cre Ator", "", "Creator"},
        {"Date", "2020-05-06", "publication", " "},
        {"Identifier", "978-3-16-148410-0", "ISBN", " "},
        {"Subject", "Birds", " ", " "},
    };
    EXPECT_EQ(RowsOf(grid), expected);
    // Date row: name and last column are read-only, the event column is editable. An Editor
    // contributor can change its kind. A Subject row has a read-only third column and an editable
    // last column.
    EXPECT_TRUE(grid->IsReadOnly(3, 0));
    EXPECT_TRUE(grid->IsReadOnly(3, 3));
    EXPECT_FALSE(grid->IsReadOnly(3, 2));
    EXPECT_FALSE(grid->IsReadOnly(1, 3));
    EXPECT_TRUE(grid->IsReadOnly(5, 2));
    EXPECT_FALSE(grid->IsReadOnly(5, 3));
}

// Values holding ';' and ',' must pass through OK intact. Pressing OK marks the book modified even
// with no edits, and shows no message.
TEST_F(MetadataDialogs, OkWithoutEditsKeepsEveryElementAndMarksTheBookModified)
{
    BookPtr book = BookWith({
        Record("title", "Dupont; Durand, et al."),
        Record("aut", "Jane Doe", "Doe, Jane", "creator"),
        Record("trl", "Tra Ducteur", "", "contributor"),
        Record("date", "2020", "creation"),
        Record("description", "One; two, three."),
        Record("language", "de"),
    });
    // PackageView is applied to both sides, so the comparison is made in that view rather than on
    // raw bytes.
    const wxString before = TestSupport::PackageView(PackageText(book));
    DialogPtr<MetaEditor> editor = MakeEditor(book);
    EXPECT_EQ(Run(*editor, [](wxDialog& d) { End(d, Ending::Ok); }), wxID_OK);
    EXPECT_TRUE(book->IsModified());
    // No separator cuts a value apart, and nothing is rewritten.
    EXPECT_EQ(TestSupport::PackageView(PackageText(book)), before);
    EXPECT_TRUE(m_dialogs.Messages().empty());
}

// For example, {"fr", 0, "en"} picks item 0, English, and the book ends with the single language
// record "en". With no language record the editor writes "en".
TEST_F(MetadataDialogs, TheLanguageKeepsTheBooksCodeAndEnglishIsWrittenAsEn)
{
    struct Case {
        const char* bookLanguage; // empty: the book has none
        int pick;                 // the choice item picked; -1 leaves the selection
        const char* written;
    };
    const Case cases[] = {
        {"fr", -1, "fr"},
        {"fr", 0, "en"},
        {"", -1, "en"},
        {"en", -1, "en"},
        {"pt-BR", -1, "pt-BR"},
    };
    for (const Case& c : cases) {
        // Labels any failure with the case's language and pick.
        SCOPED_TRACE(wxString::Format("%s %d", c.bookLanguage, c.pick).utf8_string());
        std::vector<MetadataEntry> records = {Record("title", "T")};
        if (*c.bookLanguage != '\0') {
            records.push_back(Record("language", c.bookLanguage));
        }
        BookPtr book = BookWith(records);
        DialogPtr<MetaEditor> editor = MakeEditor(book);
        Run(*editor, [&c](wxDialog& d) {
            if (c.pick >= 0) {
                TestSupport::Pick(LanguageOf(d), wxEVT_CHOICE, c.pick);
            }
            End(d, Ending::Ok);
        });
        wxArrayString languages;
        for (const MetadataEntry& record : book->GetDublinCoreMetadata()) {
            if (record.name == "language") {
                languages.Add(record.value.MakeString());
            }
        }
        // Exactly one language record must be written, never a duplicate.
        ASSERT_EQ(languages.size(), 1u);
        EXPECT_EQ(languages[0], c.written);
    }
}

// Rows are read before any cell is edited, so the placeholder text and the default values can be
// checked. The cancelled third chooser adds no Editor row.
TEST_F(MetadataDialogs, AddBasicAndAddRoleAppendRowsThatOkWritesWithATypedValue)
{
    BookPtr book = BookWith({Record("title", "T"), Record("language", "en")});
    DialogPtr<MetaEditor> editor = MakeEditor(book);
    std::vector<Row> rows;
    int result = Run(*editor, [&](wxDialog& d) {
        Choose(d, AddBasicId, [](wxDialog& chooser) {
            SelectRows(ListOf(chooser), {"Identifier: ISBN", "Date: Creation"});
            End(chooser, Ending::Ok);
        });
        Choose(d, AddRoleId, [](wxDialog& chooser) {
            SelectRows(ListOf(chooser), {"Translator", "Publisher"});
            End(chooser, Ending::Ok);
        });
        Choose(d, AddRoleId, [](wxDialog& chooser) {
            SelectRows(ListOf(chooser), {"Editor"});
            End(chooser, Ending::Cancel);
        });
        rows = RowsOf(GridOf(d));
        wxGrid* grid = GridOf(d);
        // Row 1 is the ISBN identifier and row 2 the publisher, following the sorted order in the
        // expected rows below.
        grid->SetCellValue(1, 1, "978-3-16-148410-0");
        grid->SetCellValue(2, 1, wxString::FromUTF8("Éditions Test"));
        // Typed and confirmed with OK without leaving the cell.
        TypeIntoCell(grid, 3, 1, "Jean Traducteur");
        End(d, Ending::Ok);
    });
    // A new date row starts at today's ISO date with event "creation", and OK writes it as
    // opf:event. The translator row becomes a dc:contributor with opf:role "trl".
    EXPECT_EQ(result, wxID_OK);
    const wxString today = wxDateTime::Today().FormatISODate();
    // In the chooser's list order, whatever the order of selection.
    const std::vector<Row> expected = {
        {"Date", today, "creation", " "},
        {"Identifier", "type your information.", "ISBN", " "},
        {"Publisher", "type your information.", " ", " "},
        {"Translator", "type your information.", "", "Contributor"},
    };
    EXPECT_EQ(rows, expected);

    const wxString opf = PackageText(book);
    EXPECT_TRUE(opf.Contains("opf:event=\"creation\">" + today + "</dc:date>")) << opf;
    EXPECT_TRUE(opf.Contains("opf:scheme=\"ISBN\">978-3-16-148410-0</dc:identifier>")) << opf;
    EXPECT_TRUE(opf.Contains(wxString::FromUTF8("<dc:publisher>Éditions Test</dc:publisher>"))) << opf;
    EXPECT_TRUE(opf.Contains("opf:role=\"trl\">Jean Traducteur</dc:contributor>")) << opf;
    EXPECT_TRUE(book->IsModified());
}

// The title field and the author name are cleared, and only a file-as text is given.
TEST_F(MetadataDialogs, AnEmptyAuthorTakesItsFileAsTextAndAnEmptyTitleWritesNoTitle)
{
    BookPtr book = BookWith({Record("title", "Old title"), Record("aut", "Old Name", "", "creator"),
                             Record("language", "en")});
    DialogPtr<MetaEditor> editor = MakeEditor(book);
    Run(*editor, [](wxDialog& d) {
        FieldOf(d, 0)->Clear();
        FieldOf(d, 1)->Clear();
        FieldOf(d, 2)->SetValue("Doe, Jane");
        End(d, Ending::Ok);
    });
    std::vector<MetadataEntry> written = book->GetDublinCoreMetadata();
    bool title = false;
    int authors = 0;
    // The author is written once, with its value taken from the file-as text. The old name is
    // replaced rather than kept beside it.
    for (const MetadataEntry& record : written) {
        title = title || record.name == "title";
        if (record.name == "aut") {
            ++authors;
            EXPECT_EQ(record.value.MakeString(), "Doe, Jane");
            EXPECT_EQ(record.fileAs, "Doe, Jane");
            EXPECT_EQ(record.elementKind, "creator");
        }
    }
    // An empty title field writes no title record at all.
    EXPECT_FALSE(title);
    EXPECT_EQ(authors, 1);
}

// Removing with no selection changes nothing. Selecting row 2 removes only "Three", and OK drops
// it from the package.
TEST_F(MetadataDialogs, RemoveDeletesTheSelectedRowOnlyAndNothingWithoutASelection)
{
    BookPtr book = BookWith({Record("subject", "One"), Record("subject", "Two"), Record("subject", "Three"),
                             Record("subject", "Four")});
    DialogPtr<MetaEditor> editor = MakeEditor(book);
    std::vector<wxString> afterNothing;
    std::vector<wxString> afterThird;
    Run(*editor, [&](wxDialog& d) {
        wxGrid* grid = GridOf(d);
        grid->ClearSelection();
        Click(d, RemoveId);
        for (const Row& row : RowsOf(grid)) {
            afterNothing.push_back(row[1]);
        }
        grid->SelectRow(2);
        Click(d, RemoveId);
        for (const Row& row : RowsOf(grid)) {
            afterThird.push_back(row[1]);
        }
        End(d, Ending::Ok);
    });
    EXPECT_EQ(afterNothing, (std::vector<wxString>{"One", "Two", "Three", "Four"}));
    EXPECT_EQ(afterThird, (std::vector<wxString>{"One", "Two", "Four"}));
    const wxString opf = PackageText(book);
    EXPECT_FALSE(opf.Contains(">Three<")) << opf;
    EXPECT_TRUE(opf.Contains(">Four<")) << opf;
}

// Both endings return wxID_CANCEL. The title change and the row removal made in the dialog must
// not reach the package, compared here as raw text.
TEST_F(MetadataDialogs, CancelAndTheCloseBoxLeaveThePackageByteIdentical)
{
    for (Ending ending : {Ending::Cancel, Ending::CloseBox}) {
        BookPtr book = BookWith({Record("title", "T"), Record("language", "fr"), Record("subject", "S")});
        const wxString before = PackageText(book);
        DialogPtr<MetaEditor> editor = MakeEditor(book);
        int result = Run(*editor, [ending](wxDialog& d) {
            FieldOf(d, 0)->SetValue("Another title");
            GridOf(d)->SelectRow(0);
            Click(d, RemoveId);
            End(d, ending);
        });
        EXPECT_EQ(result, wxID_CANCEL);
        EXPECT_EQ(PackageText(book), before);
        EXPECT_FALSE(book->IsModified());
    }
}

// A package that does not parse makes AttachBook fail with one message that gives the position of
// the error.
TEST_F(MetadataDialogs, AMalformedPackageIsReportedAndAFailedWriteKeepsTheDialogOpen)
{
    const wxString malformed = "this is no package document";
    BookPtr broken = BookWith({Record("title", "T")});
    broken->GetOpfResource()->SetText(malformed);
    DialogPtr<MetaEditor> refused(new MetaEditor(m_frame, wxID_ANY, "Metadata Editor"));
    EXPECT_FALSE(refused->AttachBook(broken));
    ASSERT_EQ(m_dialogs.Messages().size(), 1u);
    EXPECT_TRUE(m_dialogs.LastMessage().Contains("line 1, column")) << m_dialogs.LastMessage();

    BookPtr book = BookWith({Record("title", "T")});
    const wxString good = PackageText(book);
    DialogPtr<MetaEditor> editor = MakeEditor(book);
    // Messages from the refused attach are cleared, so the count below covers only the failed OK.
    m_dialogs.ClearMessages();
    bool openAfterFailedOk = false;
    // OK fails while the text is malformed, and the dialog stays modal. The good text is then
    // restored so Cancel can end the loop.
    int result = Run(*editor, [&](wxDialog& d) {
        // The package text goes bad while the dialog is open.
        book->GetOpfResource()->SetText(malformed);
        End(d, Ending::Ok);
        openAfterFailedOk = d.IsModal();
        book->GetOpfResource()->SetText(good);
        End(d, Ending::Cancel);
    });
    EXPECT_TRUE(openAfterFailedOk);
    EXPECT_EQ(result, wxID_CANCEL);
    ASSERT_EQ(m_dialogs.Messages().size(), 1u);
    EXPECT_TRUE(m_dialogs.LastMessage().Contains("line 1, column")) << m_dialogs.LastMessage();
    // The failed write leaves the book unmodified and the restored text untouched.
    EXPECT_FALSE(book->IsModified());
    EXPECT_EQ(PackageText(book), good);
}

// Elements the grid cannot show must come through OK unchanged, compared through PackageView.
TEST_F(MetadataDialogs, ElementsTheGridDoesNotShowSurviveOk)
{
    BookPtr book = BookWith({Record("title", "T"), Record("language", "en")});
    OPFResource* opf = book->GetOpfResource();
    wxString text = opf->GetText();
    // A role no relator list knows, an identifier with an id, a creator
    // without a role, a title in another language with its xml:lang.
    text.Replace("</metadata>",
                 "<dc:creator opf:role=\"zzz\">Odd Role</dc:creator>"
                 "<dc:identifier id=\"extra\" opf:scheme=\"ISBN\">123</dc:identifier>"
                 "<dc:creator>No Role</dc:creator>"
                 "<dc:title xml:lang=\"de\">Titel</dc:title></metadata>");
    opf->SetText(text);
    const wxString before = TestSupport::PackageView(opf->GetText());
    // Confirms that the replacement found the closing metadata tag before the dialog runs.
    ASSERT_TRUE(before.Contains("Odd Role")) << before;
    DialogPtr<MetaEditor> editor = MakeEditor(book);
    Run(*editor, [](wxDialog& d) { End(d, Ending::Ok); });
    EXPECT_EQ(TestSupport::PackageView(opf->GetText()), before);
}

// Saves a picture of the filled editor, then cancels so nothing is written.
TEST_F(MetadataDialogs, TheEditorAsItShows)
{
    BookPtr book = BookWith({Record("title", "Petit livre"), Record("aut", "Anne Auteur", "Auteur, Anne", "creator"),
                             Record("date", "2021-03-04", "publication"), Record("language", "fr"),
                             Record("edt", "Ed Itor", "", "contributor")});
    DialogPtr<MetaEditor> editor = MakeEditor(book);
    Run(*editor, [](wxDialog& d) {
        TestSupport::SaveWindowShot(d, "metadata-editor.png");
        End(d, Ending::Cancel);
    });
}

// Reuses the parent frame and Run from the editor tests for the chooser dialog alone.
class PropertyChooser : public MetadataDialogs
{
protected:
    DialogPtr<AddMetadata> MakeChooser(bool roles)
    {
        DialogPtr<AddMetadata> chooser(new AddMetadata(m_frame, wxID_ANY, "Add metadata property"));
        const Metadata* metadata = Metadata::Instance();
        // true loads the relator map, false the basic map.
        chooser->SetMetadataMap(roles ? metadata->GetRelatorMap() : metadata->GetBasicMap());
        return chooser;
    }

    /// What the list sends when the user selects the row.
    static void SelectEvent(wxListCtrl* list, long row)
    {
        // Sending the event directly lets a test pass any index, including ones outside the list
        // that a real list would never send.
        wxListEvent event(wxEVT_LIST_ITEM_SELECTED, list->GetId());
        event.SetEventObject(list);
        event.m_itemIndex = row;
        list->ProcessWindowEvent(event);
    }
};

// Names are listed alphabetically in one column. Selected entries come back as codes in list
// order: "creation" before "DOI", although DOI was selected first.
TEST_F(PropertyChooser, BasicKindsAreListedByNameAndReturnedInListOrder)
{
    DialogPtr<AddMetadata> chooser = MakeChooser(false);
    wxListCtrl* list = ListOf(*chooser);
    wxArrayString names;
    for (long row = 0; row < list->GetItemCount(); ++row) {
        names.Add(list->GetItemText(row));
    }
    // The '\0' escape turns off escaping, so only '|' splits the names.
    const wxArrayString expected = wxSplit("Coverage|Date (custom)|Date: Creation|Date: Modification|Date: "
                                           "Publication|Description|Format|Identifier (custom)|Identifier: DOI|"
                                           "Identifier: ISBN|Identifier: ISSN|Language|Publisher|Relation|Rights|"
                                           "Source|Subject|Title|Type",
                                           '|', '\0');
    EXPECT_EQ(names, expected);
    EXPECT_EQ(list->GetColumnCount(), 1);

    wxArrayString picked;
    int result = Run(*chooser, [&](wxDialog& d) {
        SelectRows(ListOf(d), {"Identifier: DOI", "Date: Creation"});
        End(d, Ending::Ok);
    });
    EXPECT_EQ(result, wxID_OK);
    picked = chooser->GetSelectedEntries();
    EXPECT_EQ(picked, wxSplit("creation,DOI", ','));

    // OK with nothing selected still returns wxID_OK, with an empty result.
    DialogPtr<AddMetadata> empty = MakeChooser(false);
    EXPECT_EQ(Run(*empty, [](wxDialog& d) { End(d, Ending::Ok); }), wxID_OK);
    EXPECT_TRUE(empty->GetSelectedEntries().empty());
}

// Activating one row ends the chooser with OK and returns every selected row in list order, Author
// then Editor, as "aut,edt".
TEST_F(PropertyChooser, ActivatingARowEndsWithOkAndReturnsEverySelectedRow)
{
    DialogPtr<AddMetadata> chooser = MakeChooser(true);
    int result = Run(*chooser, [](wxDialog& d) {
        wxListCtrl* list = ListOf(d);
        SelectRows(list, {"Editor", "Author"});
        wxListEvent activation(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
        activation.SetEventObject(list);
        activation.m_itemIndex = list->FindItem(-1, "Editor");
        list->ProcessWindowEvent(activation);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(chooser->GetSelectedEntries(), wxSplit("aut,edt", ','));
}

// Indices -1, the item count and 10000 each leave the last description in place.
TEST_F(PropertyChooser, SelectingShowsTheDescriptionAndAnIndexOutsideTheListChangesNothing)
{
    DialogPtr<AddMetadata> basic = MakeChooser(false);
    wxListCtrl* list = ListOf(*basic);
    SelectEvent(list, list->FindItem(-1, "Date (custom)"));
    EXPECT_EQ(DescriptionOf(*basic)->GetLabel(), "Enter your own event name in the File As column, e.g. updated.");
    for (long outside : {-1L, static_cast<long>(list->GetItemCount()), 10000L}) {
        SelectEvent(list, outside);
        EXPECT_EQ(DescriptionOf(*basic)->GetLabel(),
                  "Enter your own event name in the File As column, e.g. updated.");
    }

    // "Publisher" shows no role description and returns the basic code "publisher".
    DialogPtr<AddMetadata> roles = MakeChooser(true);
    list = ListOf(*roles);
    SelectEvent(list, list->FindItem(-1, "Author"));
    const wxString author = DescriptionOf(*roles)->GetLabel();
    EXPECT_FALSE(author.empty());
    // "Publisher" is a basic name too, and basic names win: no role description.
    SelectEvent(list, list->FindItem(-1, "Publisher"));
    EXPECT_EQ(DescriptionOf(*roles)->GetLabel(), author);
    SelectRows(list, {"Publisher"});
    EXPECT_EQ(roles->GetSelectedEntries(), wxSplit("publisher", ','));
}
