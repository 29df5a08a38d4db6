/*
 * Checks that deleting a file that another file of the book names asks one question, which names
 * the file and its user, and that No keeps the file while Yes, or a file nobody names, removes it.
 * The fixture writes loose files into a temporary folder, adds them to a fresh Book and hands it
 * to the frame. Each case reloads that book, so one case's deletion never reaches the next. A
 * second test opens a real archive, keeps a web font at the question, saves and reopens the book,
 * then deletes the font and compares epubcheck's results for the source and the saved book.
 */
#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/statusbr.h>
#include <wx/treectrl.h>

#include "BookModel/FolderKeeper.h"
#include "Exporters/EpubCheckRunner.h"
#include "Importers/EpubTestSupport.h"
#include "MainUI/BookBrowser.h"
#include "MainUI/CommandIds.h"
#include "MainUI/FrameFixture.h"
#include "ResourceObjects/HTMLResource.h"
#include "ResourceObjects/OPFResource.h"
#include "Util/TextFiles.h"
#include "support/TestSupport.h"

namespace {

// Builds an XHTML chapter whose head always links ../Styles/style.css, followed by the extra head
// markup and then the given body, so every chapter also names the style sheet.
std::string Page(const std::string& head, const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title>"
           "<link href=\"../Styles/style.css\" rel=\"stylesheet\" type=\"text/css\"/>" +
           head + "</head><body>" + body + "</body></html>";
}

// The style sheet's font rule; the last check of the first test looks for this exact text in the
// sheet on disk, so it must match what LoadBook writes.
const char* const FontFace = "@font-face { font-family: \"Old Standard\"; src: url(../Misc/OldStandard-Regular.woff) }\n";

/// A book whose files of Misc and Fonts are named by its style sheet, its
/// chapters and a drawing: a web font under Misc the sheet uses, a script
/// and a note under Misc chapter a names, a font chapter b's style element
/// uses, a second web font only the drawing uses, a second sheet the first
/// imports, and a file of Misc nobody names.
class DeleteReferencedFile : public FrameFixture
{
protected:
    // The frame is made once per test; LoadBook can then run many times on it, each time replacing
    // the book.
    void SetUp() override
    {
        FrameFixture::SetUp();
        MakeFrame();
    }

    // Which folder each file lands in is decided when the file is added to the book; the cases
    // below name the folders they expect, such as Fonts for b.ttf and Styles for more.css.
    void LoadBook()
    {
        BookPtr book(new Book);
        const std::pair<const char*, std::string> chapters[] = {
            {"a.xhtml", Page("<script src=\"../Misc/tools.js\" type=\"text/javascript\"></script>",
                             "<p><a href=\"../Misc/notes.txt\">notes</a></p>")},
            {"b.xhtml", Page("<style type=\"text/css\">@font-face { font-family: b; src: url('../Fonts/b.ttf') }"
                             "</style>",
                             "<p><img src=\"../Images/d.svg\" alt=\"d\"/></p>")},
        };
        for (const auto& [name, text] : chapters) {
            // Each chapter's markup is written to disk and also set as the resource's text, from
            // the same UTF-8 bytes.
            static_cast<HTMLResource*>(Add(*book, name, text))->SetText(wxString::FromUTF8(text));
        }
        // The sheet takes in more.css by a bare @import string, so more.css has style.css as its
        // referrer.
        Add(*book, "style.css", std::string("@import \"more.css\";\np { margin: 0 }\n") + FontFace);
        Add(*book, "more.css", "h1 { margin: 0 }\n");
        // The drawing's own style element is the only place that names Drawn.woff.
        Add(*book, "d.svg",
            "<svg xmlns=\"http://www.w3.org/2000/svg\"><style type=\"text/css\">@font-face { font-family: d; "
            "src: url(\"../Misc/Drawn.woff\") }</style><text font-family=\"d\">d</text></svg>");
        // Placeholder bytes are enough, since only references to these files matter; spare.woff is
        // named by nothing.
        for (const char* file : {"OldStandard-Regular.woff", "Drawn.woff", "tools.js", "notes.txt", "b.ttf",
                                 "spare.woff"}) {
            Add(*book, file, "file bytes");
        }
        // Waits for the first tab and then yields, so the book's pending events settle before any
        // deletion.
        ASSERT_TRUE(m_frame->SetNewBook(book));
        ASSERT_TRUE(WaitForTabs(1));
        wxTheApp->Yield(true);
    }

