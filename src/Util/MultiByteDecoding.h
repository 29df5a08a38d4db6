#pragma once

#include <cstddef>
#include <string>
#include <wx/string.h>

class wxMBConv;

// The East Asian encodings that write a character in one to four bytes
// (Shift_JIS, EUC-JP, the GB family, Big5, EUC-KR), read one sequence at a
// time: a byte that starts no sequence of the encoding, or a sequence the
// encoding does not define, is kept as a stray byte and the rest of the
// text still reads. TextDecoding is their only user.
namespace MultiByteDecoding {

/// True when the encoding name (any case) is one of those read here.
bool IsMultiByteEncoding(const std::string& name);

/// The bytes as text in the named encoding; every stray byte becomes
/// `strayBase` plus its value and is counted in `strayBytes`. Shift_JIS, under
/// any of its names, is read as web browsers read it: 0x5C and 0x7E are
/// "\" and "~", and the characters Windows adds to the JIS table (circled
/// numbers, NEC and IBM kanji, user-defined characters) are read too.
/// EUC-JP reads its two-byte characters from the same table, so that a JIS
/// character reads the same in both (A1 C1 and 81 60 are U+FF5E).
/// EUC-KR, under any of its names, is read as its superset CP949, as
/// readers read it. In EUC-JP, Big5 and EUC-KR only ASCII stands alone: a
/// lone byte 80..FF is a stray byte. False when the toolkit cannot convert
/// the encoding at all.
bool Decode(const char* data, std::size_t size, const std::string& name, wxUint32 strayBase, wxString& text,
            std::size_t& strayBytes);

/// The bytes as text through `conversion` in one pass, when it reads them
/// all (most texts are whole); false, and `text` untouched, when some byte
/// is no character of its encoding.
bool ConvertWhole(const wxMBConv& conversion, const char* data, std::size_t size, wxString& text);

} // namespace MultiByteDecoding
