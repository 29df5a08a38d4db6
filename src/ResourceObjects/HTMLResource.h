#pragma once

#include <string>
#include <wx/arrstr.h>

#include "ResourceObjects/XMLResource.h"

namespace HtmlCleaner {
enum class MapNames;
}

/// An XHTML chapter: the only kind of file that opens in a chapter tab.
class HTMLResource : public XMLResource
{
public:
    HTMLResource(const wxString& mainFolderPath, wxString fullFilePath);

    ResourceType Type() const override;
    /// Makes the current text the stored one, then writes it once it was set.
    bool SaveToDisk(bool bookWideSave = false) override;
    /// Reads the file and sets it as the chapter's text.
    bool LoadFromDisk() override;
    /// Sets the chapter's text; a chapter that keeps its DOCTYPE gets that
    /// one back in place of the cleaner's, and "&nbsp;" written "&#160;".
    virtual void SetText(const wxString& text);
    /// SetText of a text given as sound UTF-8 bytes, stored as they are
    /// unless the chapter keeps its DOCTYPE.
    void SetUtf8Text(std::string utf8);
    /// From now on every text set keeps this DOCTYPE (none when it is empty):
    /// in an EPUB 3 book the cleaner's XHTML 1.1 DOCTYPE does not belong, and
    /// without an XHTML DTD nothing declares "&nbsp;".
    void KeepDoctype(const wxString& doctype);
    /// How the cleaner is to write the chapter's map names: kept, as HTML5
    /// names maps, when the chapter keeps a DOCTYPE other than an XHTML one
    /// (or none); else as XHTML names them, by id.
    HtmlCleaner::MapNames CleanedMapNames() const;

    /// The style sheets (link elements without rel or with rel "stylesheet")
    /// and then the images the chapter references, as written. Raises the XML
    /// library's parse exception when the text is not well-formed.
    wxArrayString GetPathsToLinkedResources() const;

private:
    bool m_keepsDoctype = false;
    wxString m_keptDoctype;
};
