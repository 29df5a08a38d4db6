/*
 * Drives the main frame through its file commands (New, Open, Save, Save As and Exit) and its
 * ribbon formatting commands. Each test checks the status bar, the title, the dialogs shown, the
 * chapters as stored and the archives written. OpenChapter and SelectWord put a chapter's page in
 * a tab and select text in it, so ribbon commands act on that text. SaveContent then stores the
 * page into its chapter before the chapter's text is read. Answers for dialogs and file choosers
 * are queued through m_dialogs and m_paths before the command that asks, and several tests end
 * with an epubcheck run that is skipped when epubcheck is not available.
 */
#include <algorithm>
#include <gtest/gtest.h>
#include <wx/log.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <gtk/gtk.h>
#include <wx/colordlg.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/regex.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/toolbar.h>
#include <wx/statusbr.h>

#include "BookModel/FolderKeeper.h"
#include "Exporters/EpubCheckRunner.h"
#include "Importers/EpubTestSupport.h"
#include "MainUI/BookBrowser.h"
#include "MainUI/CommandIds.h"
#include "MainUI/TableOfContents.h"
#include "MainUI/TocEntry.h"
#include "ResourceObjects/HTMLResource.h"
#include "Tabs/ContentTab.h"
#include "Tabs/FlowTab.h"
#include "Util/AppConstants.h"
#include "ViewEditors/PvoWebView.h"
#include "Xml/DomUtil.h"
#include "Zip/ZipReadBack.h"
#include "support/KeyPress.h"
#include "support/PointerClick.h"
#include "support/TestSupport.h"
#include "support/WindowShot.h"
#include "MainUI/FrameFixture.h"

namespace {

// A shared EPUB 2 book whose chapters (ch001 to ch003, title_page) and images (file0.png,
// file1.png) several tests look up by name.
wxString PandocBook()
{
    return TestSupport::SharedPath("corpus/pandoc-epub2-fr.epub");
}

// Returns an empty string when no resource has that name or it is not an HTML resource, so a
// comparison fails instead of dereferencing null.
wxString ChapterText(const BookPtr& book, const wxString& name)
{
    auto* chapter = dynamic_cast<HTMLResource*>(book->GetFolderKeeper().FindResourceByFilename(name));
    return chapter ? chapter->GetText() : wxString();
}

// The entries are read from the NCX file on disk, so two books can be compared with ==.
std::vector<TocEntry> TocEntries(const BookPtr& book)
{
    std::vector<TocEntry> entries;
    TableOfContents::ReadEntriesFromNcx(entries, book->GetNcxPath());
    return entries;
}

} // namespace

class FileCommands : public FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        MakeFrame();
    }

    wxString Folder() const { return m_folder.Path(); }

    /// Opens the chapter through the "Book Browser"'s activation and waits for its page.
    FlowTab* OpenChapter(const wxString& name)
    {
        Resource* resource = m_frame->GetBookBrowser()->FindResourceByFilename(name);
        if (!resource) {
            ADD_FAILURE() << "no chapter " << name.utf8_string();
            return nullptr;
        }
        m_frame->GetTabManager()->OpenResource(resource);
        auto* tab = dynamic_cast<FlowTab*>(m_frame->GetTabManager()->GetCurrentTab());
        if (!tab || !TestSupport::WaitFor([tab] { return tab->IsPageLoaded(); })) {
            ADD_FAILURE() << "the chapter never loaded";
            return nullptr;
        }
        return tab;
    }

    /// Selects the first occurrence of the word in the page's text.
    void SelectWord(FlowTab* tab, const wxString& word)
    {
        // The word is pasted into a single-quoted script string, so it must hold no quote or
        // backslash. Text nodes are walked in document order and the first match is selected; for
        // "mot" in "un mot ici" the range runs from 3 to 6. With no match the script returns
        // 'none' and the assertion fails.
        wxString result;
        const wxString script = "(function(){var w=document.createTreeWalker(document.body,NodeFilter.SHOW_TEXT);"
                                "while(w.nextNode()){var n=w.currentNode;var i=n.data.indexOf('" + word + "');"
                                "if(i>=0){var r=document.createRange();r.setStart(n,i);r.setEnd(n,i+" +
                                wxString::Format("%d", static_cast<int>(word.length())) +
                                ");var s=window.getSelection();s.removeAllRanges();s.addRange(r);return 'ok';}}"
                                "return 'none';})()";
        ASSERT_TRUE(tab->GetWebView()->RunScript(script, &result));
        ASSERT_EQ(result, "ok");
    }

    // Temporary folder for sources, saved books and files written on purpose.
    TestSupport::ScopedTempDir m_folder;
};

