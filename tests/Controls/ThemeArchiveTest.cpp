/*
 * Checks the built theme archive. It must exist at GetThemeArchivePath, and every listed entry
 * must load through LoadThemeBitmap as a valid PNG bitmap. Entries are grouped by the window that
 * uses them. An image a window loads that is missing from the list goes unchecked, so a wrong
 * entry name would only show when the window runs.
 */
#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/filename.h>

#include "Controls/ThemeBitmap.h"

// Every window image that the program asks the built theme archive for.
TEST(ThemeArchive, EveryWindowImageLoads)
{
    // Entry names inside the archive, written with forward slashes.
    static const char* const paths[] = {
        // main frame, File button
        "image/application/application.png",
        "image/filemenu/button-normal.png",
        "image/filemenu/button-current.png",
        "image/filemenu/button-pressed.png",
        // ribbon, Home page
        "image/ribbonbar/new.png",
        "image/ribbonbar/open.png",
        "image/ribbonbar/save.png",
        "image/ribbonbar/undo.png",
        "image/ribbonbar/redo.png",
        "image/ribbonbar/paste.png",
        "image/ribbonbar/cut.png",
        "image/ribbonbar/copy.png",
        "image/ribbonbar/font.png",
        "image/ribbonbar/fontcolor.png",
        "image/ribbonbar/fontbackcolor.png",
        "image/ribbonbar/bgColor.png",
        "image/ribbonbar/bold.png",
        "image/ribbonbar/italic.png",
        "image/ribbonbar/underline.png",
        "image/ribbonbar/strikethrough.png",
        "image/ribbonbar/clear-font-format.png",
        "image/ribbonbar/h1.png",
        "image/ribbonbar/h2.png",
        "image/ribbonbar/h3.png",
        "image/ribbonbar/h4.png",
        "image/ribbonbar/h5.png",
        "image/ribbonbar/h6.png",
        "image/ribbonbar/bullets.png",
        "image/ribbonbar/numbering.png",
        "image/ribbonbar/increase-indent.png",
        "image/ribbonbar/decrease-indent.png",
        "image/ribbonbar/align-left.png",
        "image/ribbonbar/align-center.png",
        "image/ribbonbar/align-right.png",
        "image/ribbonbar/hr.png",
        "image/ribbonbar/cover.png",
        "image/ribbonbar/info.png",
        "image/ribbonbar/contents.png",
        "image/ribbonbar/show_left.png",
        "image/ribbonbar/show_right.png",
        "image/ribbonbar/epub_check.png",
        // ribbon, Insert and Help pages
        "image/ribbonbar/blank-html.png",
        "image/ribbonbar/exist-html.png",
        "image/ribbonbar/insert-image.png",
        "image/ribbonbar/insert-hyperlink.png",
        "image/register/about.png",
        "image/register/help.png",
        // About box
        "image/base/background.png",
        "image/base/close-normal.png",
        "image/base/close-current.png",
        "image/base/close-pressed.png",
        "image/about/ok-normal.png",
        "image/about/ok-current.png",
        "image/about/ok-pressed.png",
    };

    // ASSERT stops the test when the archive is absent, instead of reporting every entry as a
    // separate failure.
    ASSERT_TRUE(wxFileName::FileExists(GetThemeArchivePath()))
        << "no theme archive at " << GetThemeArchivePath().utf8_string();
    for (const char* path : paths) {
        wxBitmap bitmap = LoadThemeBitmap(path, wxBITMAP_TYPE_PNG);
        // EXPECT keeps going, so a single run lists every entry that fails to load, each tagged
        // with its path.
        EXPECT_TRUE(bitmap.IsOk()) << path;
    }
}
