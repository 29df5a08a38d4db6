#include <gtest/gtest.h>

#include "Util/UnicodeNormalForm.h"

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
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ToNfc(wxString(row.text)), wxString(row.nfc)) << wxString(row.text).utf8_string();
    }
}
