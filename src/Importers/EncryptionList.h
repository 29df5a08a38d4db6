#pragma once

#include <vector>
#include <wx/string.h>

class wxXmlNode;

/// What META-INF/encryption.xml says is encrypted, and how. The XML
/// encryption elements are recognised by their namespace and local names,
/// whatever prefix the file gives them.
class EncryptionList
{
public:
    /// One encrypted file.
    struct Entry
    {
        wxString uri;       ///< the cipher reference as written
        wxString path;      ///< the file in the extraction folder; empty when the reference leads outside it
        wxString algorithm; ///< the encryption method's algorithm; empty when none is given
    };

    /// The algorithm URI of the IDPF font obfuscation.
    static const wxString IdpfFontObfuscationUri;
    /// The algorithm URI of Adobe's font mangling.
    static const wxString AdobeFontObfuscationUri;
    /// The namespace of the XML encryption elements.
    static const wxString XmlEncryptionNamespace;

    /// Reads extraction folder + "/META-INF/encryption.xml"; a missing file,
    /// or one that does not load, leaves the list empty.
    void Read(const wxString& extractionFolder);

    /// True when some file is encrypted with anything but font obfuscation,
    /// including a cipher reference without an algorithm.
    bool HasDrmEncryption() const;
    /// True for the two font-obfuscation algorithms.
    static bool IsFontObfuscation(const wxString& algorithm);

    /// The entries in document order.
    const std::vector<Entry>& GetEntries() const { return m_entries; }

private:
    void ReadEncryptedData(const wxXmlNode& encryptedData, const wxString& extractionFolder);

    std::vector<Entry> m_entries;
};
