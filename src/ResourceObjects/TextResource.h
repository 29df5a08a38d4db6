#pragma once

#include "ResourceObjects/Resource.h"
#include "Xml/DomUtil.h"

/// A resource whose content is text kept in memory. Until its text is set
/// the file on disk is the only copy and is never overwritten.
class TextResource : public Resource
{
public:
    TextResource(const wxString& mainFolderPath, wxString fullFilePath);

    ResourceType Type() const override;
    /// Writes the text as UTF-8 once it has been set; before that, nothing.
    /// False when the file could not be written.
    bool SaveToDisk(bool bookWideSave = false) override;
    bool LoadFromDisk() override;
    /// Reads the file into memory when the text is still empty.
    virtual void LoadTextIfEmpty();

    /// The current text.
    wxString GetText() const;
    /// Sets the text; from now on every save writes it.
    void SetText(const wxString& text);
    /// Moves a text handed over from another thread into place.
    void FlushCache();
    /// Serialises the document, tidies it as XML and sets the result as the text.
    void SetTextFromDom(const DomDocumentPtr& document);
    /// True once the text has been set at least once.
    bool IsTextSet() const { return m_textSet; }

private:
    bool m_cacheValid = false;
    wxString m_cacheText;
    bool m_textSet = false;
    mutable wxMutex m_cacheMutex{wxMUTEX_RECURSIVE};
    wxString m_text;
};
