/*
 * Tests for the text-file helpers, each run against files in a fresh ScopedTempDir: reading UTF-8
 * with line endings normalised, writing UTF-8, renaming, deleting and listing files recursively.
 * Each test writes exact bytes with WriteBytes and checks exact bytes or text back, so every
 * expectation pins the precise output.
 */
#include <gtest/gtest.h>

#include "Util/TextFiles.h"
#include "support/TestSupport.h"

using TestSupport::ReadBytes;
using TestSupport::ScopedTempDir;
using TestSupport::WriteBytes;

TEST(ReadUtf8TextFile, EndsEveryLineWithOneLineFeed)
{
    struct Case
    {
        std::string bytes;
        wxString expected;
    };
    // Each row shows a rule: CRLF and lone CR both become LF, a final LF is added only when
    // missing, empty input stays empty, and a leading byte-order mark is kept as the character
    // U+FEFF rather than dropped.
    const Case cases[] = {
        {"a\r\nb", "a\nb\n"},
        {"\n\n", "\n\n"},
        {"", ""},
        {"a\rb\r", "a\nb\n"},
        {"one\n\nthree\n", "one\n\nthree\n"},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", wxString::FromUTF8("caf\xC3\xA9 \xF0\x9F\x98\x80\n")},
        {"\xEF\xBB\xBFx", wxString(wxUniChar(0xFEFF)) + "x\n"},
    };
    ScopedTempDir dir;
    for (const Case& c : cases) {
        WriteBytes(dir.Join("f.txt"), c.bytes);
        EXPECT_EQ(ReadUtf8TextFile(dir.Join("f.txt")), c.expected) << c.bytes;
        // LoadUtf8TextLines must give exactly the same text as ReadUtf8TextFile for every row.
        EXPECT_EQ(LoadUtf8TextLines(dir.Join("f.txt")), c.expected) << c.bytes;
    }
}

TEST(ReadUtf8TextFile, KeepsTextAroundBytesThatAreNotUtf8)
{
    ScopedTempDir dir;
    // The byte after "caf" is not valid UTF-8; only the text on either side of it is pinned, not
    // what that byte becomes.
    WriteBytes(dir.Join("latin1.css"), "p { content: \"caf\xE9\"; }\nbody {}\n");
    wxString text = ReadUtf8TextFile(dir.Join("latin1.css"));
    EXPECT_TRUE(text.StartsWith("p { content: \"caf")) << text;
    EXPECT_TRUE(text.EndsWith("body {}\n")) << text;
}

TEST(ReadUtf8TextFile, MissingFileGivesEmptyText)
{
    ScopedTempDir dir;
    EXPECT_EQ(ReadUtf8TextFile(dir.Join("missing.txt")), "");
}

TEST(WriteUtf8TextFile, WritesUtf8WithoutByteOrderMark)
{
    ScopedTempDir dir;
    EXPECT_TRUE(WriteUtf8TextFile(wxString::FromUTF8("x\n\xC3\xA9\xF0\x9F\x98\x80"), dir.Join("out.txt")));
    EXPECT_EQ(ReadBytes(dir.Join("out.txt")), "x\n\xC3\xA9\xF0\x9F\x98\x80");
    // A shorter second write must leave only "short", so an existing file is truncated rather than
    // partly overwritten.
    WriteUtf8TextFile("short", dir.Join("out.txt"));
    EXPECT_EQ(ReadBytes(dir.Join("out.txt")), "short");
    EXPECT_FALSE(WriteUtf8TextFile("x", dir.Join("no/such/folder/out.txt")));
}

TEST(RenameFilePath, ReportsFailureAsTrueAndNeverReplacesAFile)
{
    ScopedTempDir dir;
    WriteBytes(dir.Join("a.txt"), "A");
    WriteBytes(dir.Join("b.txt"), "B");

    // Renaming onto an existing file returns true and leaves both files as they were; only a
    // rename that happens returns false.
    EXPECT_TRUE(RenameFilePath(dir.Join("a.txt"), dir.Join("b.txt")));
    EXPECT_EQ(ReadBytes(dir.Join("a.txt")), "A");
    EXPECT_EQ(ReadBytes(dir.Join("b.txt")), "B");

    EXPECT_FALSE(RenameFilePath(dir.Join("a.txt"), dir.Join("c.txt")));
    EXPECT_FALSE(TestSupport::PathExists(dir.Join("a.txt")));
    EXPECT_EQ(ReadBytes(dir.Join("c.txt")), "A");

    // A missing source also returns true.
    EXPECT_TRUE(RenameFilePath(dir.Join("missing.txt"), dir.Join("d.txt")));
}

TEST(DeleteFileIfExists, RemovesOnlyExistingFiles)
{
    ScopedTempDir dir;
    WriteBytes(dir.Join("a.txt"), "A");
    EXPECT_TRUE(DeleteFileIfExists(dir.Join("a.txt")));
    EXPECT_FALSE(TestSupport::PathExists(dir.Join("a.txt")));
    EXPECT_FALSE(DeleteFileIfExists(dir.Join("a.txt")));
}

TEST(ListFilesRecursive, ListsRealNamesOfEveryFile)
{
    ScopedTempDir dir;
    WriteBytes(dir.Join("Images/a%20b.png"), "png");
    WriteBytes(dir.Join(".hidden"), "h");
    WriteBytes(dir.Join("Text/deep/ch1.xhtml"), "c");

    // The ".." in the input path must not appear in the results, a literal "%20" in a name stays
    // unencoded, and dot-files are listed too.
    wxArrayString files = ListFilesRecursive(dir.Path() + "/Text/..");
    files.Sort();
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0], dir.Join(".hidden"));
    EXPECT_EQ(files[1], dir.Join("Images/a%20b.png"));
    EXPECT_EQ(files[2], dir.Join("Text/deep/ch1.xhtml"));
}
