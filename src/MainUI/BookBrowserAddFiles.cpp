// The "Book Browser"'s three ways of bringing files from disk into the book:
// Add Existing Files, Add Image File and the paths the insert-image picker
// collected.

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/utils.h>

#include "BookModel/FileKinds.h"
#include "BookModel/FolderKeeper.h"
#include "Importers/ImportHtml.h"
#include "MainUI/BookBrowser.h"
#include "MainUI/FileChooser.h"
#include "ResourceObjects/HTMLResource.h"
#include "ResourceObjects/OPFResource.h"
#include "ResourceObjects/Resource.h"
#include "Util/AppConstants.h"
#include "Util/TextFiles.h"

namespace {

const wxString PageMapName = "page-map.xml";
const wxString PageMapMediaType = "application/oebps-page-map+xml";
const wxString ExistingFilesFilter = "Html files (*.html;*.htm;*.xhtml;*.xml)|*.html;*.htm;*.xhtml;*.xml";
const wxString ImageFilesFilter = "Image files (*.png;*.jpg)|*.png;*.jpg";

bool IsMediaExtension(const wxString& extension)
{
    for (const wxArrayString* list : {&ImageExtensionList, &SvgExtensionList, &VideoExtensionList,
                                      &AudioExtensionList}) {
        if (list->Index(extension, true) != wxNOT_FOUND) {
            return true;
        }
    }
    return false;
}

/// Puts the new file's bytes in place of the resource's own, keeping the
/// resource and its manifest item (and so a cover meta naming it). The copy
/// goes beside the old file first: a failed copy leaves the old file whole.
bool OverwriteInPlace(Resource& resource, const wxString& sourcePath)
{
    const wxString target = resource.GetFullPath();
    if (wxFileName(sourcePath).SameAs(wxFileName(target))) {
        return true;
    }
    wxLogNull quiet;
    const wxString partial = wxFileName::CreateTempFileName(target + ".");
    if (partial.empty()) {
        return false;
    }
    if (!wxCopyFile(sourcePath, partial, true) || !wxRenameFile(partial, target, true)) {
        wxRemoveFile(partial);
        return false;
    }
    // An SVG file is text: a cached text would be written back over the new file.
    if (auto* text = dynamic_cast<TextResource*>(&resource); text != nullptr && text->IsTextSet()) {
        text->SetText(ReadUtf8TextFile(target));
    }
    return true;
}

/// Whether the book's file holds every byte of the source: the registry's
/// copy does not say when it failed.
bool CopiedWhole(const wxString& sourcePath, const Resource& resource)
{
    const wxFileName copy(resource.GetFullPath());
    return copy.FileExists() && wxFileName(sourcePath).GetSize() == copy.GetSize();
}

} // namespace

/// How one of the three operations treats the files it is given.
struct BookBrowser::AddRules
{
    bool checkNameCharacters; ///< an extension holding a refused character ends the operation
    bool mediaOnly;           ///< files of no media kind are skipped silently
    bool askBeforeReplacing;  ///< false: a media file whose name the book has is skipped silently
    size_t refreshAbove;      ///< the progress dialog is refreshed per file when more paths were given
    bool refreshBeforeLoop;   ///< and then once before the first file too
};

BookBrowser::AddOutcome BookBrowser::AddPaths(const wxArrayString& paths, const AddRules& rules,
                                              wxProgressDialog& progress)
{
    AddOutcome outcome;
    FolderKeeper& keeper = m_book->GetFolderKeeper();
    // The names from before the loop: two new files of one name both come
    // in, the second under a name of its own.
    const wxArrayString existingNames = keeper.ListFilenames();
    const bool refresh = paths.size() > rules.refreshAbove;
    if (refresh && rules.refreshBeforeLoop) {
        progress.Update(0, wxEmptyString);
    }
    for (const wxString& path : paths) {
        if (refresh) {
            progress.Update(0, wxEmptyString);
        }
        const wxFileName file(path);
        const wxString extension = file.GetExt().Lower();
        if (rules.checkNameCharacters) {
            const wxString refused = FindInvalidNameCharacter(extension);
            if (!refused.empty()) {
                ShowInvalidNameMessage(path, refused);
                outcome.stopped = true;
                return outcome;
            }
        }
        const bool media = IsMediaExtension(extension);
        if (rules.mediaOnly && !media) {
            outcome.names.Add(wxString());
            continue;
        }
        const wxString name = file.GetFullName();
        if (existingNames.Index(name, true) != wxNOT_FOUND) {
            outcome.names.Add(AddUnderExistingName(path, name, media, rules, outcome));
            continue;
        }
        Resource* resource = nullptr;
        if (name == PageMapName) {
            // A page map is no chapter: kept as it is, outside the spine.
            resource = keeper.AddFile(path, true, PageMapMediaType, FolderKeeper::FileRole::NotChapter);
        } else if (TextExtensionList.Index(extension, true) != wxNOT_FOUND) {
            resource = ImportChapter(path);
        } else {
            resource = keeper.AddFile(path, true);
        }
        if (resource != nullptr && resource->Type() != Resource::HTMLResourceType &&
            !CopiedWhole(path, *resource)) {
            // The registry has already named the file and listed it; a book
            // must not list a file it does not hold.
            resource->Delete();
            keeper.GetOpfResource()->RemoveResource(*resource);
            keeper.ForgetResource(resource);
            wxMessageBox(wxString::Format("\"%s\" cannot be added: it could not be copied into the book.", path),
                         PRODUCT_FULL_NAME, wxOK | wxCENTRE);
            resource = nullptr;
        }
        if (resource == nullptr) {
            outcome.names.Add(wxString());
            continue;
        }
        outcome.added.Add(path);
        outcome.names.Add(resource->GetFilename());
    }
    return outcome;
}

