/*
 * Creates the application object and, at start-up, the main window. OnInit lets the toolkit's own
 * start run first and returns false if that fails, so no window is built. Otherwise
 * StartMainWindow sets up assertion handling, the log and the scratchpad, then creates and shows
 * the frame.
 */
#include "MainUI/MainApp.h"

#include <wx/cmdline.h>

#include "BookModel/TempFolder.h"
#include "MainUI/MainFrame.h"
#include "Util/AppConstants.h"
#include "Util/AssertHandler.h"
#include "Util/Log.h"

wxAppConsole* CreateMainApp()
{
    wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "your program");
    return new MainApp;
}

bool MainApp::OnInit()
{
    if (!wxApp::OnInit()) {
        return false;
    }
    StartMainWindow();
    return true;
}

MainFrame* MainApp::StartMainWindow()
{
    // The toolkit's own handler would stop the user's work with a dialog.
    InstallReportAndContinueAssertHandler();
    WriteLog("[OK] InitService");
    TempFolder::EmptyScratchpad();
    auto* frame = new MainFrame(nullptr, 1000, PRODUCT_FULL_NAME, wxDefaultPosition, wxSize(1080, 600));
    frame->Show(true);
    return frame;
}

void MainApp::OnInitCmdLine(wxCmdLineParser& parser)
{
    wxApp::OnInitCmdLine(parser);
    // Optional and repeatable, so any number of file arguments parse without error.
    parser.AddParam("file", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL | wxCMD_LINE_PARAM_MULTIPLE);
}
