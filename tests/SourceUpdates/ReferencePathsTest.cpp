/*
 * Checks the path helpers that rewrite references after an import: normalising, percent decoding
 * and encoding, scheme detection and parent folders, then the reference rewrite built on them.
 * Most tests run a table of rows, each giving one input and the exact text expected, and stream
 * the input into the failure message so a failing row names itself. UpdatedReference takes the
 * reference as written, the referring file's old folder, its new folder and a ReferenceUpdateMap
 * keyed by old absolute paths. Its rows show which references are resolved and rewritten, which
 * stay exactly as written, and how fragments, queries and percent escapes survive.
 */
#include <gtest/gtest.h>

#include "SourceUpdates/ReferencePaths.h"
#include "support/TestSupport.h"

using namespace ReferencePaths;

namespace {

// One text-in, text-out row; expected is read as UTF-8 when compared.
struct TextCase
{
    const char* input;
    const char* expected;
};

} // namespace

TEST(ReferencePathsTest, NormaliseResolvesDotSegmentsAndRepeatedSlashes)
{
    // In the first row "." drops out and "text/.." cancels, leaving images/cover.jpg under OEBPS;
    // a trailing slash is dropped, but "/" alone stays. At the root of an absolute path ".." has
    // nowhere to go and is dropped ("/../../cover.jpg" gives "/cover.jpg"). A relative path keeps
    // any ".." that nothing cancels ("text/../../cover.jpg" gives "../cover.jpg").
    const TextCase cases[] = {
        {"/src/OEBPS/./text/../images/cover.jpg", "/src/OEBPS/images/cover.jpg"},
        {"/src/OEBPS//images///cover.jpg", "/src/OEBPS/images/cover.jpg"},
        {"/src/OEBPS/images/", "/src/OEBPS/images"},
        {"/../../cover.jpg", "/cover.jpg"},
        {"text/../../cover.jpg", "../cover.jpg"},
        {"./a/./b", "a/b"},
        {"/", "/"},
    };
    for (const TextCase& row : cases) {
        EXPECT_EQ(NormalisePath(row.input), wxString::FromUTF8(row.expected)) << row.input;
    }
}

TEST(ReferencePathsTest, DecodeTurnsUtf8EscapesIntoCharactersAndKeepsWhatDoesNotDecode)
{
    // Only a "%" followed by two hex digits, in either case, is decoded, and the decoded bytes
    // must form UTF-8. So "a%2" and the first "%" of "100%%20off.png" stay as written while the
    // "%20" after it becomes a space; "%zz%41" keeps "%zz" but decodes "%41". An escaped slash
    // "%2F" decodes to a real "/".
    const TextCase cases[] = {
        {"ch%201.html", "ch 1.html"},
        {"%C3%A9t%C3%A9.png", "été.png"},
        {"%c3%a9.png", "é.png"},
        {"a%2Fb", "a/b"},
        {"%E9t%E9.png", "%E9t%E9.png"}, // Latin-1 bytes are no UTF-8: the raw name may be real
        {"100%.png", "100%.png"},
        {"100%%20off.png", "100% off.png"},
        {"a%2", "a%2"},
        {"%zz%41", "%zzA"},
        {"plain.html", "plain.html"},
        {"", ""},
    };
    for (const TextCase& row : cases) {
        EXPECT_EQ(PercentDecode(wxString::FromUTF8(row.input)), wxString::FromUTF8(row.expected)) << row.input;
    }
}

