#pragma once

#include <cstddef>
#include <string>
#include <wx/string.h>

// The one decoding of a text file's bytes. A book's texts come in UTF-8,
// UTF-16 or an older encoding that their XML declaration names; in memory
// every one is plain text, and every save writes UTF-8.
namespace TextDecoding {

/// The first of the characters that stand for a byte no encoding could read:
/// the byte 0xE9 becomes U+1000E9. They are private-use characters, so a
/// reader shows them as strange glyphs instead of losing the rest of the text.
constexpr wxUint32 StrayBytePrivateUse = 0x100000;

/// A file's bytes as text, and how they were read.
struct DecodedText
{
    wxString text;
    /// The encoding the bytes were read in: "UTF-8", "UTF-16LE", "UTF-16BE",
    /// "UTF-32LE", "UTF-32BE" or the name the declaration gives (for a style
    /// sheet or a page, the encoding a web reader takes that name for).
    wxString encoding;
    /// The XML declaration, the style sheet's @charset rule or the page's
    /// meta element named another encoding than UTF-8 and now names UTF-8,
    /// the encoding the text is written in.
    bool declarationChanged = false;
    /// The encoding the XML declaration names when the toolkit knows no
    /// such encoding or cannot read the bytes in it; the bytes were then read
    /// as UTF-8. Empty when the named encoding was used (or none was named).
    wxString unreadEncoding;
    /// NUL characters left out: XML allows none, and the cleaner and parser
    /// would take the first as the end of the text.
    std::size_t droppedNuls = 0;
    /// Bytes that are not valid in the encoding the text was read in; each
    /// is a private-use character of the text (StrayBytePrivateUse plus the
    /// byte), or a replacement character for a cut UTF-16 or UTF-32 unit.
    std::size_t strayBytes = 0;
};

/// The text of UTF-8 bytes. A byte that does not start a well-formed
/// sequence (an overlong form, a surrogate, a code point above U+10FFFF, a
/// cut sequence) becomes StrayBytePrivateUse plus its value, and the next
/// byte is read afresh. NUL characters stay. The stray bytes are added to
/// `strayBytes` when it is given.
wxString DecodeUtf8(const char* data, std::size_t size, std::size_t* strayBytes = nullptr);

/// True when every sequence of the bytes is well-formed UTF-8.
bool IsWellFormedUtf8(const char* data, std::size_t size);

/// A text file's bytes decoded by their byte-order mark; without one, by the
/// encoding their XML declaration names, or a style sheet's leading
/// `@charset "name";` rule (when the toolkit can convert it), else as UTF-8.
/// A byte the named encoding does not define, or that is no part of one of
/// its multi-byte characters, takes the private-use path, as a stray byte of
/// UTF-8 does; a text the encoding cannot convert at all is read as UTF-8.
/// The declaration or rule then names UTF-8, the encoding every save writes.
/// A UTF-8 byte-order mark stays as U+FEFF; any other goes. NUL characters
/// are left out and counted. Line ends stay.
DecodedText DecodeTextBytes(const char* data, std::size_t size);

/// An HTML page's bytes decoded as DecodeTextBytes does; without a mark,
/// declaration or rule, by the encoding that a meta element of its head
/// names (its charset, or the charset of an http-equiv Content-Type), as a
/// browser reads it (Latin-1 as windows-1252), else as UTF-8. Every such
/// meta element then names UTF-8.
DecodedText DecodeHtmlPageBytes(const char* data, std::size_t size);

/// The text with the encoding its leading XML declaration names replaced by
/// "UTF-8"; the text itself when it names none, or UTF-8 already.
wxString WithUtf8Declaration(const wxString& text, bool* changed = nullptr);

/// True when every character of the text can be written as UTF-8: none lies
/// above U+10FFFF.
bool IsEncodable(const wxString& text);

} // namespace TextDecoding
