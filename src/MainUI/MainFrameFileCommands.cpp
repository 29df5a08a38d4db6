// The main frame's file commands: New, Open, Save, Save As, Exit and the
// close of the window, with their two save questions.

#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include "Exporters/Exporter.h"
#include "Exporters/ExporterFactory.h"
#include "Importers/Importer.h"
#include "Importers/ImporterFactory.h"
#include "MainUI/BookBrowser.h"
#include "MainUI/FileChooser.h"
#include "MainUI/MainFrame.h"
#include "ResourceObjects/HTMLResource.h"
#include "Tabs/ContentTab.h"
#include "Tabs/TabManager.h"
#include "Util/AppConstants.h"
#include "Util/Log.h"
#include "Util/TextFiles.h"
#include "Xml/DomUtil.h"
#include "Xml/XmlFailureText.h"

namespace {

// The name shown in the title when the book has no file, and the name Save As seeds so that the
// chooser offers "untitled" as the default file name.
const wxString UntitledFileName = "untitled.epub";
const wxString OpenFileFilter = "Epub files (*.epub)|*.epub";
const wxString SaveFileFilter = "Epub files (*.epub)|*.epub";

// Compares the lower-cased extension with a ':'-separated list that here holds only "epub".
// "Book.EPUB" gives true, while "book.zip" and a name with no extension (extension "") give false.
bool IsSavableExtension(const wxString& path)
{
    const wxArrayString savable = wxSplit("epub", ':');
    return savable.Index(wxFileName(path).GetExt().Lower()) != wxNOT_FOUND;
}

// The waiting cursor for the length of a load or save, restored on every way out.
class WaitCursor
{
public:
    // Made at the top of a block, so the destructor puts the normal cursor back on a return or a
    // thrown exception as well.
    WaitCursor() { wxSetCursor(wxCursor(wxCURSOR_WAIT)); }
    ~WaitCursor() { wxSetCursor(wxNullCursor); }
};

} // namespace

void MainFrame::ShowNoBookMessage()
{
    wxMessageBox(wxString::Format("Please create a new file or open an EPUB file."), "Information",
                 wxOK | wxICON_INFORMATION);
}

int MainFrame::AskSaveChanges()
{
    return wxMessageBox("The document has been modified.\r\nDo you want to save your changes?", "Information",
                        wxYES_NO | wxCANCEL | wxICON_INFORMATION);
}

// True means the caller may go on. Cancel, or closing the box, reaches the default case and stops
// the command.
bool MainFrame::AskFirstQuestion()
{
    switch (AskSaveChanges()) {
    case wxYES:
        // A Yes whose save did not happen must not let the book go.
        return SaveCurrent();
    case wxNO:
        return true;
    default:
        return false;
    }
}

// Asks only while m_modified is set. A Yes that saved clears the flag through SaveFile, so after
// AskFirstQuestion has saved, this returns at once. After a No it asks again.
bool MainFrame::MaybeSave()
{
    if (!m_modified) {
        return true;
    }
    switch (wxMessageBox("The document has been modified.\nDo you want to save your changes?", PRODUCT_FULL_NAME,
                         wxYES_NO | wxCANCEL | wxICON_QUESTION, this)) {
    case wxYES:
        return SaveCurrent();
    case wxNO:
        return true;
    default:
        return false;
    }
}

void MainFrame::OnNew(wxCommandEvent&)
{
    // The first question is asked only when the book holds text resources.
    if (!m_bookBrowser->GetTextResources().empty() && !AskFirstQuestion()) {
        return;
    }
    if (!MaybeSave()) {
        return;
    }
    if (!StartNewBook()) {
        return;
    }
    // Reached only when the blank book replaced the old one.
    m_statusBar->SetStatusText("New file created.", 0);
}

void MainFrame::OnOpen(wxCommandEvent&)
{
    // Unlike New, the first question here depends on open tabs, not on text resources.
    if (m_tabManager->GetTabCount() > 0 && !AskFirstQuestion()) {
        return;
    }
    if (!MaybeSave()) {
        return;
    }
    const wxString path = FileChooser::ChooseFileToOpen(this, "Open file", m_lastFolder, OpenFileFilter);
    // An empty path leaves the current book untouched.
    if (path.empty()) {
        return;
    }
    // wxPATH_GET_VOLUME keeps the drive part, so the next chooser opens in the same folder.
    m_lastFolder = wxFileName(path).GetPath(wxPATH_GET_VOLUME);
    LoadFile(path);
}

