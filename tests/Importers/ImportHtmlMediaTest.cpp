/*
 * Imports one HTML page whose img srcset, picture source, video poster, video and track sources
 * and audio source all point into a media folder. It then checks two things: every referenced file
 * became a book resource, and each reference in the page was rewritten to the book's folder for
 * that kind of file. The files hold only placeholder bytes, so the test covers copying and
 * rewriting, not the media themselves.
 */
#include <gtest/gtest.h>

#include "BookModel/FolderKeeper.h"
#include "Importers/ImportHtml.h"
#include "ResourceObjects/HTMLResource.h"
#include "support/TestSupport.h"

using TestSupport::ScopedTempDir;
using TestSupport::WriteBytes;

TEST(ImportHtmlMedia, APagesPictureSourcesPostersAndTracksAreCopiedAndFollowed)
{
    ScopedTempDir dir;
    const char* const files[] = {"media/narrow.png", "media/wide.png", "media/huge.png", "media/poster.png",
                                 "media/clip.mp4",   "media/clip.vtt", "media/sound.mp3"};
    for (const char* file : files) {
        WriteBytes(dir.Join(file), "bytes");
    }
    WriteBytes(dir.Join("page.html"),
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>"
               "<title>t</title></head><body>"
               "<p><img src=\"media/narrow.png\" srcset=\"media/narrow.png 1x, media/wide.png 2x\" alt=\"\"/></p>"
               "<picture><source srcset=\"media/huge.png\"/><img src=\"media/narrow.png\" alt=\"\"/></picture>"
               "<video poster=\"media/poster.png\"><source src=\"media/clip.mp4\" type=\"video/mp4\"/>"
               "<track kind=\"captions\" src=\"media/clip.vtt\"/></video>"
               "<audio><source src=\"media/sound.mp3\" type=\"audio/mpeg\"/></audio></body></html>");

    ImportHtml importer(dir.Join("page.html"));
    BookPtr book = importer.LoadBook();
    ASSERT_TRUE(book);
    // The message indexes Warnings()[0], but it is only built when the expectation fails, so the
    // list is never empty there.
    EXPECT_TRUE(importer.Warnings().empty()) << importer.Warnings()[0];
    const FolderKeeper& keeper = book->GetFolderKeeper();
    for (const char* file : files) {
        const wxString name = wxString(file).AfterLast('/');
        // Files are looked up by name alone, so where each one landed is checked only through the
        // rewritten references below.
        EXPECT_NE(keeper.FindResourceByFilename(name), nullptr) << name;
    }
    const wxString text = static_cast<HTMLResource*>(keeper.FindResourceByFilename("page.html"))->GetText();
    // Images go to ../Images, the mp4 to ../Video and the mp3 to ../Audio. A srcset list keeps its
    // 1x and 2x descriptors.
    for (const char* written : {"srcset=\"../Images/narrow.png 1x, ../Images/wide.png 2x\"",
                                "srcset=\"../Images/huge.png\"", "poster=\"../Images/poster.png\"",
                                "src=\"../Video/clip.mp4\"", "src=\"../Audio/sound.mp3\""}) {
        EXPECT_TRUE(text.Contains(written)) << written << " in\n" << text;
    }
    // A reference left behind would start with media/, either right after a quote or after a space
    // inside a srcset list.
    EXPECT_FALSE(text.Contains("\"media/") || text.Contains(" media/")) << "an old place is left in\n" << text;
}
