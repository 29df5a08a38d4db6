#include "Xml/XercesPlatformGuard.h"

#include <xercesc/util/PlatformUtils.hpp>

#include "Xml/EmbeddedGrammarPool.h"

XercesPlatformGuard::XercesPlatformGuard()
{
    xercesc::XMLPlatformUtils::Initialize();
}

XercesPlatformGuard::~XercesPlatformGuard()
{
    // The pool's grammars live in the library's memory, which Terminate frees.
    EmbeddedGrammarPool::Release();
    xercesc::XMLPlatformUtils::Terminate();
}
