/*
 * Tests the text and file helpers of common_tool_wx. They cover cutting and replacing text between
 * markers, reading a value nested in two marker pairs from a config file, rewriting a file's text,
 * emptying a folder tree, and the fixed messages printed for delete errors. File tests work inside
 * a ScopedTempDir and read back raw bytes, so encodings and line endings are checked exactly.
 * Tests of printed messages capture stdout through gtest's internal capture.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "Util/common_tool_wx.h"
#include "support/TestSupport.h"

using TestSupport::PathExists;
using TestSupport::ReadBytes;
using TestSupport::ScopedTempDir;
using TestSupport::WriteBytes;

// Only the first navMap element is rewritten: both content src values inside it gain the Text/
// prefix, while the src after its closing tag is untouched. If nothing is replaced, or the markers
// are missing or out of order, the result is an empty string, not the input. The second case shows
// that an element in which one src already has the prefix is left entirely alone.
TEST(ReplaceInsideElement, ChangesOnlyTheFirstElementOfTheName)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"<ncx><navMap><content src=\"a.html\"/><content src=\"b.html\"/></navMap><x src=\"c.html\"/></ncx>",
         "<ncx><navMap><content src=\"Text/a.html\"/><content src=\"Text/b.html\"/></navMap><x src=\"c.html\"/></ncx>"},
        {"<navMap><content src=\"Text/a.html\"/><content src=\"b.html\"/></navMap>", ""}, // already there
        {"<navMap><content src=\"a.html\"/>", ""},                                       // no closing mark
        {"</navMap><navMap src=\"a.html\"/>", ""},                                        // closing before opening
        {"", ""},
    };
    common_tool_wx tool;
    for (const Case& c : cases) {
        EXPECT_EQ(tool.ReplaceInsideElement(c.text, "navMap", "src=\"", "src=\"Text/"), c.expected) << c.text;
    }
}

// The result is the text between the first start marker and the end marker that follows it.
// Adjacent markers, absent markers, an end before the start and empty input all give an empty
// string. The caller therefore cannot tell an empty value from a missing one.
TEST(ExtractBetween, TakesTheBytesBetweenTheFirstMarkers)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"<help>http://x</help>", "http://x"},
        {"<help></help>", ""},
        {"no markers", ""},
        {"</help><help>", ""},
        {"", ""},
    };
    common_tool_wx tool;
    for (const Case& c : cases) {
        EXPECT_EQ(tool.ExtractBetween(c.text, "<help>", "</help>"), c.expected) << c.text;
    }
}

// The outer url markers are found first, then the inner pair inside them. The value is decoded as
// UTF-8, which is why the help value is compared with FromUTF8. A leading UTF-8 byte-order mark
// does not hide an outer marker at the start of the file. An inner pair outside the outer markers
// is not found, and a missing file gives an empty string.
TEST(ReadTaggedValue, ReadsInnerValueInsideOuterMarkers)
{
    ScopedTempDir dir;
    common_tool_wx tool;
    // Every call rewrites the same file, so each check reads only the content it passes in.
    auto read = [&](const std::string& content, const char* inner, const char* innerEnd) {
        WriteBytes(dir.Join("option.cfg"), content);
        return tool.ReadTaggedValue(dir.Join("option.cfg"), "<url>", "</url>", inner, innerEnd);
    };
    const std::string options = "<cfg>\n<url><product>https://quillery.example/</product>"
                                "<help>https://quillery.example/h\xC3\xA9lp</help><update>u</update></url>\n</cfg>";
    EXPECT_EQ(read(options, "<product>", "</product>"), "https://quillery.example/");
    EXPECT_EQ(read(options, "<help>", "</help>"), wxString::FromUTF8("https://quillery.example/h\xC3\xA9lp"));
    EXPECT_EQ(read("<url><help>at start</help></url>", "<help>", "</help>"), "at start");
    EXPECT_EQ(read("\xEF\xBB\xBF<url><help>bom</help></url>", "<help>", "</help>"), "bom");
    EXPECT_EQ(read("<help>outside</help>", "<help>", "</help>"), "");
    EXPECT_EQ(tool.ReadTaggedValue(dir.Join("missing.cfg"), "<url>", "</url>", "<help>", "</help>"), "");
}

// Only the missing file gives false. A UTF-16 file in which nothing matches also returns true but
// keeps its exact bytes. Once a match is replaced, the file is decoded by its mark and written
// back as UTF-8 without a mark: the replacement bytes followed by y. In the HTML case the CRLF
// between the two lines survives the rewrite.
TEST(ReplaceInFile, RewritesAsUtf8OnlyWhenSomethingChanged)
{
    ScopedTempDir dir;
    common_tool_wx tool;
    EXPECT_FALSE(tool.ReplaceInFile(dir.Join("missing.html"), "a", "b"));

    // The string is built with explicit lengths because the embedded NUL bytes would cut a plain
    // literal short.
    const std::string utf16 = std::string("\xFF\xFE", 2) + std::string("x\0y\0", 4);
    WriteBytes(dir.Join("u16.txt"), utf16);
    EXPECT_TRUE(tool.ReplaceInFile(dir.Join("u16.txt"), "absent", "b"));
    EXPECT_EQ(ReadBytes(dir.Join("u16.txt")), utf16);
    EXPECT_TRUE(tool.ReplaceInFile(dir.Join("u16.txt"), "x", "\xC3\xA9"));
    EXPECT_EQ(ReadBytes(dir.Join("u16.txt")), "\xC3\xA9y");

    WriteBytes(dir.Join("page.html"), "<img src=\"file:///a\"/>\r\n<img src=\"file:///b\"/>");
    EXPECT_TRUE(tool.ReplaceInFile(dir.Join("page.html"), "file:///", "../"));
    EXPECT_EQ(ReadBytes(dir.Join("page.html")), "<img src=\"../a\"/>\r\n<img src=\"../b\"/>");
}

TEST(DeleteFolderContents, EmptiesNestedFoldersAndKeepsTheFolder)
{
    ScopedTempDir dir;
    wxString scratchpad = dir.Join("scratchpad");
    WriteBytes(scratchpad + "/a/OEBPS/Text/ch1.xhtml", "c");
    WriteBytes(scratchpad + "/a/.hidden", "h");
    WriteBytes(scratchpad + "/b.txt", "b");
    WriteBytes(scratchpad + "/c/d/e/f/g.txt", "g");

    for (const char* suffix : {"/*", "\\*", ""}) {
        WriteBytes(scratchpad + "/again.txt", "x");
        common_tool_wx().DeleteFolderContents(scratchpad + suffix);
        EXPECT_TRUE(PathExists(scratchpad)) << suffix;
        EXPECT_FALSE(PathExists(scratchpad + "/again.txt")) << suffix;
    }
    EXPECT_FALSE(PathExists(scratchpad + "/a"));
    EXPECT_FALSE(PathExists(scratchpad + "/c"));
}

// Links inside the folder are removed as links. The linked folder and file outside keep their
// content, and the folder that held the file link is removed as well.
TEST(DeleteFolderContents, RemovesLinksWithoutFollowingThem)
{
    ScopedTempDir dir;
    wxString outside = dir.Join("outside");
    wxString scratchpad = dir.Join("scratchpad");
    WriteBytes(outside + "/keep.txt", "keep");
    WriteBytes(scratchpad + "/inner/file.txt", "x");
    // The links are made with POSIX symlink; ASSERT stops the test if they cannot be created,
    // before the deletion is checked.
    ASSERT_EQ(symlink(outside.utf8_str(), (scratchpad + "/link-to-folder").utf8_str()), 0);
    ASSERT_EQ(symlink((outside + "/keep.txt").utf8_str(), (scratchpad + "/inner/link-to-file").utf8_str()), 0);

    common_tool_wx().DeleteFolderContents(scratchpad + "/*");

    EXPECT_EQ(ReadBytes(outside + "/keep.txt"), "keep");
    EXPECT_FALSE(PathExists(scratchpad + "/link-to-folder"));
    EXPECT_FALSE(PathExists(scratchpad + "/inner"));
}

// A folder that does not exist is reported with the same line PrintDeleteError prints for code 2,
// and nothing else is printed.
TEST(DeleteFolderContents, MissingFolderPrintsPathInvalid)
{
    ScopedTempDir dir;
    testing::internal::CaptureStdout();
    common_tool_wx().DeleteFolderContents(dir.Join("missing") + "/*");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Path is invalid.\n");
}

// Codes 2, 13 and 41 each print one fixed line, and only 13 includes the file name. Any other
// code, such as 5, prints nothing.
TEST(PrintDeleteError, PrintsTheFixedTexts)
{
    struct Case
    {
        int error;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {2, "", "Path is invalid.\n"},
        {13, "a.txt", "a.txt had been opend by some application, can't delete.\n"},
        {41, "", "Given path is not a directory, the directory is not empty, or the directory is either the "
                 "current working directory or the root directory.\n"},
        {5, "x", ""},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        common_tool_wx().PrintDeleteError(c.error, c.name);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected) << c.error;
    }
}
