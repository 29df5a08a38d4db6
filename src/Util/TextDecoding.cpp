#include "Util/TextDecoding.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <wx/strconv.h>

#include "Util/Utf16.h"

namespace TextDecoding {

namespace {

const char* const Utf8Name = "UTF-8";
const wxUint32 Replacement = 0xFFFD;
// The declaration is the first thing in the file; this much is ample for it.
const std::size_t DeclarationSearchLength = 512;

bool EightAscii(const unsigned char* bytes)
{
    std::uint64_t eight = 0;
    std::memcpy(&eight, bytes, sizeof eight);
    return (eight & 0x8080808080808080ULL) == 0;
}

/// The length of the well-formed UTF-8 sequence that starts at `at`, or 0
/// when none does there. Only the shortest form of each code point from
/// U+0000 to U+10FFFF, surrogates excepted, is well-formed.
std::size_t WellFormedLength(const unsigned char* at, const unsigned char* end)
{
    const unsigned char lead = at[0];
    if (lead < 0x80) {
        return 1;
    }
    const std::size_t available = static_cast<std::size_t>(end - at);
    // The range the second byte must lie in depends on the lead byte; the
    // bytes after it are 80..BF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (available < length || at[1] < low || at[1] > high) {
        return 0;
    }
    for (std::size_t next = 2; next < length; ++next) {
        if (at[next] < 0x80 || at[next] > 0xBF) {
            return 0;
        }
    }
    return length;
}

wxUint32 CodePointOf(const unsigned char* at, std::size_t length)
{
    switch (length) {
    case 1:
        return at[0];
    case 2:
        return (at[0] & 0x1Fu) << 6 | (at[1] & 0x3Fu);
    case 3:
        return (at[0] & 0x0Fu) << 12 | (at[1] & 0x3Fu) << 6 | (at[2] & 0x3Fu);
    default:
        return (at[0] & 0x07u) << 18 | (at[1] & 0x3Fu) << 12 | (at[2] & 0x3Fu) << 6 | (at[3] & 0x3Fu);
    }
}

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameNameIgnoringCase(const std::string& name, const char* other)
{
    const std::size_t length = std::strlen(other);
    if (name.size() != length) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        if (AsciiLower(name[i]) != AsciiLower(other[i])) {
            return false;
        }
    }
    return true;
}

bool IsXmlBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsEncodingNameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
        c == '-';
}

/// Where the name of the encoding stands in the XML declaration that opens
/// the text (ASCII bytes, from `from` on); false when there is none.
bool FindDeclaredEncoding(const std::string& text, std::size_t from, std::size_t& start, std::size_t& length)
{
    if (text.compare(from, 5, "<?xml") != 0 || text.size() < from + 6 || !IsXmlBlank(text[from + 5])) {
        return false;
    }
    const std::size_t end = text.find("?>", from);
    if (end == std::string::npos) {
        return false;
    }
    for (std::size_t at = text.find("encoding", from); at != std::string::npos && at < end;
         at = text.find("encoding", at + 1)) {
        if (!IsXmlBlank(text[at - 1])) {
            continue;
        }
        std::size_t next = at + 8;
        while (next < end && IsXmlBlank(text[next])) {
            ++next;
        }
        if (next >= end || text[next] != '=') {
            continue;
        }
        ++next;
        while (next < end && IsXmlBlank(text[next])) {
            ++next;
        }
        if (next >= end || (text[next] != '"' && text[next] != '\'')) {
            continue;
        }
        const char quote = text[next];
        const std::size_t nameStart = next + 1;
        std::size_t nameEnd = nameStart;
        while (nameEnd < end && IsEncodingNameChar(text[nameEnd])) {
            ++nameEnd;
        }
        if (nameEnd == nameStart || nameEnd >= end || text[nameEnd] != quote) {
            return false;
        }
        start = nameStart;
        length = nameEnd - nameStart;
        return true;
    }
    return false;
}

bool IsUtf8Name(const std::string& name)
{
    return SameNameIgnoringCase(name, "UTF-8") || SameNameIgnoringCase(name, "UTF8");
}

bool IsAsciiName(const std::string& name)
{
    return SameNameIgnoringCase(name, "US-ASCII") || SameNameIgnoringCase(name, "ASCII");
}

wxString DecodeUtf16(const unsigned char* data, std::size_t size, bool bigEndian)
{
    std::u16string units(size / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        const unsigned first = data[2 * i];
        const unsigned second = data[2 * i + 1];
        units[i] = static_cast<char16_t>(bigEndian ? (first << 8 | second) : (second << 8 | first));
    }
    wxString text = FromUtf16(units.data(), units.size());
    if (size % 2 != 0) {
        text += wxUniChar(Replacement);
    }
    return text;
}

