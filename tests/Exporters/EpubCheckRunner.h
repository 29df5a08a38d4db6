#pragma once

#include <map>
#include <wx/arrstr.h>
#include <wx/string.h>

// Runs the epubcheck validator over finished books. Starting Java and loading
// the validator's schemas takes most of a run's time, so every book of a test
// run is checked in one Java process when the JDK can run a source file, and
// one process per book otherwise.
namespace EpubCheckRunner {

/// What epubcheck said about one book.
struct Report
{
    bool checked = false;  ///< false when epubcheck could not be run on it
    int errors = 0;        ///< lines starting with "ERROR" or "FATAL"
    wxArrayString problems; ///< those lines, as printed
    wxString output;        ///< everything it printed about the book
};

/// The jar that the Debian package installs.
extern const wxString JarPath;

/// True when Java and the epubcheck jar are installed; otherwise the reason in `why`.
bool Available(wxString& why);

/// Checks every book, each once; the reports by path. A book that could not
/// be checked has `checked` false.
std::map<wxString, Report> CheckAll(const wxArrayString& epubPaths);

/// The report of one run's output.
Report ParseOutput(const wxString& output);

/// The codes of the report's problems ("RSC-005", ...), in order; a line
/// without a code stands for itself.
wxArrayString ProblemCodes(const Report& report);

} // namespace EpubCheckRunner
