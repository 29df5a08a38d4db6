#include "ResourceObjects/TextResource.h"

#include <cstdint>
#include <cstring>
#include <wx/filename.h>

#include "Util/CharConversion.h"
#include "Util/TextFiles.h"
#include "Xml/HtmlCleaner.h"

namespace {

const std::size_t Unencodable = std::string::npos;

/// True when the four characters from `chars` on are all ASCII: runs of
/// ASCII, the bulk of a book's markup, are measured and copied four at a time.
bool FourAscii(const wchar_t* chars)
{
    return ((chars[0] | chars[1] | chars[2] | chars[3]) & ~0x7F) == 0;
}

/// Copies the leading ASCII characters into `out`, one byte each, and
/// returns how many there are; `out` has room for `count` bytes.
std::size_t CopyAsciiPrefix(const wchar_t* chars, std::size_t count, char* out)
{
    std::size_t i = 0;
    while (i + 4 <= count && FourAscii(chars + i)) {
        out[i] = static_cast<char>(chars[i]);
        out[i + 1] = static_cast<char>(chars[i + 1]);
        out[i + 2] = static_cast<char>(chars[i + 2]);
        out[i + 3] = static_cast<char>(chars[i + 3]);
        i += 4;
    }
    while (i < count && static_cast<wxUint32>(chars[i]) < 0x80) {
        out[i] = static_cast<char>(chars[i]);
        ++i;
    }
    return i;
}

/// The UTF-8 length of the characters, or Unencodable when one lies above
/// U+10FFFF. Surrogate code points count as three bytes, as wx writes them.
std::size_t Utf8Length(const wchar_t* chars, std::size_t count)
{
    std::size_t bytes = count;
    std::size_t i = 0;
    while (i < count) {
        if (i + 4 <= count && FourAscii(chars + i)) {
            i += 4;
            continue;
        }
        const wxUint32 c = static_cast<wxUint32>(chars[i++]);
        if (c < 0x80) {
            continue;
        }
        if (c > 0x10FFFF) {
            return Unencodable;
        }
        bytes += c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
    }
    return bytes;
}

/// Writes the characters as UTF-8; `out` has room for Utf8Length bytes.
/// The bytes are those that wxString::utf8_str gives for the same text.
void EncodeUtf8(const wchar_t* chars, std::size_t count, char* out)
{
    std::size_t i = 0;
    while (i < count) {
        if (i + 4 <= count && FourAscii(chars + i)) {
            out[0] = static_cast<char>(chars[i]);
            out[1] = static_cast<char>(chars[i + 1]);
            out[2] = static_cast<char>(chars[i + 2]);
            out[3] = static_cast<char>(chars[i + 3]);
            out += 4;
            i += 4;
            continue;
        }
        out = WriteUtf8(static_cast<char32_t>(static_cast<wxUint32>(chars[i++])), out);
    }
}

/// True when the eight bytes from `bytes` on are all ASCII.
bool EightAscii(const unsigned char* bytes)
{
    std::uint64_t eight = 0;
    std::memcpy(&eight, bytes, sizeof eight);
    return (eight & 0x8080808080808080ULL) == 0;
}

/// The text of `length` characters from bytes that EncodeUtf8 wrote (and
/// nothing else: they are not checked).
wxString DecodeUtf8(const std::string& utf8, std::size_t length)
{
    const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
    const unsigned char* const end = in + utf8.size();
    wxString text;
    text.reserve(length);
    // Decoded a piece at a time, so that no second copy of the whole text is made.
    const std::size_t PieceLength = 4096;
    wchar_t piece[PieceLength];
    while (in < end) {
        std::size_t filled = 0;
        while (in < end && filled + 8 <= PieceLength) {
            if (end - in >= 8 && EightAscii(in)) {
                for (int k = 0; k < 8; ++k) {
                    piece[filled + k] = static_cast<wchar_t>(in[k]);
                }
                in += 8;
                filled += 8;
                continue;
            }
            const wxUint32 lead = *in++;
            wxUint32 c = lead;
            if (lead >= 0xF0) {
                c = (lead & 0x07) << 18 | (in[0] & 0x3Fu) << 12 | (in[1] & 0x3Fu) << 6 | (in[2] & 0x3Fu);
                in += 3;
            } else if (lead >= 0xE0) {
                c = (lead & 0x0F) << 12 | (in[0] & 0x3Fu) << 6 | (in[1] & 0x3Fu);
                in += 2;
            } else if (lead >= 0x80) {
                c = (lead & 0x1F) << 6 | (in[0] & 0x3Fu);
                in += 1;
            }
            piece[filled++] = static_cast<wchar_t>(c);
        }
        text.append(piece, filled);
    }
    return text;
}

} // namespace

