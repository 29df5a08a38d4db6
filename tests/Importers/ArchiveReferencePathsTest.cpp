/*
 * Checks ArchivePaths against tables of expected results. ResolveReference joins a reference to
 * the extraction root and a folder inside it, reading the reference as a URL: a leading slash
 * starts at the root, and any ".." past the root is dropped. ReferenceBetween gives the relative
 * reference from one folder to an archive path.
 */
#include <gtest/gtest.h>

#include "Importers/ArchivePaths.h"

// A reference read as a URL inside the container never leads outside it.
TEST(ArchiveReferencePaths, AReferenceResolvesAsAUrlThatStopsAtTheContainersRoot)
{
    const wxString root = "/tmp/extract";
    const struct
    {
        const char* folder;
        const char* reference;
        const char* resolved;
    } rows[] = {
        {"EPUB", "content_001.xhtml", "/tmp/extract/EPUB/content_001.xhtml"},
        {"EPUB", "/EPUB/content_001.xhtml", "/tmp/extract/EPUB/content_001.xhtml"}, // from the root
        {"EPUB", "../../EPUB/x.xhtml", "/tmp/extract/EPUB/x.xhtml"},               // ".." stops at the root
        {"EPUB", "../../../../../../etc/passwd", "/tmp/extract/etc/passwd"},
        {"", "/etc/hostname", "/tmp/extract/etc/hostname"},
        {"a/b", "./c/../d.png", "/tmp/extract/a/b/d.png"},
        {"a", "b//c.png", "/tmp/extract/a/b/c.png"},
        {"EPUB", "..", ""}, // the root itself is no file
        {"EPUB", "", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ArchivePaths::ResolveReference(root, row.folder, row.reference), row.resolved)
            << row.folder << " " << row.reference;
    }
    // A reference holding an embedded NUL must resolve to an empty path. It is built from wxString
    // parts because a char literal would end at the NUL.
    EXPECT_EQ(ArchivePaths::ResolveReference(root, "EPUB", wxString("a") + wxUniChar(0) + "b"), "");
}

// Each row climbs one ".." for every folder of fromFolder past the shared prefix. From "EPUB/text"
// to "EPUB/images/a.png" the shared prefix is "EPUB", so the result is one ".." and then
// "images/a.png".
TEST(ArchiveReferencePaths, TheReferenceBetweenTwoFilesClimbsOnlyOutOfTheFoldersTheyDoNotShare)
{
    const struct
    {
        const char* fromFolder;
        const char* path;
        const char* reference;
    } rows[] = {
        {"EPUB", "EPUB/content_001.xhtml", "content_001.xhtml"},
        {"EPUB", "EPUB/text/a.xhtml", "text/a.xhtml"},
        {"EPUB/text", "EPUB/images/a.png", "../images/a.png"},
        {"OPS", "a.xhtml", "../a.xhtml"},
        {"", "EPUB/a.xhtml", "EPUB/a.xhtml"},
        {"EPUB/EPUB", "EPUB/a.xhtml", "../a.xhtml"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ArchivePaths::ReferenceBetween(row.fromFolder, row.path), row.reference)
            << row.fromFolder << " " << row.path;
    }
}
