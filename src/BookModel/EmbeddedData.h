#pragma once

#include <cstddef>

// Data files of the book model compiled into the program (generated from
// src/BookModel/data at build time). Each array ends with a zero byte that the
// size does not count.
namespace EmbeddedData {
/// The MARC relator list as UTF-8 tab-separated text: a header line
/// "code<TAB>name<TAB>description", then one role per line in load order.
extern const char MarcRelatorsTsv[];
/// The size of MarcRelatorsTsv in bytes, without the final zero.
extern const std::size_t MarcRelatorsTsvSize;
} // namespace EmbeddedData
