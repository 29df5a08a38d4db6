#include "Importers/FontDeobfuscator.h"

#include <algorithm>
#include <array>
#include <wx/file.h>
#include <wx/log.h>

#include "Importers/EncryptionList.h"
#include "Importers/Sha1Digest.h"
#include "Util/UriText.h"

namespace {

const wxString UuidUrnPrefix = "urn:uuid:";

bool IsXmlWhiteSpace(wxUniChar c)
{
    // Only these four XML white-space characters are removed, not other Unicode spaces.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool ReadWholeFile(const wxString& path, std::string* bytes)
{
    wxFile file;
    if (!file.Open(path, wxFile::read)) {
        return false;
    }
    wxFileOffset length = file.Length();
    if (length < 0) {
        return false;
    }
    bytes->assign(static_cast<size_t>(length), '\0');
    // An empty file short-circuits before Read, so the buffer of an empty string is never indexed.
    return length == 0 || file.Read(&(*bytes)[0], bytes->size()) == static_cast<ssize_t>(bytes->size());
}

bool WriteWholeFile(const wxString& path, const std::string& bytes)
{
    wxFile file;
    if (!file.Create(path, true)) {
        return false;
    }
    // A failing Close also counts as a failed write.
    return file.Write(bytes.data(), bytes.size()) == bytes.size() && file.Close();
}

} // namespace

FontDeobfuscator::FontDeobfuscator(const wxString& uniqueIdentifier, const wxString& firstUuidIdentifier)
    : m_uniqueIdentifier(uniqueIdentifier)
    , m_firstUuidIdentifier(firstUuidIdentifier)
{
}

std::vector<unsigned char> FontDeobfuscator::IdpfKey(const wxString& uniqueIdentifier)
{
    wxString stripped;
    for (wxUniChar c : uniqueIdentifier) {
        if (!IsXmlWhiteSpace(c)) {
            stripped += c;
        }
    }
    // An identifier of nothing but white space yields an empty key, which RestoreFile treats as
    // having no key.
    if (stripped.empty()) {
        return {};
    }
    std::array<unsigned char, 20> digest = Sha1Digest(stripped.utf8_string());
    return std::vector<unsigned char>(digest.begin(), digest.end());
}

std::vector<unsigned char> FontDeobfuscator::AdobeKey(const wxString& uuidIdentifier)
{
    wxString text = uuidIdentifier;
    text.Trim(true).Trim(false);
    wxString uuid;
    // The prefix is matched without regard to case, so "URN:UUID:" is accepted too.
    if (!text.Lower().StartsWith(UuidUrnPrefix)) {
        return {};
    }
    uuid = text.Mid(UuidUrnPrefix.length());
    uuid.Replace("-", "");
    // "urn:uuid:" followed by 36 characters loses its 4 hyphens, leaving 32 hex digits, which
    // become 16 bytes.
    if (uuid.length() != 32) {
        return {};
    }
    std::vector<unsigned char> key;
    for (size_t i = 0; i < 32; i += 2) {
        int high = HexDigitValue(uuid[i]);
        int low = HexDigitValue(uuid[i + 1]);
        // A single non-hex character rejects the whole identifier.
        if (high < 0 || low < 0) {
            return {};
        }
        key.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return key;
}

size_t FontDeobfuscator::ObfuscatedLength(const wxString& algorithm)
{
    if (algorithm == EncryptionList::IdpfFontObfuscationUri) {
        return 1040;
    }
    if (algorithm == EncryptionList::AdobeFontObfuscationUri) {
        return 1024;
    }
    return 0;
}

std::string FontDeobfuscator::ApplyKey(const std::string& bytes, const std::vector<unsigned char>& key, size_t length)
{
    std::string result = bytes;
    if (key.empty()) {
        return result;
    }
    // The range is clamped to the file: a 500-byte font under IDPF (1040) has all 500 bytes XORed,
    // and byte 25 uses key[5] of the 20-byte key.
    size_t end = std::min(length, result.size());
    for (size_t i = 0; i < end; ++i) {
        result[i] = static_cast<char>(static_cast<unsigned char>(result[i]) ^ key[i % key.size()]);
    }
    return result;
}

std::vector<unsigned char> FontDeobfuscator::KeyFor(const wxString& algorithm) const
{
    if (algorithm == EncryptionList::IdpfFontObfuscationUri) {
        return IdpfKey(m_uniqueIdentifier);
    }
    if (algorithm == EncryptionList::AdobeFontObfuscationUri) {
        std::vector<unsigned char> key = AdobeKey(m_uniqueIdentifier);
        // The unique identifier is tried first, and the first uuid identifier only when it gives
        // no key.
        return key.empty() ? AdobeKey(m_firstUuidIdentifier) : key;
    }
    return {};
}

bool FontDeobfuscator::RestoreFile(const wxString& path, const wxString& algorithm) const
{
    // The key is checked before the file is opened, so a book without a key leaves the file
    // unchanged.
    std::vector<unsigned char> key = KeyFor(algorithm);
    if (key.empty()) {
        return false;
    }
    wxLogNull quiet; // the caller reports a failure in its own words
    std::string bytes;
    if (!ReadWholeFile(path, &bytes)) {
        return false;
    }
    return WriteWholeFile(path, ApplyKey(bytes, key, ObfuscatedLength(algorithm)));
}
