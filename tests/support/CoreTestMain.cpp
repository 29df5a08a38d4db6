#include <clocale>
#include <gtest/gtest.h>
#include <wx/init.h>

#include "Util/AssertHandler.h"
#include "Xml/XercesPlatformGuard.h"

int main(int argc, char** argv)
{
    // GTK sets the locale for the program; a test binary has to do it itself.
    std::setlocale(LC_ALL, "");
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer wx(argc, argv);
    if (!wx.IsOk()) {
        return 1;
    }
    InstallReportAndContinueAssertHandler();
    XercesPlatformGuard xml;
    return RUN_ALL_TESTS();
}
