#include "Util/MultiByteDecoding.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <wx/strconv.h>

namespace MultiByteDecoding {

namespace {

enum class Family
{
    ShiftJis,
    EucJp,
    Gb,
    Big5,
    EucKr,
};

struct Label
{
    const char* name;
    Family family;
    /// The name the toolkit converts it under; null for the label itself.
    const char* converter;
};

// The names books and pages give these encodings. Korean text under any of
// its names is read as the Windows code page (Unified Hangul Code), the
// superset of EUC-KR that readers use too: the system's strict EUC-KR reads
// the syllables only the superset has as control characters and letters.
const Label Labels[] = {
    {"shift_jis", Family::ShiftJis, nullptr},
    {"shift-jis", Family::ShiftJis, nullptr},
    {"sjis", Family::ShiftJis, nullptr},
    {"x-sjis", Family::ShiftJis, nullptr},
    {"ms_kanji", Family::ShiftJis, nullptr},
    {"csshiftjis", Family::ShiftJis, nullptr},
    {"windows-31j", Family::ShiftJis, nullptr},
    {"ms932", Family::ShiftJis, nullptr},
    {"cp932", Family::ShiftJis, nullptr},
    {"euc-jp", Family::EucJp, nullptr},
    {"eucjp", Family::EucJp, nullptr},
    {"x-euc-jp", Family::EucJp, "EUC-JP"},
    {"gb18030", Family::Gb, nullptr},
    {"gbk", Family::Gb, nullptr},
    {"x-gbk", Family::Gb, "GBK"},
    {"cp936", Family::Gb, nullptr},
    {"gb2312", Family::Gb, nullptr},
    {"euc-cn", Family::Gb, nullptr},
    {"big5", Family::Big5, nullptr},
    {"big5-hkscs", Family::Big5, nullptr},
    {"big5hkscs", Family::Big5, nullptr},
    {"cn-big5", Family::Big5, nullptr},
    {"euc-kr", Family::EucKr, "CP949"},
    {"cp949", Family::EucKr, "CP949"},
    {"uhc", Family::EucKr, "CP949"},
    {"windows-949", Family::EucKr, "CP949"},
    {"ks_c_5601-1987", Family::EucKr, "CP949"},
};

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

const Label* FindLabel(const std::string& name)
{
    std::string lower(name);
    for (char& c : lower) {
        c = AsciiLower(c);
    }
    for (const Label& label : Labels) {
        if (lower == label.name) {
            return &label;
        }
    }
    return nullptr;
}

bool InRange(unsigned char byte, unsigned char low, unsigned char high)
{
    return byte >= low && byte <= high;
}

// Shift_JIS: a lead byte 81..9F or E0..FC and a trail byte 40..7E or 80..FC
// name one of 60 x 188 places of the JIS table as Windows extends it.
const std::size_t ShiftJisTrailCount = 188;
const std::size_t ShiftJisPlaces = 60 * ShiftJisTrailCount;
// Leads F0..F9 are the user-defined characters, which map straight onto
// the private-use area from U+E000 on.
const std::size_t UserDefinedFirst = 8836;
const std::size_t UserDefinedLast = 10715;

using ShiftJisTable = std::array<wxUint32, ShiftJisPlaces>;

std::size_t ShiftJisPlace(unsigned char lead, unsigned char trail)
{
    const std::size_t row = lead - (lead < 0xA0 ? 0x81 : 0xC1);
    return row * ShiftJisTrailCount + trail - (trail < 0x7F ? 0x40 : 0x41);
}

// A Shift_JIS lead byte covers two rows of 94 cells of the JIS table, so
// the place of a pair is also the place of its character in the 94 x 94
// table that EUC-JP writes with two bytes A1..FE: one table serves both,
// and the same character reads the same in either encoding (as the WHATWG
// index does, which the HTML engine follows: A1 C1 and 81 60 are U+FF5E,
// A1 C2 and 81 61 U+2225, A1 DD and 81 7C U+FF0D).
std::size_t EucJpPlace(unsigned char lead, unsigned char trail)
{
    return static_cast<std::size_t>(lead - 0xA1) * 94 + (trail - 0xA1);
}

/// The character of every place, 0 where there is none. The system's
/// Windows-31J conversion gives the pairs exactly as the web reads them; its
/// single bytes differ (0x80, half-width katakana are handled apart).
std::unique_ptr<ShiftJisTable> BuildShiftJisTable()
{
    wxCSConv conversion(wxString("CP932"));
    if (!conversion.IsOk()) {
        return nullptr;
    }
    auto table = std::make_unique<ShiftJisTable>();
    for (std::size_t place = 0; place < ShiftJisPlaces; ++place) {
        if (place >= UserDefinedFirst && place <= UserDefinedLast) {
            (*table)[place] = static_cast<wxUint32>(0xE000 + place - UserDefinedFirst);
            continue;
        }
        const std::size_t row = place / ShiftJisTrailCount;
        const std::size_t column = place % ShiftJisTrailCount;
        const char pair[2] = {static_cast<char>(row < 0x1F ? row + 0x81 : row + 0xC1),
                              static_cast<char>(column < 0x3F ? column + 0x40 : column + 0x41)};
        wchar_t decoded[2] = {0, 0};
        (*table)[place] =
            conversion.ToWChar(decoded, 2, pair, 2) == 1 ? static_cast<wxUint32>(decoded[0]) : wxUint32(0);
    }
    return table;
}

/// Writes a stray byte as `base` plus its value and counts it.
struct StrayWriter
{
    std::wstring& out;
    wxUint32 base;
    std::size_t& count;

