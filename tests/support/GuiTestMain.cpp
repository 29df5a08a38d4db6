#include <clocale>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/log.h>

#include "Xml/XercesPlatformGuard.h"

class GuiTestApp : public wxApp
{
public:
    bool OnInit() override
    {
        wxInitAllImageHandlers();
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
        return true;
    }
};

wxIMPLEMENT_APP_NO_MAIN(GuiTestApp);

namespace {
// A failed assertion fails the running test; a dialog would stop the run.
void FailTheTest(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str(), line) << "wx assertion " << cond.utf8_string() << " in "
                                          << func.utf8_string() << ": " << msg.utf8_string();
}
} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    ::testing::InitGoogleTest(&argc, argv);
    XercesPlatformGuard xml;
    wxApp::SetInstance(new GuiTestApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        return 1;
    }
    // Log messages go to standard error: the GUI log target would open windows.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxSetAssertHandler(FailTheTest);
    int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
