// Times the shapes of markup whose cost once grew with the square of their
// size, each at two sizes, N and 2N, and prints the ratio of the two times:
// near 2 where the cost is linear, near 4 where it is not. Figures to watch,
// not a test: nothing here fails on a slow machine.
//
//   markup_growth_bench [N-scale [word]]   (scale 1 = the sizes below; 0.5
//   halves them; only the shapes whose name holds the word, when given)
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>
#include <wx/init.h>
#include <wx/string.h>
#include <zlib.h>

#include "BenchTiming.h"
#include "BookModel/Book.h"
#include "BookModel/TempFolder.h"
#include "Importers/ImportNotifier.h"
#include "Importers/Importer.h"
#include "Importers/ImporterFactory.h"
#include "SourceUpdates/MarkupReferenceUpdater.h"
#include "SourceUpdates/ReferencePaths.h"
#include "SourceUpdates/ReferencedFiles.h"
#include "Tabs/DisplayCopy.h"
#include "Util/TextFiles.h"
#include "Xml/HtmlCleaner.h"
#include "Xml/MarkupBounds.h"
#include "Xml/MarkupReader.h"
#include "Xml/XercesPlatformGuard.h"

namespace {

using BenchTiming::Clock;

// ------------------------------------------------------------ a small EPUB

struct Entry
{
    std::string name;
    std::string data;
};

// Appends the low 16 bits low byte first, as every zip field is laid out; 0x0403 gives the bytes
// 0x03 then 0x04.
void Put16(std::string& out, unsigned value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// Four bytes, low half first: 0x04034b50 comes out as 50 4b 03 04.
void Put32(std::string& out, unsigned long value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, (value >> 16) & 0xFFFF);
}

/// The entries as a zip archive, every one stored.
std::string StoredArchive(const std::vector<Entry>& entries)
{
    // The local headers and data go straight into out, while the central headers wait in
    // directory, since the central directory must follow the last entry's data.
    std::string out;
    std::string directory;
    for (const Entry& entry : entries) {
        // zlib's crc32 seeded with 0 over the bytes as stored; with no compression the same value
        // serves both the local and the central header.
        const unsigned long crc =
            crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size()));
        // The offset is read before this entry's local header goes in, so it is where that header
        // starts, and the central record for the entry points back to it.
        const unsigned long offset = out.size();
        // Both header kinds share most fields, so one lambda writes them and the flag adds the
        // central-only fields: a leading version field, then the comment, disk, attribute and
        // offset fields after the extra-field length.
        const auto header = [&](std::string& to, bool central) {
            Put32(to, central ? 0x02014b50 : 0x04034b50);
            if (central) {
                Put16(to, 20);
            }
            // Version needed 20, then flags 0 and method 0, which means stored.
            Put16(to, 20);
            Put16(to, 0);
            Put16(to, 0);
            // Modification time and date, both zero.
            Put32(to, 0);
            Put32(to, crc);
            // Compressed and uncompressed sizes are equal because nothing is compressed.
            Put32(to, entry.data.size());
            Put32(to, entry.data.size());
            Put16(to, entry.name.size());
            Put16(to, 0);
            if (central) {
                // Comment length, starting disk and internal attributes are zero, then the 32-bit
                // external attributes, then the local header's offset taken above.
                Put16(to, 0);
                Put16(to, 0);
                Put16(to, 0);
                Put32(to, 0);
                Put32(to, offset);
            }
            to += entry.name;
        };
        // Local header, then the entry's bytes, then the matching central record set aside for
        // later.
        header(out, false);
        out += entry.data;
        header(directory, true);
    }
    // All entries end here, so the central directory starts at this offset.
    const unsigned long directoryOffset = out.size();
    out += directory;
    // End-of-central-directory record: both disk numbers 0, the entry count twice (this disk and
    // in all), the directory's size and offset, and no comment.
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, entries.size());
    Put16(out, entries.size());
    Put32(out, directory.size());
    Put32(out, directoryOffset);
    Put16(out, 0);
    return out;
}