void MainFrame::LoadFile(const wxString& path)
{
    if (!IsFileReadable(path)) {
        return;
    }
    m_lastFolder = wxFileName(path).GetPath(wxPATH_GET_VOLUME);
    // The last inserted name belonged to the old book's resources, so it is cleared before a new
    // book can replace them.
    m_lastInsertedFile.clear();

    ImporterFactory factory;
    Importer* importer = factory.ImporterForPath(path);
    if (!importer) {
        wxMessageBox(wxString::Format(_("No importer for file type: %s"), wxFileName(path).GetExt().Lower()),
                     wxMessageBoxCaptionStr, wxOK | wxCENTRE);
        return;
    }
    const WellFormedError problem = importer->CheckWellFormed();
    // A line of -1 means the check found no problem.
    if (problem.GetLine() != -1) {
        // The page cannot become a chapter; say why and keep the book the user has.
        wxMessageBox(wxString::Format("\"%s\" cannot be opened: line %d, column %d: %s", path, problem.GetLine(),
                                      problem.GetColumn(), problem.GetMessage()),
                     "Information", wxOK | wxICON_INFORMATION);
        return;
    }

    // Kept so that a book SetNewBook refuses does not change the modified state of the book still
    // shown.
    const bool wasModified = m_modified;
    m_statusBar->SetStatusText("Loading file...", 0);
    // Declared outside the cursor block so that the title and status are set after the cursor is
    // restored.
    bool set = false;
    {
        WaitCursor wait;
        BookPtr book;
        try {
            book = importer->LoadBook();
        } catch (...) {
            wxMessageBox(wxString::Format("\"%s\" cannot be opened: %s", path,
                                          DescribeXmlFailure(std::current_exception())),
                         "Information", wxOK | wxICON_INFORMATION);
            return;
        }
        set = SetNewBook(book);
        if (set) {
            // The loaded book's own flag becomes the frame's flag, before SetCurrentFile reads it
            // for the title mark.
            m_modified = m_book->IsModified();
        } else {
            m_modified = wasModified;
        }
    }
    if (set) {
        SetCurrentFile(path);
        m_statusBar->SetStatusText("File loaded.", 0);
    }
}

// Returns false, leaving the current book, when SetNewBook refuses the new one.
bool MainFrame::StartNewBook()
{
    BookPtr book(new Book);
    book->Attach(this);
    book->AddNewBlankHtmlFile();
    if (!SetNewBook(book)) {
        return false;
    }
    // Cleared after the blank page was added and the book was taken, so that page alone does not
    // count as a change.
    book->SetModified(false);
    SetCurrentFile(wxString());
    return true;
}

void MainFrame::OnSave(wxCommandEvent&)
{
    if (m_tabManager->GetTabCount() == 0) {
        ShowNoBookMessage();
        return;
    }
    SaveCurrent();
}

void MainFrame::OnSaveAs(wxCommandEvent&)
{
    if (m_tabManager->GetTabCount() == 0) {
        ShowNoBookMessage();
        return;
    }
    SaveFileAs();
}

// A book with no file name, or one whose name has an extension other than epub, goes through Save
// As. For example, "notes.txt" asks for a new name.
bool MainFrame::SaveCurrent()
{
    if (m_currentFile.empty() || !IsSavableExtension(m_currentFile)) {
        return SaveFileAs();
    }
    return SaveFile(m_currentFile, true);
}

// Returns true only when SaveFile wrote the book. Every cancel or refusal returns false, which
// stops New, Open and Close.
bool MainFrame::SaveFileAs()
{
    WriteLog("[OK] SaveAs [start...] ");
    // Restored after a failed write, so the book keeps the name it had.
    const wxString previousFile = m_currentFile;
    if (m_currentFile.empty()) {
        m_currentFile = UntitledFileName;
    }
    wxString path = FileChooser::ChooseFileToSave(this, "Save File", m_lastFolder, wxFileName(m_currentFile).GetName(),
                                                  ".epub", SaveFileFilter);
    if (path.empty()) {
        // Cancelling drops the name, so a later Save asks again.
        m_currentFile.clear();
        return false;
    }
    // Only a missing extension is added. "book.txt" is kept and later refused by SaveFile as a
    // type it cannot write.
    if (!wxFileName(path).HasExt()) {
        path += ".epub";
    }
    WriteLog(wxString::Format("File:%s", path));
    m_lastFolder = wxFileName(path).GetPath(wxPATH_GET_VOLUME);
    WriteLog(wxString::Format("last_folder_open_ :%s", m_lastFolder));
    if (wxFileName::FileExists(path)) {
        const int answer = wxMessageBox(
            wxString::Format("The file \"%s\" has been already existed,\r\n Do you want to replace it ? ", path),
            "Question", wxYES_NO | wxICON_QUESTION);
        // Declining the replace forgets both the name and the folder.
        if (answer != wxYES) {
            m_currentFile.clear();
            m_lastFolder.clear();
            return false;
        }
    }
    const bool saved = SaveFile(path, true);
    if (!saved) {
        // A write that failed leaves the book where it was; a refused type
        // forgets the name, so that the next Save asks again.
        m_currentFile = m_writeFailed ? previousFile : wxString();
    }
    return saved;
}

