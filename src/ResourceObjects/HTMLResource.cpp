/*
 * Handles XHTML chapters: text set on them can be rewritten to carry a kept DOCTYPE, and the
 * linked style sheets and images can be read from the parsed text. SetText and SetUtf8Text apply
 * the DOCTYPE and "&#160;" rewrite only after KeepDoctype was called. SaveToDisk makes the current
 * text the stored one before the XML base class writes it.
 */
#include "ResourceObjects/HTMLResource.h"

#include <xercesc/dom/DOM.hpp>

#include "Util/TextFiles.h"
#include "Util/Utf16.h"
#include "Xml/HtmlCleaner.h"

namespace {

bool HasAttribute(const xercesc::DOMElement* element, const char16_t* name)
{
    return element->hasAttribute(name);
}

wxString Attribute(const xercesc::DOMElement* element, const char16_t* name)
{
    return FromUtf16(element->getAttribute(name));
}

} // namespace

HTMLResource::HTMLResource(const wxString& mainFolderPath, wxString fullFilePath)
    : XMLResource(mainFolderPath, std::move(fullFilePath))
{
}

Resource::ResourceType HTMLResource::Type() const
{
    return HTMLResourceType;
}

bool HTMLResource::SaveToDisk(bool bookWideSave)
{
    // With no text set there is nothing to write, and saving succeeds.
    if (!IsTextSet()) {
        return true;
    }
    if (m_keepsDoctype) {
        // Passing the text through SetText again applies the kept DOCTYPE and the entity rewrite
        // before the write.
        SetText(GetText());
    } else {
        // Setting the current text again would only move a pending cache
        // into place, which is all this does, without a copy of every chapter.
        FlushCache();
    }
    return XMLResource::SaveToDisk(bookWideSave);
}

bool HTMLResource::LoadFromDisk()
{
    SetText(ReadUtf8TextFile(GetFullPath()));
    return true;
}

void HTMLResource::SetText(const wxString& text)
{
    // An empty text stays empty instead of gaining a DOCTYPE.
    if (!m_keepsDoctype || text.empty()) {
        TextResource::SetText(text);
        return;
    }
    wxString kept = HtmlCleaner::WithDoctype(text, m_keptDoctype);
    // Only an entity reference is one; in a script's CDATA section or a
    // comment the same six characters are text and stay.
    kept = HtmlCleaner::ReplaceOutsideLiterals(kept, "&nbsp;", "&#160;");
    TextResource::SetText(kept);
}

void HTMLResource::SetUtf8Text(std::string utf8)
{
    if (!m_keepsDoctype || utf8.empty()) {
        TextResource::SetUtf8Text(std::move(utf8));
        return;
    }
    // Decoding lets the DOCTYPE and entity rewrite work on the text, so the bytes are not stored
    // as given.
    SetText(wxString::FromUTF8(utf8.data(), utf8.size()));
}

void HTMLResource::KeepDoctype(const wxString& doctype)
{
    m_keepsDoctype = true;
    m_keptDoctype = doctype;
}

HtmlCleaner::MapNames HTMLResource::CleanedMapNames() const
{
    // Example: a kept "<!DOCTYPE html>" gives Kept; a kept XHTML 1.1 DOCTYPE, or none kept, gives
    // ToId.
    return m_keepsDoctype && !m_keptDoctype.Upper().Contains("XHTML") ? HtmlCleaner::MapNames::Kept
                                                                        : HtmlCleaner::MapNames::ToId;
}

wxArrayString HTMLResource::GetPathsToLinkedResources() const
{
    DomDocumentPtr document = DomUtil::LoadTextIntoDocument(GetText());
    wxArrayString paths;
    for (const char* name : {"link", "img"}) {
        bool isLink = wxString(name) == "link";
        for (xercesc::DOMElement* element : DomUtil::GetElementsByLocalNameAnyNs(*document, name)) {
            // A link whose rel is something other than stylesheet, such as an icon, is skipped; a
            // link without rel counts.
            if (isLink && HasAttribute(element, u"rel") &&
                Attribute(element, u"rel").Lower() != "stylesheet") {
                continue;
            }
            // When an element has both attributes, href wins over src.
            if (HasAttribute(element, u"href")) {
                paths.Add(Attribute(element, u"href"));
            } else if (HasAttribute(element, u"src")) {
                paths.Add(Attribute(element, u"src"));
            }
        }
    }
    return paths;
}
