#include "Importers/EncryptionList.h"

#include <wx/filename.h>
#include <wx/xml/xml.h>

#include "Importers/ArchivePaths.h"
#include "Importers/WxXmlLoader.h"
#include "Importers/WxXmlNames.h"
#include "Util/TextFiles.h"

using WxXmlNames::FirstElementChild;
using WxXmlNames::IsElement;
using WxXmlNames::NextElementSibling;

const wxString EncryptionList::IdpfFontObfuscationUri = "http://www.idpf.org/2008/embedding";
const wxString EncryptionList::AdobeFontObfuscationUri = "http://ns.adobe.com/pdf/enc#RC";
const wxString EncryptionList::XmlEncryptionNamespace = "http://www.w3.org/2001/04/xmlenc#";

void EncryptionList::Read(const wxString& extractionFolder)
{
    // Cleared first so a repeated Read never keeps entries from an earlier folder.
    m_entries.clear();
    wxString path = extractionFolder + "/META-INF/encryption.xml";
    if (!wxFileName::FileExists(path)) {
        return;
    }
    wxXmlDocument document;
    // A list that does not load names nothing encrypted; the book opens.
    WxXmlLoader loader;
    if (!loader.LoadText(document, ReadUtf8TextFile(path))) {
        return;
    }
    // Every element child of the root is read as encrypted data; its name is not checked.
    for (wxXmlNode* child = FirstElementChild(*document.GetRoot()); child != nullptr;
         child = NextElementSibling(*child)) {
        ReadEncryptedData(*child, extractionFolder);
    }
}

void EncryptionList::ReadEncryptedData(const wxXmlNode& encryptedData, const wxString& extractionFolder)
{
    // The method belongs to its own encrypted-data element: a reference
    // without one has an unknown algorithm, never a neighbour's.
    wxString algorithm;
    for (wxXmlNode* node = FirstElementChild(encryptedData); node != nullptr; node = NextElementSibling(*node)) {
        // The algorithm carries forward in document order, so a cipher reference that comes before
        // any EncryptionMethod gets empty text.
        if (IsElement(*node, XmlEncryptionNamespace, "EncryptionMethod")) {
            algorithm = node->GetAttribute("Algorithm");
            continue;
        }
        if (!IsElement(*node, XmlEncryptionNamespace, "CipherData")) {
            continue;
        }
        wxXmlNode* reference = FirstElementChild(*node);
        // Only the first element child of CipherData is looked at.
        if (reference == nullptr || !IsElement(*reference, XmlEncryptionNamespace, "CipherReference")) {
            continue;
        }
        Entry entry;
        entry.uri = reference->GetAttribute("URI");
        // The decoded URI resolves from the extraction root; a reference leading outside still
        // keeps its entry, with an empty path.
        entry.path = ArchivePaths::ResolveInside(extractionFolder, wxString(), PercentDecode(entry.uri));
        entry.algorithm = algorithm;
        m_entries.push_back(entry);
    }
}

bool EncryptionList::IsFontObfuscation(const wxString& algorithm)
{
    return algorithm == IdpfFontObfuscationUri || algorithm == AdobeFontObfuscationUri;
}

bool EncryptionList::HasDrmEncryption() const
{
    for (const Entry& entry : m_entries) {
        if (!IsFontObfuscation(entry.algorithm)) {
            return true;
        }
    }
    return false;
}
