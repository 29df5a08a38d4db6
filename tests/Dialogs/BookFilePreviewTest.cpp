/*
 * Tests BookFilePreview, which shows a book file in a web view and writes a line of details to a
 * label. Show takes a resource type and a path and returns an Outcome: whether the image decoded,
 * its pixel size and the info text, which must also be the label's text. Images get their size in
 * pixels and bytes, audio and video get a player element and their byte size, and a font gets an
 * empty line. SizeText, CappedSize and LoadImageQuietly are also tested alone.
 */
#include <gtest/gtest.h>
#include <vector>
#include <wx/log.h>

#include "Dialogs/BookFilePreview.h"
#include "Dialogs/PreviewFixture.h"
#include "ResourceObjects/Resource.h"
#include "Util/ImagePreviewPage.h"
#include "support/LogCatcher.h"

namespace {

using TestSupport::LogCatcher;

// The largest width and height at which an image is shown.
const wxSize CoverCaps(263, 347);

// A name holding a quotation mark, markup, an ampersand, blanks and accents:
// written raw into the page it would end the attribute and add an element.
const wxString AwkwardName = wxString::FromUTF8("Caf\xC3\xA9 & \"q\" <b id=\"injected\">.png");

class BookFilePreviewTest : public PreviewFixture
{
protected:
    // Every test here needs the view frame, so SetUp builds it.
    void SetUp() override { MakeViewFrame(); }
};

} // namespace

TEST_F(BookFilePreviewTest, ImagesReportPixelsAndBytesAndFilesThatDoNotDecodeShowNothing)
{
    struct Case {
        wxString path;
        int type;
        bool decoded;
        int width;
        int height;
        wxString info;
    };
    const wxString wide = WriteImage("wide.png", 1000, 300);
    const wxString photo = WriteImage("photo.jpg", 40, 20);
    const wxString awkward = WriteImage(AwkwardName, 120, 80);
    const wxString svg = WriteFile("drawing.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>");
    const wxString empty = WriteFile("empty.png", "");
    const wxString broken = WriteFile("broken.jpg", "not a picture at all");
    // The info line reads "WxH px | size". An SVG counts as not decoded and, like the empty and
    // broken files, gets an empty line and zero width and height.
    const Case cases[] = {
        {wide, Resource::ImageResourceType, true, 1000, 300, "1000x300 px | " + BookFilePreview::SizeText(wide)},
        {photo, Resource::ImageResourceType, true, 40, 20, "40x20 px | " + BookFilePreview::SizeText(photo)},
        {awkward, Resource::ImageResourceType, true, 120, 80, "120x80 px | " + BookFilePreview::SizeText(awkward)},
        {svg, Resource::SVGResourceType, false, 0, 0, ""},
        {empty, Resource::ImageResourceType, false, 0, 0, ""},
        {broken, Resource::ImageResourceType, false, 0, 0, ""},
    };
    // One preview serves every case, so each Show must replace everything the previous one set.
    BookFilePreview preview(m_view, m_info, CoverCaps);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The line of the file before must never stay up for this one.
        m_info->SetLabelText("left over");
        const BookFilePreview::Outcome outcome = preview.Show(c.type, c.path);
        EXPECT_EQ(outcome.decoded, c.decoded);
        EXPECT_EQ(outcome.width, c.width);
        EXPECT_EQ(outcome.height, c.height);
        EXPECT_EQ(outcome.info, c.info);
        EXPECT_EQ(m_info->GetLabelText(), c.info);
    }
    // Whatever the exact number, the size of the 1000x300 PNG is shown in bytes or kilobytes.
    EXPECT_TRUE(BookFilePreview::SizeText(wide).EndsWith(" B") || BookFilePreview::SizeText(wide).EndsWith("KB"))
        << BookFilePreview::SizeText(wide);
}

TEST_F(BookFilePreviewTest, SizeTextIsForPeopleAndSaysWhenTheSizeCannotBeRead)
{
    // 1536 bytes is 1536 / 1024 = 1.5 KB. 100 bytes stay in bytes, and a missing file gives "Not
    // available" rather than "0 B".
    EXPECT_EQ(BookFilePreview::SizeText(WriteFile("a.bin", std::string(1536, 'x'))), "1.5 KB");
    EXPECT_EQ(BookFilePreview::SizeText(WriteFile("b.bin", std::string(100, 'x'))), "100 B");
    EXPECT_EQ(BookFilePreview::SizeText(WriteFile("c.bin", "")), "0 B");
    EXPECT_EQ(BookFilePreview::SizeText(m_folder.Join("missing.png")), "Not available");
}

