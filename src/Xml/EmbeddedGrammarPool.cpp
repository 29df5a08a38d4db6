/*
 * Builds one Xerces grammar pool holding the embedded XHTML entity DTD and the NCX DTD, and shares
 * it. Get builds it on first call under a mutex and returns a raw pointer whose owner is a
 * function-local static. Release frees it under the same mutex, after which earlier pointers
 * dangle and the next Get builds a new pool.
 */
#include "Xml/EmbeddedGrammarPool.h"

#include <memory>
#include <wx/thread.h>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/XMLGrammarPoolImpl.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "Xml/DtdIdentifiers.h"
#include "Xml/EmbeddedGrammars.h"

namespace EmbeddedGrammarPool {

namespace {

wxMutex& PoolMutex()
{
    // Function-local statics are constructed on first call, so their use does not depend on the
    // order of static initialization.
    static wxMutex mutex;
    return mutex;
}

std::unique_ptr<xercesc::XMLGrammarPool>& ThePool()
{
    static std::unique_ptr<xercesc::XMLGrammarPool> pool;
    return pool;
}

// The grammars are cached under the XHTML 1.1 and NCX system identifiers, so
// a DOCTYPE naming either finds its grammar without loading anything.
std::unique_ptr<xercesc::XMLGrammarPool> LoadPool()
{
    std::unique_ptr<xercesc::XMLGrammarPool> pool(
        new xercesc::XMLGrammarPoolImpl(xercesc::XMLPlatformUtils::fgMemoryManager));
    {
        xercesc::XercesDOMParser loader(nullptr, xercesc::XMLPlatformUtils::fgMemoryManager, pool.get());
        loader.useScanner(xercesc::XMLUni::fgDGXMLScanner);
        const xercesc::MemBufInputSource entities(
            reinterpret_cast<const XMLByte*>(EmbeddedGrammars::XhtmlEntitiesDtd), EmbeddedGrammars::XhtmlEntitiesDtdSize,
            DtdIdentifiers::Xhtml11SystemId, false);
        // The final true caches the grammar in the pool the loader was given.
        loader.loadGrammar(entities, xercesc::Grammar::DTDGrammarType, true);
        const xercesc::MemBufInputSource ncx(reinterpret_cast<const XMLByte*>(EmbeddedGrammars::NcxDtd),
                                             EmbeddedGrammars::NcxDtdSize, DtdIdentifiers::NcxSystemId, false);
        loader.loadGrammar(ncx, xercesc::Grammar::DTDGrammarType, true);
    }
    // A locked pool takes no new grammars, so locking must follow both loads.
    pool->lockPool();
    return pool;
}

} // namespace

xercesc::XMLGrammarPool* Get()
{
    wxMutexLocker lock(PoolMutex());
    std::unique_ptr<xercesc::XMLGrammarPool>& pool = ThePool();
    if (!pool) {
        // The check and the load both run under the lock, so concurrent first calls load only
        // once.
        pool = LoadPool();
    }
    return pool.get();
}

void Release()
{
    wxMutexLocker lock(PoolMutex());
    ThePool().reset();
}

} // namespace EmbeddedGrammarPool
