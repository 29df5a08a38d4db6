#include <gtest/gtest.h>

#include <vector>

#include "Util/TextDecoding.h"
#include "Util/TextFiles.h"
#include "support/TestSupport.h"

using TestSupport::ReadBytes;
using TestSupport::ScopedTempDir;
using TestSupport::WriteBytes;

namespace {

wxString Chars(std::initializer_list<wxUint32> codes)
{
    wxString text;
    for (wxUint32 code : codes) {
        text += wxUniChar(code);
    }
    return text;
}

std::string Hex(const wxString& text)
{
    std::string out;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        out += wxString::Format("%X ", static_cast<unsigned>((*it).GetValue())).ToStdString();
    }
    return out;
}

std::string Utf16Bytes(const std::u16string& units, bool bigEndian)
{
    std::string bytes;
    for (char16_t unit : units) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

const wxUint32 P = TextDecoding::StrayBytePrivateUse;

} // namespace

TEST(TextDecodingUtf8, WellFormedSequencesAreCharactersAndEveryOtherByteIsAPrivateUseCharacter)
{
    struct Case
    {
        const char* label;
        std::string bytes;
        wxString expected;
    };
    const Case cases[] = {
        {"ASCII", "abc", "abc"},
        {"two bytes", "\xC3\xA9", Chars({0xE9})},
        {"three bytes", "\xE2\x82\xAC", Chars({0x20AC})},
        {"four bytes", "\xF0\x9F\x98\x80", Chars({0x1F600})},
        {"highest code point", "\xF4\x8F\xBF\xBF", Chars({0x10FFFF})},
        {"above U+10FFFF", "a\xF4\x90\x80\x80z", Chars({'a', P + 0xF4, P + 0x90, P + 0x80, P + 0x80, 'z'})},
        {"lead byte F5", "\xF5\x80\x80\x80", Chars({P + 0xF5, P + 0x80, P + 0x80, P + 0x80})},
        {"overlong NUL of three bytes", "a\xE0\x80\x80z", Chars({'a', P + 0xE0, P + 0x80, P + 0x80, 'z'})},
        {"overlong NUL of two bytes", "\xC0\x80", Chars({P + 0xC0, P + 0x80})},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", Chars({P + 0xF0, P + 0x8F, P + 0xBF, P + 0xBF})},
        {"surrogate", "\xED\xA0\x80", Chars({P + 0xED, P + 0xA0, P + 0x80})},
        {"last before surrogates", "\xED\x9F\xBF", Chars({0xD7FF})},
        {"Latin-1 byte", "Caf\xE9!", Chars({'C', 'a', 'f', P + 0xE9, '!'})},
        {"lead without continuation", "\xC3(", Chars({P + 0xC3, '('})},
        {"cut at the end", "a\xF0\x9F\x98", Chars({'a', P + 0xF0, P + 0x9F, P + 0x98})},
        {"lone continuation", "\x80" "a", Chars({P + 0x80, 'a'})},
        {"NUL stays", std::string("a\0b", 3), Chars({'a', 0, 'b'})},
        {"private-use character as written", "\xF4\x80\x83\xA9", Chars({P + 0xE9})},
    };
    for (const Case& c : cases) {
        const wxString decoded = TextDecoding::DecodeUtf8(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(Hex(decoded), Hex(c.expected)) << c.label;
        EXPECT_TRUE(TextDecoding::IsEncodable(decoded)) << c.label;
    }
}

TEST(TextDecodingFile, BytesAreReadByTheirMarkElseTheirDeclarationAndTheDeclarationThenNamesUtf8)
{
    const std::u16string units = u"<?xml encoding=\"UTF-16\"?><a>\u00E9\U0001F600</a>";
    const std::string utf16Le = "\xFF\xFE" + Utf16Bytes(units, false);
    const std::string utf16Be = Utf16Bytes(units, true);
    struct Case
    {
        const char* label;
        std::string bytes;
        wxString text;
        const char* encoding;
        bool declarationChanged;
        const char* unreadEncoding = "";
    };
    const wxString declared16 = "<?xml encoding=\"UTF-8\"?><a>" + Chars({0xE9, 0x1F600}) + "</a>";
    const Case cases[] = {
        {"UTF-16LE with mark", utf16Le, declared16, "UTF-16LE", true},
        {"UTF-16BE with mark", "\xFE\xFF" + utf16Be, declared16, "UTF-16BE", true},
        {"UTF-16BE without mark", utf16Be, declared16, "UTF-16BE", true},
        {"UTF-16LE, no declaration", std::string("\xFF\xFE<\0a\0/\0>\0", 10), "<a/>", "UTF-16LE", false},
        {"UTF-32LE with mark", std::string("\xFF\xFE\0\0<\0\0\0", 8), "<", "UTF-32LE", false},
        {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<p>Caf\xE9</p>",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<p>Caf" + Chars({0xE9}) + "</p>", "ISO-8859-1", true},
        {"windows-1252, single quotes", "<?xml version='1.0' encoding='windows-1252'?><p>\x93" "a\x94 \x80</p>",
         "<?xml version='1.0' encoding='UTF-8'?><p>" + Chars({0x201C, 'a', 0x201D, ' ', 0x20AC}) + "</p>",
         "windows-1252", true},
        {"byte windows-1252 leaves undefined", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\x81\xE9",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + Chars({P + 0x81, 0xE9}), "windows-1252", true},
        {"Shift_JIS", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\x88\x9F", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + Chars({0x4E9C}),
         "Shift_JIS", true},
        {"Shift_JIS that does not convert is read as UTF-8",
         "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\x88 \xC3\xA9",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + Chars({P + 0x88, ' ', 0xE9}), "UTF-8", true,
         "Shift_JIS"},
        {"ISO-2022-JP that does not convert is read as UTF-8",
         "<?xml version=\"1.0\" encoding=\"ISO-2022-JP\"?>\x1B$B0!\x1B(B \xC3\xA9",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\x1B$B0!\x1B(B " + Chars({0xE9}), "UTF-8", true,
         "ISO-2022-JP"},
        {"ISO-8859-8, with a byte it leaves undefined", "<?xml version=\"1.0\" encoding=\"ISO-8859-8\"?>\xE0\xA1",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + Chars({0x5D0, P + 0xA1}), "ISO-8859-8", true},
        {"UTF-8 declared stays as written", "<?xml version=\"1.0\" encoding=\"utf-8\"?><p>\xC3\xA9</p>",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?><p>" + Chars({0xE9}) + "</p>", "UTF-8", false},
        {"UTF-8 mark wins over the declaration", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\xC3\xA9",
         Chars({0xFEFF}) + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + Chars({0xE9}), "UTF-8", true},
        {"unknown encoding read as UTF-8", "<?xml version=\"1.0\" encoding=\"x-nothing\"?>\xC3\xA9",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + Chars({0xE9}), "UTF-8", true, "x-nothing"},
        // Names the toolkit knows whose bytes the ASCII declaration is not in (two-byte units, EBCDIC).
        {"UTF16 named over single bytes", "<?xml version=\"1.0\" encoding=\"UTF16\"?><p>Caf\xC3\xA9</p>",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><p>Caf" + Chars({0xE9}) + "</p>", "UTF-8", true, "UTF16"},
        {"UCS2 named over single bytes", "<?xml version=\"1.0\" encoding=\"UCS2\"?><p>Caf\xC3\xA9!</p>",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><p>Caf" + Chars({0xE9}) + "!</p>", "UTF-8", true, "UCS2"},
        {"UNICODE named over single bytes", "<?xml version=\"1.0\" encoding=\"UNICODE\"?><p>abc</p>",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><p>abc</p>", "UTF-8", true, "UNICODE"},
        {"UTF-16 named over single bytes", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><p>ab</p>",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><p>ab</p>", "UTF-8", true, "UTF-16"},
        {"IBM037 named over ASCII", "<?xml version=\"1.0\" encoding=\"IBM037\"?><p>Caf\xC3\xA9</p>",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><p>Caf" + Chars({0xE9}) + "</p>", "UTF-8", true, "IBM037"},
        {"encoding word outside the declaration", "<p>encoding=\"ISO-8859-1\" \xC3\xA9</p>",
         "<p>encoding=\"ISO-8859-1\" " + Chars({0xE9}) + "</p>", "UTF-8", false},
        {"NULs left out", std::string("<p>a\0b\0</p>", 11), "<p>ab</p>", "UTF-8", false},
        {"style sheet with a stray sequence", "p{}\xF4\x90\x80\x80", "p{}" + Chars({P + 0xF4, P + 0x90, P + 0x80, P + 0x80}),
         "UTF-8", false},
    };
    for (const Case& c : cases) {
        const TextDecoding::DecodedText decoded = TextDecoding::DecodeTextBytes(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(decoded.text, c.text) << c.label << ": " << Hex(decoded.text);
        EXPECT_EQ(decoded.encoding, c.encoding) << c.label;
        EXPECT_EQ(decoded.declarationChanged, c.declarationChanged) << c.label;
        EXPECT_EQ(decoded.unreadEncoding, wxString(c.unreadEncoding)) << c.label;
    }
    const std::string nuls("a\0\0b\0", 5);
    EXPECT_EQ(TextDecoding::DecodeTextBytes(nuls.data(), nuls.size()).droppedNuls, 3u);
}

TEST(TextDecodingFile, ReadersOfTextFilesDecodeTheSameWay)
{
    ScopedTempDir dir;
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<p>Caf\xE9</p>";
    WriteBytes(dir.Join("a.xhtml"), latin1);
    const wxString expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<p>Caf" + Chars({0xE9}) + "</p>\n";
    EXPECT_EQ(ReadUtf8TextFile(dir.Join("a.xhtml")), expected);
    TextDecoding::DecodedText decoded;
    EXPECT_TRUE(ReadTextFile(dir.Join("a.xhtml"), decoded));
    EXPECT_EQ(decoded.text, expected);
    wxString whole;
    EXPECT_TRUE(ReadWholeTextFile(dir.Join("a.xhtml"), whole));
    EXPECT_EQ(whole, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<p>Caf" + Chars({0xE9}) + "</p>");
    EXPECT_FALSE(ReadTextFile(dir.Join("missing.xhtml"), decoded));
    EXPECT_TRUE(decoded.text.empty());
}

TEST(WriteUtf8TextFile, ATextUtf8CannotHoldIsRefusedAndTheFileKept)
{
    ScopedTempDir dir;
    WriteBytes(dir.Join("old.css"), "p {}\n");
    EXPECT_FALSE(TextDecoding::IsEncodable("p" + Chars({0x110000})));
    EXPECT_FALSE(WriteUtf8TextFile("p" + Chars({0x110000}) + " {}\n", dir.Join("old.css")));
    EXPECT_EQ(ReadBytes(dir.Join("old.css")), "p {}\n");
}