TEST_F(FileCommands, NewThenSaveAsWritesABookThatEpubcheckAccepts)
{
    Send(CommandId::New, wxEVT_RIBBONBUTTONBAR_CLICKED);
    // The first status field reports the new book; the second is checked just below.
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "New file created.");
    ASSERT_TRUE(WaitForTabs(1));
    EXPECT_EQ(m_frame->GetTitle(), "untitled.epub - " + PRODUCT_FULL_NAME);
    // Opening the chapter selected it in the "Book Browser", which counts the files.
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(1), "Text : 1 files .");
    // A new book has no edits, so New asks nothing.
    EXPECT_EQ(m_dialogs.DialogCount(), 0); // nothing to lose yet, so no question

    // The chooser is given "new book" with no extension, while the file expected on disk ends in
    // .epub.
    const wxString target = Folder() + "/new book.epub";
    m_paths.push_back(Folder() + "/new book");
    Send(CommandId::MenuSaveAs, wxEVT_MENU);

    // A single chooser request, whose proposed name is the untitled book's.
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0].name, "untitled");
    ASSERT_TRUE(wxFileName::FileExists(target));
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "EPUB saved.");
    EXPECT_EQ(m_frame->GetTitle(), "new book.epub - " + PRODUCT_FULL_NAME);
    EXPECT_EQ(m_frame->GetCurrentFile(), target);

    // Placed last, so every check above runs even when epubcheck is missing.
    wxString why;
    if (!EpubCheckRunner::Available(why)) {
        GTEST_SKIP() << "epubcheck not run: " << why.utf8_string();
    }
    // CheckAll takes a list and returns reports keyed by path; here the list holds a single path.
    const EpubCheckRunner::Report report = EpubCheckRunner::CheckAll(wxArrayString(1, &target))[target];
    ASSERT_TRUE(report.checked);
    EXPECT_EQ(report.errors, 0) << report.output.utf8_string();
}

TEST_F(FileCommands, ABoldWordSurvivesSaveAsAndReopenWithTheRestOfTheBookIntact)
{
    m_frame->LoadFile(PandocBook());
    ASSERT_TRUE(WaitForTabs(1));
    const BookPtr original = m_frame->GetBook();
    std::map<wxString, wxString> before;
    // The texts of chapters that are not edited, the table of contents and the image bytes, all
    // kept to compare after the reopen.
    for (const char* name : {"title_page.xhtml", "ch002.xhtml", "ch003.xhtml"}) {
        before[name] = ChapterText(original, name);
    }
    const std::vector<TocEntry> tocBefore = TocEntries(original);
    const std::string imageBefore =
        TestSupport::ReadBytes(original->GetFolderKeeper().FindResourceByFilename("file0.png")->GetFullPath());

    FlowTab* tab = OpenChapter("ch001.xhtml");
    ASSERT_NE(tab, nullptr);
    SelectWord(tab, "paragraphe");
    Send(CommandId::Bold, wxEVT_RIBBONTOOLBAR_CLICKED);
    // A picture of the edited page is saved alongside the test's output.
    TestSupport::SaveWindowShot(*m_frame, "bold-edit.png", tab->GetWebView());

    // A name with an accented letter, which must come back unchanged in the title.
    const wxString target = Folder() + "/édité.epub";
    m_paths.push_back(target);
    Send(CommandId::MenuSaveAs, wxEVT_MENU);
    ASSERT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "EPUB saved.");
    EXPECT_EQ(m_frame->GetTitle(), "édité.epub - " + PRODUCT_FULL_NAME);

    m_frame->LoadFile(target);
    // The wait ends once the reopened book has replaced the one that was edited.
    ASSERT_TRUE(TestSupport::WaitFor([&] { return m_frame->GetBook() != original; }));
    ASSERT_TRUE(WaitForTabs(1));
    const BookPtr reopened = m_frame->GetBook();
    // The bold may be stored as either b or strong.
    EXPECT_TRUE(wxRegEx("<(b|strong)>paragraphe</(b|strong)>").Matches(ChapterText(reopened, "ch001.xhtml")))
        << ChapterText(reopened, "ch001.xhtml");
    for (const auto& chapter : before) {
        EXPECT_EQ(ChapterText(reopened, chapter.first), chapter.second) << chapter.first;
    }
    EXPECT_EQ(TocEntries(reopened), tocBefore);
    EXPECT_EQ(TestSupport::ReadBytes(reopened->GetFolderKeeper().FindResourceByFilename("file0.png")->GetFullPath()),
              imageBefore);
    // The second image must also survive the save.
    EXPECT_NE(reopened->GetFolderKeeper().FindResourceByFilename("file1.png"), nullptr);
    EXPECT_EQ(m_frame->GetTitle(), "édité.epub - " + PRODUCT_FULL_NAME);
}

TEST_F(FileCommands, AnHtmlPageOpensAsTheFirstChapterOfANewBook)
{
    m_frame->LoadFile(TestSupport::SharedPath("corpus/html-page/page.html"));
    ASSERT_TRUE(WaitForTabs(1));
    // A page is not an .epub yet: the new book counts as changed.
    EXPECT_EQ(m_frame->GetTitle(), "page.html* - " + PRODUCT_FULL_NAME);
    EXPECT_EQ(m_frame->GetBookBrowser()->GetTextResources().size(), 1u);
    EXPECT_FALSE(m_frame->GetBookBrowser()->GetImageResources().empty());
}

