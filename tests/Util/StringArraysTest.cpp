/*
 * Tests the StringArrays helpers on wxArrayString: whole-entry and substring matching with or
 * without case, counting that removes what it counts, appending, and replacing text in a copy.
 */
#include <gtest/gtest.h>

#include "Util/StringArrays.h"

namespace {
// Builds an array from literals in the order given, so results can be compared with ==.
wxArrayString Array(std::initializer_list<const char*> entries)
{
    wxArrayString array;
    for (const char* entry : entries) {
        array.Add(entry);
    }
    return array;
}
} // namespace

// Only whole entries match, so "Tit" is not found. A true third argument makes the comparison
// case-sensitive.
TEST(StringArrays, ContainsComparesWithOrWithoutCase)
{
    wxArrayString array = Array({"Title", "Creator"});
    EXPECT_TRUE(ArrayContains(array, "Title", true));
    EXPECT_FALSE(ArrayContains(array, "title", true));
    EXPECT_TRUE(ArrayContains(array, "title", false));
    EXPECT_FALSE(ArrayContains(array, "Tit", false));
}

// Entries that contain the text are kept in their original order. Case-sensitive, "title" matches
// "Subtitle" but not "Title".
TEST(StringArrays, CollectMatchingKeepsOrder)
{
    wxArrayString array = Array({"Title", "Subtitle", "Creator"});
    EXPECT_EQ(CollectMatching(array, "title", false), Array({"Title", "Subtitle"}));
    EXPECT_EQ(CollectMatching(array, "title", true), Array({"Subtitle"}));
}

// Both functions remove what they count. CountDuplicates keeps the first of each value and
// compares with case: {x,y,x,x,X} loses two x entries and becomes {x,y,X}.
TEST(StringArrays, CountMatchingAndDuplicatesRemoveWhatTheyCount)
{
    wxArrayString matching = Array({"a", "a", "b", "a"});
    EXPECT_EQ(CountMatching(matching, "a"), 3);
    EXPECT_EQ(matching, Array({"b"}));

    wxArrayString repeats = Array({"x", "y", "x", "x", "X"});
    EXPECT_EQ(CountDuplicates(repeats), 2);
    EXPECT_EQ(repeats, Array({"x", "y", "X"}));
}

// ReplaceInAll returns a copy in which every occurrence is replaced, so "Text/Text/b.html" becomes
// "b.html". The source array is left as it was.
TEST(StringArrays, AppendAndReplaceInAll)
{
    wxArrayString target = Array({"a"});
    AppendAll(target, Array({"b", "c"}));
    EXPECT_EQ(target, Array({"a", "b", "c"}));

    wxArrayString source = Array({"Text/a.html", "Text/Text/b.html", "c"});
    EXPECT_EQ(ReplaceInAll(source, "Text/", ""), Array({"a.html", "b.html", "c"}));
    EXPECT_EQ(source[0], "Text/a.html");
}