// The length is passed because the literal holds zero bytes, which would end a plain C string
// early.
const std::string Png(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02"
    "\x00\x00\x00\x90\x77\x53\xde\x00\x00\x00\x0c\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x00\x03\x01\x01"
    "\x00\xc9\xfe\x92\xef\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    69);

// Wraps a body in a full XHTML 1.1 page with prolog and doctype, so the code under test reads a
// whole document and not a bare fragment.
std::string Page(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
           "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>"
           "<title>Growth</title></head><body>" +
           body + "</body></html>\n";
}

/// An EPUB 2 book of one chapter (OEBPS/Text/c1.xhtml, whose body is
/// given), one listed picture (OEBPS/Images/a.png) and, when asked, one
/// picture no item lists (OEBPS/Images/unlisted.png).
std::string Epub(const std::string& body, bool unlisted)
{
    // The same identifier goes into the package's dc:identifier and the NCX's dtb:uid.
    const std::string uid = "urn:uuid:8c2d3f0e-7d6b-4f1e-9a55-1b2c3d4e5f60";
    // mimetype is the first entry, stored, as the EPUB container format asks of an archive.
    std::vector<Entry> entries = {
        {"mimetype", "application/epub+zip"},
        {"META-INF/container.xml",
         "<?xml version=\"1.0\"?>\n<container version=\"1.0\" "
         "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles><rootfile "
         "full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>\n"},
        {"OEBPS/content.opf",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package xmlns=\"http://www.idpf.org/2007/opf\" "
         "version=\"2.0\" unique-identifier=\"uid\"><metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
         "<dc:identifier id=\"uid\">" + uid + "</dc:identifier><dc:title>Growth</dc:title>"
         "<dc:language>en</dc:language></metadata><manifest>"
         "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>"
         "<item id=\"c1\" href=\"Text/c1.xhtml\" media-type=\"application/xhtml+xml\"/>"
         "<item id=\"a\" href=\"Images/a.png\" media-type=\"image/png\"/></manifest>"
         "<spine toc=\"ncx\"><itemref idref=\"c1\"/></spine></package>\n"},
        {"OEBPS/toc.ncx",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" "
         "version=\"2005-1\"><head><meta name=\"dtb:uid\" content=\"" + uid + "\"/></head><docTitle><text>Growth"
         "</text></docTitle><navMap><navPoint id=\"n1\" playOrder=\"1\"><navLabel><text>One</text></navLabel>"
         "<content src=\"Text/c1.xhtml\"/></navPoint></navMap></ncx>\n"},
        {"OEBPS/Text/c1.xhtml", Page(body)},
        {"OEBPS/Images/a.png", Png},
    };
    // This second copy of the picture has no manifest item.
    if (unlisted) {
        entries.push_back({"OEBPS/Images/unlisted.png", Png});
    }
    return StoredArchive(entries);
}

// Drops every message, so an import that reports something neither prints nor waits.
class QuietNotifier : public ImportNotifier
{
public:
    void ShowMessage(const wxString&, const wxString&) override {}
};

/// Opens the book as the Open command does; the seconds it took.
double ImportSeconds(const std::string& archive)
{
    TempFolder folder;
    const wxString path = folder.GetPath() + "/growth.epub";
    {
        // The importer is chosen from a path, so the archive is written to disk first; this is
        // done before the clock starts.
        FILE* file = std::fopen(path.utf8_str(), "wb");
        std::fwrite(archive.data(), 1, archive.size(), file);
        std::fclose(file);
    }
    QuietNotifier notifier;
    // The notifier is set before timing and cleared after it, so it is current for the whole of
    // the load.
    ImportNotifier::SetCurrent(&notifier);
    const Clock::time_point start = Clock::now();
    BookPtr book;
    {
        // The factory lives in an inner scope, so its teardown falls inside the timed span.
        ImporterFactory importers;
        book = importers.ImporterForPath(path)->LoadBook();
    }
    const double seconds = BenchTiming::Seconds(start);
    ImportNotifier::SetCurrent(nullptr);
    // A book that fails to open still reports its time; the line only says so.
    if (!book) {
        std::printf("    (the book did not open)\n");
    }
    return seconds;
}

// ------------------------------------------------------------ the shapes

std::string Repeated(const std::string& piece, size_t count)
{
    std::string text;
    text.reserve(piece.size() * count);
    for (size_t index = 0; index < count; ++index) {
        text += piece;
    }
    return text;
}

std::string Links(size_t count)
{
    // N anchors to the listed picture in one paragraph; a count of 2 gives two anchors, each
    // followed by a space.
    return "<p>" + Repeated("<a href=\"../Images/a.png\">a</a> ", count) + "</p>";
}

std::string SourceSet(size_t count)
{
    // Builds "../Images/a.png 1w, ../Images/a.png 2w, …", each candidate with its own width.
    std::string list;
    for (size_t index = 0; index < count; ++index) {
        list += (index == 0 ? "" : ", ") + std::string("../Images/a.png ") + std::to_string(index + 1) + "w";
    }
    return "<p><img src=\"../Images/a.png\" alt=\"a\" sizes=\"1px\" srcset=\"" + list + "\"/></p>";
}

struct Shape
{
    // Printed as the row's label, and matched against the word from the command line.
    const char* name;
    // Scaled by the first argument, then run at that value and at twice it.
    size_t size; ///< N
    /// Runs the shape at the size; the seconds it took.
    std::function<double(size_t)> run;
};

template <typename Work>
double Timed(Work&& work)
{
    // Only the work is timed; whatever the caller built beforehand is outside the span.
    const Clock::time_point start = Clock::now();
    work();
    return BenchTiming::Seconds(start);
}

double ReadAll(const std::string& text, MarkupReader::Unterminated unterminated)
{
    return Timed([&] {
        // Tokens are counted so that a read which yields nothing is reported instead of passing as
        // fast.
        size_t tokens = 0;
        MarkupReader::ForEach(text, [&tokens](const MarkupReader::Token&) { ++tokens; }, unterminated);
        if (tokens == 0) {
            std::printf("    (no token)\n");
        }
    });
}

const std::vector<Shape>& Shapes()
{
    // Maps the picture's absolute book path to the relative reference the chapters use; it is
    // static, so it is built once and shared by every shape.
    static const ReferenceUpdateMap updates = {{"/b/OEBPS/Images/a.png", "../Images/a.png"}};
    // Built on the first call and reused; main calls this once.
    static const std::vector<Shape> shapes = {
        {"import: a chapter of N links, one unlisted file in the book", 10000,
         [](size_t n) { return ImportSeconds(Epub(Links(n), true)); }},
        {"import: an image of N srcset candidates", 50000,
         [](size_t n) { return ImportSeconds(Epub(SourceSet(n), false)); }},
        {"ReferencedFiles::BookPaths: N links", 20000,
         [](size_t n) {
             // The page is built and converted before Timed, so only BookPaths is measured.
             const wxString text = wxString::FromUTF8(Page(Links(n)));
             return Timed([&] { ReferencedFiles::BookPaths(text, "Text"); });
         }},
        {"ReferencedFiles::BookPaths: N srcset candidates", 100000,
         [](size_t n) {
             const wxString text = wxString::FromUTF8(Page(SourceSet(n)));
             return Timed([&] { ReferencedFiles::BookPaths(text, "Text"); });
         }},
        {"MarkupReferenceUpdater: N links", 20000,
         [](size_t n) {
             // Each run constructs a new updater, so construction and Apply are both timed.
             const wxString text = wxString::FromUTF8(Page(Links(n)));
             return Timed([&] { MarkupReferenceUpdater(text, updates, "/b/OEBPS/Text/c1.xhtml", "Text").Apply(); });
         }},
        {"MarkupReferenceUpdater: N srcset candidates", 100000,
         [](size_t n) {
             const wxString text = wxString::FromUTF8(Page(SourceSet(n)));
             return Timed([&] { MarkupReferenceUpdater(text, updates, "/b/OEBPS/Text/c1.xhtml", "Text").Apply(); });
         }},
        {"MarkupReferenceUpdater: a value of N ampersands", 200000,
         [](size_t n) {
             // N ampersands in the fragment part of one href.
             const wxString text = wxString::FromUTF8("<a href=\"../Images/a.png#" + Repeated("&", n) + "\">a</a>");
             return Timed([&] { MarkupReferenceUpdater(text, updates, "/b/OEBPS/Text/c1.xhtml", "Text").Apply(); });
         }},
        {"ReferencePaths::UpdatedAttributeValue: N srcset candidates", 100000,
         [](size_t n) {
             // The same candidate list as SourceSet, but passed as a bare attribute value with no
             // markup around it.
             std::string list;
             for (size_t index = 0; index < n; ++index) {
                 list += (index == 0 ? "" : ", ") + std::string("../Images/a.png ") + std::to_string(index + 1) + "w";
             }
             const wxString value = wxString::FromUTF8(list);
             return Timed(
                 [&] { ReferencePaths::UpdatedAttributeValue("srcset", value, "/b/OEBPS/Text", "Text", updates); });
         }},
        {"MarkupReader: N unclosed start tags", 200000,
         [](size_t n) { return ReadAll(Repeated("<svg:g class=\"x\">", n), MarkupReader::Unterminated::IsText); }},
        {"MarkupReader: N tags whose quote never closes", 200000,
         [](size_t n) { return ReadAll("x" + Repeated("<a title=\"t", n), MarkupReader::Unterminated::IsText); }},
        {"MarkupReader: N comments, CDATA sections and scripts never ended", 100000,
         [](size_t n) {
             // Each piece opens a comment, a CDATA section, a script and a processing instruction,
             // and none of them is ever closed.
             return ReadAll(Repeated("<!-- <![CDATA[ <script> <?pi ", n), MarkupReader::Unterminated::IsText);
         }},
        {"MarkupReader: N scripts never ended", 50000,
         [](size_t n) { return ReadAll(Repeated("<script>x</b>", n), MarkupReader::Unterminated::IsText); }},
        {"MarkupBounds::Check: N style sheets never ended", 50000,
         [](size_t n) {
             const std::string text = Repeated("<style>x</b>", n);
             // The third argument grows with N, so at 2N it is twice what it is at N.
             return Timed([&] { MarkupBounds::CheckUtf8(text, MarkupBounds::Dialect::Html, n * 2); });
         }},
        {"MarkupBounds::Check: N unclosed foreign start tags", 20000,
         [](size_t n) {
             // N foreign-namespace start tags inside one paragraph of a full page, none closed.
             const std::string text = Page("<p>" + Repeated("<epub:switch>", n) + "</p>");
             return Timed([&] { MarkupBounds::CheckUtf8(text, MarkupBounds::Dialect::Html, n * 2); });
         }},
        {"MarkupBounds::Check: N CDATA sections never ended, as characters", 50000,
         [](size_t n) {
             // Each piece carries a two-byte UTF-8 character, so the text's character count
             // differs from its byte count.
             const wxString text = wxString::FromUTF8("<a>" + Repeated("<![CDATA[\xC3\xA9", n));
             return Timed([&] { MarkupBounds::CheckForToolkitReader(text); });
         }},
        {"MarkupBounds::Check: N instructions, sections and blocks read two ways", 50000,
         [](size_t n) {
             // N openings of each of three constructs, the first two closed only once after all N,
             // the third never.
             const std::string text =
                 Page(Repeated("<?x><b>", n) + "?>" + Repeated("<![x[><i>", n) + "]>" + Repeated("<% <u>", n));
             return Timed([&] { MarkupBounds::CheckUtf8(text, MarkupBounds::Dialect::Html, n * 8); });
         }},
        {"HtmlCleaner::NormalizeNbsp: N comments between spaces", 100000,
         [](size_t n) {
             // Every comment holds a numeric entity for a no-break space, and each is followed by
             // another one between letters.
             const wxString text = wxString::FromUTF8("<p>" + Repeated("<!-- &#160; -->a&#160;b", n) + "</p>");
             return Timed([&] { HtmlCleaner::NormalizeNbsp(text); });
         }},
        {"MarkupBounds::Check: N style sheets ended by another end tag", 50000,
         [](size_t n) {
             // In each sheet an unrelated end tag and a start tag come before the style's own end
             // tag.
             const std::string text = Page(Repeated("<style>x</b><i></style>", n));
             return Timed([&] { MarkupBounds::CheckUtf8(text, MarkupBounds::Dialect::Html, n * 4); });
         }},
        {"DisplayCopy::RestoreScripts: N marks", 40000,
         [](size_t n) {
             // The marked copy is made outside the timing, so only RestoreScripts is measured.
             const wxString shown = DisplayCopy::NeutraliseScripts(
                 wxString::FromUTF8(Page(Repeated("<p onclick=\"go()\">x</p>", n))), false);
             return Timed([&] { DisplayCopy::RestoreScripts(shown); });
         }},
        {"DisplayCopy::MakeDisplayText: N start tags never closed, as HTML", 20000,
         [](size_t n) {
             // N bare "<a " openings, with no tag ever finished.
             const wxString text = wxString::FromUTF8(Repeated("<a ", n));
             return Timed([&] { DisplayCopy::MakeDisplayText(text, false); });
         }},
    };
    return shapes;
}

} // namespace

