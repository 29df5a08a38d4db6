#include <cstdio>

#include "Util/ProductInfo.h"

// The main window is not built yet; until it is, the program says so and ends.
int main()
{
    std::printf("%s %s: the main window is not available in this build yet.\n",
                static_cast<const char*>(GetProductDisplayName().utf8_str()),
                static_cast<const char*>(GetProductVersion().utf8_str()));
    return 0;
}
