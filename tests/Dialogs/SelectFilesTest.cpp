/*
 * Exercises the image picker SelectFiles on a fresh book of generated images: the rows it lists,
 * which rows end up selected, the count and size labels, the preview pane's image, and what it
 * hands back after OK. The fixture swaps the multi-file chooser for a lambda that records each
 * request and answers once with m_answer. A test sets m_answer, then presses the button with id 2,
 * then reads m_requests. Closures queued on m_driver before ShowModal run inside the modal loop.
 */
#include <gtest/gtest.h>
#include <vector>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "BookModel/Book.h"
#include "BookModel/FolderKeeper.h"
#include "Dialogs/PreviewFixture.h"
#include "Dialogs/SelectFiles.h"
#include "MainUI/FileChooser.h"
#include "ResourceObjects/Resource.h"
#include "ViewEditors/PvoWebView.h"
#include "support/EngineWait.h"
#include "support/ListClicks.h"
#include "support/DialogDriver.h"
#include "support/PlainCLocale.h"
#include "support/TestSupport.h"

namespace {

using TestSupport::DialogPtr;

class SelectFilesTest : public PreviewFixture
{
protected:
    void SetUp() override
    {
        // Each test gets its own shown frame, which parents every dialog the test builds.
        m_frame = new wxFrame(nullptr, wxID_ANY, "opener", wxDefaultPosition, wxSize(400, 300));
        m_frame->Show();
        m_book.reset(new Book);
        // The answer is handed over and m_answer is cleared. A second chooser call with no new
        // answer therefore gets an empty list, which the last part of the Other Files test treats
        // as a cancelled dialog.
        FileChooser::SetMultiAnswerer([this](const FileChooser::Request& request) {
            m_requests.push_back(request);
            wxArrayString answer = m_answer;
            m_answer.clear();
            return answer;
        });
    }
    void TearDown() override
    {
        // An empty function replaces the recording lambda, which captures this, so nothing points
        // at the fixture after it goes. The base TearDown runs after that.
        FileChooser::SetMultiAnswerer({});
        PreviewFixture::TearDown();
    }

    /// An image of the book.
    Resource* AddImage(const wxString& name, int width, int height)
    {
        // WriteImage creates the file under book/, and AddFile adds it to the book. The check
        // confirms the book kept the bare name, because later assertions compare listed names
        // against it.
        Resource* image = m_book->GetFolderKeeper().AddFile(WriteImage("book/" + name, width, height), true);
        EXPECT_EQ(image->GetFilename(), name);
        return image;
    }

    // The current name picks the row to preselect. An empty name selects the first row and an
    // unknown one selects none, as the first test's cases show.
    DialogPtr<SelectFiles> MakeDialog(const std::vector<Resource*>& images, const wxString& current)
    {
        DialogPtr<SelectFiles> dialog(new SelectFiles(m_frame, wxID_ANY, "Insert Image"));
        dialog->SetFiles(images, current);
        return dialog;
    }

    // The list has window id 0, the filter box id 1 and the Other Files button id 2. wxDynamicCast
    // yields null if the window found is no wxListCtrl.
    static wxListCtrl* List(wxDialog& dialog) { return wxDynamicCast(dialog.FindWindow(0), wxListCtrl); }

    // Only direct children of the dialog are scanned, so a static text nested inside another
    // window is not collected.
    static std::vector<wxString> StaticTexts(wxDialog& dialog)
    {
        std::vector<wxString> texts;
        for (wxWindow* child : dialog.GetChildren()) {
            if (auto* text = wxDynamicCast(child, wxStaticText)) {
                texts.push_back(text->GetLabel());
            }
        }
        return texts;
    }
    static bool ShowsText(wxDialog& dialog, const wxString& text)
    {
        for (const wxString& shown : StaticTexts(dialog)) {
            if (shown == text) {
                return true;
            }
        }
        return false;
    }
    // Used for the info label, where only a size prefix such as "40x20 px | " is checked and the
    // rest of the text is not.
    static bool ShowsTextStartingWith(wxDialog& dialog, const wxString& start)
    {
        for (const wxString& shown : StaticTexts(dialog)) {
            if (shown.StartsWith(start)) {
                return true;
            }
        }
        return false;
    }

