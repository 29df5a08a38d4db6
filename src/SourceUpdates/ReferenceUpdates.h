#pragma once

#include <map>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

class HTMLResource;
class Resource;
class TextResource;

/// Old place of a source file to its new reference as seen from a chapter.
/// Key: the absolute, normalised, percent-decoded path of the file where the
/// importer found it (e.g. "/…/extract/OEBPS/images/cover.jpg").
/// Value: "../" + the file's book-relative path ("../Images/cover.jpg").
/// The one map for every file kind: each referring file gets the path from
/// its own new folder (ReferencePaths::UpdatedReference).
struct ReferenceUpdateMap : std::map<wxString, wxString>
{
    using std::map<wxString, wxString>::map;
    /// The folder the keys' files were found in when it is a container whose
    /// references are URLs ("/…/extract"): a reference written in a file
    /// inside it that starts with "/" starts there, and ".." stops there.
    /// Empty when references are plain paths and one starting with "/" is
    /// left as written.
    wxString containerRoot;
};

/// The path each copied resource had in the source (same form as the map's
/// keys); references inside a file are resolved against its own old folder.
/// The book's package document and NCX need entries too (the source package
/// document and NCX); a file without an entry keeps its references.
using OriginalPathMap = std::map<const Resource*, wxString>;

/// The folder a resource lies in now, relative to the book's top (where the
/// package document lies), against which its rewritten references are
/// written: "Text" for a chapter, empty for the package document and the NCX.
wxString ReferenceFolderOf(const Resource& resource);

/// Rewrites the references inside every chapter, style sheet, SVG file, XML
/// file of Misc, the NCX and the package document among the resources, each
/// through the same map and rule (ReferencePaths::UpdatedReference); the
/// messages of the files that could not be updated, chapters first, then the
/// SVG files and the files of Misc, then the NCX, then the package document.
wxArrayString UpdateReferencesInBook(const std::vector<Resource*>& resources, const ReferenceUpdateMap& updates,
                                     const std::vector<HTMLResource*>& notWellFormed,
                                     const OriginalPathMap& originalPaths);

/// The message of a chapter that is left as it was because it is not well formed.
extern const wxString NotWellFormedMessage;
/// The message format of an NCX that does not parse; "%s" takes its file name.
extern const wxString InvalidNcxMessage;
/// The message format of a package document that does not parse; "%s" takes its file name.
extern const wxString InvalidOpfMessage;
/// The message format of a chapter nested too deep to be cleaned: the file
/// name, then where and how deep (MarkupBounds::Breach::Describe).
extern const wxString DeepChapterMessage;

/// Cleans the chapter, rewrites its references (attributes and style texts,
/// resolved against `originalPath`'s folder) and stores it cleaned again. An
/// empty message on success (and for a null chapter). A chapter that parses as it comes but not once cleaned
/// is updated on its own text and stored uncleaned. "<file name>: " +
/// NotWellFormedMessage, and the text unchanged, when the chapter is in
/// `notWellFormed`; the same message, and the text as it came but for its
/// references, rewritten in the text (MarkupReferenceUpdater), when it
/// parses neither cleaned nor as it comes; DeepChapterMessage, and the text
/// unchanged, when it is nested deeper than MarkupBounds::MaxDepth.
wxString UpdateHtmlSourceReferences(HTMLResource* chapter, const ReferenceUpdateMap& updates,
                                    const std::vector<HTMLResource*>& notWellFormed, const wxString& originalPath);

/// Reads the style sheet's file, rewrites its url(...) and @import references
/// to any file of the book, resolved against `originalPath`'s folder, and
/// sets the result as its text. Nothing changes for a null sheet, a file
/// that cannot be read, or a sheet whose text comes out as it was read
/// (read whole: no stray byte, no NUL), which keeps its file's bytes.
void UpdateCssFileReferences(TextResource* styleSheet, const ReferenceUpdateMap& updates,
                             const wxString& originalPath);

/// Rewrites the references inside a file of Misc that is XML (a media
/// overlay, a page map): the href, src and textref of every element,
/// resolved against `originalPath`'s folder. A file that is no XML text, or
/// in which nothing changes, stays as it is. An empty message on success;
/// one naming the file when it declares itself XML but does not parse, or
/// when its new text could not be written (the file then stays as it was).
wxString UpdateMiscXmlReferences(Resource* file, const ReferenceUpdateMap& updates, const wxString& originalPath);

/// Rewrites the references inside an SVG file: the href and xlink:href (and
/// src) of every element and the url(...) and @import references of its
/// style elements and style attributes, resolved against `originalPath`'s
/// folder. A file in which nothing changes stays byte for byte. An empty
/// message on success; one naming the file when it does not parse.
wxString UpdateSvgReferences(Resource* file, const ReferenceUpdateMap& updates, const wxString& originalPath);

/// Rewrites every href and src of the NCX (its content elements, its
/// head's links) under the resource's mutex. An empty message on success (and for a null NCX); InvalidNcxMessage
/// with the file name, and the text unchanged, when the NCX does not parse.
wxString UpdateNcxReferences(TextResource* ncx, const ReferenceUpdateMap& updates, const wxString& originalPath);

/// Rewrites every href of the package document that names a file of the book
/// (items, guide references, collection links) under the resource's mutex. An empty message on success
/// (and for a null resource); InvalidOpfMessage with the file name, and the
/// text unchanged, when the package document does not parse.
wxString UpdateOpfReferences(TextResource* opf, const ReferenceUpdateMap& updates, const wxString& originalPath);