TEST(ReferencePathsTest, EncodeWritesAUriPathThatIsSafeInAttributesAndCss)
{
    // Letters, digits, "-._~", the sub-delimiters and ":@/" pass through; anything else becomes
    // "%" and two uppercase hex digits per UTF-8 byte. "%" becomes "%25" so decoding gives the
    // name back. "#" and "?" are escaped so they are not read as a fragment or query, and quotes,
    // angle brackets and parentheses so the path can sit in an attribute or a CSS url().
    const TextCase cases[] = {
        {"../Images/cover.jpg", "../Images/cover.jpg"},
        {"../Text/ch 1.html", "../Text/ch%201.html"},
        {"../Images/été.png", "../Images/%C3%A9t%C3%A9.png"},
        {"100%.png", "100%25.png"},
        {"a#b?c.png", "a%23b%3Fc.png"},
        {"q\"<>'().png", "q%22%3C%3E%27%28%29.png"},
        {"tab\there", "tab%09here"},
        {"keep-._~!$&*+,;=:@/", "keep-._~!$&*+,;=:@/"},
        {"\xF0\x9F\x93\x96.png", "%F0%9F%93%96.png"}, // outside the BMP: four bytes
    };
    for (const TextCase& row : cases) {
        EXPECT_EQ(PercentEncodePath(wxString::FromUTF8(row.input)), wxString::FromUTF8(row.expected)) << row.input;
    }
}

TEST(ReferencePathsTest, SchemeIsLettersThenLettersDigitsPlusDotMinusThenColon)
{
    // A scheme needs a letter first, then only letters, digits, "+", "." or "-" up to the colon.
    // So a drive letter such as "C:" counts, "1a:b" and ":a" do not, and "images/a:b.png" does not
    // because a "/" comes before the colon.
    const struct
    {
        const char* value;
        bool hasScheme;
    } cases[] = {
        {"http://example.com/a.html", true},
        {"mailto:someone@example.com", true},
        {"data:image/png;base64,AAAA", true},
        {"urn:uuid:1234", true},
        {"x-my.scheme+1:thing", true},
        {"C:\\books\\a.png", true},
        {"a.html", false},
        {"images/a:b.png", false},
        {"1a:b", false},
        {":a", false},
        {"", false},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(CarriesScheme(row.value), row.hasScheme) << row.value;
    }
}

TEST(ReferencePathsTest, FolderOfIsThePathBeforeItsLastSlash)
{
    // A file at the root gives "" rather than "/", the same result as a bare name with no slash.
    EXPECT_EQ(FolderOf("/src/OEBPS/text/ch1.html"), "/src/OEBPS/text");
    EXPECT_EQ(FolderOf("/ch1.html"), "");
    EXPECT_EQ(FolderOf("ch1.html"), "");
}

