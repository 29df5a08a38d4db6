#include "Util/TextDecoding.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cctype>
#include <cstring>
#include <vector>
#include <wx/strconv.h>

#include "Util/MultiByteDecoding.h"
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

wxString DecodeUtf16(const unsigned char* data, std::size_t size, bool bigEndian, std::size_t& strayBytes)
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
        ++strayBytes;
    }
    return text;
}

wxString DecodeUtf32(const unsigned char* data, std::size_t size, bool bigEndian, std::size_t& strayBytes)
{
    wxString text;
    text.reserve(size / 4 + 1);
    for (std::size_t at = 0; at + 4 <= size; at += 4) {
        const unsigned char* unit = data + at;
        wxUint32 c = bigEndian ? (wxUint32(unit[0]) << 24 | wxUint32(unit[1]) << 16 | wxUint32(unit[2]) << 8 | unit[3])
                               : (wxUint32(unit[3]) << 24 | wxUint32(unit[2]) << 16 | wxUint32(unit[1]) << 8 | unit[0]);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            c = Replacement;
            strayBytes += 4;
        }
        text += wxUniChar(c);
    }
    if (size % 4 != 0) {
        text += wxUniChar(Replacement);
        strayBytes += size % 4;
    }
    return text;
}

/// The bytes in the named encoding; false when the toolkit does not know
/// it or cannot read the bytes in it. A single-byte encoding that leaves a
/// few bytes undefined (windows-1252 does) reads them on the private-use
/// path, and so does a multi-byte one each byte that is no part of a
/// character; they are counted in `strayBytes`.
bool DecodeNamed(const char* data, std::size_t size, const std::string& name, wxString& text, std::size_t& strayBytes)
{
    if (MultiByteDecoding::IsMultiByteEncoding(name)) {
        return MultiByteDecoding::Decode(data, size, name, StrayBytePrivateUse, text, strayBytes);
    }
    wxCSConv conversion(name);
    if (!conversion.IsOk()) {
        return false;
    }
    if (MultiByteDecoding::ConvertWhole(conversion, data, size, text)) {
        return true;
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
    std::size_t stray = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const wxUint32 character = table[static_cast<unsigned char>(data[i])];
        stray += character >= StrayBytePrivateUse ? 1 : 0;
        characters[i] = static_cast<wchar_t>(character);
    }
    text = wxString(characters.data(), size);
    strayBytes += stray;
    return true;
}

/// Whether a declaration of the encoding (bytes all ASCII) reads back as
/// itself in the encoding it names. Bytes that spell the declaration in
/// ASCII are no text of an encoding that reads them otherwise (one of
/// two-byte units, EBCDIC), under whichever of its many names: the bytes
/// decide, not the name.
bool ReadsAsItself(const std::string& declaration, const std::string& name)
{
    for (const char c : declaration) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    wxString decoded;
    std::size_t stray = 0;
    return DecodeNamed(declaration.data(), declaration.size(), name, decoded, stray) &&
        decoded == wxString::FromAscii(declaration.c_str());
}