wxString DecodeUtf32(const unsigned char* data, std::size_t size, bool bigEndian)
{
    wxString text;
    text.reserve(size / 4 + 1);
    for (std::size_t at = 0; at + 4 <= size; at += 4) {
        const unsigned char* unit = data + at;
        wxUint32 c = bigEndian ? (wxUint32(unit[0]) << 24 | wxUint32(unit[1]) << 16 | wxUint32(unit[2]) << 8 | unit[3])
                               : (wxUint32(unit[3]) << 24 | wxUint32(unit[2]) << 16 | wxUint32(unit[1]) << 8 | unit[0]);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            c = Replacement;
        }
        text += wxUniChar(c);
    }
    if (size % 4 != 0) {
        text += wxUniChar(Replacement);
    }
    return text;
}

/// The bytes in the named encoding; false when the toolkit does not know
/// it or cannot read the bytes in it. A single-byte encoding that leaves a
/// few bytes undefined (windows-1252 does) reads them on the private-use path.
bool DecodeNamed(const char* data, std::size_t size, const std::string& name, wxString& text)
{
    wxCSConv conversion(name);
    if (!conversion.IsOk()) {
        return false;
    }
    if (size == 0) {
        text.clear();
        return true;
    }
    const std::size_t length = conversion.ToWChar(nullptr, 0, data, size);
    if (length != wxCONV_FAILED) {
        std::wstring characters(length, L'\0');
        if (conversion.ToWChar(&characters[0], length, data, size) != wxCONV_FAILED) {
            text = wxString(characters.data(), length);
            return true;
        }
    }
    // Each byte on its own, which only an encoding of one byte per
    // character allows: one that reads a pair of bytes as one character
    // (these pairs are a character in the common East Asian encodings)
    // stays unread rather than read wrongly.
    static const char* const Pairs[] = {"\x88\x9F", "\xB0\xA1", "\xA4\x40"};
    for (const char* pair : Pairs) {
        wchar_t decoded[3] = {0, 0, 0};
        if (conversion.ToWChar(decoded, 3, pair, 2) == 1) {
            return false;
        }
    }
    std::array<wxUint32, 256> table {};
    std::size_t defined = 0;
    for (unsigned byte = 0; byte < 256; ++byte) {
        const char single = static_cast<char>(byte);
        wchar_t decoded[2] = {0, 0};
        if (conversion.ToWChar(decoded, 2, &single, 1) == 1 || (byte == 0 && decoded[0] == 0)) {
            table[byte] = static_cast<wxUint32>(decoded[0]);
            ++defined;
        } else {
            table[byte] = StrayBytePrivateUse + byte;
        }
    }
    // A seven-bit encoding (one that shifts into other sets by escapes)
    // defines little beyond ASCII on its own and is no text of single bytes.
    if (defined < 160) {
        return false;
    }
    std::wstring characters(size, L'\0');
    for (std::size_t i = 0; i < size; ++i) {
        characters[i] = static_cast<wchar_t>(table[static_cast<unsigned char>(data[i])]);
    }
    text = wxString(characters.data(), size);
    return true;
}

/// Whether the declaration opening `head` (from `from` on, found by
/// FindDeclaredEncoding) reads back as itself in the encoding it names.
/// Bytes that spell the declaration in ASCII are no text of an encoding that
/// reads them otherwise (one of two-byte units, EBCDIC), under whichever of
/// its many names: the bytes decide, not the name.
bool DeclarationReadsAsItself(const std::string& head, std::size_t from, const std::string& name)
{
    const std::size_t end = head.find("?>", from);
    if (end == std::string::npos) {
        return false;
    }
    const std::string declaration = head.substr(from, end + 2 - from);
    for (const char c : declaration) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    wxString decoded;
    return DecodeNamed(declaration.data(), declaration.size(), name, decoded) &&
        decoded == wxString::FromAscii(declaration.c_str());
}

std::size_t DropNuls(wxString& text)
{
    const std::size_t first = text.find(wxUniChar(0));
    if (first == wxString::npos) {
        return 0;
    }
    wxString kept;
    kept.reserve(text.length());
    std::size_t dropped = 0;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        if (*it == wxUniChar(0)) {
            ++dropped;
        } else {
            kept += *it;
        }
    }
    text.swap(kept);
    return dropped;
}

} // namespace

