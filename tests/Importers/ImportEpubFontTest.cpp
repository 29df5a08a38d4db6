#include <gtest/gtest.h>

#include "BookModel/FolderKeeper.h"
#include "Importers/EpubTestSupport.h"
#include "Importers/FontDeobfuscator.h"
#include "Importers/Sha1Digest.h"
#include "ResourceObjects/FontResource.h"
#include "support/TestSupport.h"

using EpubTest::BookFiles;

namespace {

const std::string IdpfUri = "http://www.idpf.org/2008/embedding";
const std::string AdobeUri = "http://ns.adobe.com/pdf/enc#RC";

// Bytes that look nothing like their obfuscated form.
std::string FontBytes(char seed)
{
    std::string bytes;
    for (int i = 0; i < 3000; ++i) {
        bytes += static_cast<char>((i * 31 + seed) & 0xFF);
    }
    return bytes;
}

std::vector<unsigned char> Bytes(const std::array<unsigned char, 20>& digest)
{
    return std::vector<unsigned char>(digest.begin(), digest.end());
}

// A book with the unique identifier `uniqueId` (and, when not empty, a
// further UUID identifier) and two fonts obfuscated as an independent
// implementation of each algorithm would do it.
BookFiles BookWithFonts(const std::string& uniqueId, const std::string& otherUuid, const std::string& encryptionPrefix,
                        const std::string& encryptionBinding)
{
    BookFiles files = BookFiles::Standard();
    std::string identifiers = "<dc:identifier id=\"BookId\">" + uniqueId + "</dc:identifier>";
    if (!otherUuid.empty()) {
        identifiers += "\n    <dc:identifier>" + otherUuid + "</dc:identifier>";
    }
    files.Replace("OEBPS/content.opf",
                  std::string("<dc:identifier id=\"BookId\" opf:scheme=\"UUID\">") + EpubTest::kUuid +
                      "</dc:identifier>",
                  identifiers);
    files.Replace("OEBPS/content.opf", "  </manifest>",
                  "    <item id=\"f1\" href=\"Fonts/idpf%20font.otf\" media-type=\"application/vnd.ms-opentype\"/>\n"
                  "    <item id=\"f2\" href=\"Fonts/adobe.ttf\" media-type=\"application/x-font-ttf\"/>\n"
                  "  </manifest>");

    // Whitespace is dropped before hashing, so "  9780306406157\n" is hashed as "9780306406157".
    std::string stripped;
    for (char c : uniqueId) {
        if (c != ' ' && c != '\n' && c != '\t' && c != '\r') {
            stripped += c;
        }
    }
    std::vector<unsigned char> idpfKey = Bytes(Sha1Digest(stripped));
    // rfind at position 0 is a starts-with test: a "urn:uuid:" unique identifier is used itself,
    // otherwise the further UUID, which may be empty.
    std::string uuidSource = uniqueId.rfind("urn:uuid:", 0) == 0 ? uniqueId : otherUuid;
    std::vector<unsigned char> adobeKey;
    std::string hex;
    // Skipping at most 9 characters drops the "urn:uuid:" prefix; min keeps substr in range when
    // uuidSource is shorter, e.g. empty.
    for (char c : uuidSource.substr(std::min<size_t>(9, uuidSource.size()))) {
        if (c != '-') {
            hex += c;
        }
    }
    // Each pair of hex digits becomes one byte, stopping at 16 bytes or when fewer than two digits
    // remain: "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0" gives 32 digits and a full 16-byte key, while
    // an empty source gives no key.
    for (size_t i = 0; i + 1 < hex.size() && adobeKey.size() < 16; i += 2) {
        adobeKey.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }

    files.Set("OEBPS/Fonts/idpf font.otf", FontDeobfuscator::ApplyKey(FontBytes('i'), idpfKey, 1040));
    // Without a full 16-byte key the adobe font is stored as unrelated plain bytes ('x'), which
    // the import is expected to keep as they are.
    files.Set("OEBPS/Fonts/adobe.ttf",
              adobeKey.size() == 16 ? FontDeobfuscator::ApplyKey(FontBytes('a'), adobeKey, 1024) : FontBytes('x'));
    // With an empty prefix the elements are written unprefixed, and the caller supplies their
    // namespace.
    const std::string p = encryptionPrefix;
    files.Set("META-INF/encryption.xml",
              "<encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\" " + encryptionBinding +
                  ">\n"
                  "<" +
                  p + "EncryptedData><" + p + "EncryptionMethod Algorithm=\"" + IdpfUri + "\"/><" + p + "CipherData><" +
                  p + "CipherReference URI=\"OEBPS/Fonts/idpf%20font.otf\"/></" + p + "CipherData></" + p +
                  "EncryptedData>\n"
                  "<" +
                  p + "EncryptedData><" + p + "EncryptionMethod Algorithm=\"" + AdobeUri + "\"/><" + p +
                  "CipherData><" + p + "CipherReference URI=\"OEBPS/Fonts/adobe.ttf\"/></" + p + "CipherData></" + p +
                  "EncryptedData>\n"
                  "</encryption>\n");
    return files;
}

std::string FontInBook(const Book& book, const wxString& name)
{
    Resource* font = book.GetFolderKeeper().FindResourceByFilename(name);
    // A missing font yields an empty string, so the byte comparison fails instead of dereferencing
    // null.
    EXPECT_NE(font, nullptr) << name;
    EXPECT_TRUE(font == nullptr || font->Type() == Resource::FontResourceType) << name;
    return font == nullptr ? std::string() : TestSupport::ReadBytes(font->GetFullPath());
}

} // namespace