    void operator()(unsigned char byte) const
    {
        out += static_cast<wchar_t>(base + byte);
        ++count;
    }
};

const ShiftJisTable* GetShiftJisTable()
{
    static const std::unique_ptr<ShiftJisTable> table = BuildShiftJisTable();
    return table.get();
}

bool DecodeShiftJis(const unsigned char* bytes, std::size_t size, wxUint32 strayBase, std::wstring& out,
                    std::size_t& strayBytes)
{
    const ShiftJisTable* table = GetShiftJisTable();
    if (table == nullptr) {
        return false;
    }
    const StrayWriter stray{out, strayBase, strayBytes};
    std::size_t at = 0;
    while (at < size) {
        const unsigned char byte = bytes[at];
        if (byte <= 0x80) {
            // ASCII as it is: 0x5C is the backslash and 0x7E the tilde that
            // paths and links hold, not a yen sign and an overline.
            out += static_cast<wchar_t>(byte);
            ++at;
        } else if (InRange(byte, 0xA1, 0xDF)) {
            out += static_cast<wchar_t>(0xFF61 + byte - 0xA1);
            ++at;
        } else if (InRange(byte, 0x81, 0x9F) || InRange(byte, 0xE0, 0xFC)) {
            const unsigned char trail = at + 1 < size ? bytes[at + 1] : 0;
            const bool fits = at + 1 < size && (InRange(trail, 0x40, 0x7E) || InRange(trail, 0x80, 0xFC));
            const wxUint32 character = fits ? (*table)[ShiftJisPlace(byte, trail)] : 0;
            if (character != 0) {
                out += static_cast<wchar_t>(character);
                at += 2;
                continue;
            }
            stray(byte);
            ++at;
            // A byte of the ASCII range is read afresh: it was no part of a pair.
            if (at < size && bytes[at] >= 0x80) {
                stray(bytes[at]);
                ++at;
            }
        } else {
            stray(byte);
            ++at;
        }
    }
    return true;
}

/// The length of the sequence the lead byte at `at` (80..FF) opens when the
/// bytes after it fit the encoding's pattern; 1 for a byte that stands alone
/// and may be a character (the conversion then decides), 0 for a lead byte
/// whose sequence does not fit or a byte that is no character on its own.
std::size_t SequenceLength(Family family, const unsigned char* bytes, std::size_t at, std::size_t size)
{
    const unsigned char lead = bytes[at];
    const std::size_t left = size - at;
    auto byteAt = [&](std::size_t offset) { return offset < left ? bytes[at + offset] : 0; };
    switch (family) {
    case Family::EucJp:
        if (lead == 0x8E) {
            return InRange(byteAt(1), 0xA1, 0xDF) ? 2 : 0;
        }
        if (lead == 0x8F) {
            return InRange(byteAt(1), 0xA1, 0xFE) && InRange(byteAt(2), 0xA1, 0xFE) ? 3 : 0;
        }
        if (InRange(lead, 0xA1, 0xFE)) {
            return InRange(byteAt(1), 0xA1, 0xFE) ? 2 : 0;
        }
        // Only ASCII stands alone in EUC-JP.
        return 0;
    case Family::Gb:
        if (!InRange(lead, 0x81, 0xFE)) {
            return 1;
        }
        if (InRange(byteAt(1), 0x30, 0x39)) {
            return InRange(byteAt(2), 0x81, 0xFE) && InRange(byteAt(3), 0x30, 0x39) ? 4 : 0;
        }
        return InRange(byteAt(1), 0x40, 0x7E) || InRange(byteAt(1), 0x80, 0xFE) ? 2 : 0;
    case Family::Big5:
        if (!InRange(lead, 0x81, 0xFE)) {
            return 0;
        }
        return InRange(byteAt(1), 0x40, 0x7E) || InRange(byteAt(1), 0xA1, 0xFE) ? 2 : 0;
    case Family::EucKr:
        if (!InRange(lead, 0x81, 0xFE)) {
            return 0;
        }
        return InRange(byteAt(1), 0x41, 0x5A) || InRange(byteAt(1), 0x61, 0x7A) || InRange(byteAt(1), 0x81, 0xFE)
            ? 2
            : 0;
    case Family::ShiftJis:
        break;
    }
    return 1;
}

/// `jis`, given for EUC-JP, reads its two-byte characters; the conversion
/// then reads only the three-byte ones (JIS X 0212).
bool DecodeBySequence(Family family, const char* data, std::size_t size, wxCSConv& conversion, wxUint32 strayBase,
                      std::wstring& out, std::size_t& strayBytes, const ShiftJisTable* jis = nullptr)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    // A book repeats its characters: each sequence is converted once.
    std::unordered_map<std::uint64_t, std::wstring> converted;
    const StrayWriter stray{out, strayBase, strayBytes};
    std::size_t at = 0;
    while (at < size) {
        const unsigned char lead = bytes[at];
        if (lead < 0x80) {
            out += static_cast<wchar_t>(lead);
            ++at;
            continue;
        }
        const std::size_t length = SequenceLength(family, bytes, at, size);
        if (length == 0) {
            stray(lead);
            ++at;
            continue;
        }
        if (jis != nullptr && length == 2) {
            const unsigned char trail = bytes[at + 1];
            const wxUint32 character =
                lead == 0x8E ? static_cast<wxUint32>(0xFF61 + trail - 0xA1) : (*jis)[EucJpPlace(lead, trail)];
            if (character != 0) {
                out += static_cast<wchar_t>(character);
                at += 2;
                continue;
            }
            // A place of the table without a character: both bytes are stray.
            stray(lead);
            stray(trail);
            at += 2;
            continue;
        }
        std::uint64_t key = length;
        for (std::size_t i = 0; i < length; ++i) {
            key = key << 8 | bytes[at + i];
        }
        auto found = converted.find(key);
        if (found == converted.end()) {
            wchar_t decoded[4] = {0, 0, 0, 0};
            const std::size_t count = conversion.ToWChar(decoded, 4, data + at, length);
            found = converted.emplace(key, count == wxCONV_FAILED || count == 0 ? std::wstring()
                                                                                 : std::wstring(decoded, count))
                        .first;
        }
        if (!found->second.empty()) {
            out += found->second;
            at += length;
            continue;
        }
        stray(lead);
        ++at;
        // The second byte of a pair the encoding lacks went with it; a byte
        // of the ASCII range, or the rest of a longer sequence, is read afresh.
        if (length == 2 && bytes[at] >= 0x80) {
            stray(bytes[at]);
            ++at;
        }
    }
    return true;
}

/// True when the text holds a C1 control (U+0080..U+009F). No character
/// of EUC-JP, Big5 or EUC-KR is one, but the system's conversions of the
/// first two pass a lone byte 80..9F through as the control of its value.
bool HoldsC1Control(const wxString& text)
{
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        const wxUint32 c = static_cast<wxUint32>((*it).GetValue());
        if (c >= 0x80 && c <= 0x9F) {
            return true;
        }
    }
    return false;
}

} // namespace