bool IsWellFormedUtf8(const char* data, std::size_t size)
{
    const auto* at = reinterpret_cast<const unsigned char*>(data);
    const unsigned char* const end = at + size;
    while (at < end) {
        while (end - at >= 8 && EightAscii(at)) {
            at += 8;
        }
        if (at == end) {
            break;
        }
        const std::size_t length = WellFormedLength(at, end);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

wxString DecodeUtf8(const char* data, std::size_t size)
{
    if (size == 0) {
        return wxString();
    }
    if (IsWellFormedUtf8(data, size)) {
        // The toolkit's own conversion, for exactly the text it has always given.
        return wxString::FromUTF8(data, size);
    }
    const auto* at = reinterpret_cast<const unsigned char*>(data);
    const unsigned char* const end = at + size;
    std::wstring characters(size, L'\0');
    std::size_t filled = 0;
    while (at < end) {
        const std::size_t length = WellFormedLength(at, end);
        if (length == 0) {
            characters[filled++] = static_cast<wchar_t>(StrayBytePrivateUse + *at);
            ++at;
            continue;
        }
        characters[filled++] = static_cast<wchar_t>(CodePointOf(at, length));
        at += length;
    }
    return wxString(characters.data(), filled);
}

DecodedText DecodeTextBytes(const char* data, std::size_t size)
{
    DecodedText decoded;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    // The byte-order marks, the four-byte ones first: FF FE 00 00 opens UTF-16LE's too.
    struct Mark
    {
        const char* name;
        std::size_t length;
        unsigned char bytes[4];
    };
    static const Mark Marks[] = {
        {"UTF-32LE", 4, {0xFF, 0xFE, 0x00, 0x00}}, {"UTF-32BE", 4, {0x00, 0x00, 0xFE, 0xFF}},
        {"UTF-8", 3, {0xEF, 0xBB, 0xBF, 0x00}},    {"UTF-16LE", 2, {0xFF, 0xFE, 0x00, 0x00}},
        {"UTF-16BE", 2, {0xFE, 0xFF, 0x00, 0x00}},
    };
    const Mark* mark = nullptr;
    for (const Mark& candidate : Marks) {
        if (size >= candidate.length && std::memcmp(bytes, candidate.bytes, candidate.length) == 0) {
            mark = &candidate;
            break;
        }
    }
    // Without a mark, "<?" in two-byte units still tells UTF-16 from the rest.
    static const unsigned char Utf16LeStart[] = {0x3C, 0x00, 0x3F, 0x00};
    static const unsigned char Utf16BeStart[] = {0x00, 0x3C, 0x00, 0x3F};
    if (mark != nullptr && std::strcmp(mark->name, Utf8Name) != 0) {
        const unsigned char* body = bytes + mark->length;
        const std::size_t bodySize = size - mark->length;
        const bool bigEndian = mark->name[6] == 'B';
        decoded.text = mark->length == 4 ? DecodeUtf32(body, bodySize, bigEndian) : DecodeUtf16(body, bodySize, bigEndian);
        decoded.encoding = mark->name;
    } else if (mark == nullptr && size >= 4 &&
               (std::memcmp(bytes, Utf16LeStart, 4) == 0 || std::memcmp(bytes, Utf16BeStart, 4) == 0)) {
        const bool bigEndian = bytes[0] == 0x00;
        decoded.text = DecodeUtf16(bytes, size, bigEndian);
        decoded.encoding = bigEndian ? "UTF-16BE" : "UTF-16LE";
    } else {
        const std::size_t skip = mark != nullptr ? mark->length : 0;
        const std::string head(data, std::min(size, DeclarationSearchLength));
        std::size_t start = 0;
        std::size_t length = 0;
        const std::string declared =
            FindDeclaredEncoding(head, skip, start, length) ? head.substr(start, length) : std::string();
        // A mark settles the encoding whatever the declaration says; ASCII is UTF-8's first half.
        const bool readAsUtf8 = mark != nullptr || declared.empty() || IsUtf8Name(declared) || IsAsciiName(declared);
        if (!readAsUtf8 && DeclarationReadsAsItself(head, skip, declared) &&
            DecodeNamed(data, size, declared, decoded.text)) {
            decoded.encoding = declared;
        } else {
            decoded.text = DecodeUtf8(data, size);
            decoded.encoding = Utf8Name;
            if (!readAsUtf8) {
                decoded.unreadEncoding = declared;
            }
        }
    }
    decoded.droppedNuls = DropNuls(decoded.text);
    // Whatever the bytes were, the text is written as UTF-8 from now on.
    decoded.text = WithUtf8Declaration(decoded.text, &decoded.declarationChanged);
    return decoded;
}

wxString WithUtf8Declaration(const wxString& text, bool* changed)
{
    if (changed != nullptr) {
        *changed = false;
    }
    const std::size_t skip = !text.empty() && text[0] == wxUniChar(0xFEFF) ? 1 : 0;
    if (text.compare(skip, 5, "<?xml") != 0) {
        return text;
    }
    const std::size_t end = text.find("?>", skip);
    if (end == wxString::npos || end > DeclarationSearchLength) {
        return text;
    }
    // The declaration is ASCII, so its characters and bytes line up.
    const wxString declaration = text.Mid(skip, end + 2 - skip);
    if (!declaration.IsAscii()) {
        return text;
    }
    const std::string ascii = declaration.ToStdString();
    std::size_t start = 0;
    std::size_t length = 0;
    if (!FindDeclaredEncoding(ascii, 0, start, length) || ascii.compare(start, length, Utf8Name) == 0 ||
        IsUtf8Name(ascii.substr(start, length))) {
        return text;
    }
    wxString rewritten = text;
    rewritten.replace(skip + start, length, Utf8Name);
    if (changed != nullptr) {
        *changed = true;
    }
    return rewritten;
}

bool IsEncodable(const wxString& text)
{
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        if (static_cast<wxUint32>((*it).GetValue()) > 0x10FFFF) {
            return false;
        }
    }
    return true;
}

} // namespace TextDecoding
