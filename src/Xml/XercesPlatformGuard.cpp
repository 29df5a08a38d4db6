#include "Xml/XercesPlatformGuard.h"

#include <xercesc/util/PlatformUtils.hpp>

XercesPlatformGuard::XercesPlatformGuard()
{
    xercesc::XMLPlatformUtils::Initialize();
}

XercesPlatformGuard::~XercesPlatformGuard()
{
    xercesc::XMLPlatformUtils::Terminate();
}