bool ConvertWhole(const wxMBConv& conversion, const char* data, std::size_t size, wxString& text)
{
    if (size == 0) {
        text.clear();
        return true;
    }
    // No byte of the encodings books are written in gives more than one
    // character, so a buffer of one character per byte holds the whole text
    // and one pass converts it; measuring first cost as much again.
    std::wstring characters(size, L'\0');
    std::size_t length = conversion.ToWChar(&characters[0], size, data, size);
    if (length == wxCONV_FAILED) {
        // Either a byte is no character, or an encoding writes several
        // characters with one byte after all: only the second needs a
        // measured buffer, and the measuring stops where the first fails.
        length = conversion.ToWChar(nullptr, 0, data, size);
        if (length == wxCONV_FAILED || length <= size) {
            return false;
        }
        characters.assign(length, L'\0');
        length = conversion.ToWChar(&characters[0], length, data, size);
        if (length == wxCONV_FAILED) {
            return false;
        }
    }
    text = wxString(characters.data(), length);
    return true;
}

bool IsMultiByteEncoding(const std::string& name)
{
    return FindLabel(name) != nullptr;
}

bool Decode(const char* data, std::size_t size, const std::string& name, wxUint32 strayBase, wxString& text,
            std::size_t& strayBytes)
{
    const Label* label = FindLabel(name);
    if (label == nullptr) {
        return false;
    }
    std::wstring out;
    out.reserve(size);
    if (label->family == Family::ShiftJis) {
        if (!DecodeShiftJis(reinterpret_cast<const unsigned char*>(data), size, strayBase, out, strayBytes)) {
            return false;
        }
        text = wxString(out.data(), out.size());
        return true;
    }
    wxCSConv conversion(wxString(label->converter != nullptr ? label->converter : name.c_str()));
    if (!conversion.IsOk()) {
        return false;
    }
    if (label->family == Family::EucJp) {
        const ShiftJisTable* jis = GetShiftJisTable();
        if (jis != nullptr) {
            DecodeBySequence(label->family, data, size, conversion, strayBase, out, strayBytes, jis);
            text = wxString(out.data(), out.size());
            return true;
        }
    }
    // A lone byte read as a control character instead of a stray byte
    // sends the text the way of one sequence at a time.
    wxString whole;
    if (ConvertWhole(conversion, data, size, whole) && (label->family == Family::Gb || !HoldsC1Control(whole))) {
        text.swap(whole);
        return true;
    }
    DecodeBySequence(label->family, data, size, conversion, strayBase, out, strayBytes);
    text = wxString(out.data(), out.size());
    return true;
}

} // namespace MultiByteDecoding
