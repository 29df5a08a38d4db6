#pragma once

#include <cstddef>

// The two DTD texts compiled into the program (generated from src/Xml/dtd at
// build time). Each array ends with a zero byte that the size does not count.
namespace EmbeddedGrammars {
/// The XHTML 1.0/1.1 character entities: Latin 1, Symbols and Special.
extern const char XhtmlEntitiesDtd[];
extern const std::size_t XhtmlEntitiesDtdSize;
/// The NCX 2005-1 DTD.
extern const char NcxDtd[];
extern const std::size_t NcxDtdSize;
} // namespace EmbeddedGrammars
