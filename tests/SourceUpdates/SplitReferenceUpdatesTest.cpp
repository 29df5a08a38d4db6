/*
 * Checks SplitReferenceUpdates, which takes one map from old full paths to new relative references
 * and returns three maps: html, css and xml. The table shows the sorting by file-name extension,
 * matched in any letter case: fonts go into css only, style sheets and images go into both html
 * and css, and other files go into html only. Every entry also goes into xml, with one leading
 * "../" removed. The tests check that the input map is left as it was and that empty input gives
 * three empty maps.
 */
#include <gtest/gtest.h>

#include "SourceUpdates/ReferenceUpdates.h"
#include "support/TestSupport.h"

TEST(SplitReferenceUpdatesTest, EachKindOfFileGoesIntoItsMaps)
{
    // One row: the old path, the new reference, whether the key is expected in html and in css,
    // and the value expected in xml.
    const struct
    {
        const char* key;
        const char* value;
        bool inHtml;
        bool inCss;
        const char* xmlValue;
    } cases[] = {
        {"/s/OEBPS/fonts/a.ttf", "../Fonts/a.ttf", false, true, "Fonts/a.ttf"},
        {"/s/OEBPS/fonts/b.OTF", "../Fonts/b.OTF", false, true, "Fonts/b.OTF"},
        {"/s/OEBPS/fonts/c.ttc", "../Fonts/c.ttc", false, true, "Fonts/c.ttc"},
        {"/s/OEBPS/style.css", "../Styles/style.css", true, true, "Styles/style.css"},
        {"/s/OEBPS/more.CSS", "../Styles/more.CSS", true, true, "Styles/more.CSS"},
        {"/s/OEBPS/images/c.JPG", "../Images/c.JPG", true, true, "Images/c.JPG"},
        {"/s/OEBPS/images/d.gif", "../Images/d.gif", true, true, "Images/d.gif"},
        {"/s/OEBPS/images/e.svg", "../Images/e.svg", true, true, "Images/e.svg"},
        {"/s/OEBPS/ch1.xhtml", "../Text/ch1.xhtml", true, false, "Text/ch1.xhtml"},
        {"/s/OEBPS/audio/a.mp3", "../Audio/a.mp3", true, false, "Audio/a.mp3"},
        // The extension is that of the file name, not of a dotted folder.
        {"/s/OEBPS/v1.ttf/notes", "../Misc/notes", true, false, "Misc/notes"},
        // Only one leading "../" comes off for the XML map.
        {"/s/OEBPS/odd.txt", "../../Misc/odd.txt", true, false, "../Misc/odd.txt"},
        {"/s/OEBPS/plain.txt", "Misc/plain.txt", true, false, "Misc/plain.txt"},
    };
    ReferenceUpdateMap updates;
    for (const auto& row : cases) {
        updates[row.key] = row.value;
    }
    // A copy is kept so the check after the split can show the argument was not changed.
    const ReferenceUpdateMap before = updates;

    const ReferenceUpdateMaps maps = SplitReferenceUpdates(updates);

    EXPECT_EQ(updates, before);
    // Equal sizes, together with the per-row presence checks below, mean xml holds every key and
    // nothing else.
    EXPECT_EQ(maps.xml.size(), updates.size());
    for (const auto& row : cases) {
        // Presence in each map is compared both ways, so an entry wrongly added or wrongly left
        // out fails the row.
        EXPECT_EQ(maps.html.count(row.key) == 1, row.inHtml) << row.key;
        EXPECT_EQ(maps.css.count(row.key) == 1, row.inCss) << row.key;
        if (row.inHtml) {
            EXPECT_EQ(maps.html.at(row.key), row.value) << row.key;
        }
        if (row.inCss) {
            EXPECT_EQ(maps.css.at(row.key), row.value) << row.key;
        }
        // ASSERT stops this test here, so at() below is never called for a missing key.
        ASSERT_EQ(maps.xml.count(row.key), 1u) << row.key;
        EXPECT_EQ(maps.xml.at(row.key), row.xmlValue) << row.key;
    }
}

TEST(SplitReferenceUpdatesTest, AnEmptyMapGivesThreeEmptyMaps)
{
    // A default-constructed map is the empty input.
    const ReferenceUpdateMaps maps = SplitReferenceUpdates(ReferenceUpdateMap());
    EXPECT_TRUE(maps.html.empty());
    EXPECT_TRUE(maps.css.empty());
    EXPECT_TRUE(maps.xml.empty());
}