    // Writes the bytes to m_sources/name and adds that path to the book's folder keeper, returning
    // the resource the keeper made.
    Resource* Add(Book& book, const wxString& name, const std::string& bytes)
    {
        TestSupport::WriteBytes(m_sources.Join(name), bytes);
        return book.GetFolderKeeper().AddFile(m_sources.Join(name), true);
    }

    // Looks the file up by bare name in the frame's current book; nullptr after a deletion is what
    // the tests check.
    Resource* Find(const wxString& name) const
    {
        return m_frame->GetBook()->GetFolderKeeper().FindResourceByFilename(name);
    }
    // The package text, searched for a quoted book-relative path to tell whether the file is still
    // listed.
    wxString Package() const { return m_frame->GetBook()->GetOpfResource()->GetText(); }

    /// Loads the book from the archive as File > Open does.
    void Open(const wxString& archive)
    {
        // The book in place before loading is kept so the wait ends only once a different book has
        // replaced it.
        const BookPtr before = m_frame->GetBook();
        m_frame->LoadFile(archive);
        ASSERT_TRUE(TestSupport::WaitFor([&] { return m_frame->GetBook() && m_frame->GetBook() != before; }));
        ASSERT_TRUE(WaitForTabs(1));
        wxTheApp->Yield(true);
    }

    // Queues the target for the Save As chooser, then expects the status bar to report the save.
    wxString SaveAs(const wxString& name)
    {
        const wxString target = m_sources.Join(name);
        m_paths.push_back(target);
        Send(CommandId::MenuSaveAs, wxEVT_MENU);
        EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "EPUB saved.");
        return target;
    }

    TestSupport::ScopedTempDir m_sources;
};

} // namespace