int main(int argc, char** argv)
{
    // Kept for all of main, so wx is set up before any wxString is built.
    wxInitializer initializer(argc, argv);
    std::setlocale(LC_ALL, "C.UTF-8");
    // Held for the whole run, so every shape runs while this guard exists.
    XercesPlatformGuard xerces;
    // atof gives 0 for text that is not a number, and the scaling below then treats 0 or a
    // negative value as 1.
    const double scale = argc > 1 ? std::atof(argv[1]) : 1.0;
    std::printf("%-66s %10s %9s %10s %9s %6s\n", "shape", "N", "time (s)", "2N", "time (s)", "ratio");
    // With no word given this stays empty, and find of an empty string returns 0, so every shape
    // runs.
    const std::string only = argc > 2 ? argv[2] : "";
    for (const Shape& shape : Shapes()) {
        // A plain, case-sensitive substring match on the shape's name.
        if (std::string(shape.name).find(only) == std::string::npos) {
            continue;
        }
        // Truncated to a whole size; scale 0.5 on 10000 gives N 5000 and 2N 10000.
        const size_t n = static_cast<size_t>(static_cast<double>(shape.size) * (scale > 0 ? scale : 1.0));
        // Best of three at each size: another program's burst moves only one run.
        const auto best = [&](size_t size) {
            std::vector<double> runs;
            for (int run = 0; run < 3; ++run) {
                runs.push_back(shape.run(size));
            }
            // The minimum is kept rather than the mean, since a disturbance only ever adds time.
            return *std::min_element(runs.begin(), runs.end());
        };
        const double once = best(n);
        const double twice = best(2 * n);
        // The ratio is the 2N time over the N time: 0.10 s then 0.41 s prints 4.10, the quadratic
        // case. A zero N time prints 0 instead of dividing.
        std::printf("%-66s %10zu %9.4f %10zu %9.4f %6.2f\n", shape.name, n, once, 2 * n, twice,
                    once > 0 ? twice / once : 0.0);
        // Flushed after each row, so results show as they are measured even when output is piped.
        std::fflush(stdout);
    }
    return 0;
}