wxString BookBrowser::AddUnderExistingName(const wxString& path, const wxString& name, bool media,
                                           const AddRules& rules, AddOutcome& outcome)
{
    Resource* existing = m_book->GetFolderKeeper().FindResourceByFilename(name);
    if (!media) {
        wxMessageBox(wxString::Format(_("Unable to load \"%s\"\n\nA file with this name already exists in the book."),
                                      name),
                     PRODUCT_FULL_NAME, wxOK | wxCENTRE);
        return wxString();
    }
    if (!rules.askBeforeReplacing) {
        return existing != nullptr ? existing->GetFilename() : wxString();
    }
    const int answer =
        wxMessageBox(wxString::Format("The multimedia file \"%s\" already exists in the book.\n\nOK to replace?", name),
                     PRODUCT_FULL_NAME, wxOK | wxCANCEL, this);
    if (answer != wxOK || existing == nullptr || existing->GetFilename().empty()) {
        return wxString();
    }
    if (!OverwriteInPlace(*existing, path)) {
        wxMessageBox(wxString::Format("\"%s\" could not be replaced; the book keeps its own file.", name),
                     PRODUCT_FULL_NAME, wxOK | wxCENTRE);
        return wxString();
    }
    outcome.added.Add(path);
    return existing->GetFilename();
}

Resource* BookBrowser::ImportChapter(const wxString& path)
{
    ImportHtml importer(path);
    const WellFormedError problem = importer.CheckWellFormed();
    if (problem.GetLine() != -1) {
        // The same account as Open gives: the page stays out of the book.
        wxMessageBox(wxString::Format("\"%s\" cannot be added: line %d, column %d: %s", path, problem.GetLine(),
                                      problem.GetColumn(), problem.GetMessage()),
                     PRODUCT_FULL_NAME, wxOK | wxCENTRE);
        return nullptr;
    }
    importer.AttachBook(m_book, true);
    importer.LoadBook();
    // The chapter keeps the text the import gave it: its references already
    // name the book's copies of its style sheets and media.
    HTMLResource* chapter = importer.GetChapter();
    if (chapter != nullptr) {
        chapter->LoadTextIfEmpty();
        chapter->SaveToDisk(true);
    }
    return chapter;
}

wxArrayString BookBrowser::AddFilesFromDisk(bool mediaOnly)
{
    const wxArrayString paths = FileChooser::ChooseFilesToOpen(this, _("Add Existing Files"), wxEmptyString, ExistingFilesFilter);
    if (paths.empty() || !m_book) {
        return wxArrayString();
    }
    const std::vector<MetadataEntry> metadata = m_book->GetDublinCoreMetadata();
    wxProgressDialog progress(PRODUCT_FULL_NAME, _("Adding Existing Files..."), static_cast<int>(paths.size()), this,
                              wxPD_APP_MODAL | wxPD_AUTO_HIDE);
    const AddOutcome outcome = AddPaths(paths, AddRules{true, mediaOnly, true, 1, true}, progress);
    if (outcome.stopped) {
        return outcome.added;
    }
    if (!outcome.added.empty()) {
        wxBusyCursor busy;
        m_book->SetDublinCoreMetadata(metadata);
        Rebuild();
    }
    OpenTextChild(true);
    return outcome.added;
}

wxArrayString BookBrowser::AddImagesFromDisk()
{
    const wxArrayString paths = FileChooser::ChooseFilesToOpen(this, _("Add Existing Files"), wxEmptyString, ImageFilesFilter);
    if (paths.empty() || !m_book) {
        return wxArrayString();
    }
    const std::vector<MetadataEntry> metadata = m_book->GetDublinCoreMetadata();
    wxProgressDialog progress(wxGetTranslation(PRODUCT_FULL_NAME), _("Adding Existing Files..."),
                              static_cast<int>(paths.size()), this, wxPD_APP_MODAL | wxPD_AUTO_HIDE);
    const AddOutcome outcome = AddPaths(paths, AddRules{false, true, true, 10, false}, progress);
    if (!outcome.added.empty()) {
        m_book->SetDublinCoreMetadata(metadata);
        RebuildKeepingExpansion();
    }
    return outcome.added;
}

wxArrayString BookBrowser::AddFilesToBook(const wxArrayString& paths)
{
    if (paths.empty() || !m_book) {
        return wxArrayString();
    }
    wxProgressDialog progress(wxGetTranslation(PRODUCT_FULL_NAME), _("Adding Existing Files..."),
                              static_cast<int>(paths.size()), this, wxPD_APP_MODAL | wxPD_AUTO_HIDE);
    return AddPaths(paths, AddRules{false, true, false, 10, false}, progress).names;
}
