#include "Util/AssertHandler.h"

#include <cstdio>
#include <wx/debug.h>
#include <wx/string.h>

#include "Util/Log.h"

namespace {
void ReportAndContinue(const wxString& file, int line, const wxString& func,
                       const wxString& cond, const wxString& msg)
{
    // A modal assertion dialog would stop the editor in the middle of the
    // user's work (and an unattended run); the report is enough to find the
    // place again.
    const wxString report = wxString::Format("Assertion failed: %s in %s at %s:%d%s%s", cond, func, file, line,
                                             msg.empty() ? "" : ": ", msg);
    WriteLog(report);
    std::fprintf(stderr, "%s\n", static_cast<const char*>(report.utf8_str()));
}
} // namespace

void InstallReportAndContinueAssertHandler()
{
    wxSetAssertHandler(ReportAndContinue);
}
