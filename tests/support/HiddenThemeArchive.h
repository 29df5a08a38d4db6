#pragma once

#include <wx/filesys.h>

namespace TestSupport {

// While it lives, the file system finds no local files, so the theme
// archive reads as missing, exactly as for a program installed without it.
class HiddenThemeArchive
{
public:
    HiddenThemeArchive() { wxLocalFSHandler::Chroot("/nonexistent-root-hiding-the-theme-archive"); }
    ~HiddenThemeArchive() { wxLocalFSHandler::Chroot(wxEmptyString); }
    HiddenThemeArchive(const HiddenThemeArchive&) = delete;
    HiddenThemeArchive& operator=(const HiddenThemeArchive&) = delete;
};

} // namespace TestSupport