/// Whether the declaration opening `head` (from `from` on, found by
/// FindDeclaredEncoding) reads back as itself in the encoding it names.
bool DeclarationReadsAsItself(const std::string& head, std::size_t from, const std::string& name)
{
    const std::size_t end = head.find("?>", from);
    if (end == std::string::npos) {
        return false;
    }
    return ReadsAsItself(head.substr(from, end + 2 - from), name);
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

// A style sheet names its encoding in a rule of exactly these bytes at its very start.
const char* const CharsetRuleStart = "@charset \"";
const std::size_t CharsetRuleStartLength = 10;
// A page's meta elements stand in its head, which this much holds.
const std::size_t HeadSearchLength = 65536;

/// Where the encoding name of a leading @charset rule stands in the text
/// (ASCII bytes, from `from` on); false when it has none.
bool FindCharsetRule(const std::string& text, std::size_t from, std::size_t& start, std::size_t& length)
{
    if (text.compare(from, CharsetRuleStartLength, CharsetRuleStart) != 0) {
        return false;
    }
    const std::size_t nameStart = from + CharsetRuleStartLength;
    std::size_t nameEnd = nameStart;
    while (nameEnd < text.size() && IsEncodingNameChar(text[nameEnd])) {
        ++nameEnd;
    }
    if (nameEnd == nameStart || text.compare(nameEnd, 2, "\";") != 0) {
        return false;
    }
    start = nameStart;
    length = nameEnd - nameStart;
    return true;
}

bool IsHtmlBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

std::string AsciiLowerCopy(std::string text)
{
    for (char& c : text) {
        c = AsciiLower(c);
    }
    return text;
}

/// Where an encoding name stands in the text.
struct NamePlace
{
    std::size_t start;
    std::size_t length;
};

/// The name that a Content-Type value ("text/html; charset=...") gives,
/// from `start` on for `length` characters of the text.
bool FindCharsetInContentType(const std::string& text, std::size_t start, std::size_t length, NamePlace& place)
{
    const std::string value = AsciiLowerCopy(text.substr(start, length));
    for (std::size_t at = value.find("charset"); at != std::string::npos; at = value.find("charset", at + 1)) {
        std::size_t next = at + 7;
        while (next < value.size() && IsHtmlBlank(value[next])) {
            ++next;
        }
        if (next >= value.size() || value[next] != '=') {
            continue;
        }
        ++next;
        while (next < value.size() && IsHtmlBlank(value[next])) {
            ++next;
        }
        std::size_t nameStart = next;
        std::size_t nameEnd = next;
        if (next < value.size() && (value[next] == '"' || value[next] == '\'')) {
            nameStart = next + 1;
            nameEnd = value.find(value[next], nameStart);
            if (nameEnd == std::string::npos) {
                return false;
            }
        } else {
            while (nameEnd < value.size() && !IsHtmlBlank(value[nameEnd]) && value[nameEnd] != ';') {
                ++nameEnd;
            }
        }
        place = {start + nameStart, nameEnd - nameStart};
        return nameEnd > nameStart;
    }
    return false;
}

/// The encoding names that the meta elements of a page's head declare (a
/// charset attribute, or the content of an http-equiv Content-Type), in
/// document order. The text is ASCII where it matters; any other byte
/// stands for a character outside it. Comments are passed over, and the
/// search ends at the body.
std::vector<NamePlace> FindMetaCharsets(const std::string& text)
{
    std::vector<NamePlace> found;
    const std::size_t limit = std::min(text.size(), HeadSearchLength);
    std::size_t at = 0;
    while (at < limit) {
        const std::size_t open = text.find('<', at);
        if (open == std::string::npos || open >= limit) {
            break;
        }
        if (text.compare(open, 4, "<!--") == 0) {
            const std::size_t close = text.find("-->", open + 4);
            if (close == std::string::npos) {
                break;
            }
            at = close + 3;
            continue;
        }
        std::size_t nameEnd = open + 1;
        while (nameEnd < limit && std::isalnum(static_cast<unsigned char>(text[nameEnd]))) {
            ++nameEnd;
        }
        const std::string tag = AsciiLowerCopy(text.substr(open + 1, nameEnd - open - 1));
        if (tag == "body") {
            break;
        }
        at = open + 1;
        if (tag != "meta" || nameEnd >= limit || !(IsHtmlBlank(text[nameEnd]) || text[nameEnd] == '/')) {
            continue;
        }
        // The attributes up to the end of the tag.
        std::size_t next = nameEnd;
        bool contentType = false;
        bool hasCharset = false;
        NamePlace charset {0, 0};
        NamePlace content {0, 0};
        bool hasContent = false;
        while (next < limit) {
            while (next < limit && (IsHtmlBlank(text[next]) || text[next] == '/')) {
                ++next;
            }
            if (next >= limit || text[next] == '>') {
                break;
            }
            const std::size_t attributeStart = next;
            while (next < limit && !IsHtmlBlank(text[next]) && text[next] != '=' && text[next] != '>' &&
                   text[next] != '/') {
                ++next;
            }
            const std::string attribute = AsciiLowerCopy(text.substr(attributeStart, next - attributeStart));
            while (next < limit && IsHtmlBlank(text[next])) {
                ++next;
            }
            if (next >= limit || text[next] != '=') {
                continue;
            }
            ++next;
            while (next < limit && IsHtmlBlank(text[next])) {
                ++next;
            }
            std::size_t valueStart = next;
            std::size_t valueEnd = next;
            if (next < limit && (text[next] == '"' || text[next] == '\'')) {
                valueStart = next + 1;
                valueEnd = text.find(text[next], valueStart);
                if (valueEnd == std::string::npos || valueEnd >= limit) {
                    next = limit;
                    break;
                }
                next = valueEnd + 1;
            } else {
                while (valueEnd < limit && !IsHtmlBlank(text[valueEnd]) && text[valueEnd] != '>') {
                    ++valueEnd;
                }
                next = valueEnd;
            }
            if (attribute == "charset" && !hasCharset) {
                while (valueStart < valueEnd && IsHtmlBlank(text[valueStart])) {
                    ++valueStart;
                }
                while (valueEnd > valueStart && IsHtmlBlank(text[valueEnd - 1])) {
                    --valueEnd;
                }
                hasCharset = valueEnd > valueStart;
                charset = {valueStart, valueEnd - valueStart};
            } else if (attribute == "http-equiv") {
                contentType = AsciiLowerCopy(text.substr(valueStart, valueEnd - valueStart)) == "content-type";
            } else if (attribute == "content" && !hasContent) {
                hasContent = true;
                content = {valueStart, valueEnd - valueStart};
            }
        }
        NamePlace place {0, 0};
        if (hasCharset) {
            found.push_back(charset);
        } else if (contentType && hasContent && FindCharsetInContentType(text, content.start, content.length, place)) {
            found.push_back(place);
        }
        at = next;
    }
    // Only a name that can be one.
    std::vector<NamePlace> names;
    for (const NamePlace& place : found) {
        bool isName = true;
        for (std::size_t i = place.start; i < place.start + place.length; ++i) {
            isName = isName && IsEncodingNameChar(text[i]);
        }
        if (isName) {
            names.push_back(place);
        }
    }
    return names;
}

/// The encoding a web reader takes a page's or a style sheet's label for:
/// Latin-1 and ASCII are read as windows-1252, their superset, and UTF-16
/// named in bytes that spell the name in ASCII as UTF-8.
std::string WebEncodingOf(const std::string& label)
{
    static const char* const Windows1252Labels[] = {
        "iso-8859-1", "iso8859-1", "iso_8859-1", "latin1", "l1", "cp819", "ibm819", "us-ascii", "ascii",
        "x-user-defined",
    };
    for (const char* name : Windows1252Labels) {
        if (SameNameIgnoringCase(label, name)) {
            return "windows-1252";
        }
    }
    for (const char* name : {"utf-16", "utf-16le", "utf-16be"}) {
        if (SameNameIgnoringCase(label, name)) {
            return Utf8Name;
        }
    }
    return label;
}

/// The characters of the text from `from` on, `count` of them, as bytes
/// that line up with them: ASCII as it is, any other character as 0x80.
std::string AsciiProjection(const wxString& text, std::size_t from, std::size_t count)
{
    std::string projected;
    projected.reserve(count);
    wxString::const_iterator it = text.begin() + from;
    for (std::size_t i = 0; i < count; ++i, ++it) {
        const wxUint32 c = static_cast<wxUint32>((*it).GetValue());
        projected += c < 0x80 ? static_cast<char>(c) : '\x80';
    }
    return projected;
}

std::size_t ByteOrderMarkLength(const wxString& text)
{
    return !text.empty() && text[0] == wxUniChar(0xFEFF) ? 1 : 0;
}

/// The text with a leading @charset rule naming UTF-8.
wxString WithUtf8CharsetRule(const wxString& text, bool& changed)
{
    const std::size_t skip = ByteOrderMarkLength(text);
    const std::size_t count = std::min(text.length() - skip, DeclarationSearchLength);
    const std::string head = AsciiProjection(text, skip, count);
    std::size_t start = 0;
    std::size_t length = 0;
    if (!FindCharsetRule(head, 0, start, length) || IsUtf8Name(head.substr(start, length))) {
        return text;
    }
    wxString rewritten = text;
    rewritten.replace(skip + start, length, Utf8Name);
    changed = true;
    return rewritten;
}

/// The text with every meta element of its head naming UTF-8.
wxString WithUtf8MetaCharsets(const wxString& text, bool& changed)
{
    const std::string head = AsciiProjection(text, 0, std::min(text.length(), HeadSearchLength));
    const std::vector<NamePlace> places = FindMetaCharsets(head);
    wxString rewritten = text;
    for (auto place = places.rbegin(); place != places.rend(); ++place) {
        if (!IsUtf8Name(head.substr(place->start, place->length))) {
            rewritten.replace(place->start, place->length, Utf8Name);
            changed = true;
        }
    }
    return rewritten;
}

/// What opens a text to say its encoding, besides a byte-order mark.
enum class Declarations
{
    /// An XML declaration, or a style sheet's @charset rule.
    XmlOrStyleSheet,
    /// Those, or an HTML page's meta element.
    HtmlPage,
};

DecodedText Decode(const char* data, std::size_t size, Declarations declarations)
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
        decoded.text = mark->length == 4 ? DecodeUtf32(body, bodySize, bigEndian, decoded.strayBytes)
                                         : DecodeUtf16(body, bodySize, bigEndian, decoded.strayBytes);
        decoded.encoding = mark->name;
    } else if (mark == nullptr && size >= 4 &&
               (std::memcmp(bytes, Utf16LeStart, 4) == 0 || std::memcmp(bytes, Utf16BeStart, 4) == 0)) {
        const bool bigEndian = bytes[0] == 0x00;
        decoded.text = DecodeUtf16(bytes, size, bigEndian, decoded.strayBytes);
        decoded.encoding = bigEndian ? "UTF-16BE" : "UTF-16LE";
    } else {
        const std::size_t skip = mark != nullptr ? mark->length : 0;
        const std::string head(data, std::min(size, DeclarationSearchLength));
        std::size_t start = 0;
        std::size_t length = 0;
        std::string declared;
        std::string encoding;
        bool readsAsItself = false;
        if (FindDeclaredEncoding(head, skip, start, length)) {
            declared = head.substr(start, length);
            encoding = declared;
            readsAsItself = mark == nullptr && DeclarationReadsAsItself(head, skip, declared);
        } else if (FindCharsetRule(head, skip, start, length)) {
            declared = head.substr(start, length);
            encoding = WebEncodingOf(declared);
            readsAsItself = mark == nullptr && ReadsAsItself(head.substr(skip, start + length + 2 - skip), encoding);
        } else if (declarations == Declarations::HtmlPage && mark == nullptr) {
            const std::vector<NamePlace> metas = FindMetaCharsets(std::string(data, std::min(size, HeadSearchLength)));
            if (!metas.empty()) {
                declared = std::string(data + metas.front().start, metas.front().length);
                encoding = WebEncodingOf(declared);
                readsAsItself = ReadsAsItself("<meta charset=\"" + declared + "\">", encoding);
            }
        }
        // A mark settles the encoding whatever the declaration says; ASCII is UTF-8's first half.
        const bool readAsUtf8 = mark != nullptr || encoding.empty() || IsUtf8Name(encoding) || IsAsciiName(encoding);
        if (!readAsUtf8 && readsAsItself && DecodeNamed(data, size, encoding, decoded.text, decoded.strayBytes)) {
            decoded.encoding = encoding;
        } else {
            decoded.strayBytes = 0;
            decoded.text = DecodeUtf8(data, size, &decoded.strayBytes);
            decoded.encoding = Utf8Name;
            if (!readAsUtf8) {
                decoded.unreadEncoding = declared;
            }
        }
    }
    decoded.droppedNuls = DropNuls(decoded.text);
    // Whatever the bytes were, the text is written as UTF-8 from now on, and says so.
    decoded.text = WithUtf8Declaration(decoded.text, &decoded.declarationChanged);
    decoded.text = WithUtf8CharsetRule(decoded.text, decoded.declarationChanged);
    if (declarations == Declarations::HtmlPage) {
        decoded.text = WithUtf8MetaCharsets(decoded.text, decoded.declarationChanged);
    }
    return decoded;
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

wxString DecodeUtf8(const char* data, std::size_t size, std::size_t* strayBytes)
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
    std::size_t stray = 0;
    while (at < end) {
        const std::size_t length = WellFormedLength(at, end);
        if (length == 0) {
            characters[filled++] = static_cast<wchar_t>(StrayBytePrivateUse + *at);
            ++stray;
            ++at;
            continue;
        }
        characters[filled++] = static_cast<wchar_t>(CodePointOf(at, length));
        at += length;
    }
    if (strayBytes != nullptr) {
        *strayBytes += stray;
    }
    return wxString(characters.data(), filled);
}

DecodedText DecodeTextBytes(const char* data, std::size_t size)
{
    return Decode(data, size, Declarations::XmlOrStyleSheet);
}

DecodedText DecodeHtmlPageBytes(const char* data, std::size_t size)
{
    return Decode(data, size, Declarations::HtmlPage);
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
