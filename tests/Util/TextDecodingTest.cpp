/*
 * Tests how TextDecoding turns file bytes into text without losing any byte. A byte that belongs
 * to no character decodes as StrayBytePrivateUse plus its value, so saving the text can restore
 * it. DecodeTextBytes picks the encoding from a byte-order mark, or else from an XML declaration
 * or CSS charset rule, which it then rewrites to name UTF-8. It reports the encoding used, whether
 * the declaration changed, any name it could not use, and counts of stray bytes and dropped NULs.
 * DecodeHtmlPageBytes also checks a meta charset in the head. MultiByteDecoding::ConvertWhole and
 * the text-file readers are checked against the same results.
 */
#include <gtest/gtest.h>

#include <vector>

#include <wx/strconv.h>

#include "Util/MultiByteDecoding.h"
#include "Util/TextDecoding.h"
#include "Util/TextFiles.h"
#include "support/TestSupport.h"

using TestSupport::ReadBytes;
using TestSupport::ScopedTempDir;
using TestSupport::WriteBytes;

namespace {

// Builds text from code points, so expected values name each character by number whatever the
// source file's encoding.
wxString Chars(std::initializer_list<wxUint32> codes)
{
    wxString text;
    for (wxUint32 code : codes) {
        text += wxUniChar(code);
    }
    return text;
}

// Writes each code point in hex followed by a space; for example, Chars({0xE9}) gives "E9 ". A
// failed comparison then shows the differing numbers.
std::string Hex(const wxString& text)
{
    std::string out;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        out += wxString::Format("%X ", static_cast<unsigned>((*it).GetValue())).ToStdString();
    }
    return out;
}

// Splits each UTF-16 unit into two bytes in the order chosen: 0x00E9 becomes E9 00 little-endian
// and 00 E9 big-endian. A character above the BMP is already a surrogate pair in std::u16string.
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

// A stray byte b decodes as P + b.
const wxUint32 P = TextDecoding::StrayBytePrivateUse;

/// One text's bytes and what reading them by their declared encoding gives.
struct DecodedCase
{
    const char* label;
    std::string bytes;
    wxString text;
    const char* encoding;
    bool declarationChanged;
    // Counts the bytes that decoded to P + byte.
    std::size_t strayBytes;
};

// The text is compared through Hex, so a failure shows code points rather than raw characters.
void ExpectDecoded(const TextDecoding::DecodedText& decoded, const DecodedCase& c)
{
    EXPECT_EQ(Hex(decoded.text), Hex(c.text)) << c.label;
    EXPECT_EQ(decoded.encoding, c.encoding) << c.label;
    EXPECT_EQ(decoded.declarationChanged, c.declarationChanged) << c.label;
    EXPECT_EQ(decoded.strayBytes, c.strayBytes) << c.label;
}

} // namespace

// Any byte not part of a valid sequence becomes P + byte, and decoding resumes at the next byte.
// This covers values above U+10FFFF, overlong forms, surrogates, a cut sequence and a lone
// continuation byte; for example "\xC3(" gives P + 0xC3, then "(". NUL is kept. A private-use
// character written in the file as UTF-8 decodes to the same code point that stray byte 0xE9 gets.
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
        // Every result must be encodable, so any decoded text can be written back as UTF-8.
        EXPECT_TRUE(TextDecoding::IsEncodable(decoded)) << c.label;
    }
}

// A mark picks the encoding before anything else: FF FE means UTF-16LE, FE FF means UTF-16BE and
// FF FE 00 00 means UTF-32LE; UTF-16BE is also found without a mark. Otherwise the XML declaration
// names the encoding. Bytes the named encoding leaves undefined become P + byte. A declaration
// naming anything other than UTF-8 is rewritten to UTF-8, keeping its quote style, and
// declarationChanged is set. A UTF-8 declaration keeps its spelling. The word "encoding" outside a
// declaration is ignored.
TEST(TextDecodingFile, BytesAreReadByTheirMarkElseTheirDeclarationAndTheDeclarationThenNamesUtf8)
{
    // The declaration names UTF-16. The text also holds one character above the BMP, so a
    // surrogate pair must be joined.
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
        // Stays empty unless a declared name could not be used and the bytes were read as UTF-8
        // instead. Examples are an unknown name, a conversion that fails, or a two-byte or
        // non-ASCII encoding whose bytes could not hold the ASCII declaration in front of it.
        const char* unreadEncoding = "";
    };
    // What every UTF-16 case yields: the declaration now names UTF-8 and the mark is gone. A UTF-8
    // mark, by contrast, is kept as U+FEFF.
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
        {"Shift_JIS with a lead byte that opens no pair keeps the rest",
         "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\x88 \xC3\xA9",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + Chars({P + 0x88, ' ', 0xFF83, 0xFF69}), "Shift_JIS", true},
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
    // Three NUL bytes are dropped from text read as UTF-8, and droppedNuls counts them.
    const std::string nuls("a\0\0b\0", 5);
    EXPECT_EQ(TextDecoding::DecodeTextBytes(nuls.data(), nuls.size()).droppedNuls, 3u);
}