// m_writeFailed is set only by refuse. The unsavable-type branch returns false with the flag still
// cleared, which is how SaveFileAs tells the two failures apart.
bool MainFrame::SaveFile(const wxString& path, bool updateTitle)
{
    m_statusBar->SetStatusText("Saving EPUB...", 0);
    m_writeFailed = false;
    const auto refuse = [this, &path](const wxString& reason) {
        m_writeFailed = true;
        m_statusBar->SetStatusText("The book was not saved.", 0);
        wxMessageBox(wxString::Format("Could not save \"%s\".\n%s", path, reason), PRODUCT_FULL_NAME,
                     wxOK | wxICON_ERROR);
        return false;
    };

    // Storing the editors first means the check and the export see the text being edited. Any tab
    // that was not stored stops the save, and the message names the first such tab.
    const std::vector<ContentTab*> unstored = m_tabManager->SaveAllTabs();
    if (!unstored.empty()) {
        return refuse(wxString::Format("The page of \"%s\" could not be stored into its chapter.",
                                       unstored.front()->GetFilename()));
    }
    const wxString extension = wxFileName(path).GetExt().Lower();
    if (!IsSavableExtension(path)) {
        m_statusBar->SetStatusText(wxEmptyString, 0);
        wxMessageBox(wxString::Format(_("It can not save files of type \"%s\".\nPlease choose a different format."),
                                      extension),
                     wxMessageBoxCaptionStr, wxOK | wxCENTRE);
        return false;
    }

    // The well-formedness check changes only the final status text. It stops at the first bad
    // chapter and skips text resources that are not HTML.
    bool allWellFormed = true;
    {
        WaitCursor wait;
        for (Resource* resource : m_bookBrowser->GetTextResources()) {
            auto* chapter = dynamic_cast<HTMLResource*>(resource);
            if (!chapter) {
                continue;
            }
            WriteLog(wxString::Format("FileName:%s", chapter->GetFilename()));
            if (!DomUtil::IsWellFormed(chapter->GetText())) {
                allWellFormed = false;
                break;
            }
        }
        WriteLog(wxString::Format("fullfilepath :%s", path));

        ExporterFactory factory;
        Exporter* exporter = factory.GetExporter(path, m_book);
        if (!exporter) {
            return refuse("There is no writer for this kind of file.");
        }
        bool exported = false;
        // A thrown exception and a false result both refuse. Returning inside the block restores
        // the cursor.
        try {
            exported = exporter->ExportBook();
        } catch (...) {
            return refuse(DescribeXmlFailure(std::current_exception()));
        }
        if (!exported) {
            return refuse(wxString::Format("Writing stopped at: %s", exporter->GetFailureReason()));
        }
    }
    WriteLog("[OK] Finished ZIP ->epub file!");

    if (updateTitle) {
        // Cleared before SetCurrentFile so the title loses its "*" mark.
        m_modified = false;
        WriteLog(wxString::Format("[START] fullfilepath:%s", path));
        if (!path.empty()) {
            SetCurrentFile(path);
        }
        WriteLog(wxString::Format("[END] fullfilepath:%s", path));
    }
    m_statusBar->SetStatusText(allWellFormed ? "EPUB saved." : "EPUB saved, but not all HTML files are well formed.",
                               0);
    WriteLog("[Save Finished!]");
    WriteLog("-----END-------");
    return true;
}

void MainFrame::OnExit(wxCommandEvent&)
{
    if (MaybeSave()) {
        // Close(true) makes a close event that cannot be vetoed.
        Close(true);
    }
}

void MainFrame::OnClose(wxCloseEvent& event)
{
    if (m_tabManager->GetTabCount() > 0 && !AskFirstQuestion()) {
        // A forced close cannot be vetoed; not passing it on keeps the window.
        if (event.CanVeto()) {
            event.Veto();
        }
        return;
    }
    // The second question follows the first, as in New and Open.
    if (MaybeSave()) {
        m_statusBar->SetStatusText("Quillery is closing...", 0);
        // Skip lets default handling go on and close the window; Veto keeps it open.
        event.Skip();
    } else if (event.CanVeto()) {
        event.Veto();
    }
}

void MainFrame::SetCurrentFile(const wxString& path)
{
    m_currentFile = path;
    // For example, "C:/b/Book.epub" while modified gives "Book.epub* - " followed by the product
    // name; an empty path shows "untitled.epub".
    const wxString shown = path.empty() ? UntitledFileName : wxFileName(path).GetFullName();
    const wxString mark = m_modified ? _("*") : wxString();
    SetTitle(wxString::Format(_("%s%s - %s"), shown, mark, PRODUCT_FULL_NAME));
}
