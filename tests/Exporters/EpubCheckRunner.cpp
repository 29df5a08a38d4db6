#include "Exporters/EpubCheckRunner.h"

#include <cstdlib>
#include <wx/filename.h>
#include <wx/tokenzr.h>

#include "support/TestSupport.h"

namespace EpubCheckRunner {

const wxString JarPath = "/usr/share/java/epubcheck.jar";

namespace {

const wxString BeginMark = "@@@ epubcheck begin ";
const wxString EndMark = "@@@ epubcheck end";

// Runs the validator's own command-line entry once per argument inside one
// Java process, with a line before and after each book's output.
const char* const BatchSource = R"(
public class EpubCheckBatch {
    public static void main(String[] args) {
        for (String path : args) {
            System.out.println("@@@ epubcheck begin " + path);
            System.out.flush();
            new com.adobe.epubcheck.tool.EpubChecker().run(new String[] {path});
            System.out.flush();
            System.err.flush();
            System.out.println("@@@ epubcheck end");
            System.out.flush();
        }
    }
}
)";

wxString ShellQuoted(const wxString& text)
{
    wxString quoted = text;
    quoted.Replace("'", "'\\''");
    return "'" + quoted + "'";
}

// A hung validator must not hang the test run: every run has a time limit.
wxString JavaCommand(const wxString& arguments, const wxString& outputPath)
{
    return "timeout 600 java -Xss1024k -XX:TieredStopAtLevel=1 " + arguments + " > " + ShellQuoted(outputPath) +
           " 2>&1";
}

wxString ReadOutput(const wxString& path)
{
    std::string bytes = TestSupport::ReadBytes(path);
    return wxString::FromUTF8(bytes.data(), bytes.size());
}

// Splits a batch run's output at the marks; books without both marks are missing.
void TakeBatchOutput(const wxString& output, std::map<wxString, Report>& reports)
{
    wxString current;
    wxString collected;
    bool inside = false;
    for (const wxString& line : wxSplit(output, '\n', '\0')) {
        if (line.StartsWith(BeginMark, &current)) {
            inside = true;
            collected.clear();
        } else if (inside && line.StartsWith(EndMark)) {
            reports[current] = ParseOutput(collected);
            inside = false;
        } else if (inside) {
            collected << line << "\n";
        }
    }
}

} // namespace

bool Available(wxString& why)
{
    if (!wxFileName::FileExists(JarPath)) {
        why = JarPath + " is not installed";
        return false;
    }
    if (std::system("java -version > /dev/null 2>&1") != 0) {
        why = "java cannot be run";
        return false;
    }
    return true;
}

Report ParseOutput(const wxString& output)
{
    Report report;
    report.output = output;
    for (const wxString& line : wxSplit(output, '\n', '\0')) {
        if (line.StartsWith("ERROR") || line.StartsWith("FATAL")) {
            report.problems.Add(line);
        }
        // Every completed run ends with its count of messages.
        if (line.StartsWith("Messages:")) {
            report.checked = true;
        }
    }
    report.errors = static_cast<int>(report.problems.size());
    return report;
}

wxArrayString ProblemCodes(const Report& report)
{
    wxArrayString codes;
    for (const wxString& problem : report.problems) {
        // "ERROR(RSC-005): path(line,column): message"
        const wxString code = problem.AfterFirst('(').BeforeFirst(')');
        codes.Add(code.empty() ? problem : code);
    }
    return codes;
}

std::map<wxString, Report> CheckAll(const wxArrayString& epubPaths)
{
    std::map<wxString, Report> reports;
    if (epubPaths.empty()) {
        return reports;
    }
    TestSupport::ScopedTempDir scratch;
    const wxString source = scratch.Join("EpubCheckBatch.java");
    TestSupport::WriteBytes(source, BatchSource);
    wxString arguments = "-cp " + ShellQuoted(JarPath) + " " + ShellQuoted(source);
    for (const wxString& path : epubPaths) {
        arguments << " " << ShellQuoted(path);
    }
    const wxString batchOutput = scratch.Join("batch.txt");
    // A Java without its compiler cannot run the batch; the books missing
    // from its output are then checked one by one.
    std::system(JavaCommand(arguments, batchOutput).utf8_str());
    TakeBatchOutput(ReadOutput(batchOutput), reports);

    for (const wxString& path : epubPaths) {
        if (reports.count(path) != 0 && reports[path].checked) {
            continue;
        }
        const wxString single = scratch.Join("single.txt");
        std::system(JavaCommand("-jar " + ShellQuoted(JarPath) + " " + ShellQuoted(path), single).utf8_str());
        reports[path] = ParseOutput(ReadOutput(single));
    }
    return reports;
}

} // namespace EpubCheckRunner
