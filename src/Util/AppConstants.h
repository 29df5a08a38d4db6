#pragma once

#include <wx/string.h>

#include "Util/ProductInfo.h"

// Text constants shared by the whole program. Each source file that includes
// this header gets its own copies (internal linkage), built before the other
// static objects of that file; no static initialiser reads them.

static const wxString MAKER_NAME = "Taldrovex";
static const wxString PRODUCT_NAME = "Quillery";
static const wxString PRODUCT_FULL_NAME = GetProductDisplayName();

static const wxString COVER_PAGE_NAME = "cover.html";

static const wxString TOOLTIP_FONT_FACE = "Change the font face.";
static const wxString TOOLTIP_TEXT_COLOR = "Change the text color.";
static const wxString TOOLTIP_HIGHLIGHT = "Make text look like it was marked with a highlighter pen.";
static const wxString TOOLTIP_BOLD = "Make the selected text bold.";
static const wxString TOOLTIP_ITALIC = "Italicize the selected text.";
static const wxString TOOLTIP_UNDERLINE = "Underline the selected text.";
static const wxString TOOLTIP_STRIKETHROUGH = "Draw a line through the middle of the selected text.";
static const wxString TOOLTIP_CLEAR_FORMAT =
    "Clear all the formatting from the selection, leaving only the plain text.";
static const wxString TOOLTIP_PAGE_BACKGROUND = "Change the background color for the current file.";

static const wxString TEXT_FOLDER_PREFIX = "Text/";

static const wxString NCX_NAVMAP = "navMap";
static const wxString NCX_NAVPOINT = "navPoint";
static const wxString NCX_NAVLABEL = "navLabel";
static const wxString NCX_CONTENT = "content";

static const wxString DEFAULT_CHAPTER_TITLE = "Chapter";

static const wxString EMPTY_TEXT = wxEmptyString;
