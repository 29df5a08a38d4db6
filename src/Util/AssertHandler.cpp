#include "Util/AssertHandler.h"

#include <cstdio>
#include <wx/debug.h>
#include <wx/string.h>

namespace {
void ReportAndContinue(const wxString& file, int line, const wxString& func,
                       const wxString& cond, const wxString& msg)
{
    // A modal assertion dialog would stop an unattended run (and the tests
    // under Xvfb); the report is enough to find the place again.
    std::fprintf(stderr, "Assertion failed: %s in %s at %s:%d%s%s\n",
                 static_cast<const char*>(cond.utf8_str()),
                 static_cast<const char*>(func.utf8_str()),
                 static_cast<const char*>(file.utf8_str()), line,
                 msg.empty() ? "" : ": ", static_cast<const char*>(msg.utf8_str()));
}
} // namespace

void InstallReportAndContinueAssertHandler()
{
    wxSetAssertHandler(ReportAndContinue);
}