TEST_F(FileCommands, AMalformedPageIsRefusedWithItsReasonAndTheBookStays)
{
    m_frame->StartNewBook();
    ASSERT_TRUE(WaitForTabs(1));
    const BookPtr kept = m_frame->GetBook();
    const wxString page = Folder() + "/broken.html";
    // The p element is never closed, so the page is not well-formed XHTML.
    TestSupport::WriteBytes(page, "<html><body><p>open paragraph</body></html>");

    m_frame->LoadFile(page);
    // The refusal gives the parser's position, and the book and title in place stay as they were.
    EXPECT_TRUE(m_dialogs.LastMessage().Contains("line 1")) << m_dialogs.LastMessage();
    EXPECT_EQ(m_frame->GetBook(), kept);
    EXPECT_EQ(m_frame->GetTitle(), "untitled.epub - " + PRODUCT_FULL_NAME);

    // A broken .epub: its reason is shown and the modified flag stays as it was.
    kept->Attach(m_frame);
    kept->SetModified(true);
    const wxString broken = Folder() + "/broken.epub";
    // The file begins like a zip archive, but the rest is plain text.
    TestSupport::WriteBytes(broken, "PK\x03\x04 this is no zip archive");
    m_dialogs.ClearMessages();
    m_frame->LoadFile(broken);
    ASSERT_FALSE(m_dialogs.Messages().empty());
    // The first message names the file that could not be read.
    EXPECT_TRUE(m_dialogs.Messages().front().Contains(broken)) << m_dialogs.Messages().front();
    EXPECT_EQ(m_frame->GetBook(), kept);
    EXPECT_TRUE(m_frame->IsModifiedFlagSet());
    // The tab that was already open stays open.
    EXPECT_EQ(m_frame->GetTabManager()->GetTabCount(), 1u);
}

TEST_F(FileCommands, SvgChaptersKeepTheirMarkupThroughOpenTheChapterTabsStoreAndSave)
{
    const wxString source = Folder() + "/converted.epub";
    EpubTest::BookFiles::WithSvgChapters().Write(source);
    m_frame->LoadFile(source);
    ASSERT_TRUE(WaitForTabs(1));
    // Loading must ask nothing; on failure the first message is printed.
    EXPECT_TRUE(m_dialogs.Messages().empty()) << m_dialogs.Messages().front();
    const BookPtr book = m_frame->GetBook();

    // Each chapter's page comes back from the engine and is cleaned again.
    for (const char* name : {"titlepage.xhtml", "scripted.xhtml"}) {
        FlowTab* tab = OpenChapter(name);
        ASSERT_NE(tab, nullptr) << name;
        // Storing each page sends it back from the engine into the chapter, which is where the
        // markup could be lost.
        ASSERT_TRUE(tab->SaveContent()) << name;
    }
    const wxString titlePage = ChapterText(book, "titlepage.xhtml");
    // Attribute names keep their case, viewBox and preserveAspectRatio included, and the image
    // link keeps its xlink prefix.
    for (const char* name : {"viewBox=\"0 0 1200 1600\"", "preserveAspectRatio=\"none\"",
                             "xlink:href=\"../Images/cover.png\""}) {
        EXPECT_TRUE(titlePage.Contains(name)) << name << "\n" << titlePage;
    }
    const wxString scripted = ChapterText(book, "scripted.xhtml");
    EXPECT_TRUE(DomUtil::IsWellFormed(scripted)) << scripted;
    // Replace returns how many it replaced, so each count of 1 means exactly one CDATA opener and
    // one closer.
    EXPECT_EQ(wxString(scripted).Replace("<![CDATA[", ""), 1u) << scripted;
    EXPECT_EQ(wxString(scripted).Replace("]]>", ""), 1u) << scripted;
    EXPECT_TRUE(scripted.Contains("after the drawing")) << scripted;

    const wxString target = Folder() + "/saved.epub";
    m_paths.push_back(target);
    Send(CommandId::MenuSaveAs, wxEVT_MENU);
    ASSERT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "EPUB saved.");
    // The saved archive is read entry by entry, so the check covers what was written and not only
    // the chapter held in memory.
    for (const ZipReadBack::Entry& entry : ZipReadBack::ReadEntries(target)) {
        if (entry.name == "OEBPS/Text/titlepage.xhtml") {
            EXPECT_NE(entry.data.find("viewBox=\"0 0 1200 1600\""), std::string::npos) << entry.data;
            EXPECT_NE(entry.data.find("preserveAspectRatio=\"none\""), std::string::npos) << entry.data;
        }
    }
    wxString why;
    if (!EpubCheckRunner::Available(why)) {
        GTEST_SKIP() << "epubcheck not run: " << why.utf8_string();
    }
    // EPUB 2 counts any script as an error: the saved book may have the
    // source's errors, and no other.
    wxArrayString books;
    books.Add(source);
    books.Add(target);
    std::map<wxString, EpubCheckRunner::Report> reports = EpubCheckRunner::CheckAll(books);
    ASSERT_TRUE(reports[source].checked);
    ASSERT_TRUE(reports[target].checked);
    EXPECT_EQ(EpubCheckRunner::ProblemCodes(reports[target]), EpubCheckRunner::ProblemCodes(reports[source]))
        << reports[target].output.utf8_string();
}