TEST_F(DeleteReferencedFile, AFileOfMiscOrFontsThatAnotherFileNamesAsksAndNamesItAndNoKeepsIt)
{
    struct Case
    {
        const char* what;
        const char* folder;
        const char* name;
        // wxID_NONE also means the file is expected to be deleted, since only wxID_NO keeps it.
        int answer;     // wxID_NONE: no question is expected
        const char* referrer;
    };
    // Most files appear twice, once answered No and once Yes, so both answers are seen on a fresh
    // book.
    const Case cases[] = {
        {"a web font the style sheet uses, kept", "Misc", "OldStandard-Regular.woff", wxID_NO, "style.css"},
        {"a web font the style sheet uses", "Misc", "OldStandard-Regular.woff", wxID_YES, "style.css"},
        {"a script a chapter runs, kept", "Misc", "tools.js", wxID_NO, "a.xhtml"},
        {"a note a chapter links to, kept", "Misc", "notes.txt", wxID_NO, "a.xhtml"},
        {"a note a chapter links to", "Misc", "notes.txt", wxID_YES, "a.xhtml"},
        {"a font a chapter's style element uses, kept", "Fonts", "b.ttf", wxID_NO, "b.xhtml"},
        {"a web font only a drawing uses, kept", "Misc", "Drawn.woff", wxID_NO, "d.svg"},
        {"a style sheet another takes in by a string, kept", "Styles", "more.css", wxID_NO, "style.css"},
        {"a file of Misc nobody names", "Misc", "spare.woff", wxID_NONE, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh book for each case; the Yes cases would otherwise leave no file for the case
        // after them.
        LoadBook();
        m_dialogs.ClearMessages();
        m_dialogs.ClearQueue();
        if (c.answer != wxID_NONE) {
            // Only the expected answer is queued, after clearing, so a question asked in the
            // wxID_NONE case would find an empty queue.
            m_dialogs.Queue(c.answer);
        }
        ASSERT_NE(Find(c.name), nullptr);
        // Taken before the deletion, since Find returns nullptr afterwards.
        const wxString path = Find(c.name)->GetFullPath();
        const wxString bookPath = Find(c.name)->GetBookRelativePath();
        // For example wxID_NONE gives true (deleted without asking), and wxID_NO gives false.
        const bool deleted = c.answer != wxID_NO;
        Delete(c.folder, c.name);

        if (c.answer == wxID_NONE) {
            EXPECT_TRUE(m_dialogs.Messages().empty()) << m_dialogs.LastMessage();
        } else {
            // The one question names the file and what uses it; no other question comes first.
            ASSERT_EQ(m_dialogs.Messages().size(), 1u) << m_dialogs.LastMessage();
            // The exact text, with its "\r\n" breaks and the space before the question mark.
            EXPECT_EQ(m_dialogs.LastMessage(), wxString::Format("\"%s\" is used by the following files: \r\n"
                                                                "\"%s\"\r\n\r\nDo you still want to delete it ? ",
                                                                c.name, c.referrer));
        }
        EXPECT_EQ(Find(c.name) == nullptr, deleted);
        EXPECT_EQ(wxFileName::FileExists(path), !deleted);
        EXPECT_EQ(Item(c.folder, c.name).IsOk(), !deleted);
        // Quoting the path keeps a longer path that contains it from matching.
        EXPECT_EQ(Package().Contains("\"" + bookPath + "\""), !deleted) << Package();
    }
    // Kept, the style sheet still names its font.
    LoadBook();
    m_dialogs.Queue(wxID_NO);
    Delete("Misc", "OldStandard-Regular.woff");
    EXPECT_TRUE(ReadUtf8TextFile(Find("style.css")->GetFullPath()).Contains(FontFace));
}

TEST_F(DeleteReferencedFile, AWebFontKeptAtTheQuestionLeavesTheSavedBookNoWorseUnderEpubcheck)
{
    // This sheet names the font under ../Fonts, unlike the Misc path of the first test.
    const std::string face = "@font-face { font-family: \"Old Standard\"; src: url(../Fonts/OldStandard-Regular.woff) }\n"
                             "body { font-family: \"Old Standard\", serif }\n";
    EpubTest::BookFiles files = EpubTest::BookFiles::Standard();
    files.Set("OEBPS/Images/pic.png", EpubTest::kPng)
        .Set("OEBPS/Styles/style.css", face)
        .Set("OEBPS/Fonts/OldStandard-Regular.woff", "wOFF font bytes")
        .Replace("OEBPS/content.opf", "  </manifest>",
                 "    <item id=\"font\" href=\"Fonts/OldStandard-Regular.woff\" media-type=\"application/font-woff\"/>\n"
                 "  </manifest>");
    const wxString source = m_sources.Join("font.epub");
    files.Write(source);
    Open(source);
    Resource* font = Find("OldStandard-Regular.woff");
    ASSERT_NE(font, nullptr);
    // The folder comes from the resource's book-relative path; for example
    // "Fonts/OldStandard-Regular.woff" gives "Fonts".
    const wxString folder = font->GetBookRelativePath().BeforeFirst('/');
    m_dialogs.ClearMessages();

    m_dialogs.Queue(wxID_NO);
    Delete(folder, "OldStandard-Regular.woff");
    ASSERT_EQ(m_dialogs.Messages().size(), 1u);
    // Only the start is compared: the file's name and its one referrer.
    EXPECT_TRUE(m_dialogs.LastMessage().StartsWith(
        "\"OldStandard-Regular.woff\" is used by the following files: \r\n\"style.css\"\r\n"))
        << m_dialogs.LastMessage();
    ASSERT_NE(Find("OldStandard-Regular.woff"), nullptr);
    const wxString saved = SaveAs("font-saved.epub");
    Open(saved);
    // Reopened, the book has the font and the sheet that names it.
    Resource* reopened = Find("OldStandard-Regular.woff");
    ASSERT_NE(reopened, nullptr);
    // The sheet's url must name the font where the reopened book put it, for example
    // url(../Fonts/OldStandard-Regular.woff).
    EXPECT_TRUE(ReadUtf8TextFile(Find("style.css")->GetFullPath())
                    .Contains("url(../" + reopened->GetBookRelativePath() + ")"));
    // Yes, asked again, deletes it.
    m_dialogs.ClearMessages();
    m_dialogs.Queue(wxID_YES);
    Delete(reopened->GetBookRelativePath().BeforeFirst('/'), "OldStandard-Regular.woff");
    EXPECT_EQ(m_dialogs.Messages().size(), 1u);
    EXPECT_EQ(Find("OldStandard-Regular.woff"), nullptr);

    wxString why;
    // The checks above run whether or not epubcheck is present; only the comparison below is
    // skipped.
    if (!EpubCheckRunner::Available(why)) {
        GTEST_SKIP() << "epubcheck not run: " << why.utf8_string();
    }
    wxArrayString books;
    books.Add(source);
    books.Add(saved);
    std::map<wxString, EpubCheckRunner::Report> reports = EpubCheckRunner::CheckAll(books);
    ASSERT_TRUE(reports[source].checked);
    ASSERT_TRUE(reports[saved].checked);
    // The saved book may keep the source's errors but add none, and must not report RSC-007.
    EXPECT_LE(reports[saved].errors, reports[source].errors) << reports[saved].output.utf8_string();
    EXPECT_EQ(EpubCheckRunner::ProblemCodes(reports[saved]).Index("RSC-007"), wxNOT_FOUND)
        << reports[saved].output.utf8_string();
}
