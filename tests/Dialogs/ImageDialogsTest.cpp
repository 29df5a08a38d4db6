/*
 * Tests the cover chooser, the image viewer and the check-results dialog on real files written by
 * PreviewFixture. SetUp writes five images into the fixture folder: a wide one, a small photo, an
 * SVG, an empty file that does not decode, and one with a name full of characters that need
 * escaping. Each is wrapped in a Resource owned by m_owned and handed to the dialogs as a raw
 * pointer. List selections are simulated with SelectRow, SendListEvent or ClickListRow, and the
 * preview web view is probed with WaitForImageWidth and WaitForScript, which wait for a script
 * result before it is compared.
 */
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>

#include "Dialogs/DlgCheckEPUB.h"
#include "Dialogs/DlgCoverPic.h"
#include "Dialogs/DlgShowImage.h"
#include "Dialogs/PreviewFixture.h"
#include "ResourceObjects/ImageResource.h"
#include "ResourceObjects/SVGResource.h"
#include "support/DialogDriver.h"
#include "support/ListClicks.h"
#include "support/WindowShot.h"

namespace {

using TestSupport::Click;
using TestSupport::DialogPtr;
using TestSupport::End;
using TestSupport::Ending;
using TestSupport::ModalDriver;

const long OpenerStyle = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER;

// The name holds an accent, an ampersand, quotes and tag-like text with the id "injected"; the
// preview test checks that no element with that id appears.
const wxString AwkwardName = wxString::FromUTF8("Caf\xC3\xA9 & \"q\" <b id=\"injected\">.png");

// What the list sends when the user selects the row.
void SelectRow(wxListCtrl& list, long row, bool alone = true)
{
    // With alone false the other rows keep their state, so the selection grows and the last row
    // set is the newest one.
    if (alone) {
        for (long i = 0; i < list.GetItemCount(); ++i) {
            list.SetItemState(i, 0, wxLIST_STATE_SELECTED);
        }
    }
    list.SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

void SendListEvent(wxDialog& dialog, wxListCtrl& list, wxEventType type, long index)
{
    // The index is set directly and the event goes through the dialog's handlers, so indices
    // outside the list can be sent too.
    wxListEvent event(type, list.GetId());
    event.SetEventObject(&list);
    event.m_itemIndex = index;
    dialog.ProcessWindowEvent(event);
}

class ImageDialogsTest : public PreviewFixture
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "opener", wxDefaultPosition, wxSize(400, 300));
        m_frame->Show();
        // Names are written under "Images/"; their order here is the row order of the cover list:
        // wide 0, photo 1, svg 2, empty 3, awkward 4.
        m_wide = AddImage("wide.png", 1000, 300);
        m_photo = AddImage("photo.jpg", 40, 20);
        m_svg = AddSvg("drawing.svg");
        m_empty = AddImage("empty.png", 0, 0);
        m_awkward = AddImage(AwkwardName, 120, 80);
    }

    Resource* AddImage(const wxString& name, int width, int height)
    {
        // A zero width writes an empty file instead of an image, giving a resource that does not
        // decode.
        const wxString path = width > 0 ? WriteImage("Images/" + name, width, height) : WriteFile("Images/" + name, "");
        // The resource gets the fixture folder and the file path; m_owned keeps it alive for the
        // whole test.
        m_owned.push_back(std::make_unique<ImageResource>(m_folder.Path(), path));
        return m_owned.back().get();
    }
    Resource* AddSvg(const wxString& name)
    {
        const wxString path =
            WriteFile("Images/" + name, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"10\"/>");
        m_owned.push_back(std::make_unique<SVGResource>(m_folder.Path(), path));
        return m_owned.back().get();
    }
    std::vector<Resource*> All() const
    {
        std::vector<Resource*> all;
        for (const auto& resource : m_owned) {
            all.push_back(resource.get());
        }
        return all;
    }

    DialogPtr<DlgCoverPic> MakeCover(const wxString& current)
    {
        DialogPtr<DlgCoverPic> dialog(
            new DlgCoverPic(m_frame, -1, "Add Cover", wxDefaultPosition, wxDefaultSize, OpenerStyle));
        // The chooser gets every resource, SVG and empty file included, and the name of the
        // current cover.
        dialog->SetResources(All(), current);
        return dialog;
    }

    std::vector<std::unique_ptr<Resource>> m_owned;
    Resource* m_wide = nullptr;
    Resource* m_photo = nullptr;
    Resource* m_svg = nullptr;
    Resource* m_empty = nullptr;
    Resource* m_awkward = nullptr;
    ModalDriver m_driver;
};

} // namespace

