#include "Importers/WxXmlLoader.h"

#include <string>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include "Util/TextFiles.h"
#include "Xml/MarkupBounds.h"

namespace {

const wxString XmlEncoding = "UTF-8";

/// Takes the place of the active log target while it lives and keeps the
/// first error or warning logged meanwhile; nothing reaches the old target.
class FailureCapture : public wxLog
{
public:
    FailureCapture() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~FailureCapture() override { wxLog::SetActiveTarget(m_previous); }
    FailureCapture(const FailureCapture&) = delete;
    FailureCapture& operator=(const FailureCapture&) = delete;

    const wxString& GetFirst() const { return m_first; }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override
    {
        if (level <= wxLOG_Warning && m_first.empty()) {
            m_first = message;
        }
    }

private:
    wxLog* m_previous;
    wxString m_first;
};

} // namespace

template <typename Source>
bool WxXmlLoader::LoadFrom(wxXmlDocument& document, const wxString& text, Source& source)
{
    m_failure.clear();
    // The reader adds each piece of a text to what it has, which takes
    // minutes over a text of some megabytes or one cut into many pieces by
    // references, and its tree is freed one call per level: such a document
    // is refused before it is read.
    const MarkupBounds::Breach breach = MarkupBounds::CheckForToolkitReader(text);
    if (breach) {
        m_failure = breach.Describe();
        return false;
    }
    FailureCapture capture;
    if (document.Load(source, XmlEncoding) && document.GetRoot() != nullptr) {
        return true;
    }
    m_failure = capture.GetFirst().empty() ? wxString("the document holds no element") : capture.GetFirst();
    return false;
}

bool WxXmlLoader::Load(wxXmlDocument& document, const wxString& path)
{
    // The reader takes the file's bytes with the encoding they declare.
    wxString file = path;
    return LoadFrom(document, ReadUtf8TextFile(path), file);
}

bool WxXmlLoader::LoadText(wxXmlDocument& document, const wxString& text)
{
    const std::string bytes = text.utf8_string();
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    return LoadFrom(document, text, stream);
}