TEST_F(BookFilePreviewTest, ImagesAreCappedOneSideAtATime)
{
    // Each side is clamped to its cap on its own, not scaled together. 1000x300 becomes 263x300
    // and 20x900 becomes 20x347, so the aspect ratio is not kept.
    EXPECT_EQ(BookFilePreview::CappedSize(wxSize(1000, 300), CoverCaps), wxSize(263, 300));
    EXPECT_EQ(BookFilePreview::CappedSize(wxSize(600, 800), CoverCaps), wxSize(263, 347));
    EXPECT_EQ(BookFilePreview::CappedSize(wxSize(20, 900), CoverCaps), wxSize(20, 347));
    EXPECT_EQ(BookFilePreview::CappedSize(wxSize(800, 200), wxSize(390, 350)), wxSize(390, 200));
}

TEST_F(BookFilePreviewTest, TheEngineDrawsTheImageAtItsCappedSizeFromTheEscapedSource)
{
    struct Case {
        wxString name;
        int width;
        int height;
        int shownWidth;
        int shownHeight;
    };
    const Case cases[] = {{"wide.png", 1000, 300, 263, 300}, {AwkwardName, 120, 80, 120, 80}};
    BookFilePreview preview(m_view, m_info, CoverCaps);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString path = WriteImage(c.name, c.width, c.height);
        ASSERT_TRUE(preview.Show(Resource::ImageResourceType, path).decoded);
        // Only a page whose base lets local files in, and a source that
        // survived the markup, decodes to the file's own width.
        EXPECT_EQ(WaitForImageWidth(*m_view, c.width), wxString::Format("%d", c.width));
        // The drawn size is the capped one: 1000x300 shows as 263x300, while 120x80 already fits
        // and stays as it is.
        EXPECT_EQ(WaitForScript(*m_view, "document.images[0].width + 'x' + document.images[0].height",
                                wxString::Format("%dx%d", c.shownWidth, c.shownHeight)),
                  wxString::Format("%dx%d", c.shownWidth, c.shownHeight));
        // No element with id "injected" and exactly one image show that the awkward name was
        // escaped and stayed inside the src attribute.
        EXPECT_EQ(WaitForScript(*m_view, "String(document.getElementById('injected'))", "null"), "null");
        EXPECT_EQ(WaitForScript(*m_view, "String(document.images.length)", "1"), "1");
    }
}

TEST_F(BookFilePreviewTest, AudioAndVideoGetAPlayerAndTheirBytesOtherFilesNothing)
{
    struct Case {
        int type;
        const char* element;
    };
    const Case cases[] = {{Resource::AudioResourceType, "audio"}, {Resource::VideoResourceType, "video"}};
    BookFilePreview preview(m_view, m_info, CoverCaps);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        const wxString path = WriteFile(wxString(c.element) + " & \"clip\".ogg", std::string(2048, 'x'));
        const BookFilePreview::Outcome outcome = preview.Show(c.type, path);
        EXPECT_FALSE(outcome.decoded);
        // 2048 bytes shows as "2.0 KB", keeping one decimal even for a whole number.
        EXPECT_EQ(outcome.info, "2.0 KB");
        EXPECT_EQ(m_info->GetLabelText(), "2.0 KB");
        const wxString script = wxString::Format(
            "var e = document.querySelector('%s'); e ? decodeURIComponent(e.src) : 'none'", c.element);
        EXPECT_EQ(WaitForScript(*m_view, script, "file://" + path), "file://" + path);
    }

    const wxString font = WriteFile("face.ttf", std::string(10, 'x'));
    // A font gets no info line at all.
    const BookFilePreview::Outcome outcome = preview.Show(Resource::FontResourceType, font);
    EXPECT_EQ(outcome.info, "");
    EXPECT_EQ(m_info->GetLabelText(), "");
}

TEST_F(BookFilePreviewTest, AFileThatDoesNotDecodeLogsNothing)
{
    const wxString broken = WriteFile("broken.png", "\x89PNG\r\n\x1a\n but then nothing of a picture");
    LogCatcher log;
    BookFilePreview preview(m_view, m_info, CoverCaps);
    EXPECT_FALSE(preview.Show(Resource::ImageResourceType, broken).decoded);
    wxImage image;
    EXPECT_FALSE(BookFilePreview::LoadImageQuietly(broken, image));
    // FlushActive pushes out any buffered log messages, so the check sees anything that Show or
    // LoadImageQuietly logged.
    wxLog::FlushActive();
    EXPECT_TRUE(log.messages.empty()) << log.messages.front();
}
