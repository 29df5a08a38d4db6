#include <clocale>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/tokenzr.h>

#include "Util/UnicodeCaseFolding.h"
#include "Util/UnicodeNormalForm.h"

namespace {

// One column of a NormalizationTest.txt row: code points in hexadecimal.
wxString FromCodePoints(const wxString& column)
{
    wxString text;
    wxStringTokenizer points(column, " ");
    while (points.HasMoreTokens()) {
        unsigned long code = 0;
        points.GetNextToken().ToULong(&code, 16);
        text += wxUniChar(static_cast<wxUint32>(code));
    }
    return text;
}

// Puts the C library's locale back as it was.
struct LocaleGuard
{
    std::string saved = setlocale(LC_ALL, nullptr);
    ~LocaleGuard() { setlocale(LC_ALL, saved.c_str()); }
};

wxString CodePoints(const wxString& text)
{
    wxString out;
    for (wxUniChar c : text) {
        out += wxString::Format(out.empty() ? "%04X" : " %04X", static_cast<unsigned>(c.GetValue()));
    }
    return out;
}

} // namespace

TEST(UnicodeNormalForm, ComposesAsNormalizationFormC)
{
    const struct
    {
        const wchar_t* text;
        const wchar_t* nfc;
    } rows[] = {
        {L"", L""},
        {L"content_001.xhtml", L"content_001.xhtml"},
        {L"content_u\u0308_001.xhtml", L"content_\u00fc_001.xhtml"}, // as macOS writes names
        {L"caf\u00e9", L"caf\u00e9"},                                // already composed
        {L"cafe\u0301", L"caf\u00e9"},
        {L"A\u030a\u0327", L"\u00c5\u0327"},            // marks ordered by class, then composed
        {L"e\u0302\u0323", L"\u1ec7"},                  // Vietnamese: two marks into one letter
        {L"e\u0323\u0302", L"\u1ec7"},
        {L"a\u0301\u0323", L"\u1ea1\u0301"},
        {L"a\u0301\u0301", L"\u00e1\u0301"},            // the second mark is blocked by the first
        {L"\u0301a", L"\u0301a"},                       // a mark with no starter before it stays
        {L"\u03b1\u0313\u0301", L"\u1f04"},             // Greek
        {L"\u0438\u0306", L"\u0439"},                   // Cyrillic
        {L"\u212b", L"\u00c5"},                         // singletons are replaced
        {L"\u2126", L"\u03a9"},
        {L"\u0958", L"\u0915\u093c"},                   // a composition exclusion decomposes
        {L"\u0344", L"\u0308\u0301"},
        {L"\U0001D15E", L"\U0001D157\U0001D165"},       // outside the Basic Multilingual Plane
        {L"\u1100\u1161", L"\uac00"},                   // Hangul, by formula
        {L"\u1100\u1161\u11a8", L"\uac01"},
        {L"\uac00\u11a8", L"\uac01"},
        {L"\uac01", L"\uac01"},
        {L"e\u0301\U00100041", L"\u00e9\U00100041"},    // a stray byte's private-use character stays
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ToNfc(wxString(row.text)), wxString(row.nfc)) << wxString(row.text).utf8_string();
    }
}

// Rows of Unicode 15's own test file, among them the marks that version
// added (U+10EFD and others), which a table of an older version orders wrongly.
TEST(UnicodeNormalForm, FormCOfEveryColumnAsTheUnicode15TestFileGivesIt)
{
    std::ifstream file(QUILLERY_TEST_DATA "/unicode/NormalizationTest-15-rows.txt");
    ASSERT_TRUE(file.good());
    std::string line;
    int rows = 0;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const wxArrayString columns = wxSplit(wxString::FromUTF8(line), ';', '\0');
        ASSERT_GE(columns.size(), 5u) << line;
        std::vector<wxString> c;
        for (size_t i = 0; i < 5; ++i) {
            c.push_back(FromCodePoints(columns[i]));
        }
        // c2 == NFC(c1) == NFC(c2) == NFC(c3) and c4 == NFC(c4) == NFC(c5).
        for (size_t i : {0u, 1u, 2u}) {
            EXPECT_EQ(CodePoints(ToNfc(c[i])), CodePoints(c[1])) << line << " column " << i + 1;
        }
        for (size_t i : {3u, 4u}) {
            EXPECT_EQ(CodePoints(ToNfc(c[i])), CodePoints(c[3])) << line << " column " << i + 1;
        }
        ++rows;
    }
    EXPECT_GE(rows, 20);
}

TEST(UnicodeCaseFolding, FullFoldingIsTheSameUnderEveryLocale)
{
    const struct
    {
        const wchar_t* text;
        const wchar_t* folded;
    } rows[] = {
        {L"Chapter01.XHTML", L"chapter01.xhtml"},
        {L"\u00c4b.png", L"\u00e4b.png"},
        {L"\u039f\u0394\u039f\u03a3", L"\u03bf\u03b4\u03bf\u03c3"}, // capital sigma
        {L"\u03bf\u03b4\u03bf\u03c2", L"\u03bf\u03b4\u03bf\u03c3"}, // final sigma
        {L"Stra\u00dfe", L"strasse"},                              // full folding: one letter, two
        {L"\u0130", L"i\u0307"},                                   // no Turkic mapping
        {L"\u212a", L"k"},                                         // Kelvin sign
        {L"\U00010400", L"\U00010428"},                            // Deseret, outside the BMP
    };
    LocaleGuard guard;
    for (const char* locale : {"C", "C.UTF-8"}) {
        ASSERT_NE(setlocale(LC_ALL, locale), nullptr) << locale;
        for (const auto& row : rows) {
            EXPECT_EQ(CodePoints(FoldCase(wxString(row.text))), CodePoints(wxString(row.folded)))
                << locale << ": " << wxString(row.text).utf8_string();
        }
    }
}