TEST_F(FileCommands, ABookWhoseXmlDoesNotParseShowsOneMessageWithTheReason)
{
    const std::string package = EpubTest::BookFiles::Standard().Get("OEBPS/content.opf");
    const long junkLine = static_cast<long>(std::count(package.begin(), package.end(), '\n')) + 1;
    const struct
    {
        const char* what;
        const char* path;
        std::string content;
        // An empty reason means the book is expected to open without any dialog.
        wxString reason; // empty: the book opens without any window
    } cases[] = {
        {"text after the package element", "OEBPS/content.opf", package + "<junk/>\n",
         wxString::Format("OEBPS/content.opf: XML parsing error: 'junk after document element' at line %ld",
                          junkLine)},
        {"a container that does not parse", "META-INF/container.xml", "<container><rootfiles>", ""},
        {"an NCX with text after its root", "OEBPS/toc.ncx",
         EpubTest::BookFiles::Standard().Get("OEBPS/toc.ncx") + "<junk/>\n", ""},
    };
    // The program's own log target, which shows what it is given in a window.
    wxLog* testTarget = wxLog::SetActiveTarget(new wxLogGui);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString path = Folder() + "/broken.epub";
        EpubTest::BookFiles files = EpubTest::BookFiles::Standard();
        files.Set(c.path, c.content);
        files.Write(path);
        m_dialogs.ClearMessages();
        const int dialogsBefore = m_dialogs.DialogCount();

        m_frame->LoadFile(path);
        // Flushing both before and after the yield also shows messages logged while events run.
        wxLog::FlushActive();
        wxTheApp->Yield(true);
        wxLog::FlushActive();

        if (c.reason.empty()) {
            EXPECT_EQ(m_dialogs.DialogCount(), dialogsBefore) << m_dialogs.LastMessage();
        } else {
            // Exactly one more dialog, holding the whole reason after the path.
            EXPECT_EQ(m_dialogs.DialogCount(), dialogsBefore + 1);
            ASSERT_EQ(m_dialogs.Messages().size(), 1u) << m_dialogs.LastMessage();
            EXPECT_EQ(m_dialogs.Messages()[0], "Cannot read EPUB: " + path + "\n" + c.reason);
        }
    }
    delete wxLog::SetActiveTarget(testTarget);
}

TEST_F(FileCommands, YesFollowedByACancelledSaveAsKeepsTheBook)
{
    m_frame->StartNewBook();
    ASSERT_TRUE(WaitForTabs(1));
    const BookPtr kept = m_frame->GetBook();

    // Yes answers the save question with Save As; no path is queued, so the chooser is cancelled
    // and New must stop there.
    m_dialogs.Queue(wxID_YES); // save your changes?  -> Save As, which the chooser cancels
    Send(CommandId::New, wxEVT_RIBBONBUTTONBAR_CLICKED);
    EXPECT_EQ(m_frame->GetBook(), kept);

    m_dialogs.Queue(wxID_YES);
    m_paths.push_back(wxString()); // cancelled again
    Send(CommandId::Open, wxEVT_RIBBONBUTTONBAR_CLICKED);
    // Open's save question led to the second Save As chooser, and no Open chooser was reached.
    EXPECT_EQ(m_requests.size(), 2u); // two Save As choosers, no Open chooser
    EXPECT_EQ(m_frame->GetBook(), kept);

    m_dialogs.Queue(wxID_YES);
    // The window's close is refused, since the save it asked for was cancelled.
    EXPECT_FALSE(m_frame->Close());
    EXPECT_TRUE(m_frame->IsShown());

    m_dialogs.Queue(wxID_YES); // Exit closes the window, whose close asks again
    Send(CommandId::MenuExit, wxEVT_MENU);
    wxTheApp->Yield(true);
    EXPECT_TRUE(m_frame->IsShown());
    EXPECT_FALSE(m_frame->IsBeingDeleted());
    // Four choosers in all: New, Open, Close and Exit each led to one Save As.
    EXPECT_EQ(m_requests.size(), 4u);
    EXPECT_EQ(m_frame->GetBook(), kept);
    EXPECT_EQ(m_frame->GetTabManager()->GetTabCount(), 1u);
}