// The reference is resolved where the file system would find it. Against the
// old rule (file-name search with a folder-name check) these rows changed:
// "cover.jpg", "./cover.jpg" and "../images/cover.jpg" from a chapter beside
// images/ name files that do not exist and now stay; the same values from
// a chapter inside text/ (or images/) reach the image and are rewritten.
TEST(ReferencePathsTest, ReferencesAreResolvedAgainstTheReferringFilesOldFolder)
{
    // Keys are old absolute source paths; values are new references as written from a folder one
    // level below the book root. The two pic.png files from different folders get different new
    // names, so a lookup must match the whole path, not the file name.
    const ReferenceUpdateMap updates = {
        {"/src/OEBPS/images/cover.jpg", "../Images/cover.jpg"},
        {"/src/OEBPS/chapter2.html", "../Text/chapter2.html"},
        {"/src/OEBPS/ch 1.html", "../Text/ch 1.html"},
        {"/src/OEBPS/images/été.png", "../Images/été.png"},
        {"/src/OEBPS/images/a/pic.png", "../Images/pic.png"},
        {"/src/OEBPS/images/b/pic.png", "../Images/pic_1.png"},
    };
    const wxString besideImages = "/src/OEBPS";
    const wxString inText = "/src/OEBPS/text";
    const wxString inImages = "/src/OEBPS/images";
    // Each value is resolved against folder and decoded before lookup. A hit is rewritten and
    // re-encoded: "images//cover.jpg" from /src/OEBPS reaches /src/OEBPS/images/cover.jpg, and "ch
    // 1.html" comes back as "ch%201.html". A miss keeps the value exactly. The text after the path
    // (a query, then a fragment from the first "#") is copied unchanged. Values with a scheme,
    // absolute paths, bare fragments or queries, empty values and an empty old folder are returned
    // as given.
    const struct
    {
        wxString folder;
        const char* value;
        const char* expected;
    } cases[] = {
        {besideImages, "images/cover.jpg", "../Images/cover.jpg"},
        {besideImages, "./images/cover.jpg", "../Images/cover.jpg"},
        {besideImages, "images//cover.jpg", "../Images/cover.jpg"},
        {besideImages, "cover.jpg", "cover.jpg"},                     // changed: no such file
        {besideImages, "./cover.jpg", "./cover.jpg"},                 // changed: no such file
        {besideImages, "../images/cover.jpg", "../images/cover.jpg"}, // changed: no such file
        {inText, "../images/cover.jpg", "../Images/cover.jpg"},
        {inImages, "cover.jpg", "../Images/cover.jpg"},
        {inImages, "./cover.jpg", "../Images/cover.jpg"},
        {besideImages, "other/cover.jpg", "other/cover.jpg"},
        {besideImages, "mycover.jpg", "mycover.jpg"},
        {besideImages, "IMAGES/cover.jpg", "IMAGES/cover.jpg"}, // file names are case-sensitive
        {besideImages, "images/a/pic.png", "../Images/pic.png"},
        {besideImages, "images/b/pic.png", "../Images/pic_1.png"},
        {besideImages, "chapter2.html#note4", "../Text/chapter2.html#note4"},
        {inText, "../chapter2.html#a#b", "../Text/chapter2.html#a#b"},
        {besideImages, "ch%201.html", "../Text/ch%201.html"},
        {besideImages, "ch 1.html", "../Text/ch%201.html"},
        {besideImages, "images/%C3%A9t%C3%A9.png", "../Images/%C3%A9t%C3%A9.png"},
        {besideImages, "images/été.png", "../Images/%C3%A9t%C3%A9.png"},
        {besideImages, "#note4", "#note4"},
        {besideImages, "", ""},
        {besideImages, "/src/OEBPS/images/cover.jpg", "/src/OEBPS/images/cover.jpg"},
        {besideImages, "http://example.com/images/cover.jpg", "http://example.com/images/cover.jpg"},
        {besideImages, "mailto:images/cover.jpg", "mailto:images/cover.jpg"},
        {besideImages, "data:image/png;base64,AAAA", "data:image/png;base64,AAAA"},
        {besideImages, "images/cover.jpg?v=2", "../Images/cover.jpg?v=2"}, // the query stays as written
        {besideImages, "chapter2.html?x#y", "../Text/chapter2.html?x#y"},
        {besideImages, "images/gone.jpg?v=2", "images/gone.jpg?v=2"},
        {besideImages, "?v=2", "?v=2"},
        {besideImages, "chapter2.html#what?", "../Text/chapter2.html#what?"}, // a "?" in the fragment is no query
        {wxString(), "images/cover.jpg", "images/cover.jpg"}, // no old place known
    };
    for (const auto& row : cases) {
        EXPECT_EQ(UpdatedReference(wxString::FromUTF8(row.value), row.folder, "Text", updates),
                  wxString::FromUTF8(row.expected))
            << row.folder << " | " << row.value;
    }
}