TEST_F(ImageDialogsTest, CoverChooserListsTheImagesAndPreviewsTheCurrentCoverAtOpening)
{
    struct Case {
        wxString current;
        long selected;  // -1: none
        wxString info;
        int width;
    };
    // An empty current name selects row 0; matching is case-sensitive, so "PHOTO.JPG" selects
    // nothing and leaves the info line empty and the width 0.
    const Case cases[] = {
        {"", 0, "1000x300 px | " + BookFilePreview::SizeText(m_wide->GetFullPath()), 1000},
        {"photo.jpg", 1, "40x20 px | " + BookFilePreview::SizeText(m_photo->GetFullPath()), 40},
        {"PHOTO.JPG", -1, "", 0},
        {"nothing.png", -1, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        DialogPtr<DlgCoverPic> dialog = MakeCover(c.current);
        wxListCtrl* list = dialog->GetList();
        ASSERT_EQ(list->GetItemCount(), 5);
        EXPECT_EQ(list->GetItemText(0), "wide.png");
        EXPECT_EQ(list->GetItemText(4), AwkwardName);
        EXPECT_EQ(list->GetSelectedItemCount(), c.selected >= 0 ? 1 : 0);
        if (c.selected >= 0) {
            EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), c.selected);
        }
        EXPECT_EQ(dialog->GetInfoLine()->GetLabelText(), c.info);
        EXPECT_EQ(dialog->GetImageWidth(), c.width);
    }
}

TEST_F(ImageDialogsTest, CoverChooserReportsTheFullSizeOfTheLastRowSelected)
{
    DialogPtr<DlgCoverPic> dialog = MakeCover("");
    wxListCtrl& list = *dialog->GetList();
    struct Step {
        long row;
        wxString name;
        int width;
        int height;
        wxString info;
    };
    // An image that does not decode gives no size: its cover page must not
    // take the size of the image seen before it.
    const Step steps[] = {
        {0, "wide.png", 1000, 300, "1000x300 px | " + BookFilePreview::SizeText(m_wide->GetFullPath())},
        {2, "drawing.svg", 0, 0, ""},
        {1, "photo.jpg", 40, 20, "40x20 px | " + BookFilePreview::SizeText(m_photo->GetFullPath())},
        {3, "empty.png", 0, 0, ""},
        {4, AwkwardName, 120, 80, "120x80 px | " + BookFilePreview::SizeText(m_awkward->GetFullPath())},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Rows are added to the selection, not replacing it; the reported name and size follow the
        // last row selected.
        SelectRow(list, step.row, false);
        EXPECT_EQ(dialog->GetSelectedName(), step.name);
        EXPECT_EQ(dialog->GetImageWidth(), step.width);
        EXPECT_EQ(dialog->GetImageHeight(), step.height);
        EXPECT_EQ(dialog->GetInfoLine()->GetLabelText(), step.info);
    }
    // Selections the list reports out of range change nothing.
    SendListEvent(*dialog, list, wxEVT_LIST_ITEM_SELECTED, -1);
    SendListEvent(*dialog, list, wxEVT_LIST_ITEM_SELECTED, 99);
    EXPECT_EQ(dialog->GetSelectedName(), AwkwardName);
    EXPECT_EQ(dialog->GetImageWidth(), 120);
}