// ReadUtf8TextFile and ReadTextFile decode the same way, turn CR LF into LF and add a final
// newline. ReadWholeTextFile rewrites the declaration but keeps CR LF and adds no newline. A
// missing file gives false and empties the text that the earlier read had filled.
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

// Code point 0x110000 lies beyond Unicode and cannot be written as UTF-8. The write is refused and
// the old file keeps its bytes.
TEST(WriteUtf8TextFile, ATextUtf8CannotHoldIsRefusedAndTheFileKept)
{
    ScopedTempDir dir;
    WriteBytes(dir.Join("old.css"), "p {}\n");
    EXPECT_FALSE(TextDecoding::IsEncodable("p" + Chars({0x110000})));
    EXPECT_FALSE(WriteUtf8TextFile("p" + Chars({0x110000}) + " {}\n", dir.Join("old.css")));
    EXPECT_EQ(ReadBytes(dir.Join("old.css")), "p {}\n");
}

// The encoding name is reported exactly as declared, such as "sjis" or "euc-kr". In Shift_JIS,
// backslash and tilde stay ASCII. When a lead byte and its follower form no pair, an ASCII
// follower is read again on its own and only the lead is stray; otherwise both bytes are stray. A
// lead byte cut off at the end is stray. EUC-KR is read as its superset. A lone byte 80..A0 in
// EUC-KR, EUC-JP or Big5 is stray.
TEST(TextDecodingMultiByte, OnlyTheBytesThatAreNoPartOfACharacterTakeThePrivateUsePath)
{
    struct Case
    {
        const char* label;
        const char* encoding;
        std::string body;
        wxString expected;
        std::size_t strayBytes;
    };
    const Case cases[] = {
        {"Shift_JIS backslash and tilde", "Shift_JIS", "C:\\dir http://example.com/~user/",
         "C:\\dir http://example.com/~user/", 0},
        {"Shift_JIS circled numbers, company mark, NEC and IBM kanji, fullwidth tilde", "Shift_JIS",
         "\x87\x40\x87\x41\x87\x42\x87\x8A\xFB\xFC\xEE\xE0\x81\x60",
         Chars({0x2460, 0x2461, 0x2462, 0x3231, 0x9AD9, 0x9AD9, 0xFF5E}), 0},
        {"Shift_JIS half-width katakana, 0x80 and a user-defined character", "sjis", "\xA1\xDF\x80\xF0\x40",
         Chars({0xFF61, 0xFF9F, 0x80, 0xE000}), 0},
        {"Shift_JIS byte that starts nothing between two characters", "Shift_JIS", "\x88\x9F\xFF\x88\x9F",
         Chars({0x4E9C, P + 0xFF, 0x4E9C}), 1},
        {"Shift_JIS pair the table lacks, ASCII second byte read afresh", "Windows-31J", "\x85\x40x",
         Chars({P + 0x85, '@', 'x'}), 1},
        {"Shift_JIS pair the table lacks, both bytes stray", "Shift_JIS", "\x85\x81\x88\x9F",
         Chars({P + 0x85, P + 0x81, 0x4E9C}), 2},
        {"Shift_JIS cut at the end", "Shift_JIS", "a\x88", Chars({'a', P + 0x88}), 1},
        {"EUC-JP", "EUC-JP", "\xB0\xA1\xFF\xA4\xA2\x8E\xB1", Chars({0x4E9C, P + 0xFF, 0x3042, 0xFF71}), 1},
        {"GB18030 two and four bytes", "GB18030", "\xB0\xA1\xFF\x81\x30\x81\x30", Chars({0x554A, P + 0xFF, 0x80}),
         1},
        {"GB2312 with a lead byte that opens no pair", "GB2312", "\xB0\xA1\xB0 ", Chars({0x554A, P + 0xB0, ' '}), 1},
        {"Big5", "Big5", "\xA4\x40\xFF\xA4\x40", Chars({0x4E00, P + 0xFF, 0x4E00}), 1},
        {"EUC-KR", "EUC-KR", "\xB0\xA1\xFF", Chars({0xAC00, P + 0xFF}), 1},
        // Readers take EUC-KR for its superset, Unified Hangul Code.
        {"EUC-KR syllables only the superset has", "euc-kr", "\x8C\x63\xB0\xA1\x81\x41",
         Chars({0xB620, 0xAC00, 0xAC02}), 0},
        {"CP949", "CP949", "\x8C\x63", Chars({0xB620}), 0},
        {"UHC", "UHC", "\x8C\x63", Chars({0xB620}), 0},
        // A lone byte 80..A0 is no character of these: never a C1 control.
        {"EUC-KR lone bytes 80..A0", "EUC-KR", "\x80\xB0\xA1\x85 \x9F.\xA0",
         Chars({P + 0x80, 0xAC00, P + 0x85, ' ', P + 0x9F, '.', P + 0xA0}), 4},
        {"EUC-JP lone bytes 80..A0", "EUC-JP", "\x80\xB0\xA1\x85 \x9F.\xA0",
         Chars({P + 0x80, 0x4E9C, P + 0x85, ' ', P + 0x9F, '.', P + 0xA0}), 4},
        {"Big5 lone bytes 80..A0", "Big5", "\x80\xA4\x40\x85 \x9F.\xA0",
         Chars({P + 0x80, 0x4E00, P + 0x85, ' ', P + 0x9F, '.', P + 0xA0}), 4},
        {"a whole text reads in one go", "EUC-JP", "\xB0\xA1\xA4\xA2", Chars({0x4E9C, 0x3042}), 0},
    };
    for (const Case& c : cases) {
        // The declaration in front makes DecodeTextBytes choose the case's encoding; the expected
        // text is that declaration rewritten to name UTF-8.
        const std::string head = std::string("<?xml version=\"1.0\" encoding=\"") + c.encoding + "\"?>";
        const std::string bytes = head + c.body;
        const TextDecoding::DecodedText decoded = TextDecoding::DecodeTextBytes(bytes.data(), bytes.size());
        EXPECT_EQ(Hex(decoded.text), Hex("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + c.expected)) << c.label;
        EXPECT_EQ(decoded.encoding, c.encoding) << c.label;
        EXPECT_TRUE(decoded.unreadEncoding.empty()) << c.label;
        EXPECT_EQ(decoded.strayBytes, c.strayBytes) << c.label;
    }
}

// One JIS X 0208 character reads the same whether the book writes it in
// EUC-JP or in Shift_JIS: as the WHATWG index gives it, which the HTML
// engine follows too. The system's EUC-JP conversion reads the first rows
// otherwise (A1 C1 as U+301C) and lacks the NEC and IBM rows.
TEST(TextDecodingMultiByte, EucJpAndShiftJisReadOneJisCharacterAlike)
{
    // Each row gives the same byte pair in both encodings and the single code point both must
    // produce, with no stray bytes. The trailing "x" checks that decoding resumes right after the
    // pair.
    const struct
    {
        const char* eucJp;
        const char* shiftJis;
        wxUint32 character;
    } rows[] = {
        {"\xA1\xC1", "\x81\x60", 0xFF5E}, // wave dash
        {"\xA1\xC2", "\x81\x61", 0x2225}, // double vertical line
        {"\xA1\xDD", "\x81\x7C", 0xFF0D}, // minus sign
        {"\xA1\xF1", "\x81\x91", 0xFFE0}, // cent sign
        {"\xA1\xF2", "\x81\x92", 0xFFE1}, // pound sign
        {"\xA2\xCC", "\x81\xCA", 0xFFE2}, // not sign
        {"\xA1\xC0", "\x81\x5F", 0xFF3C}, // reverse solidus
        {"\xA1\xBD", "\x81\x5C", 0x2015}, // horizontal bar
        {"\xAD\xA1", "\x87\x40", 0x2460}, // NEC row 13: circled one
        {"\xF9\xA1", "\xED\x40", 0x7E8A}, // NEC-selected IBM kanji
        {"\xB0\xA1", "\x88\x9F", 0x4E9C},
    };
    for (const auto& row : rows) {
        for (const char* encoding : {"EUC-JP", "Shift_JIS"}) {
            const std::string bytes = std::string("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>" +
                (encoding[0] == 'E' ? row.eucJp : row.shiftJis) + "x";
            const TextDecoding::DecodedText decoded = TextDecoding::DecodeTextBytes(bytes.data(), bytes.size());
            EXPECT_EQ(Hex(decoded.text), Hex("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + Chars({row.character, 'x'})))
                << encoding << " U+" << std::hex << row.character;
            EXPECT_EQ(decoded.strayBytes, 0u) << encoding << " U+" << std::hex << row.character;
        }
    }
    // Three bytes (JIS X 0212) and half-width katakana read as before; a
    // place of the table without a character leaves both its bytes stray.
    const std::string bytes = "<?xml version=\"1.0\" encoding=\"EUC-JP\"?>\x8F\xB0\xA1\x8E\xB1\xA9\xA1";
    const TextDecoding::DecodedText decoded = TextDecoding::DecodeTextBytes(bytes.data(), bytes.size());
    EXPECT_EQ(Hex(decoded.text), Hex("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" +
                                     Chars({0x4E02, 0xFF71, TextDecoding::StrayBytePrivateUse + 0xA9,
                                            TextDecoding::StrayBytePrivateUse + 0xA1})));
    EXPECT_EQ(decoded.strayBytes, 2u);
}

// ConvertWhole returns true and sets the text only when every byte converts. On failure the text
// keeps its old value. Empty input counts as whole and gives empty text. The UTF-8 row shows that
// producing fewer characters than bytes is not a failure.
TEST(TextDecodingMultiByte, AWholeConversionGivesEveryCharacterOrNothing)
{
    const struct
    {
        const char* encoding;
        std::string bytes;
        bool whole;
        wxString text;
    } rows[] = {
        {"windows-1252", "caf\xE9 \x80 \x93", true, wxString(L"caf\u00e9 \u20ac \u201c")},
        {"ISO-8859-1", "plain", true, "plain"},
        {"UTF-8", "caf\xC3\xA9", true, wxString(L"caf\u00e9")}, // fewer characters than bytes
        {"windows-1252", "a\x81" "b", false, "untouched"},          // 0x81 is no character
        {"windows-1252", "", true, ""},
    };
    for (const auto& row : rows) {
        // ASSERT stops the test if the platform cannot open a conversion by this name.
        wxCSConv conversion(row.encoding);
        ASSERT_TRUE(conversion.IsOk()) << row.encoding;
        wxString text = "untouched";
        EXPECT_EQ(MultiByteDecoding::ConvertWhole(conversion, row.bytes.data(), row.bytes.size(), text), row.whole)
            << row.encoding << " " << row.bytes;
        EXPECT_EQ(Hex(text), Hex(row.text)) << row.encoding << " " << row.bytes;
    }
}

// A charset rule counts only in exactly its lowercase form at the start; "@CHARSET" is plain text,
// read as UTF-8 with a stray byte. A declared ISO-8859-1 is reported and read as windows-1252, so
// 0x93 becomes U+201C. The rule is rewritten to name UTF-8 unless it already does. A byte-order
// mark, whether UTF-16 or UTF-8, wins over the rule.
TEST(TextDecodingFile, AStyleSheetIsReadByItsCharsetRuleWhichThenNamesUtf8)
{
    const std::u16string utf16 = u"@charset \"UTF-16\";\np::before { content: \"\u00E9\"; }";
    using Case = DecodedCase;
    const Case cases[] = {
        {"Latin-1, read as web readers read it", "@charset \"ISO-8859-1\";\np { content: \"\xE9\x93\"; }",
         "@charset \"UTF-8\";\np { content: \"" + Chars({0xE9, 0x201C}) + "\"; }", "windows-1252", true, 0},
        {"Shift_JIS with a tilde and a backslash",
         "@charset \"Shift_JIS\";\na { background: url(~x/a\\b.png); content: \"\x88\x9F\"; }",
         "@charset \"UTF-8\";\na { background: url(~x/a\\b.png); content: \"" + Chars({0x4E9C}) + "\"; }",
         "Shift_JIS", true, 0},
        {"UTF-16 by its mark", "\xFF\xFE" + Utf16Bytes(utf16, false),
         "@charset \"UTF-8\";\np::before { content: \"" + Chars({0xE9}) + "\"; }", "UTF-16LE", true, 0},
        {"UTF-8 mark wins over the rule", "\xEF\xBB\xBF@charset \"ISO-8859-1\";\np{}\xC3\xA9",
         Chars({0xFEFF}) + "@charset \"UTF-8\";\np{}" + Chars({0xE9}), "UTF-8", true, 0},
        {"UTF-8 rule stays as written", "@charset \"utf-8\";\np{}\xC3\xA9", "@charset \"utf-8\";\np{}" + Chars({0xE9}),
         "UTF-8", false, 0},
        {"a rule not written exactly so is no rule", "@CHARSET \"ISO-8859-1\";\np{}\xE9",
         "@CHARSET \"ISO-8859-1\";\np{}" + Chars({P + 0xE9}), "UTF-8", false, 1},
        {"no rule", "p{}\xE9", "p{}" + Chars({P + 0xE9}), "UTF-8", false, 1},
    };
    for (const Case& c : cases) {
        ExpectDecoded(TextDecoding::DecodeTextBytes(c.bytes.data(), c.bytes.size()), c);
    }
}

// When no mark or XML declaration decides, a meta charset or an http-equiv content type in the
// head does. A declared ISO-8859-1 is read as windows-1252. An XML declaration takes precedence
// over a meta, and both are then rewritten to name UTF-8. A meta inside a comment or in the body
// is ignored. With no meta the page is read as UTF-8, and the byte E9 is stray.
TEST(TextDecodingHtmlPage, APageIsReadByItsMetaCharsetWhenNothingBeforeSaysAndEveryMetaThenNamesUtf8)
{
    const std::string title = "<title>Caf\xE9 \x93" "a\x94</title>";
    const wxString decodedTitle = "<title>Caf" + Chars({0xE9, ' ', 0x201C, 'a', 0x201D}) + "</title>";
    using Case = DecodedCase;
    const Case cases[] = {
        {"meta charset", "<html><head><meta charset=\"windows-1252\">" + title + "</head></html>",
         "<html><head><meta charset=\"UTF-8\">" + decodedTitle + "</head></html>", "windows-1252", true, 0},
        {"http-equiv content type, Latin-1 read as windows-1252",
         "<html><head><META HTTP-EQUIV='Content-Type' CONTENT='text/html; charset=iso-8859-1' />" + title +
             "</head></html>",
         "<html><head><META HTTP-EQUIV='Content-Type' CONTENT='text/html; charset=UTF-8' />" + decodedTitle +
             "</head></html>",
         "windows-1252", true, 0},
        {"the XML declaration comes first, and every declaration then names UTF-8",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?><html><head><meta http-equiv=\"Content-Type\" "
         "content=\"text/html; charset=ISO-8859-2\"/>" +
             title + "</head></html>",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><html><head><meta http-equiv=\"Content-Type\" "
         "content=\"text/html; charset=UTF-8\"/>" +
             decodedTitle + "</head></html>",
         "windows-1252", true, 0},
        {"a meta inside a comment says nothing",
         "<html><head><!-- <meta charset=\"windows-1252\"> --><title>Caf\xC3\xA9</title></head></html>",
         "<html><head><!-- <meta charset=\"windows-1252\"> --><title>Caf" + Chars({0xE9}) + "</title></head></html>",
         "UTF-8", false, 0},
        {"a meta in the body says nothing", "<html><head></head><body><meta charset=\"windows-1252\"/>\xE9</body></html>",
         "<html><head></head><body><meta charset=\"windows-1252\"/>" + Chars({P + 0xE9}) + "</body></html>", "UTF-8",
         false, 1},
        {"UTF-8 said so stays as written", "<html><head><meta charset=\"utf-8\"/><title>\xC3\xA9</title></head></html>",
         "<html><head><meta charset=\"utf-8\"/><title>" + Chars({0xE9}) + "</title></head></html>", "UTF-8", false,
         0},
        {"no meta", "<html><head><title>Caf\xE9</title></head></html>",
         "<html><head><title>Caf" + Chars({P + 0xE9}) + "</title></head></html>", "UTF-8", false, 1},
    };
    for (const Case& c : cases) {
        ExpectDecoded(TextDecoding::DecodeHtmlPageBytes(c.bytes.data(), c.bytes.size()), c);
    }
    // A book's chapter is XML: a meta element does not decide its encoding.
    const std::string chapter = "<html><head><meta charset=\"windows-1252\"/><title>\xE9</title></head></html>";
    // DecodeTextBytes ignores the meta, so the page is read as UTF-8 and its lone E9 byte counts
    // as one stray byte.
    const TextDecoding::DecodedText asXml = TextDecoding::DecodeTextBytes(chapter.data(), chapter.size());
    EXPECT_EQ(asXml.encoding, "UTF-8");
    EXPECT_EQ(asXml.strayBytes, 1u);
}
