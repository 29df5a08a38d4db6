#include "ResourceObjects/TextResource.h"

#include <wx/filename.h>

#include "Util/TextFiles.h"
#include "Xml/HtmlCleaner.h"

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
    return !m_textSet || WriteUtf8TextFile(GetText(), GetFullPath());
}

bool TextResource::LoadFromDisk()
{
    return true;
}

void TextResource::LoadTextIfEmpty()
{
    if (GetText().empty() && wxFileName::FileExists(GetFullPath())) {
        SetText(ReadUtf8TextFile(GetFullPath()));
    }
}

wxString TextResource::GetText() const
{
    return m_cacheValid ? m_cacheText : m_text;
}

void TextResource::SetText(const wxString& text)
{
    if (wxThread::IsMain()) {
        m_text = text;
        m_cacheText.clear();
        m_cacheValid = false;
        m_textSet = true;
        return;
    }
    wxMutexLocker lock(m_cacheMutex);
    m_cacheText = text;
    if (!m_cacheValid) {
        m_cacheValid = true;
        FlushCache();
    }
}

void TextResource::FlushCache()
{
    wxMutexLocker lock(m_cacheMutex);
    if (m_cacheValid) {
        m_text = m_cacheText;
        m_cacheText.clear();
        m_cacheValid = false;
        m_textSet = true;
    }
}

void TextResource::SetTextFromDom(const DomDocumentPtr& document)
{
    wxMutexLocker lock(GetMutex());
    SetText(HtmlCleaner::TidyAsXml(DomUtil::GetDomAsString(*document)));
}