    /// The natural width of the image the preview pane shows, once it is the expected one.
    static wxString PreviewImageWidth(wxDialog& dialog, int expected)
    {
        // Searches two levels down, each direct child and then its children, and stops at the
        // first PvoWebView. "no preview" means no such view was found.
        for (wxWindow* splitter : dialog.GetChildren()) {
            for (wxWindow* pane : splitter->GetChildren()) {
                if (auto* view = wxDynamicCast(pane, PvoWebView)) {
                    return WaitForImageWidth(*view, expected);
                }
            }
        }
        return "no preview";
    }

    void ClickOtherFiles(wxDialog& dialog)
    {
        // Sends the button event straight to the button's handler. ProcessEvent is synchronous, so
        // the chooser and any message box have run when this returns. If the button is missing,
        // ASSERT_NE ends this helper early.
        wxWindow* button = dialog.FindWindow(2);
        ASSERT_NE(button, nullptr);
        wxCommandEvent click(wxEVT_BUTTON, 2);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    BookPtr m_book;
    wxArrayString m_answer;   // the paths the next file dialog answers
    // One entry per chooser call, in call order. Tests check how many there were and each one's
    // title and filter.
    std::vector<FileChooser::Request> m_requests;
    TestSupport::ModalDriver m_driver;   // answers the message boxes and drives the dialogs
};

// Lets expectations be written as brace lists and compared with the wxArrayString results of the
// dialog.
wxArrayString Strings(std::initializer_list<wxString> texts)
{
    wxArrayString strings;
    for (const wxString& text : texts) {
        strings.Add(text);
    }
    return strings;
}

} // namespace

TEST_F(SelectFilesTest, ListsTheBookImagesAndSelectsAndPreviewsTheCurrentOne)
{
    Resource* wide = AddImage("wide.png", 1000, 300);
    Resource* small = AddImage("small.png", 40, 20);
    struct Case {
        wxString current;
        wxString selected;   // empty: none
        wxString info;
    };
    // An empty current selects the first row, a listed name selects that row, and an unknown name
    // selects nothing, so the info check is skipped for it.
    const Case cases[] = {
        {"", "wide.png", "1000x300 px | "},
        {"small.png", "small.png", "40x20 px | "},
        {"missing.png", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        DialogPtr<SelectFiles> dialog = MakeDialog({wide, small}, c.current);
        EXPECT_EQ(dialog->GetListedNames(), Strings({"wide.png", "small.png"}));
        EXPECT_EQ(dialog->GetListedPaths(), Strings({wide->GetFullPath(), small->GetFullPath()}));
        EXPECT_TRUE(ShowsText(*dialog, "2 files."));
        wxListItem column;
        List(*dialog)->GetColumn(0, column);
        EXPECT_EQ(column.GetText(), "Files In the Book");
        if (c.selected.empty()) {
            EXPECT_TRUE(dialog->GetSelectedNames().empty());
        } else {
            EXPECT_EQ(dialog->GetSelectedNames(), Strings({c.selected}));
            EXPECT_TRUE(ShowsTextStartingWith(*dialog, c.info));
        }
        // No OK was given in this test, so the result flag stays false.
        EXPECT_FALSE(dialog->GetResultFlag());
    }
}

TEST_F(SelectFilesTest, ClicksInTheListSelectAsInEveryListAndOkHandsBackWhatIsSelected)
{
    const std::vector<Resource*> images = {AddImage("a.png", 30, 30), AddImage("b.png", 20, 20),
                                           AddImage("c.png", 10, 10)};
    struct Click {
        long row;
        int modifiers;
    };
    struct Case {
        const char* name;
        std::vector<Click> clicks;
        wxArrayString selected;
    };
    // The picker opens with the first row selected.
    const Case cases[] = {
        {"a plain click selects only its row", {{1, wxMOD_NONE}}, Strings({"b.png"})},
        {"control adds a row", {{2, wxMOD_CONTROL}}, Strings({"a.png", "c.png"})},
        {"shift adds the rows from the row clicked before", {{0, wxMOD_NONE}, {2, wxMOD_SHIFT}}, Strings({"a.png", "b.png", "c.png"})},
        {"a plain click after added rows keeps only its row", {{1, wxMOD_CONTROL}, {2, wxMOD_NONE}},
         Strings({"c.png"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogPtr<SelectFiles> dialog = MakeDialog(images, "");
        wxArrayString shown;
        // Runs inside the modal loop. It applies the clicks with their modifiers, records what the
        // list itself shows as selected, then ends with OK. GetSelectedNames must agree with the
        // recorded rows afterwards.
        m_driver.Queue([&](wxDialog& d) {
            wxListCtrl& list = *List(d);
            for (const Click& click : c.clicks) {
                ASSERT_TRUE(TestSupport::ClickListRow(list, click.row, click.modifiers));
            }
            for (long row : TestSupport::SelectedRows(list)) {
                shown.Add(list.GetItemText(row));
            }
            TestSupport::Click(d, wxID_OK);
        });
        EXPECT_EQ(dialog->ShowModal(), wxID_OK);
        EXPECT_EQ(shown, c.selected);
        EXPECT_EQ(dialog->GetSelectedNames(), c.selected);
    }
}

TEST_F(SelectFilesTest, OtherFilesAppendsNewNamesReportsTakenOnesAndSelectsTheLastRow)
{
    Resource* a = AddImage("a.png", 30, 30);
    Resource* c = AddImage("c.png", 30, 30);
    const wxString b1 = WriteImage("one/b.png", 10, 10);
    const wxString b2 = WriteImage("two/b.png", 12, 12);
    const wxString outsideA = WriteImage("one/a.png", 10, 10);
    const wxString outsideC = WriteImage("two/c.png", 10, 10);
    const wxString upperA = WriteImage("two/A.png", 14, 7);

    DialogPtr<SelectFiles> dialog = MakeDialog({a, c}, "");
    // Answer order matters. a.png and c.png clash with book names and are reported together. Both
    // b.png files and A.png are appended in answer order, so a name repeated among new files and a
    // name differing only by case are both accepted.
    m_answer = Strings({outsideA, b1, b2, outsideC, upperA});
    ClickOtherFiles(*dialog);

    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0].title, "Add Image Files");
    EXPECT_EQ(m_requests[0].filter, "Image files (*.png;*.jpg)|*.png;*.jpg");
    ASSERT_EQ(m_driver.Messages().size(), 1u);
    // Each taken name is quoted, and the names are joined by a comma and CRLF before the fixed
    // suffix.
    EXPECT_EQ(m_driver.Messages().back(), "\"a.png\",\r\n\"c.png\" has been existed!");
    EXPECT_EQ(m_driver.Captions().back(), "Information");
    EXPECT_EQ(dialog->GetListedNames(), Strings({"a.png", "c.png", "b.png", "b.png", "A.png"}));
    EXPECT_EQ(dialog->GetListedPaths(), Strings({a->GetFullPath(), c->GetFullPath(), b1, b2, upperA}));
    EXPECT_EQ(dialog->GetSelectedNames(), Strings({"A.png"}));
    EXPECT_TRUE(ShowsText(*dialog, "5 files."));
    // The last appended row, A.png at 14x7, becomes the selection, so its size is what the info
    // label shows.
    EXPECT_TRUE(ShowsTextStartingWith(*dialog, "14x7 px | "));
    // The engine shows the added file, the last row.
    EXPECT_EQ(PreviewImageWidth(*dialog, 14), "14");

    // One taken name alone, then a cancelled dialog, which changes nothing.
    m_answer = Strings({outsideA});
    ClickOtherFiles(*dialog);
    EXPECT_EQ(m_driver.Messages().back(), "\"a.png\" has been existed!");
    // m_answer was emptied by the previous call, so the chooser returns nothing. The message count
    // stays at two and the rows stay at five.
    ClickOtherFiles(*dialog);
    EXPECT_EQ(m_driver.Messages().size(), 2u);
    EXPECT_EQ(dialog->GetListedNames().size(), 5u);
}

TEST_F(SelectFilesTest, TypingInTheFilterKeepsEveryRow)
{
    Resource* a = AddImage("a.png", 30, 30);
    Resource* b = AddImage("b.png", 30, 30);
    DialogPtr<SelectFiles> dialog = MakeDialog({a, b}, "b.png");
    // Typing "A" into the filter box changes neither the rows nor the selection.
    wxDynamicCast(dialog->FindWindow(1), wxTextCtrl)->SetValue("A");
    EXPECT_EQ(dialog->GetListedNames(), Strings({"a.png", "b.png"}));
    EXPECT_EQ(dialog->GetSelectedNames(), Strings({"b.png"}));
}

TEST_F(SelectFilesTest, OkInTheModalLoopHandsBackTheSelectedAndListedFiles)
{
    Resource* a = AddImage("a.png", 30, 30);
    const wxString added = WriteImage("one/new.png", 10, 10);
    DialogPtr<SelectFiles> dialog = MakeDialog({a}, "");
    // Inside the modal loop the added file becomes the last, selected row. Activating a list item
    // then ends the dialog with OK, and the selection and listed paths are read after the loop.
    m_driver.Queue([&](wxDialog& d) {
        m_answer = Strings({added});
        ClickOtherFiles(d);
        wxListEvent activation(wxEVT_LIST_ITEM_ACTIVATED, 0);
        activation.SetEventObject(List(d));
        List(d)->GetEventHandler()->ProcessEvent(activation);
    });
    EXPECT_EQ(dialog->ShowModal(), wxID_OK);
    EXPECT_EQ(dialog->GetSelectedNames(), Strings({"new.png"}));
    EXPECT_EQ(dialog->GetListedPaths(), Strings({a->GetFullPath(), added}));
}

TEST_F(SelectFilesTest, NamesAndPathsBeyondAsciiComeBackWholeUnderThePlainCLocale)
{
    // The taken copy sits in another folder but shares the book file's non-ASCII name. Under a C
    // locale, such names must come back unchanged in the list and in the message.
    const wxString bookName = wxString::FromUTF8("\xC3\x9C" "ber Kapitel.png");
    Resource* book = AddImage(bookName, 20, 20);
    const wxString added = WriteImage(wxString::FromUTF8("fremd/Bild \xC3\xA4 \xE2\x80\x94 1.png"), 10, 10);
    const wxString taken = WriteImage("fremd/" + bookName, 10, 10);

    TestSupport::PlainCLocale plain;
    DialogPtr<SelectFiles> dialog = MakeDialog({book}, bookName);
    EXPECT_EQ(dialog->GetSelectedNames(), Strings({bookName}));
    m_answer = Strings({added, taken});
    ClickOtherFiles(*dialog);
    EXPECT_EQ(dialog->GetListedNames(), Strings({bookName, wxFileName(added).GetFullName()}));
    EXPECT_EQ(dialog->GetListedPaths(), Strings({book->GetFullPath(), added}));
    EXPECT_EQ(dialog->GetSelectedNames(), Strings({wxFileName(added).GetFullName()}));
    ASSERT_EQ(m_driver.Messages().size(), 1u);
    EXPECT_EQ(m_driver.Messages().back(), "\"" + bookName + "\" has been existed!");
}
