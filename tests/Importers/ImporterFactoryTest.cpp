/*
 * Checks that ImporterFactory chooses an importer from a path's last extension, ignoring letter
 * case, and returns null for any other path. It also checks that one factory hands back the same
 * importer object for two paths of the same kind.
 */
#include <gtest/gtest.h>

#include "Importers/ImportEpub.h"
#include "Importers/ImportHtml.h"
#include "Importers/ImporterFactory.h"

TEST(ImporterFactory, TheExtensionPicksTheImporterAndEachIsMadeOnce)
{
    struct Case
    {
        const char* path;
        bool epub;
    };
    // Only the last extension counts: "a.epub.txt" and a bare "epub" get no importer, while
    // "A.EPUB" and "a.ePub" still match.
    const Case cases[] = {
        {"/books/a.epub", true}, {"/books/A.EPUB", true},      {"/books/a.ePub", true}, {"/books/a.zip", false},
        {"/books/epub", false},  {"/books/a.epub.txt", false}, {"/books/a", false},
    };
    for (const Case& c : cases) {
        ImporterFactory factory;
        Importer* importer = factory.ImporterForPath(c.path);
        EXPECT_EQ(dynamic_cast<ImportEpub*>(importer) != nullptr, c.epub) << c.path;
        if (!c.epub) {
            EXPECT_EQ(importer, nullptr) << c.path;
        }
    }

    ImporterFactory factory;
    // A single factory is reused here, so the equal pointers show it keeps its importer instead of
    // making a new one for each call.
    Importer* first = factory.ImporterForPath("/books/one.epub");
    EXPECT_EQ(factory.ImporterForPath("/books/two.EPUB"), first);

    for (const char* page : {"/books/a.html", "/books/a.HTM", "/books/a.xhtml"}) {
        ImporterFactory pages;
        EXPECT_NE(dynamic_cast<ImportHtml*>(pages.ImporterForPath(page)), nullptr) << page;
    }
}