TEST_F(ImageDialogsTest, CoverChooserClicksSelectAsInEveryListAndOkHandsBackASelectedRow)
{
    struct RowClick {
        long row;
        int modifiers;
        double across;
    };
    struct Case {
        const char* name;
        std::vector<RowClick> clicks;
        std::vector<long> selected;
        wxString chosen;
        int width;
    };
    // The chooser opens with the first row, wide.png, selected.
    const Case cases[] = {
        {"a plain click selects only its row", {{1, wxMOD_NONE, 0.5}}, {1}, "photo.jpg", 40},
        {"control adds a row, which is the cover", {{1, wxMOD_CONTROL, 0.5}}, {0, 1}, "photo.jpg", 40},
        {"control takes the row selected last out again", {{1, wxMOD_CONTROL, 0.3}, {1, wxMOD_CONTROL, 0.7}},
         {0}, "wide.png", 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogPtr<DlgCoverPic> dialog = MakeCover("");
        std::vector<long> shown;
        m_driver.Queue([&](wxDialog& d) {
            wxListCtrl& list = *dialog->GetList();
            for (const RowClick& click : c.clicks) {
                ASSERT_TRUE(TestSupport::ClickListRow(list, click.row, click.modifiers, click.across));
            }
            shown = TestSupport::SelectedRows(list);
            // OK is clicked inside the loop, so the selection is read before the dialog ends.
            Click(d, wxID_OK);
        });
        EXPECT_EQ(dialog->ShowModal(), wxID_OK);
        EXPECT_EQ(shown, c.selected);
        EXPECT_EQ(dialog->GetSelectedName(), c.chosen);
        EXPECT_EQ(dialog->GetImageWidth(), c.width);
    }
}

TEST_F(ImageDialogsTest, CoverPreviewRendersTheImageCappedFromItsEscapedSource)
{
    DialogPtr<DlgCoverPic> dialog = MakeCover("");
    int result = 0;
    wxString naturalWidth;
    wxString shownSize;
    m_driver.Queue([&](wxDialog& d) {
        PvoWebView& view = *dialog->GetPreview();
        // The natural width of wide.png, 1000, while its displayed size is awaited as 263x300.
        naturalWidth = WaitForImageWidth(view, 1000);
        shownSize = WaitForScript(view, "document.images[0].width + 'x' + document.images[0].height", "263x300");
        // Selecting the awkward image reloads the preview with a 120-pixel-wide image.
        SelectRow(*dialog->GetList(), 4);
        EXPECT_EQ(WaitForImageWidth(view, 120), "120");
        // The tag-like text in the name must stay text in the page, so no element gets that id.
        EXPECT_EQ(WaitForScript(view, "String(document.getElementById('injected'))", "null"), "null");
        TestSupport::SaveWindowShot(d, "dlg-cover-pic.png", &view);
        End(d, Ending::Ok);
    });
    result = dialog->ShowModal();
    EXPECT_EQ(naturalWidth, "1000");
    EXPECT_EQ(shownSize, "263x300");
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog->GetSelectedName(), AwkwardName);
}

TEST_F(ImageDialogsTest, CoverChooserOkNeedsASelectedRowAndADoubleClickCountsAsOk)
{
    // With a name no row has, nothing is selected: OK is refused and the dialog stays.
    DialogPtr<DlgCoverPic> dialog = MakeCover("nothing.png");
    bool stayedOpen = false;
    m_driver.Queue([&](wxDialog& d) {
        // Opened with a name no row has, nothing is selected, so OK shows the message and the loop
        // keeps running.
        Click(d, wxID_OK);
        stayedOpen = d.IsModal();
        SelectRow(*dialog->GetList(), 1);
        Click(d, wxID_OK);
    });
    EXPECT_EQ(dialog->ShowModal(), wxID_OK);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(m_driver.Messages(), std::vector<wxString>{"Please select the image for the cover."});
    EXPECT_EQ(dialog->GetSelectedName(), "photo.jpg");
    EXPECT_EQ(dialog->GetImageWidth(), 40);
    EXPECT_EQ(dialog->GetImageHeight(), 20);

    DialogPtr<DlgCoverPic> second = MakeCover("");
    m_driver.Queue([&](wxDialog& d) {
        SelectRow(*second->GetList(), 1);
        // Activating row 1 ends the chooser as OK with that row chosen.
        SendListEvent(d, *second->GetList(), wxEVT_LIST_ITEM_ACTIVATED, 1);
    });
    EXPECT_EQ(second->ShowModal(), wxID_OK);
    EXPECT_EQ(second->GetSelectedName(), "photo.jpg");

    DialogPtr<DlgCoverPic> cancelled = MakeCover("");
    // For this dialog the close box gives wxID_CANCEL.
    m_driver.Queue([](wxDialog& d) { End(d, Ending::CloseBox); });
    EXPECT_EQ(cancelled->ShowModal(), wxID_CANCEL);
}

