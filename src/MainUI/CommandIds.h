#pragma once

// The main window's command identifiers. The frame binds its handlers on these
// plain integers at run time; the ribbon, the File button, the file menu, the
// panes and the "Book Browser"'s context menu send them. An identifier may
// carry different handlers for different event types (AddFiles: the ribbon's
// "Add Existing Files" and the context menu's "Add Image File").
namespace CommandId {

constexpr int TabNotebook = 1;          ///< the notebook of chapter tabs
constexpr int BookBrowserTree = 2;      ///< the "Book Browser" tree
constexpr int TocTree = 3;              ///< the table-of-contents tree
constexpr int FileButton = 4;           ///< the "File" button in the ribbon's corner

constexpr int MenuExit = 5;             ///< file menu "Exit"
constexpr int MenuNew = 6;              ///< file menu "&New\tCtrl+N"
constexpr int MenuOpen = 7;             ///< file menu "Open"
constexpr int MenuSave = 8;             ///< file menu "&Save\tCtrl+S"
constexpr int MenuSaveAs = 9;           ///< file menu "Save As"
constexpr int PrintPreview = 10;        ///< bound, sent by no control
constexpr int Print = 11;               ///< bound, sent by no control
constexpr int PageSetup = 12;           ///< bound, sent by no control

constexpr int New = 13;                 ///< ribbon "New"
constexpr int Open = 14;                ///< ribbon "Open"
constexpr int Save = 15;                ///< ribbon "Save"
constexpr int Undo = 16;
constexpr int Redo = 17;
constexpr int Cut = 18;
constexpr int Copy = 19;
constexpr int Paste = 20;

constexpr int Bold = 23;
constexpr int Italic = 24;
constexpr int Underline = 25;
constexpr int Strikethrough = 26;
constexpr int AlignLeft = 28;
constexpr int AlignCenter = 29;
constexpr int AlignRight = 30;
constexpr int DecreaseIndent = 31;
constexpr int IncreaseIndent = 32;
constexpr int BulletedList = 33;
constexpr int NumberedList = 34;
constexpr int HorizontalRule = 35;
constexpr int Heading1 = 36;            ///< Heading1 + n - 1 is heading n, up to 6
constexpr int Heading2 = 37;
constexpr int Heading3 = 38;
constexpr int Heading4 = 39;
constexpr int Heading5 = 40;
constexpr int Heading6 = 41;
constexpr int HighlightColour = 42;
constexpr int ClearFormatting = 44;
constexpr int FontName = 45;
constexpr int FontSize = 46;            ///< bound, sent by no control
constexpr int TextColour = 47;
constexpr int PageColour = 48;
constexpr int DocumentTextColour = 49;  ///< bound, sent by no control
constexpr int EditMode = 50;            ///< bound, sent by no control
constexpr int ViewInBrowser = 51;       ///< bound, sent by no control

constexpr int AddFiles = 52;            ///< ribbon "Add Existing Files"; context menu "Add Image File"
constexpr int Delete = 53;              ///< context menu "Delete"
constexpr int Rename = 54;              ///< context menu "Rename"
constexpr int AddBlankHtml = 55;        ///< ribbon "Blank HTML File"; context menu "Add Blank HTML File"
constexpr int InsertImage = 59;
constexpr int InsertHyperlink = 60;
constexpr int Metadata = 64;            ///< ribbon "Info"
constexpr int Cover = 65;
constexpr int EditToc = 66;             ///< ribbon "TOC"
constexpr int ShowBookBrowser = 67;
constexpr int ShowTableOfContents = 68;
constexpr int Validate = 69;
constexpr int About = 70;
constexpr int Help = 73;

} // namespace CommandId
