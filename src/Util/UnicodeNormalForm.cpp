#include "Util/UnicodeNormalForm.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "Util/Utf16.h"

namespace {

// Below U+0300 every character is in form C and is no combining mark, so
// text made only of such characters is already in that form.
const wxUint32 FirstCombiningMark = 0x0300;

} // namespace

wxString ToNfc(const wxString& text)
{
    bool plain = true;
    for (wxUniChar c : text) {
        if (c.GetValue() >= FirstCombiningMark) {
            plain = false;
            break;
        }
    }
    if (plain) {
        return text;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) {
        return text;
    }
    const std::u16string units = ToUtf16(text);
    // Read-only alias: the units are not copied again.
    const icu::UnicodeString source(false, units.data(), static_cast<int32_t>(units.size()));
    if (nfc->isNormalized(source, status) && U_SUCCESS(status)) {
        return text;
    }
    status = U_ZERO_ERROR;
    const icu::UnicodeString composed = nfc->normalize(source, status);
    if (U_FAILURE(status)) {
        return text;
    }
    return FromUtf16(composed.getBuffer(), static_cast<std::size_t>(composed.length()));
}