TEST_F(FileCommands, AFailedSaveIsReportedAndLeavesTheOldFileAsItWas)
{
    m_frame->LoadFile(PandocBook());
    ASSERT_TRUE(WaitForTabs(1));
    const wxString target = Folder() + "/book.epub";
    m_paths.push_back(target);
    Send(CommandId::MenuSaveAs, wxEVT_MENU);
    ASSERT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "EPUB saved.");
    // The bytes of the first save, which a failed save must leave untouched.
    const std::string saved = TestSupport::ReadBytes(target);

    // The image's file goes missing from the working folder, so packing stops part-way.
    BookPtr book = m_frame->GetBook();
    // The book is attached and marked modified, so Save really writes.
    book->Attach(m_frame);
    book->SetModified(true);
    // The image's working file is removed, so packing it fails.
    ASSERT_TRUE(wxRemoveFile(book->GetFolderKeeper().FindResourceByFilename("file0.png")->GetFullPath()));
    m_dialogs.ClearMessages();
    Send(CommandId::Save, wxEVT_RIBBONBUTTONBAR_CLICKED);

    EXPECT_TRUE(m_dialogs.LastMessage().StartsWith("Could not save \"" + target + "\".")) << m_dialogs.LastMessage();
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "The book was not saved.");
    EXPECT_TRUE(m_frame->IsModifiedFlagSet());
    EXPECT_EQ(m_frame->GetCurrentFile(), target);
    // The archive on disk still holds the bytes of the first save.
    EXPECT_EQ(TestSupport::ReadBytes(target), saved);
    wxArrayString leftovers;
    wxDir::GetAllFiles(Folder(), &leftovers, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    // Hidden files are counted too; only book.epub may remain in the folder.
    EXPECT_EQ(leftovers.size(), 1u) << "temporary files are removed";

    // A target whose folder is a regular file names that target.
    const wxString impossible = target + "/inside.epub";
    m_paths.push_back(impossible);
    m_dialogs.ClearMessages();
    Send(CommandId::MenuSaveAs, wxEVT_MENU);
    EXPECT_TRUE(m_dialogs.LastMessage().StartsWith("Could not save \"" + impossible + "\".")) << m_dialogs.LastMessage();
    // A failed Save As keeps the current file as it was.
    EXPECT_EQ(m_frame->GetCurrentFile(), target);
    EXPECT_EQ(TestSupport::ReadBytes(target), saved);
}

TEST_F(FileCommands, TheFontDialogsApplyTheFaceAndSizePicked)
{
    m_frame->StartNewBook();
    ASSERT_TRUE(WaitForTabs(1));
    auto* tab = dynamic_cast<FlowTab*>(m_frame->GetTabManager()->GetCurrentTab());
    ASSERT_TRUE(TestSupport::WaitFor([tab] { return tab->IsPageLoaded(); }));
    ASSERT_TRUE(tab->PasteHtml("<p>quelques mots</p>"));
    SelectWord(tab, "quelques");

    wxString picked;
    // The face list is taken to be the dialog's window with id 0. Its first entry is selected and
    // a list event is sent, so the dialog sees the choice as if the user made it. With no list the
    // dialog is cancelled, picked stays empty and the assertion below fails.
    m_dialogs.Queue([&picked](wxDialog& dialog) {
        auto* faces = wxDynamicCast(dialog.FindWindow(0), wxListBox);
        if (!faces || faces->GetCount() == 0) {
            return static_cast<int>(wxID_CANCEL);
        }
        faces->SetSelection(0);
        wxCommandEvent select(wxEVT_LISTBOX, 0);
        select.SetInt(0);
        select.SetEventObject(faces);
        faces->GetEventHandler()->ProcessEvent(select);
        picked = faces->GetString(0);
        return static_cast<int>(wxID_OK);
    });
    Send(CommandId::FontName, wxEVT_RIBBONTOOLBAR_CLICKED);
    ASSERT_FALSE(picked.empty());

    m_dialogs.Queue([](wxDialog& dialog) {
        auto* sizes = wxDynamicCast(dialog.FindWindow(0), wxComboBox);
        // The size list is a combo box; the entry "12" is chosen and announced with a combo event,
        // or the dialog is cancelled when it is missing.
        const int index = sizes ? sizes->FindString("12") : wxNOT_FOUND;
        if (index == wxNOT_FOUND) {
            return static_cast<int>(wxID_CANCEL);
        }
        sizes->SetSelection(index);
        wxCommandEvent select(wxEVT_COMBOBOX, 0);
        select.SetInt(index);
        select.SetString("12");
        select.SetEventObject(sizes);
        sizes->GetEventHandler()->ProcessEvent(select);
        return static_cast<int>(wxID_OK);
    });
    // The same word is selected again before the size command.
    SelectWord(tab, "quelques");
    Send(CommandId::FontSize, wxEVT_RIBBONTOOLBAR_CLICKED);

    ASSERT_TRUE(tab->SaveContent());
    const wxString stored = ChapterText(m_frame->GetBook(), tab->GetFilename());
    EXPECT_TRUE(stored.Contains(picked)) << stored;
    // The size is stored in points.
    EXPECT_TRUE(stored.Contains("12pt")) << stored;
}


