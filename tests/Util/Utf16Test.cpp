/*
 * Round trips between wxString and UTF-16, including surrogate pairs and lone surrogates, plus
 * wide-to-UTF-8 conversion.
 */
#include <gtest/gtest.h>

#include "Util/CharConversion.h"
#include "Util/Utf16.h"

TEST(Utf16, RoundTripKeepsCharactersOutsideTheBasicPlane)
{
    const wxString texts[] = {
        "",
        "plain ASCII",
        wxString::FromUTF8("caf\xC3\xA9 \xE2\x82\xAC"),
        wxString::FromUTF8("\xF0\x9F\x98\x80 and \xF0\x90\x8D\x88"),
    };
    for (const wxString& text : texts) {
        std::u16string units = ToUtf16(text);
        EXPECT_EQ(FromUtf16(units.data(), units.size()), text);
        // The overload without a length reads up to the terminating zero unit.
        EXPECT_EQ(FromUtf16(units.c_str()), text);
    }
}

TEST(Utf16, NonBmpCharacterBecomesASurrogatePair)
{
    std::u16string units = ToUtf16(wxString::FromUTF8("\xF0\x9F\x98\x80"));
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0], 0xD83D);
    EXPECT_EQ(units[1], 0xDE00);
}

TEST(Utf16, LoneSurrogateBecomesReplacementCharacter)
{
    // 0xD800 is a high surrogate with no low one after it, so it alone is replaced by U+FFFD.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    EXPECT_EQ(FromUtf16(lone), wxString("a") + wxUniChar(0xFFFD) + "b");
    EXPECT_EQ(FromUtf16(nullptr), "");
}

TEST(CharConversion, WideTextBecomesUtf8Bytes)
{
    EXPECT_EQ(WideToUtf8(L"caf\u00e9"), "caf\xC3\xA9");
    // The length counts wide characters, so only the first two are converted; a null pointer gives
    // an empty string even with a nonzero length.
    EXPECT_EQ(WideToUtf8String(L"abc", 2), "ab");
    EXPECT_EQ(WideToUtf8String(nullptr, 3), "");
}
