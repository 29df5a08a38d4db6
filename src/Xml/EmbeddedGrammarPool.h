#pragma once

#include <xercesc/framework/XMLGrammarPool.hpp>

// The grammars compiled into the program (the XHTML character entities and
// the NCX DTD), parsed once and shared by every parser. Loading them took
// longer than parsing a chapter, and every chapter is parsed several times
// on import. The pool is locked after loading, so parsers read it and never
// add to it; the XML library documents a locked pool as safe to share
// between threads.
namespace EmbeddedGrammarPool {

/// The shared pool, loaded on first use. Valid until Release; only call
/// between XMLPlatformUtils::Initialize and Terminate.
xercesc::XMLGrammarPool* Get();

/// Frees the pool; the next Get loads it again. Called before the XML
/// library is terminated.
void Release();

} // namespace EmbeddedGrammarPool