TEST_F(FileCommands, ATabThatCannotStoreItsPageStopsTheSave)
{
    m_frame->StartNewBook();
    ASSERT_TRUE(WaitForTabs(1));
    const wxString target = Folder() + "/kept.epub";
    m_paths.push_back(target);
    Send(CommandId::MenuSaveAs, wxEVT_MENU);
    ASSERT_TRUE(wxFileName::FileExists(target));
    const std::string saved = TestSupport::ReadBytes(target);

    Resource* chapter = m_frame->GetBookBrowser()->GetTextResources().front();
    // The tab is added to the manager's notebook like any other tab, so the Save finds it.
    auto* stuck = new UnstorableTab(chapter, m_frame->GetTabManager()->GetNotebook());
    ASSERT_TRUE(m_frame->GetTabManager()->AddTab(stuck, false));
    Send(CommandId::Save, wxEVT_RIBBONBUTTONBAR_CLICKED);

    // The message names the chapter whose page could not be stored, and the archive on disk is
    // unchanged.
    EXPECT_TRUE(m_dialogs.LastMessage().Contains(chapter->GetFilename())) << m_dialogs.LastMessage();
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "The book was not saved.");
    EXPECT_EQ(TestSupport::ReadBytes(target), saved);
}

TEST_F(FileCommands, ANewBookLeavesNothingPointingAtTheOldTabs)
{
    m_frame->LoadFile(PandocBook());
    ASSERT_TRUE(WaitForTabs(1));
    ASSERT_NE(OpenChapter("ch002.xhtml"), nullptr);
    ASSERT_EQ(m_frame->GetTabManager()->GetTabCount(), 2u);

    m_frame->StartNewBook();
    // The old tabs are gone before the new book's first chapter opens.
    EXPECT_EQ(m_frame->GetCurrentTab(), nullptr);
    // Bold, Undo and idle work are sent while no tab is current; the new tab must still work
    // afterwards.
    Send(CommandId::Bold, wxEVT_RIBBONTOOLBAR_CLICKED);
    Send(CommandId::Undo, wxEVT_RIBBONBUTTONBAR_CLICKED);
    wxTheApp->ProcessIdle();

    ASSERT_TRUE(WaitForTabs(1));
    // Once the new tab opens, the frame and the tab manager agree on the current tab.
    EXPECT_EQ(m_frame->GetCurrentTab(), m_frame->GetTabManager()->GetCurrentTab());
    auto* tab = dynamic_cast<FlowTab*>(m_frame->GetCurrentTab());
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(TestSupport::WaitFor([tab] { return tab->IsPageLoaded(); }));
    ASSERT_TRUE(tab->PasteHtml("<p>neuf</p>"));
    SelectWord(tab, "neuf");
    Send(CommandId::Bold, wxEVT_RIBBONTOOLBAR_CLICKED);
    ASSERT_TRUE(tab->SaveContent());
    EXPECT_TRUE(wxRegEx("<(b|strong)>neuf</(b|strong)>").Matches(ChapterText(m_frame->GetBook(), tab->GetFilename())));
}

TEST_F(FileCommands, CancellingTheFontDialogPutsNoDefaultFaceOnTheText)
{
    m_frame->StartNewBook();
    ASSERT_TRUE(WaitForTabs(1));
    auto* tab = dynamic_cast<FlowTab*>(m_frame->GetTabManager()->GetCurrentTab());
    ASSERT_TRUE(TestSupport::WaitFor([tab] { return tab->IsPageLoaded(); }));
    ASSERT_TRUE(tab->PasteHtml("<p>sans police</p>"));
    SelectWord(tab, "sans");

    // Cancel for both dialogs.
    m_dialogs.Queue(wxID_CANCEL);
    Send(CommandId::FontName, wxEVT_RIBBONTOOLBAR_CLICKED);
    m_dialogs.Queue(wxID_CANCEL);
    Send(CommandId::FontSize, wxEVT_RIBBONTOOLBAR_CLICKED);

    ASSERT_TRUE(tab->SaveContent());
    const wxString stored = ChapterText(m_frame->GetBook(), tab->GetFilename());
    // None of the markup forms for a font or size may appear after both dialogs are cancelled.
    EXPECT_FALSE(stored.Contains("face=")) << stored;
    EXPECT_FALSE(stored.Contains("font-family")) << stored;
    EXPECT_FALSE(stored.Contains("font-size")) << stored;
    // Each command showed its dialog exactly once.
    EXPECT_EQ(m_dialogs.DialogCount(), 2);
}

