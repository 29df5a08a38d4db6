#pragma once

#include <string>
#include <vector>
#include <wx/string.h>

/// Turns obfuscated fonts back into plain ones. Both algorithms XOR the
/// first bytes of the file with a key drawn from the book's identifiers, so
/// the same operation obfuscates and restores.
class FontDeobfuscator
{
public:
    /// A deobfuscator for a book with this unique identifier and this first
    /// "urn:uuid:" identifier (either may be empty).
    FontDeobfuscator(const wxString& uniqueIdentifier, const wxString& firstUuidIdentifier);

    /// The key for the algorithm (IDPF or Adobe); empty when none can be derived.
    std::vector<unsigned char> KeyFor(const wxString& algorithm) const;
    /// Restores the file in place. False, and the file unchanged, when there is
    /// no key for the algorithm or the file cannot be read or written.
    bool RestoreFile(const wxString& path, const wxString& algorithm) const;

    /// The IDPF key: SHA-1 of the identifier with its white space removed;
    /// empty when nothing is left of the identifier.
    static std::vector<unsigned char> IdpfKey(const wxString& uniqueIdentifier);
    /// The Adobe key: the 16 bytes of the UUID of a "urn:uuid:" identifier; empty for any other text.
    static std::vector<unsigned char> AdobeKey(const wxString& uuidIdentifier);
    /// How many leading bytes the algorithm XORs: 1040 for IDPF, 1024 for Adobe, 0 otherwise.
    static size_t ObfuscatedLength(const wxString& algorithm);
    /// The bytes with their first `length` bytes XORed with the key, repeated.
    static std::string ApplyKey(const std::string& bytes, const std::vector<unsigned char>& key, size_t length);

private:
    wxString m_uniqueIdentifier;
    wxString m_firstUuidIdentifier;
};