// In a container, references are URLs: "/" is the container's root and a
// ".." at the root stays there, however it is spelt; nothing above the root
// is ever named.
TEST(ReferencePathsTest, InAContainerAReferenceIsResolvedAsAUrlFromItsRoot)
{
    // Built in a lambda so the map can stay const while containerRoot, which the initialiser list
    // cannot set, is filled in.
    const ReferenceUpdateMap updates = [] {
        ReferenceUpdateMap map = {
            {"/src/OEBPS/images/cover.jpg", "../Images/cover.jpg"},
            {"/src/OEBPS/ch1.html", "../Text/ch1.html"},
            {"/src/top.css", "../Styles/top.css"},
        };
        map.containerRoot = "/src";
        return map;
    }();
    // From /src/OEBPS/text, "../../../../OEBPS/images/cover.jpg" climbs to /src and the extra ".."
    // stop there, reaching /src/OEBPS/images/cover.jpg. A leading "/" starts at /src, so
    // "/src/OEBPS/images/cover.jpg" names /src/src/OEBPS/images/cover.jpg and is not found. /srcx
    // only shares a prefix with the root and lies outside it, while "../src/top.css" from /other
    // resolves as a plain path to /src/top.css.
    const struct
    {
        const char* oldFolder;
        const char* value;
        const char* expected;
    } cases[] = {
        {"/src/OEBPS/text", "/OEBPS/images/cover.jpg", "../Images/cover.jpg"},
        {"/src/OEBPS/text", "/OEBPS/ch1.html#n?x", "../Text/ch1.html#n?x"},
        {"/src/OEBPS/text", "/OEBPS/./images//cover.jpg?v=1", "../Images/cover.jpg?v=1"},
        {"/src/OEBPS/text", "../../OEBPS/images/cover.jpg", "../Images/cover.jpg"},
        {"/src/OEBPS/text", "../../../../OEBPS/images/cover.jpg", "../Images/cover.jpg"},
        {"/src/OEBPS", "../ch1.html", "../ch1.html"}, // no such file at the root
        {"/src/OEBPS", "../OEBPS/ch1.html", "../Text/ch1.html"},
        {"/src/OEBPS", "/top.css", "../Styles/top.css"},
        {"/src", "../../top.css", "../Styles/top.css"},
        {"/src", "OEBPS/ch1.html", "../Text/ch1.html"},
        {"/src/OEBPS/text", "/images/cover.jpg", "/images/cover.jpg"},                     // no such file
        {"/src/OEBPS/text", "/src/OEBPS/images/cover.jpg", "/src/OEBPS/images/cover.jpg"}, // no such file
        {"/src/OEBPS/text", "../../../../etc/passwd", "../../../../etc/passwd"},
        {"/src/OEBPS/text", "/", "/"},
        // Outside the root the references are plain paths again.
        {"/srcx/OEBPS", "/OEBPS/ch1.html", "/OEBPS/ch1.html"},
        {"/other", "../src/top.css", "../Styles/top.css"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(UpdatedReference(row.value, row.oldFolder, "Text", updates), row.expected)
            << row.oldFolder << " | " << row.value;
    }
}

// One map says where each file went; every referring file, wherever it lies
// now, gets the path from its own new folder.
TEST(ReferencePathsTest, TheNewReferenceIsWrittenFromTheReferringFilesNewFolder)
{
    // The third argument is the referring file's new folder below the book root, and the rewritten
    // reference starts from it.
    const ReferenceUpdateMap updates = {
        {"/src/OEBPS/images/cover.jpg", "../Images/cover.jpg"},
        {"/src/OEBPS/fonts/serif.woff", "../Misc/serif.woff"},
        {"/src/OEBPS/ch 1.html", "../Text/ch 1.html"},
    };
    // With new folder "" the leading "../" goes ("Images/cover.jpg"), while "Misc/deeper" is two
    // levels down and needs "../../Images/cover.jpg". The old folder only decides what the value
    // names: "../fonts/serif.woff" from /src/OEBPS/package reaches /src/OEBPS/fonts/serif.woff.
    const struct
    {
        const char* oldFolder;
        const char* newFolder;
        const char* value;
        const char* expected;
    } cases[] = {
        {"/src/OEBPS/text", "Text", "../images/cover.jpg", "../Images/cover.jpg"},
        {"/src/OEBPS/styles", "Styles", "../fonts/serif.woff", "../Misc/serif.woff"},
        {"/src/OEBPS/images", "Images", "cover.jpg#x", "../Images/cover.jpg#x"},
        {"/src/OEBPS", "", "images/cover.jpg", "Images/cover.jpg"},
        {"/src/OEBPS", "", "ch%201.html#n", "Text/ch%201.html#n"},
        {"/src/OEBPS/package", "", "../fonts/serif.woff", "Misc/serif.woff"},
        {"/src/OEBPS", "Misc/deeper", "images/cover.jpg", "../../Images/cover.jpg"},
        {"/src/OEBPS", "", "images/gone.jpg", "images/gone.jpg"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(UpdatedReference(row.value, row.oldFolder, row.newFolder, updates), row.expected)
            << row.oldFolder << " -> " << row.newFolder << " | " << row.value;
    }
}