void TextResource::StoredText::Set(const wxString& text)
{
    const wchar_t* chars = text.wc_str();
    const std::size_t count = text.length();
    // Most of a chapter is ASCII: that part is copied in the same pass that
    // finds where it ends, and only the rest is measured before it is encoded.
    // Either way the string ends up of the exact size: assigning into the old
    // one could leave it twice as large as the text.
    std::string encoded(count, '\0');
    const std::size_t ascii = CopyAsciiPrefix(chars, count, &encoded[0]);
    if (ascii < count) {
        const std::size_t rest = Utf8Length(chars + ascii, count - ascii);
        if (rest == Unencodable) {
            utf8 = std::string();
            length = 0;
            unencodable = text;
            isUtf8 = false;
            return;
        }
        std::string whole(ascii + rest, '\0');
        std::memcpy(&whole[0], encoded.data(), ascii);
        EncodeUtf8(chars + ascii, count - ascii, &whole[ascii]);
        encoded = std::move(whole);
    }
    utf8 = std::move(encoded);
    length = count;
    unencodable = wxString();
    isUtf8 = true;
}

void TextResource::StoredText::SetUtf8(std::string bytes)
{
    std::size_t characters = 0;
    for (const char byte : bytes) {
        characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
    }
    utf8 = std::move(bytes);
    length = characters;
    unencodable = wxString();
    isUtf8 = true;
}

wxString TextResource::StoredText::Get() const
{
    return isUtf8 ? DecodeUtf8(utf8, length) : unencodable;
}

void TextResource::StoredText::Clear()
{
    utf8 = std::string();
    length = 0;
    unencodable = wxString();
    isUtf8 = true;
}

TextResource::TextResource(const wxString& mainFolderPath, wxString fullFilePath)
    : Resource(mainFolderPath, std::move(fullFilePath))
{
}

Resource::ResourceType TextResource::Type() const
{
    return TextResourceType;
}

bool TextResource::SaveToDisk(bool)
{
    if (!m_textSet) {
        return true;
    }
    const wxString path = GetFullPath();
    const std::uint64_t version = m_textVersion;
    Platform::FileStatus status;
    if (m_written && version == m_writtenVersion && path == m_writtenPath && Platform::GetFileStatus(path, status) &&
        !status.folder && status.size == m_writtenStatus.size && status.inode == m_writtenStatus.inode &&
        status.modificationTime == m_writtenStatus.modificationTime &&
        status.modificationNanoseconds == m_writtenStatus.modificationNanoseconds) {
        return true;
    }
    const StoredText& text = Current();
    const bool written = text.isUtf8 ? WriteUtf8Bytes(text.utf8, path) : WriteUtf8TextFile(text.unencodable, path);
    m_written = written && Platform::GetFileStatus(path, m_writtenStatus);
    m_writtenVersion = version;
    m_writtenPath = path;
    return written;
}

bool TextResource::LoadFromDisk()
{
    return true;
}

void TextResource::LoadTextIfEmpty()
{
    if (Current().IsEmpty() && wxFileName::FileExists(GetFullPath())) {
        SetText(ReadUtf8TextFile(GetFullPath()));
    }
}

wxString TextResource::GetText() const
{
    return Current().Get();
}

bool TextResource::GetUtf8Text(std::string& utf8) const
{
    const StoredText& current = Current();
    if (!current.isUtf8) {
        return false;
    }
    utf8 = current.utf8;
    return true;
}

template <typename Fill>
void TextResource::Store(const Fill& fill)
{
    if (wxThread::IsMain()) {
        fill(m_text);
        ++m_textVersion;
        m_cacheText.Clear();
        m_cacheValid = false;
        m_textSet = true;
        return;
    }
    wxMutexLocker lock(m_cacheMutex);
    fill(m_cacheText);
    ++m_textVersion;
    if (!m_cacheValid) {
        m_cacheValid = true;
        FlushCache();
    }
}

void TextResource::SetText(const wxString& text)
{
    Store([&text](StoredText& stored) { stored.Set(text); });
}

void TextResource::SetUtf8Text(std::string utf8)
{
    Store([&utf8](StoredText& stored) { stored.SetUtf8(std::move(utf8)); });
}

void TextResource::FlushCache()
{
    wxMutexLocker lock(m_cacheMutex);
    if (m_cacheValid) {
        m_text = std::move(m_cacheText);
        m_cacheText.Clear();
        m_cacheValid = false;
        m_textSet = true;
        ++m_textVersion;
    }
}

void TextResource::SetTextFromDom(const DomDocumentPtr& document)
{
    wxMutexLocker lock(GetMutex());
    SetText(HtmlCleaner::TidyAsXml(DomUtil::GetDomAsString(*document)));
}
