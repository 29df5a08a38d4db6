/*
 * Case-folds text in one of two ways: an all-ASCII text is copied with A to Z lowered, and any
 * other text goes through UTF-16 into ICU's default full folding and back again.
 */
#include "Util/UnicodeCaseFolding.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "Util/Utf16.h"

wxString FoldCase(const wxString& text)
{
    // ASCII folds to its lower case; most names are nothing else.
    bool ascii = true;
    for (wxUniChar c : text) {
        if (c.GetValue() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        wxString lowered(text);
        for (wxString::iterator it = lowered.begin(); it != lowered.end(); ++it) {
            const wxUint32 c = (*it).GetValue();
            if (c >= 'A' && c <= 'Z') {
                *it = wxUniChar(c - 'A' + 'a');
            }
        }
        return lowered;
    }
    const std::u16string units = ToUtf16(text);
    icu::UnicodeString folded(units.data(), static_cast<int32_t>(units.size()));
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    // The length is read back from the folded string because folding can lengthen it: "ß" becomes
    // "ss".
    return FromUtf16(folded.getBuffer(), static_cast<std::size_t>(folded.length()));
}
