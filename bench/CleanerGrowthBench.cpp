// Prints how long the cleaner takes on chapters that once cost time growing
// with the square of their size, at two sizes, with the ratio of the times:
// near 2 when the time grows with the size. A figure to watch, not a test.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/init.h>
#include <wx/string.h>

#include "BenchTiming.h"
#include "Xml/HtmlCleaner.h"
#include "Xml/XercesPlatformGuard.h"

namespace {

std::string Chapter(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\" "
           "xmlns:n=\"urn:example:notes\">\n<head>\n<title>t</title>\n</head>\n<body>\n" +
        body + "</body>\n</html>\n";
}

/// Foreign start tags that no end tag closes, one to a paragraph.
std::string UnclosedForeignStartTags(size_t count)
{
    std::string body;
    for (size_t index = 0; index < count; ++index) {
        body += "<p>a <n:note n:kind=\"k\">b</p>\n";
    }
    return Chapter(body);
}

/// Foreign elements that are XML as written, kept as they are.
std::string SoundIslands(size_t count)
{
    std::string body;
    for (size_t index = 0; index < count; ++index) {
        body += "<p>a <n:note n:kind=\"k\">b</n:note> c</p>\n";
    }
    return Chapter(body);
}

/// Foreign elements each rebinding the prefix that the root binds.
std::string ReboundIslands(size_t count)
{
    std::string body;
    for (size_t index = 0; index < count; ++index) {
        body += "<p>a <n:note xmlns:n=\"urn:example:other\" n:kind=\"k\">b</n:note> c</p>\n";
    }
    return Chapter(body);
}

/// Foreign elements whose markup is no XML (an unclosed br), set aside by their tags.
std::string IslandsByTags(size_t count)
{
    std::string body;
    for (size_t index = 0; index < count; ++index) {
        body += "<p>a <n:note n:kind=\"k\">b<br>c</n:note> d</p>\n";
    }
    return Chapter(body);
}

/// MathML elements left open, then as many svg end tags that end none of them.
std::string StrayForeignEndTags(size_t count)
{
    std::string body = "<p>";
    for (size_t index = 0; index < count; ++index) {
        body += "<math>";
    }
    for (size_t index = 0; index < count; ++index) {
        body += "</svg>";
    }
    return Chapter(body + "</p>\n");
}

/// The step that writes HTML's empty elements inside svg and math as
/// empty-element tags, alone: Tidy over thousands of open math elements
/// would hide it.
void ReportEmptiesStep(const char* what, std::string (*make)(size_t), size_t count, int runs)
{
    auto seconds = [&](const std::string& text) {
        std::vector<double> times;
        for (int run = 0; run < runs; ++run) {
            std::string closed;
            const BenchTiming::Clock::time_point start = BenchTiming::Clock::now();
            HtmlCleaner::Utf8::CloseEmptyElementsInForeign(text, closed);
            times.push_back(BenchTiming::Seconds(start));
        }
        return BenchTiming::Median(times);
    };
    const double once = seconds(make(count));
    const double twice = seconds(make(2 * count));
    std::printf("%-40s %7zu: %8.3f s  %7zu: %8.3f s  ratio %.2f\n", what, count, once, 2 * count, twice,
                once > 0 ? twice / once : 0.0);
    std::fflush(stdout);
}

double CleanSeconds(const std::string& chapter, int runs)
{
    const wxString text = wxString::FromUTF8(chapter);
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const BenchTiming::Clock::time_point start = BenchTiming::Clock::now();
        const wxString cleaned = HtmlCleaner::Clean(text);
        times.push_back(BenchTiming::Seconds(start));
        if (cleaned.empty()) {
            std::printf("  (the cleaner gave an empty text)\n");
        }
    }
    return BenchTiming::Median(times);
}

void Report(const char* what, std::string (*make)(size_t), size_t count, int runs)
{
    const double once = CleanSeconds(make(count), runs);
    const double twice = CleanSeconds(make(2 * count), runs);
    std::printf("%-40s %7zu: %8.3f s  %7zu: %8.3f s  ratio %.2f\n", what, count, once, 2 * count, twice,
                once > 0 ? twice / once : 0.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    wxInitializer wx(argc, argv);
    XercesPlatformGuard xml;
    const size_t count = argc > 1 ? static_cast<size_t>(std::atol(argv[1])) : 20000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    Report("unclosed foreign start tags", UnclosedForeignStartTags, count, runs);
    Report("sound foreign islands", SoundIslands, count, runs);
    Report("foreign islands set aside by their tags", IslandsByTags, count, runs);
    Report("foreign islands rebinding their prefix", ReboundIslands, count, runs);
    ReportEmptiesStep("svg end tags ending no open element", StrayForeignEndTags, count, runs);
    return 0;
}
