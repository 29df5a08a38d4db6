/*
 * Exercises the hyperlink target picker SelectHyperlink on a book of small XHTML chapters. It
 * checks the rows built from chapter names and element ids, the link each picked row writes into
 * the target box, filtering, preselection of a default target, and the text kept after OK.
 * Chapters are written to a temp folder, added to the book and given their text, then handed to
 * the dialog with the chapter being edited. That current chapter decides whether links are
 * relative to it and whether bare "#id" rows appear. Rows are picked by setting their selection
 * state, not by real clicks.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include "BookModel/Book.h"
#include "BookModel/FolderKeeper.h"
#include "Dialogs/SelectHyperlink.h"
#include "ResourceObjects/HTMLResource.h"
#include "support/DialogDriver.h"
#include "support/PlainCLocale.h"
#include "support/TestSupport.h"

namespace {

using TestSupport::DialogPtr;
using TestSupport::PlainCLocale;
using TestSupport::ShowModalDriven;

// A chapter whose elements carry the identifiers, in document order.
std::string ChapterWithIds(const std::vector<wxString>& ids)
{
    // Builds a minimal XHTML page whose paragraphs carry the ids in the given order. Each id is
    // inserted as UTF-8 without escaping.
    std::string page = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                       "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body>";
    for (const wxString& id : ids) {
        page += "<p id=\"" + id.utf8_string() + "\">x</p>";
    }
    return page + "</body></html>";
}

class SelectHyperlinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "opener", wxDefaultPosition, wxSize(400, 300));
        m_frame->Show();
        m_book.reset(new Book);
    }
    void TearDown() override
    {
        // Destroy on a top-level window defers the deletion, so Yield lets it finish before the
        // next test builds a new frame.
        m_frame->Destroy();
        wxTheApp->Yield(true);
    }

    /// A chapter of the book under that name with elements of those identifiers.
    Resource* AddChapter(const wxString& name, const std::vector<wxString>& ids)
    {
        // The page is written to disk so AddFile can take it, and is also set as the resource's
        // text. If the file did not become an HTMLResource, the expectation fails and the text
        // step is skipped.
        const std::string page = ChapterWithIds(ids);
        TestSupport::WriteBytes(m_sources.Join(name), page);
        Resource* chapter = m_book->GetFolderKeeper().AddFile(m_sources.Join(name), true);
        EXPECT_EQ(chapter->GetFilename(), name);
        auto* html = dynamic_cast<HTMLResource*>(chapter);
        EXPECT_NE(html, nullptr);
        if (html) {
            html->SetText(wxString::FromUTF8(page));
        }
        return chapter;
    }

    // current may be null. The cases show it chooses between "../Text/" and "Text/" link prefixes
    // and whether the current chapter's ids appear as bare fragments.
    DialogPtr<SelectHyperlink> MakeDialog(const wxString& defaultTarget, Resource* current,
                                          const std::vector<Resource*>& chapters)
    {
        DialogPtr<SelectHyperlink> dialog(new SelectHyperlink(m_frame, wxID_ANY, "Insert Hyperlink Target"));
        dialog->SetTargets(defaultTarget, current, chapters, m_book);
        return dialog;
    }

    static wxListCtrl* List(wxDialog& dialog) { return wxDynamicCast(dialog.FindWindow(0), wxListCtrl); }
    static wxTextCtrl* FilterBox(wxDialog& dialog) { return wxDynamicCast(dialog.FindWindow(1), wxTextCtrl); }

    static std::vector<wxString> Labels(wxDialog& dialog)
    {
        std::vector<wxString> labels;
        wxListCtrl* list = List(dialog);
        for (long i = 0; i < list->GetItemCount(); ++i) {
            labels.push_back(list->GetItemText(i));
        }
        return labels;
    }

    // Reads each row's selected state directly, so a row that only has focus is not counted.
    static std::vector<long> SelectedRows(wxDialog& dialog)
    {
        std::vector<long> rows;
        wxListCtrl* list = List(dialog);
        for (long i = 0; i < list->GetItemCount(); ++i) {
            if (list->GetItemState(i, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED) {
                rows.push_back(i);
            }
        }
        return rows;
    }

    /// Picks the row with the label as a user's click would; false when no row has it.
    static bool Pick(wxDialog& dialog, const wxString& label)
    {
        // FindItem from -1 searches every row for an exact label. Selected and focused are set
        // together, and the cases show the dialog updates its target box from the new selection.
        wxListCtrl* list = List(dialog);
        long row = list->FindItem(-1, label);
        if (row < 0) {
            return false;
        }
        list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                           wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        return true;
    }

    /// The book of three chapters a, b and c; c holds a, b and an index
    /// mark, a holds x.
    void MakeThreeChapters()
    {
        m_a = AddChapter("a.xhtml", {"x"});
        m_b = AddChapter("b.xhtml", {});
        // The middle id of c gets the index-mark prefix, so its row must be left out of the
        // listing.
        m_c = AddChapter("c.xhtml", {"a", SelectHyperlink::IndexMarkIdPrefix + "7", "b"});
    }

    wxFrame* m_frame = nullptr;
    TestSupport::ScopedTempDir m_sources;
    BookPtr m_book;
    Resource* m_a = nullptr;
    Resource* m_b = nullptr;
    Resource* m_c = nullptr;
};

} // namespace

TEST_F(SelectHyperlinkTest, RowsComeOtherChaptersReversedThenTheCurrentOneWithoutIndexMarks)
{
    MakeThreeChapters();
    DialogPtr<SelectHyperlink> dialog = MakeDialog("", m_c, {m_a, m_b, m_c});
    // With c current, the other chapters come in reverse order, each followed by its ids. b has
    // none, and a has x. Then c follows with its own ids as "#a" and "#b", without the index mark.
    const std::vector<wxString> expected = {"b.xhtml", "a.xhtml", "a.xhtml#x", "c.xhtml", "#a", "#b"};
    EXPECT_EQ(Labels(*dialog), expected);
    EXPECT_EQ(List(*dialog)->GetColumnCount(), 1);
    wxListItem column;
    List(*dialog)->GetColumn(0, column);
    EXPECT_EQ(column.GetText(), "Targets in the Book");
    // With no default target, no row is selected and the target box is empty.
    EXPECT_TRUE(SelectedRows(*dialog).empty());
    EXPECT_EQ(dialog->TargetText(), "");
}

TEST_F(SelectHyperlinkTest, EachPickPutsItsLinkIntoTheTargetBox)
{
    MakeThreeChapters();
    struct Case {
        bool withCurrent;
        wxString label;
        wxString target;
    };
    const Case cases[] = {
        {true, "a.xhtml#x", "../Text/a.xhtml#x"},
        {true, "#a", "#a"},
        {true, "#b", "#b"},
        {true, "c.xhtml", "../Text/c.xhtml"},
        {true, "b.xhtml", "../Text/b.xhtml"},
        {false, "a.xhtml#x", "Text/a.xhtml#x"},
        {false, "c.xhtml#a", "Text/c.xhtml#a"},
        {false, "c.xhtml", "Text/c.xhtml"},
    };
    // Both dialogs stay open across all cases, so each pick replaces the target left by the
    // previous one.
    DialogPtr<SelectHyperlink> withCurrent = MakeDialog("", m_c, {m_a, m_b, m_c});
    DialogPtr<SelectHyperlink> withoutCurrent = MakeDialog("", nullptr, {m_a, m_b, m_c});
    // Without a current chapter, no row may be a bare fragment. In that dialog c's ids show as
    // "c.xhtml#a" instead.
    for (const wxString& label : Labels(*withoutCurrent)) {
        EXPECT_FALSE(label.StartsWith("#")) << label;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SelectHyperlink& dialog = c.withCurrent ? *withCurrent : *withoutCurrent;
        ASSERT_TRUE(Pick(dialog, c.label));
        EXPECT_EQ(dialog.TargetText(), c.target);
    }
}

TEST_F(SelectHyperlinkTest, NamesAndIdsWithBlanksHashesAndAccentsLinkPercentEncodedUnderThePlainCLocale)
{
    // Spaces, a "#" inside a file name, and non-ASCII letters are percent-encoded as UTF-8 bytes
    // in the target, while the labels keep them raw. For example, "ch 1#x.xhtml" links as
    // "ch%201%23x.xhtml".
    const wxString umlaut = wxString::FromUTF8("\xC3\x9C" "ber Kapitel.xhtml");
    const wxString sharpS = wxString::FromUTF8("fu\xC3\x9Fnote");
    Resource* hashed = AddChapter("ch 1#x.xhtml", {"top"});
    Resource* accented = AddChapter(umlaut, {sharpS});
    Resource* current = AddChapter("current.xhtml", {wxString::FromUTF8("na\xC3\xAFve")});

    PlainCLocale plain;
    DialogPtr<SelectHyperlink> dialog = MakeDialog("", current, {hashed, accented, current});
    // The other chapters are reversed from the order given, so the accented chapter comes before
    // the hashed one. The current chapter closes the list with its id as a fragment row.
    const std::vector<wxString> expected = {umlaut, umlaut + "#" + sharpS, "ch 1#x.xhtml", "ch 1#x.xhtml#top",
                                            "current.xhtml", wxString::FromUTF8("#na\xC3\xAFve")};
    EXPECT_EQ(Labels(*dialog), expected);
    struct Case {
        wxString label;
        wxString target;
    };
    const Case cases[] = {
        {"ch 1#x.xhtml", "../Text/ch%201%23x.xhtml"},
        {"ch 1#x.xhtml#top", "../Text/ch%201%23x.xhtml#top"},
        {umlaut, "../Text/%C3%9Cber%20Kapitel.xhtml"},
        {umlaut + "#" + sharpS, "../Text/%C3%9Cber%20Kapitel.xhtml#fu%C3%9Fnote"},
        {wxString::FromUTF8("#na\xC3\xAFve"), "#na%C3%AFve"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        ASSERT_TRUE(Pick(*dialog, c.label));
        EXPECT_EQ(dialog->TargetText(), c.target);
    }
}

TEST_F(SelectHyperlinkTest, FilterShowsOnlyMatchingRowsSelectsTheTopOneAndClearingBringsAllBack)
{
    MakeThreeChapters();
    DialogPtr<SelectHyperlink> dialog = MakeDialog("", m_c, {m_a, m_b, m_c});
    const std::vector<wxString> all = Labels(*dialog);

    // "A.X" matches regardless of case, leaving only a.xhtml and a.xhtml#x. The top row gets
    // selected and its link fills the box.
    FilterBox(*dialog)->SetValue("A.X");
    EXPECT_EQ(Labels(*dialog), (std::vector<wxString>{"a.xhtml", "a.xhtml#x"}));
    EXPECT_EQ(SelectedRows(*dialog), std::vector<long>{0});
    EXPECT_EQ(dialog->TargetText(), "../Text/a.xhtml");
    // A pick among the filtered rows still gives that row's own link.
    ASSERT_TRUE(Pick(*dialog, "a.xhtml#x"));
    EXPECT_EQ(dialog->TargetText(), "../Text/a.xhtml#x");

    // A filter that matches nothing empties the list but keeps the last target text.
    FilterBox(*dialog)->SetValue("no such target");
    EXPECT_TRUE(Labels(*dialog).empty());
    EXPECT_EQ(dialog->TargetText(), "../Text/a.xhtml#x");

    // Clearing the filter restores every row with none selected, and picks work again on the full
    // list.
    FilterBox(*dialog)->SetValue("");
    EXPECT_EQ(Labels(*dialog), all);
    EXPECT_TRUE(SelectedRows(*dialog).empty());
    ASSERT_TRUE(Pick(*dialog, "#b"));
    EXPECT_EQ(dialog->TargetText(), "#b");
}

TEST_F(SelectHyperlinkTest, DefaultTargetIsProposedAndItsRowSelected)
{
    MakeThreeChapters();
    struct Case {
        wxString target;
        wxString selected;   // empty: no row
    };
    // A default target selects the row whose link or label it equals: "../Text/a.xhtml#x" matches
    // by link and "b.xhtml" by label. An unmatched target stays in the box with no row selected.
    const Case cases[] = {
        {"../Text/a.xhtml#x", "a.xhtml#x"},
        {"#b", "#b"},
        {"b.xhtml", "b.xhtml"},
        {"elsewhere.xhtml", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        DialogPtr<SelectHyperlink> dialog = MakeDialog(c.target, m_c, {m_a, m_b, m_c});
        std::vector<long> selected = SelectedRows(*dialog);
        if (c.selected.empty()) {
            EXPECT_TRUE(selected.empty());
            EXPECT_EQ(dialog->TargetText(), c.target);
        } else {
            ASSERT_EQ(selected.size(), 1u);
            EXPECT_EQ(List(*dialog)->GetItemText(selected[0]), c.selected);
        }
    }
}

TEST_F(SelectHyperlinkTest, TypedTargetIsTheResultAndAnActivatedRowEndsWithOk)
{
    MakeThreeChapters();
    DialogPtr<SelectHyperlink> typed = MakeDialog("", m_c, {m_a, m_b, m_c});
    int result = ShowModalDriven(*typed, [](wxDialog& d) {
        Pick(d, "a.xhtml#x");
        // The box that has the focus after filling is the target box.
        auto* targetBox = wxDynamicCast(wxWindow::FindFocus(), wxTextCtrl);
        ASSERT_NE(targetBox, nullptr);
        ASSERT_NE(targetBox, FilterBox(d));
        targetBox->SetValue("http://example.org/page");
        // OK is delivered as a button event to the OK button, so the dialog's own handler ends the
        // modal loop with the typed text in place.
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(d.FindWindow(wxID_OK));
        d.FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(ok);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(typed->TargetText(), "http://example.org/page");

    // A fresh dialog is used, and activating the picked row alone must close it with OK, keeping
    // that row's link.
    DialogPtr<SelectHyperlink> activated = MakeDialog("", m_c, {m_a, m_b, m_c});
    result = ShowModalDriven(*activated, [](wxDialog& d) {
        Pick(d, "#a");
        wxListEvent activation(wxEVT_LIST_ITEM_ACTIVATED, 0);
        activation.SetEventObject(List(d));
        List(d)->GetEventHandler()->ProcessEvent(activation);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(activated->TargetText(), "#a");
}
