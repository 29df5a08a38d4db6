#include "Importers/WxXmlLoader.h"

#include <string>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include "Util/TextDecoding.h"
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

bool WxXmlLoader::LoadText(wxXmlDocument& document, const wxString& text)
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
    // The reader is handed the decoded text as UTF-8, and so its declaration
    // must say UTF-8: left to itself, it reads a declared multi-byte encoding
    // (Shift_JIS, EUC-JP) one byte at a time and garbles every name in it.
    const wxString declared = TextDecoding::WithUtf8Declaration(text);
    const bool marked = !declared.empty() && declared[0] == wxUniChar(0xFEFF);
    const std::string bytes = (marked ? declared.Mid(1) : declared).utf8_string();
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    FailureCapture capture;
    if (document.Load(stream, XmlEncoding) && document.GetRoot() != nullptr) {
        return true;
    }
    m_failure = capture.GetFirst().empty() ? wxString("the document holds no element") : capture.GetFirst();
    return false;
}

bool WxXmlLoader::Load(wxXmlDocument& document, const wxString& path)
{
    // Read through the one decoder, as every text file of the book is.
    return LoadText(document, ReadUtf8TextFile(path));
}
