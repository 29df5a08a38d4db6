/*
 * Tests the theme bitmap helpers against a small archive built on the fly. MakePng encodes a 4x4
 * red-and-blue image to PNG bytes in memory, and MakeArchive writes those bytes as a single zip
 * entry. LoadBitmapFromArchive must return a valid bitmap for that entry and a null one for a
 * missing entry or a missing archive. The theme loaders must return null for an unknown path, and
 * CropBitmap's output is checked by its size and corner pixels.
 */
#include <gtest/gtest.h>
#include <memory>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/rawbmp.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "Controls/ThemeBitmap.h"
#include "support/TestSupport.h"

namespace {
// A 4x4 PNG: red left half, blue right half.
std::string MakePng()
{
    wxImage image(4, 4);
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            // Columns 0 and 1 are pure red; columns 2 and 3 are pure blue.
            image.SetRGB(x, y, x < 2 ? 255 : 0, 0, x < 2 ? 0 : 255);
        }
    }
    wxMemoryOutputStream out;
    image.SaveFile(out, wxBITMAP_TYPE_PNG);
    // The string is sized to the stream's length first, so CopyTo fills the whole buffer.
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(&bytes[0], bytes.size());
    return bytes;
}

void MakeArchive(const wxString& path, const wxString& entry, const std::string& bytes)
{
    wxFFileOutputStream file(path);
    wxZipOutputStream zip(file);
    zip.PutNextEntry(entry);
    zip.Write(bytes.data(), bytes.size());
    // Close writes the zip's central directory; without it the file would not be a readable
    // archive.
    zip.Close();
}
} // namespace

TEST(ThemeBitmap, LoadsAnImageFromTheArchive)
{
    TestSupport::ScopedTempDir dir;
    wxString archive = dir.Join("default.zip");
    MakeArchive(archive, "image/ribbonbar/new.png", MakePng());

    wxBitmap bitmap = LoadBitmapFromArchive(archive, "image/ribbonbar/new.png", wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(bitmap.IsOk());
    EXPECT_EQ(bitmap.GetWidth(), 4);
    EXPECT_EQ(bitmap.GetHeight(), 4);

    EXPECT_FALSE(LoadBitmapFromArchive(archive, "image/ribbonbar/missing.png", wxBITMAP_TYPE_PNG).IsOk());
    EXPECT_FALSE(LoadBitmapFromArchive(dir.Join("none.zip"), "image/ribbonbar/new.png", wxBITMAP_TYPE_PNG).IsOk());
}

TEST(ThemeBitmap, MissingThemeEntryGivesNullBitmap)
{
    EXPECT_TRUE(GetThemeArchivePath().EndsWith("/Themes/default.zip"));
    EXPECT_FALSE(LoadThemeBitmap("image/no-such-folder/no-such.png", wxBITMAP_TYPE_PNG).IsOk());
    EXPECT_EQ(LoadThemeBitmapPtr("image/no-such-folder/no-such.png", wxBITMAP_TYPE_PNG), nullptr);
}

TEST(ThemeBitmap, CropTakesTheRectangleAtTheCorner)
{
    wxImage source(4, 4);
    std::string png = MakePng();
    wxMemoryInputStream pngStream(png.data(), png.size());
    ASSERT_TRUE(source.LoadFile(pngStream, wxBITMAP_TYPE_PNG));

    // Crop at (1, 1), 2 wide and 3 high. Result column 0 is source column 1, which is red, and
    // result (1, 2) is source (2, 3), which is blue, so both sides of the colour split are
    // checked.
    std::unique_ptr<wxBitmap> cropped(CropBitmap(wxBitmap(source), 1, 1, 2, 3));
    ASSERT_TRUE(cropped && cropped->IsOk());
    EXPECT_EQ(cropped->GetWidth(), 2);
    EXPECT_EQ(cropped->GetHeight(), 3);
    wxImage result = cropped->ConvertToImage();
    EXPECT_EQ(result.GetRed(0, 0), 255);
    EXPECT_EQ(result.GetBlue(0, 0), 0);
    EXPECT_EQ(result.GetRed(1, 2), 0);
    EXPECT_EQ(result.GetBlue(1, 2), 255);
}