TEST_F(FileCommands, RibbonCommandsReachTheStoredChapter)
{
    struct Case
    {
        int id;
        wxEventType type;
        // A regular expression, with alternatives for the forms the editor may store.
        const char* pattern; // in the stored chapter
    };
    const Case cases[] = {
        {CommandId::Italic, wxEVT_RIBBONTOOLBAR_CLICKED, "<(i|em)>mot</(i|em)>"},
        {CommandId::Underline, wxEVT_RIBBONTOOLBAR_CLICKED, "<u>mot</u>|underline"},
        // A heading is made of the whole paragraph the selection lies in.
        {CommandId::Heading2, wxEVT_RIBBONTOOLBAR_CLICKED, "<h2>un mot ici</h2>"},
        {CommandId::Strikethrough, wxEVT_RIBBONTOOLBAR_CLICKED, "<(strike|del|s)>mot</(strike|del|s)>|line-through"},
        {CommandId::HorizontalRule, wxEVT_RIBBONTOOLBAR_CLICKED, "<hr"},
        {CommandId::BulletedList, wxEVT_RIBBONTOOLBAR_CLICKED, "<ul>"},
        {CommandId::NumberedList, wxEVT_RIBBONTOOLBAR_CLICKED, "<ol>"},
        {CommandId::AlignCenter, wxEVT_RIBBONTOOLBAR_CLICKED, "text-align: center"},
        {CommandId::IncreaseIndent, wxEVT_RIBBONTOOLBAR_CLICKED, "<blockquote|margin-left"},
        {CommandId::TextColour, wxEVT_RIBBONTOOLBAR_CLICKED, "#FF0000|rgb\\(255, 0, 0\\)|color: red"},
        {CommandId::HighlightColour, wxEVT_RIBBONTOOLBAR_CLICKED, "background-color: (#FF0000|rgb\\(255, 0, 0\\))"},
    };
    m_frame->StartNewBook();
    ASSERT_TRUE(WaitForTabs(1));
    auto* tab = dynamic_cast<FlowTab*>(m_frame->GetTabManager()->GetCurrentTab());
    ASSERT_TRUE(TestSupport::WaitFor([tab] { return tab->IsPageLoaded(); }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        // A fresh page for every command: the chapter's text replaced through the tab.
        tab->GetWebView()->RunScript("document.body.innerHTML = '<p>un mot ici</p>'; 'ok';");
        SelectWord(tab, "mot");
        const int dialogsBefore = m_dialogs.DialogCount();
        // A colour handler is queued for every case, but only the text and highlight colour
        // commands show a dialog.
        m_dialogs.Queue([](wxDialog& dialog) {
            auto* colours = dynamic_cast<wxColourDialog*>(&dialog);
            if (!colours) {
                return static_cast<int>(wxID_CANCEL);
            }
            // The native dialog hands back what its own chooser holds.
            const GdkRGBA red = {1.0, 0.0, 0.0, 1.0};
            G_GNUC_BEGIN_IGNORE_DEPRECATIONS
            GtkWidget* chooser =
                gtk_color_selection_dialog_get_color_selection(GTK_COLOR_SELECTION_DIALOG(colours->GetHandle()));
            gtk_color_selection_set_current_rgba(GTK_COLOR_SELECTION(chooser), &red);
            G_GNUC_END_IGNORE_DEPRECATIONS
            return static_cast<int>(wxID_OK);
        });
        Send(c.id, c.type);
        const bool asked = m_dialogs.DialogCount() > dialogsBefore;
        EXPECT_EQ(asked, c.id == CommandId::TextColour || c.id == CommandId::HighlightColour);
        // An unused handler is dropped, so it cannot answer a later case's dialog.
        if (!asked) {
            m_dialogs.ClearQueue();
        }
        ASSERT_TRUE(tab->SaveContent());
        const wxString stored = ChapterText(m_frame->GetBook(), tab->GetFilename());
        // wxRE_ADVANCED lets the patterns use alternation and escaped parentheses.
        EXPECT_TRUE(wxRegEx(c.pattern, wxRE_ADVANCED).Matches(stored)) << stored;
    }
}

TEST_F(FileCommands, AnImageTheStyleSheetNamesShowsInTheFirstChapterBeforeAnySave)
{
    // The source keeps its sheet and pictures in folders of its own naming,
    // which the import moves into the book's folders.
    EpubTest::BookFiles files = EpubTest::BookFiles::WithSvgChapters();
    // The sheet and the picture move to css/ and pics/, and the package and chapter are rewritten
    // to name them there.
    const std::string png = files.Get("OEBPS/Images/pic.png");
    files.Remove("OEBPS/Styles/style.css").Remove("OEBPS/Images/pic.png");
    files.Set("OEBPS/css/look.css", "p.dot { background: url(../pics/dot.png) no-repeat; }\n");
    files.Set("OEBPS/pics/dot.png", png);
    files.Replace("OEBPS/content.opf", "href=\"Styles/style.css\"", "href=\"css/look.css\"");
    files.Replace("OEBPS/content.opf", "href=\"Images/pic.png\"", "href=\"pics/dot.png\"");
    files.Set("OEBPS/Text/ch1.xhtml", EpubTest::Chapter("One", "<p id=\"t\" class=\"dot\">item</p>"));
    files.Replace("OEBPS/Text/ch1.xhtml", "../Styles/style.css", "../css/look.css");
    const wxString source = Folder() + "/sheet.epub";
    files.Write(source);

    m_frame->LoadFile(source);
    ASSERT_TRUE(WaitForTabs(1));
    FlowTab* tab = OpenChapter("ch1.xhtml");
    ASSERT_NE(tab, nullptr);
    Resource* sheet = m_frame->GetBook()->GetFolderKeeper().FindResourceByFilename("look.css");
    ASSERT_NE(sheet, nullptr);
    const wxString onDisk = EpubTest::ReadText(sheet->GetFullPath());
    // On import the sheet's url is rewritten to the book's Images folder.
    EXPECT_TRUE(onDisk.Contains("url(../Images/dot.png)")) << onDisk;

    // The picture the page's style names has loaded.
    wxString result;
    // The computed background's url( ) wrapper and quotes are stripped, and the address is loaded
    // into a probe image.
    ASSERT_TRUE(tab->GetWebView()->RunScript(
        "var u = getComputedStyle(document.getElementById('t')).backgroundImage.replace(/^url\\(\"?|\"?\\)$/g, '');"
        " window.probe = new Image(); window.probe.src = u; u;",
        &result));
    EXPECT_TRUE(result.EndsWith("/Images/dot.png")) << result;
    // A complete image with a width above zero means the address really loaded.
    EXPECT_TRUE(TestSupport::WaitFor([&] {
        wxString loaded;
        return tab->GetWebView()->RunScript("window.probe.complete && window.probe.naturalWidth > 0 ? 'y' : 'n'",
                                            &loaded) &&
               loaded == "y";
    }));
}

TEST_F(FileCommands, KeysTypedAfterTheRibbonsSaveReachThePage)
{
    m_frame->StartNewBook();
    ASSERT_TRUE(WaitForTabs(1));
    auto* tab = dynamic_cast<FlowTab*>(m_frame->GetTabManager()->GetCurrentTab());
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(TestSupport::WaitFor([tab] { return tab->IsPageLoaded(); }));
    // The caret is put after "start", at offset 5 of its text node.
    ASSERT_TRUE(tab->GetWebView()->RunScript(
        "document.body.innerHTML = '<p>start</p>';"
        "var r = document.createRange(); r.setStart(document.body.firstChild.firstChild, 5); r.collapse(true);"
        "var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); 'ok';"));
    // The page gets the keyboard focus before the ribbon is clicked.
    tab->FocusView();
    auto pageText = [tab] {
        wxString text;
        return tab->GetWebView()->RunScript("document.body.textContent", &text) ? text : wxString();
    };

    // The Home tab, then Save, as the user clicks them.
    wxRibbonBar* ribbon = m_frame->GetRibbonBar();
    wxRibbonPage* home = ribbon->GetPage(0);
    ASSERT_EQ(home->GetLabel(), "Home");
    // The click lands on the ribbon bar itself, at a fixed point on its tab row.
    ASSERT_TRUE(TestSupport::ClickWithPointer(*ribbon, wxPoint(56 + 12, home->GetPosition().y / 2)));
    wxRibbonButtonBar* fileBar = nullptr;
    // Searches the Home page's panels for the button bar that holds Save.
    for (wxWindow* panel : home->GetChildren()) {
        for (wxWindow* child : panel->GetChildren()) {
            auto* bar = wxDynamicCast(child, wxRibbonButtonBar);
            if (bar && bar->GetItemById(CommandId::Save)) {
                fileBar = bar;
            }
        }
    }
    ASSERT_NE(fileBar, nullptr);
    const wxString target = Folder() + "/saved.epub";
    m_paths.push_back(target);
    const wxRect save = fileBar->GetItemRect(CommandId::Save);
    // Clicks the middle of the Save button, as a pointer would.
    ASSERT_TRUE(TestSupport::ClickWithPointer(*fileBar, wxPoint(save.x + save.width / 2, save.y + save.height / 2)));
    ASSERT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "EPUB saved.");
    ASSERT_TRUE(wxFileName::FileExists(target));

    // Typed letters, Ctrl+Z and Ctrl+Y go wherever the keyboard focus is.
    TestSupport::PressKeyInWindow(m_frame, GDK_KEY_x);
    TestSupport::PressKeyInWindow(m_frame, GDK_KEY_y);
    EXPECT_TRUE(TestSupport::WaitFor([&] { return pageText() == "startxy"; })) << pageText();
    // Ctrl+Z removes the typed letters, and Ctrl+Y puts them back.
    TestSupport::PressKeyInWindow(m_frame, GDK_KEY_z, GDK_CONTROL_MASK);
    EXPECT_TRUE(TestSupport::WaitFor([&] { return !pageText().Contains("xy"); })) << pageText();
    TestSupport::PressKeyInWindow(m_frame, GDK_KEY_y, GDK_CONTROL_MASK);
    EXPECT_TRUE(TestSupport::WaitFor([&] { return pageText() == "startxy"; })) << pageText();

    wxString why;
    if (!EpubCheckRunner::Available(why)) {
        GTEST_SKIP() << "epubcheck not run: " << why.utf8_string();
    }
    const EpubCheckRunner::Report report = EpubCheckRunner::CheckAll(wxArrayString(1, &target))[target];
    ASSERT_TRUE(report.checked);
    EXPECT_EQ(report.errors, 0) << report.output.utf8_string();
}
