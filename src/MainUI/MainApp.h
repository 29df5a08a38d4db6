#pragma once

#include <wx/app.h>

class MainFrame;
class wxCmdLineParser;

/// The application object: brings up the log, the scratchpad and the main window.
class MainApp : public wxApp
{
public:
    /// The toolkit's start-up; false ends the program before any window exists.
    bool OnInit() override;
    /// Accepts and ignores every argument: a file named on the command line opens nothing.
    void OnInitCmdLine(wxCmdLineParser& parser) override;

    /// What OnInit does after the toolkit's own start: failed assertions
    /// sent to the log, the log line, the scratchpad emptied of earlier runs,
    /// the main window created and shown.
    static MainFrame* StartMainWindow();
};

/// The application factory registered with the toolkit.
wxAppConsole* CreateMainApp();
