#include "Importers/WxXmlLoader.h"

#include <wx/log.h>
#include <wx/stream.h>
#include <wx/xml/xml.h>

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
bool WxXmlLoader::LoadFrom(wxXmlDocument& document, Source& source)
{
    m_failure.clear();
    FailureCapture capture;
    if (document.Load(source, XmlEncoding) && document.GetRoot() != nullptr) {
        return true;
    }
    m_failure = capture.GetFirst().empty() ? wxString("the document holds no element") : capture.GetFirst();
    return false;
}

bool WxXmlLoader::Load(wxXmlDocument& document, const wxString& path)
{
    return LoadFrom(document, path);
}

bool WxXmlLoader::Load(wxXmlDocument& document, wxInputStream& stream)
{
    return LoadFrom(document, stream);
}
