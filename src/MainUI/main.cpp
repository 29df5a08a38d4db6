#include <wx/app.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>

#include "MainUI/MainApp.h"
#include "Xml/XercesPlatformGuard.h"

// The toolkit's application registration without its generated entry: the
// program's own entry below starts the XML library around the toolkit's run.
static wxAppInitializer g_mainAppInitializer(CreateMainApp);

int main(int argc, char** argv)
{
    XercesPlatformGuard xmlLibrary;
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    wxInitAllImageHandlers();
    // The toolkit's result, so that a start without a display or a failed
    // initialisation shows in the exit status.
    return wxEntry(argc, argv);
}