TEST_F(ImageDialogsTest, ImageViewerShowsTheImageWithinItsCapsAndItsLines)
{
    struct Case {
        Resource* image;
        wxString fileLine;
        wxString infoLine;
        wxString shown;
    };
    // The image lies in a sub folder; the file line shows "Images/" and the bare file name without
    // it, and 800x200 is displayed as 390x200.
    Resource* tall = AddImage(wxString::FromUTF8("sub/été & co.bmp"), 800, 200);
    const Case cases[] = {
        {tall, wxString::FromUTF8("FileName : Images/été & co.bmp"),
         "800x200 px | " + BookFilePreview::SizeText(tall->GetFullPath()), "390x200"},
        {m_awkward, "FileName : Images/" + AwkwardName,
         "120x80 px | " + BookFilePreview::SizeText(m_awkward->GetFullPath()), "120x80"},
        {m_svg, "File : ", "Information : ", ""},
        {m_empty, "File : ", "Information : ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image->GetFilename());
        DialogPtr<DlgShowImage> viewer(
            new DlgShowImage(m_frame, -1, "Show Image", wxDefaultPosition, wxDefaultSize, OpenerStyle));
        viewer->ShowImage(c.image->GetFullPath());
        EXPECT_EQ(viewer->GetFileLine()->GetLabelText(), c.fileLine);
        EXPECT_EQ(viewer->GetInfoLine()->GetLabelText(), c.infoLine);
        if (!c.shown.empty()) {
            EXPECT_EQ(WaitForScript(*viewer->GetPreview(),
                                    "document.images.length ? document.images[0].width + 'x' + "
                                    "document.images[0].height : 'none'",
                                    c.shown),
                      c.shown);
        }
        // Each viewer is also run modally and ended by the close box.
        m_driver.Queue([](wxDialog& d) { End(d, Ending::CloseBox); });
        viewer->ShowModal();
    }
}

TEST_F(ImageDialogsTest, CheckResultsSplitAtTheFirstBar)
{
    DialogPtr<DlgCheckEPUB> dialog(
        new DlgCheckEPUB(m_frame, -1, "CheckEPUB", wxDefaultPosition, wxDefaultSize, OpenerStyle));
    EXPECT_EQ(dialog->GetTitle(), "CheckEPUB");
    wxArrayString first;
    first.Add("a|b|c");
    first.Add("no bar at all");
    first.Add("OEBPS/content.opf|The title is missing.");
    // Each string is split at its first bar: the file before it, the message after it, later bars
    // included; the Line column stays empty and a string with no bar gives an empty row.
    dialog->AddResults(first);
    wxArrayString second;
    second.Add("OEBPS/Images/x.png|unused");
    // A second call appends rows after the first three, giving four in all.
    dialog->AddResults(second);
    wxGrid* grid = dialog->GetGrid();
    ASSERT_EQ(grid->GetNumberCols(), 3);
    EXPECT_EQ(grid->GetColLabelValue(0), "File");
    EXPECT_EQ(grid->GetColLabelValue(1), "Line");
    EXPECT_EQ(grid->GetColLabelValue(2), "Message");
    const char* const expected[][3] = {{"a", "", "b|c"},
                                       {"", "", ""},
                                       {"OEBPS/content.opf", "", "The title is missing."},
                                       {"OEBPS/Images/x.png", "", "unused"}};
    ASSERT_EQ(grid->GetNumberRows(), 4);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            EXPECT_EQ(grid->GetCellValue(row, col), expected[row][col]) << row << "," << col;
        }
    }
    m_driver.Queue([](wxDialog& d) { End(d, Ending::Ok); });
    EXPECT_EQ(dialog->ShowModal(), wxID_OK);
}
