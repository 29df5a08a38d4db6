#include <gtest/gtest.h>

#include "Importers/ArchivePaths.h"
#include "Importers/FontDeobfuscator.h"
#include "Importers/Sha1Digest.h"
#include "Importers/ZipEntryName.h"
#include "support/TestSupport.h"

namespace {

std::string Hex(const unsigned char* bytes, size_t count)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < count; ++i) {
        // Each byte becomes two lowercase digits, high nibble first: 0xA9 gives "a9".
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 0xF];
    }
    return hex;
}

} // namespace

TEST(ImportArchivePaths, NamesThatLeaveTheFolderAreRefusedAndOthersNormalised)
{
    struct Case
    {
        const char* path;
        bool inside;
        const char* normalised;
    };
    // "." segments and doubled slashes vanish, and ".." cancels the segment before it. A path is
    // refused when it climbs above the root, is absolute or empty, or reduces to the folder
    // itself. For example, "a/b/../../.." drops b, then a, and the last ".." has nothing left to
    // cancel.
    const Case cases[] = {
        {"OEBPS/content.opf", true, "OEBPS/content.opf"},
        {"./OEBPS//Text/./ch1.html", true, "OEBPS/Text/ch1.html"},
        {"OEBPS/Text/../Images/a.png", true, "OEBPS/Images/a.png"},
        {"a\\..\\..\\x", true, "a\\..\\..\\x"}, // a backslash is part of a name here
        {"../x", false, ""},
        {"/etc/x", false, ""},
        {"a/../../x", false, ""},
        {"a/b/../../..", false, ""},
        {"..", false, ""},
        {"a/..", false, ""}, // the folder itself is no file
        {"", false, ""},
    };
    for (const Case& c : cases) {
        wxString normalised;
        EXPECT_EQ(ArchivePaths::NormaliseRelative(c.path, &normalised), c.inside) << c.path;
        // `normalised` is compared only for accepted paths; for refused ones its contents are not
        // checked.
        if (c.inside) {
            EXPECT_EQ(normalised, wxString::FromUTF8(c.normalised)) << c.path;
        }
    }
    wxString normalised;
    // A path holding a NUL character is refused even though none of its segments leaves the
    // folder.
    EXPECT_FALSE(ArchivePaths::NormaliseRelative(wxString("a") + wxUniChar(0) + "b", &normalised));
}

TEST(ImportArchivePaths, ReferencesResolveAgainstTheirFolderAndStayInside)
{
    const wxString root = "/tmp/extract";
    // The reference is joined to root and base folder and then normalised. "../images/a.png" from
    // OEBPS lands at root/images and is still inside, while anything climbing past the root or
    // starting with "/" gives "".
    EXPECT_EQ(ArchivePaths::ResolveInside(root, "OEBPS", "Text/ch1.html"), "/tmp/extract/OEBPS/Text/ch1.html");
    EXPECT_EQ(ArchivePaths::ResolveInside(root, "OEBPS", "../images/a.png"), "/tmp/extract/images/a.png");
    EXPECT_EQ(ArchivePaths::ResolveInside(root, "", "content.opf"), "/tmp/extract/content.opf");
    EXPECT_EQ(ArchivePaths::ResolveInside(root, "OEBPS", "../../etc/passwd"), "");
    EXPECT_EQ(ArchivePaths::ResolveInside(root, "OEBPS", "/etc/passwd"), "");
    EXPECT_EQ(ArchivePaths::RelativeTo(root, "/tmp/extract/OEBPS/a.opf"), "OEBPS/a.opf");
    // "/tmp/extracted" begins with the text "/tmp/extract" but is not inside that folder, so
    // RelativeTo must compare at a folder boundary and gives "".
    EXPECT_EQ(ArchivePaths::RelativeTo(root, "/tmp/extracted/a.opf"), "");
}

