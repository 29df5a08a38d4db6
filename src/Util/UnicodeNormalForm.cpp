#include "Util/UnicodeNormalForm.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

namespace {

struct Decomposition
{
    char32_t code;
    char32_t first;
    char32_t second; // 0: a singleton
};

struct CombiningClassRun
{
    char32_t first;
    char32_t last;
    std::uint8_t combiningClass;
};

struct Composition
{
    char32_t first;
    char32_t second;
    char32_t composite;
};

#include "Util/NfcTables.inc"

// Hangul syllables are composed by formula (The Unicode Standard, 3.12).
const char32_t HangulBase = 0xAC00;
const char32_t LeadingBase = 0x1100;
const char32_t VowelBase = 0x1161;
const char32_t TrailingBase = 0x11A7;
const char32_t VowelCount = 21;
const char32_t TrailingCount = 28;
const char32_t LeadingCount = 19;
const char32_t SyllableCount = LeadingCount * VowelCount * TrailingCount;

// Below U+0300 no character decomposes into anything but itself followed by
// marks of that range or later, and none is a mark: such text is in NFC.
const char32_t FirstCombiningMark = 0x0300;

std::uint8_t CombiningClassOf(char32_t c)
{
    if (c < FirstCombiningMark) {
        return 0;
    }
    const auto* end = std::end(CombiningClasses);
    const auto* run = std::upper_bound(std::begin(CombiningClasses), end, c,
                                       [](char32_t code, const CombiningClassRun& r) { return code < r.first; });
    if (run == std::begin(CombiningClasses)) {
        return 0;
    }
    --run;
    return c <= run->last ? run->combiningClass : 0;
}

void AppendDecomposed(char32_t c, std::u32string& out)
{
    if (c >= HangulBase && c < HangulBase + SyllableCount) {
        const char32_t index = c - HangulBase;
        out += LeadingBase + index / (VowelCount * TrailingCount);
        out += VowelBase + (index % (VowelCount * TrailingCount)) / TrailingCount;
        if (index % TrailingCount != 0) {
            out += TrailingBase + index % TrailingCount;
        }
        return;
    }
    const auto* end = std::end(Decompositions);
    const auto* found = std::lower_bound(std::begin(Decompositions), end, c,
                                         [](const Decomposition& d, char32_t code) { return d.code < code; });
    if (found == end || found->code != c) {
        out += c;
        return;
    }
    AppendDecomposed(found->first, out);
    if (found->second != 0) {
        AppendDecomposed(found->second, out);
    }
}

// Marks between two starters sorted by combining class, stably.
void OrderMarks(std::u32string& text)
{
    for (size_t start = 0; start < text.size();) {
        if (CombiningClassOf(text[start]) == 0) {
            ++start;
            continue;
        }
        size_t end = start;
        while (end < text.size() && CombiningClassOf(text[end]) != 0) {
            ++end;
        }
        std::stable_sort(text.begin() + static_cast<std::ptrdiff_t>(start),
                         text.begin() + static_cast<std::ptrdiff_t>(end),
                         [](char32_t a, char32_t b) { return CombiningClassOf(a) < CombiningClassOf(b); });
        start = end;
    }
}

// The primary composite of the pair; 0 when they do not compose.
char32_t Compose(char32_t first, char32_t second)
{
    if (first >= LeadingBase && first < LeadingBase + LeadingCount && second >= VowelBase &&
        second < VowelBase + VowelCount) {
        return HangulBase + ((first - LeadingBase) * VowelCount + (second - VowelBase)) * TrailingCount;
    }
    if (first >= HangulBase && first < HangulBase + SyllableCount && (first - HangulBase) % TrailingCount == 0 &&
        second > TrailingBase && second < TrailingBase + TrailingCount) {
        return first + (second - TrailingBase);
    }
    const auto* end = std::end(Compositions);
    const auto* found = std::lower_bound(std::begin(Compositions), end, std::make_pair(first, second),
                                         [](const Composition& c, const std::pair<char32_t, char32_t>& pair) {
                                             return c.first < pair.first ||
                                                 (c.first == pair.first && c.second < pair.second);
                                         });
    return found != end && found->first == first && found->second == second ? found->composite : 0;
}

std::u32string Composed(const std::u32string& decomposed)
{
    std::u32string out;
    out.reserve(decomposed.size());
    size_t starter = std::u32string::npos;
    int lastClass = 0;
    for (char32_t c : decomposed) {
        const int combiningClass = CombiningClassOf(c);
        // A mark composes with the last starter unless a mark of the same or
        // a higher class, or another character, stands between them.
        const bool blocked = lastClass == 0 ? out.size() != starter + 1 : lastClass >= combiningClass;
        if (starter != std::u32string::npos && !blocked) {
            const char32_t composite = Compose(out[starter], c);
            if (composite != 0) {
                out[starter] = composite;
                continue;
            }
        }
        if (combiningClass == 0) {
            starter = out.size();
        }
        lastClass = combiningClass;
        out += c;
    }
    return out;
}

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
    std::u32string decomposed;
    decomposed.reserve(text.length());
    for (wxUniChar c : text) {
        AppendDecomposed(static_cast<char32_t>(c.GetValue()), decomposed);
    }
    OrderMarks(decomposed);
    wxString composed;
    for (char32_t c : Composed(decomposed)) {
        composed += wxUniChar(static_cast<wxUint32>(c));
    }
    return composed;
}