TEST(ImportEpubFonts, ObfuscatedFontsAreRestoredByteForByte)
{
    struct Case
    {
        const char* what;
        std::string uniqueId;
        std::string otherUuid;
        std::string prefix;
        std::string binding;
    };
    // The first case takes both keys from one UUID unique identifier under an "enc:" prefix; the
    // second takes the SHA-1 key from a whitespace-padded ISBN and the 16-byte key from the second
    // identifier, with unprefixed elements and an extra unused binding.
    const Case cases[] = {
        {"UUID book", "urn:uuid:0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", "",
         "enc:", "xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\""},
        {"ISBN book with a UUID too", "  9780306406157\n", "urn:uuid:00112233-4455-6677-8899-aabbccddeeff", "",
         "xmlns:x=\"urn:unused\" xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EpubTest::RecordingNotifier notifier;
        TestSupport::ScopedTempDir dir;
        BookFiles files = BookWithFonts(c.uniqueId, c.otherUuid, c.prefix, c.binding);
        if (c.prefix.empty()) {
            // The XML encryption namespace as the default of each element.
            files.Replace("META-INF/encryption.xml", "<EncryptedData>",
                          "<EncryptedData xmlns=\"http://www.w3.org/2001/04/xmlenc#\">");
        }
        files.Write(dir.Join("book.epub"));

        EpubTest::Outcome outcome = EpubTest::Import(dir.Join("book.epub"));

        ASSERT_TRUE(outcome.book);
        EXPECT_TRUE(notifier.messages.empty());
        // gtest evaluates the streamed message only when the expectation fails, so warnings[0] is
        // read only when a warning exists.
        EXPECT_TRUE(outcome.warnings.empty()) << outcome.warnings[0];
        EXPECT_EQ(FontInBook(*outcome.book, "idpf font.otf"), FontBytes('i'));
        EXPECT_EQ(FontInBook(*outcome.book, "adobe.ttf"), FontBytes('a'));
    }
}

TEST(ImportEpubFonts, AFontWithoutAKeyIsKeptAsStoredWithAWarning)
{
    EpubTest::RecordingNotifier notifier;
    TestSupport::ScopedTempDir dir;
    // An ISBN with no second identifier leaves no 16-byte key, so only the adobe font cannot be
    // restored.
    BookWithFonts("9780306406157", "", "e:", "xmlns:e=\"http://www.w3.org/2001/04/xmlenc#\"")
        .Write(dir.Join("book.epub"));

    EpubTest::Outcome outcome = EpubTest::Import(dir.Join("book.epub"));

    ASSERT_TRUE(outcome.book);
    EXPECT_TRUE(outcome.book->IsModified());
    EXPECT_EQ(FontInBook(*outcome.book, "idpf font.otf"), FontBytes('i'));
    EXPECT_EQ(FontInBook(*outcome.book, "adobe.ttf"), FontBytes('x'));
    // Exactly one warning is expected, and it must name the font's path in quotes.
    ASSERT_EQ(outcome.warnings.size(), 1u);
    EXPECT_TRUE(outcome.warnings[0].Contains("\"OEBPS/Fonts/adobe.ttf\"")) << outcome.warnings[0];
    EXPECT_FALSE(outcome.book->HasFontsWithObfuscation());
}

TEST(ImportEpubFonts, EachFontIsRestoredOnceAndReferencesToOtherFilesChangeNothing)
{
    EpubTest::RecordingNotifier notifier;
    TestSupport::ScopedTempDir dir;
    BookFiles files = BookWithFonts(EpubTest::kUuid, "", "e:", "xmlns:e=\"http://www.w3.org/2001/04/xmlenc#\"");
    // The idpf font is listed a second time and a chapter is listed with the same algorithm;
    // restoring the font twice would leave it scrambled, so the equality checks catch a second
    // pass.
    const std::string repeated = "<e:EncryptedData><e:EncryptionMethod Algorithm=\"" + IdpfUri +
        "\"/><e:CipherData><e:CipherReference URI=\"OEBPS/Fonts/idpf%20font.otf\"/></e:CipherData>"
        "</e:EncryptedData>\n"
        "<e:EncryptedData><e:EncryptionMethod Algorithm=\"" +
        IdpfUri +
        "\"/><e:CipherData><e:CipherReference URI=\"OEBPS/Text/ch1.xhtml\"/></e:CipherData>"
        "</e:EncryptedData>\n</encryption>";
    files.Replace("META-INF/encryption.xml", "</encryption>", repeated);
    files.Write(dir.Join("book.epub"));

    EpubTest::Outcome outcome = EpubTest::Import(dir.Join("book.epub"));

    ASSERT_TRUE(outcome.book);
    EXPECT_TRUE(notifier.messages.empty());
    EXPECT_EQ(FontInBook(*outcome.book, "idpf font.otf"), FontBytes('i'));
    EXPECT_EQ(FontInBook(*outcome.book, "adobe.ttf"), FontBytes('a'));
    Resource* ch1 = outcome.book->GetFolderKeeper().FindResourceByFilename("ch1.xhtml");
    ASSERT_NE(ch1, nullptr);
    // The chapter the encryption list names is read as it was stored, not
    // run through the font key.
    EXPECT_NE(TestSupport::ReadBytes(ch1->GetFullPath()).find("<p>First <a href=\"../Text/ch2.xhtml#two\">next</a>"),
              std::string::npos)
        << TestSupport::ReadBytes(ch1->GetFullPath());
}

TEST(ImportEpubFonts, AFontIsRestoredWhateverUnicodeFormTheEncryptionFileSpellsItsNameIn)
{
    EpubTest::RecordingNotifier notifier;
    TestSupport::ScopedTempDir dir;
    BookFiles files = BookWithFonts("urn:uuid:0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", "", "enc:",
                                    "xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\"");
    // The archive and the package compose "é"; the encryption file decomposes it.
    const std::string font = files.Get("OEBPS/Fonts/adobe.ttf");
    // Remove returns the file set, so the font is stored again under the name spelled with the
    // composed character.
    files.Remove("OEBPS/Fonts/adobe.ttf").Set("OEBPS/Fonts/adob\xc3\xa9.ttf", font);
    files.Replace("OEBPS/content.opf", "Fonts/adobe.ttf", "Fonts/adob%C3%A9.ttf");
    // Only the encryption list spells the name decomposed, so the import must match names across
    // Unicode forms to find this font.
    files.Replace("META-INF/encryption.xml", "OEBPS/Fonts/adobe.ttf", "OEBPS/Fonts/adobe%CC%81.ttf");
    files.Write(dir.Join("book.epub"));

    EpubTest::Outcome outcome = EpubTest::Import(dir.Join("book.epub"));

    ASSERT_TRUE(outcome.book);
    EXPECT_TRUE(outcome.warnings.empty()) << outcome.warnings[0];
    // The resource is looked up by its composed name, as the archive stores it.
    EXPECT_EQ(FontInBook(*outcome.book, wxString::FromUTF8("adob\xc3\xa9.ttf")), FontBytes('a'));
}