TEST(ImportArchivePaths, PercentEscapesAreDecodedAsUtf8)
{
    // A '%' not followed by two hex digits stays literal, and bytes that do not form UTF-8 leave
    // the whole name as written. "%2e%2e/x" decodes to "../x", so decoding alone does not keep a
    // name inside the folder.
    const std::pair<const char*, const char*> cases[] = {
        {"ch%201.html", "ch 1.html"},
        {"caf%C3%A9.xhtml", "caf\xC3\xA9.xhtml"},
        {"plain.html", "plain.html"},
        {"100%.html", "100%.html"},           // no escape
        {"a%2", "a%2"},                       // cut short
        {"bad%FF%FE.html", "bad%FF%FE.html"}, // not UTF-8: kept as written
        {"%2e%2e/x", "../x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PercentDecode(wxString::FromUTF8(c.first)), wxString::FromUTF8(c.second)) << c.first;
    }
}

TEST(ImportZipEntryName, Utf8NamesAreReadAsUtf8AndOthersAsCodePage437)
{
    // A name is read as UTF-8 when its bytes are valid UTF-8, whether or not the entry is flagged,
    // and otherwise as code page 437. A backslash is kept as a plain character.
    const std::pair<std::string, const char*> cases[] = {
        {"OEBPS/Text/ch1.html", "OEBPS/Text/ch1.html"},
        {"caf\xC3\xA9.html", "caf\xC3\xA9.html"}, // UTF-8, flagged or not
        {"caf\x82.html", "caf\xC3\xA9.html"},     // CP437 0x82 is e acute
        {"\x80\x9c\xe1.txt", "\xC3\x87\xC2\xA3\xC3\x9F.txt"},
        {"a\\b.html", "a\\b.html"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeZipEntryName(c.first), wxString::FromUTF8(c.second)) << c.first;
    }
    EXPECT_EQ(DecodeZipEntryName(""), "");
}

TEST(ImportSha1, DigestMatchesKnownVectors)
{
    const std::pair<std::string, const char*> cases[] = {
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        // The identifiers the font tests obfuscate with: their keys.
        {"urn:uuid:12345678-9abc-def0-1234-56789abcdef0", "d5136d90a6cbd07e7ec7326acb8753f97a31c839"},
        {"urn:uuid:0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", "7fbae212c154e8bc69f6f39cb31863458d12fa89"},
        {"9780306406157", "10d9e6d5f1c5fe95fdb8bc589c5644abfe8d5209"},
        {"urn:uuid:abc", "8f7785b93990c5694dd7960c6601f37a13339bc5"},
    };
    for (const auto& c : cases) {
        std::array<unsigned char, 20> digest = Sha1Digest(c.first);
        // The message is cut to 60 characters so that the million-byte case does not flood a
        // failure report.
        EXPECT_EQ(Hex(digest.data(), digest.size()), c.second) << c.first.substr(0, 60);
    }
}

TEST(ImportFontDeobfuscator, KeysComeFromTheIdentifiers)
{
    // The IDPF key ignores white space in the identifier.
    std::vector<unsigned char> idpf = FontDeobfuscator::IdpfKey(" urn:uuid:abc\n\t");
    std::array<unsigned char, 20> expected = Sha1Digest("urn:uuid:abc");
    EXPECT_EQ(idpf, std::vector<unsigned char>(expected.begin(), expected.end()));
    // An identifier of only white space gives an empty key.
    EXPECT_TRUE(FontDeobfuscator::IdpfKey(" \n").empty());

    // The Adobe key is the 16 bytes spelled by the UUID's 32 hex digits, with case ignored. An
    // identifier that is not a full UUID gives an empty key.
    std::vector<unsigned char> adobe = FontDeobfuscator::AdobeKey("urn:uuid:00112233-4455-6677-8899-AABBCCDDEEFF");
    EXPECT_EQ(Hex(adobe.data(), adobe.size()), "00112233445566778899aabbccddeeff");
    EXPECT_TRUE(FontDeobfuscator::AdobeKey("isbn:9780000000000").empty());
    EXPECT_TRUE(FontDeobfuscator::AdobeKey("urn:uuid:0011").empty());

    // Adobe takes the unique identifier when it is a UUID, else the first UUID identifier.
    FontDeobfuscator isbnBook("9780000000002", "urn:uuid:00112233-4455-6677-8899-aabbccddeeff");
    EXPECT_EQ(isbnBook.KeyFor("http://ns.adobe.com/pdf/enc#RC"), adobe);
    FontDeobfuscator noUuid("9780000000002", "");
    EXPECT_TRUE(noUuid.KeyFor("http://ns.adobe.com/pdf/enc#RC").empty());
    EXPECT_FALSE(noUuid.KeyFor("http://www.idpf.org/2008/embedding").empty());
    EXPECT_TRUE(noUuid.KeyFor("http://www.w3.org/2001/04/xmlenc#aes128-cbc").empty());
}

TEST(ImportFontDeobfuscator, OnlyTheLeadingBytesOfEachAlgorithmChange)
{
    std::string font(3000, 'F');
    for (const char* algorithm : {"http://www.idpf.org/2008/embedding", "http://ns.adobe.com/pdf/enc#RC"}) {
        FontDeobfuscator deobfuscator("urn:uuid:00112233-4455-6677-8899-aabbccddeeff",
                                      "urn:uuid:00112233-4455-6677-8899-aabbccddeeff");
        std::vector<unsigned char> key = deobfuscator.KeyFor(algorithm);
        size_t length = FontDeobfuscator::ObfuscatedLength(algorithm);
        std::string obfuscated = FontDeobfuscator::ApplyKey(font, key, length);
        EXPECT_EQ(obfuscated.substr(length), font.substr(length)) << algorithm;
        EXPECT_NE(obfuscated.substr(0, length), font.substr(0, length)) << algorithm;
        // The key is applied repeatedly: the byte at index key.size() is XORed with key[0] again
        // (byte 20 for the 20-byte IDPF key, byte 16 for the 16-byte Adobe key). XORing it with
        // the original 'F' therefore gives key[0] back.
        EXPECT_EQ(static_cast<unsigned char>(obfuscated[key.size()]) ^ 'F', key[0]) << algorithm;

        TestSupport::ScopedTempDir folder;
        TestSupport::WriteBytes(folder.Join("font.otf"), obfuscated);
        // Applying the same key XOR a second time, in place, restores the original bytes.
        EXPECT_TRUE(deobfuscator.RestoreFile(folder.Join("font.otf"), algorithm));
        EXPECT_EQ(TestSupport::ReadBytes(folder.Join("font.otf")), font) << algorithm;
    }
    EXPECT_EQ(FontDeobfuscator::ObfuscatedLength("http://www.idpf.org/2008/embedding"), 1040u);
    EXPECT_EQ(FontDeobfuscator::ObfuscatedLength("http://ns.adobe.com/pdf/enc#RC"), 1024u);
}
