#pragma once

#include <wx/string.h>

class Book;

/// Parses the book's package document as every package operation does and
/// tells what stops it: the parser's message (with line and column when it
/// has them), or the empty text when the document can be read.
wxString FindPackageDocumentProblem(const Book& book);
