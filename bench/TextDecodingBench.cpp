// Decodes one large chapter written in UTF-8, in EUC-JP and in windows-1252
// as the import reads a chapter's bytes, and prints the times side by side.
// A figure to watch, not a test: nothing here fails on a slow machine.
//
//   text_decoding_bench [--runs N] [--megabytes M]
//
// Each chapter holds about M megabytes (default 6) of paragraphs: Japanese
// text for EUC-JP (and for UTF-8 beside it), Western European text with
// accents, dashes and quotation marks for windows-1252 (and for UTF-8).
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <wx/init.h>
#include <wx/strconv.h>

#include "Util/TextDecoding.h"

#include "BenchTiming.h"

namespace {

using BenchTiming::Clock;
using BenchTiming::Median;
using BenchTiming::Seconds;

const wchar_t* const JapaneseParagraph =
    L"<p>\u543e\u8f29\u306f\u732b\u3067\u3042\u308b\u3002\u540d\u524d\u306f\u307e\u3060\u7121\u3044\u3002"
    L"\u3069\u3053\u3067\u751f\u308c\u305f\u304b\u3068\u3093\u3068\u898b\u5f53\u304c\u3064\u304b\u306c\u3002"
    L"\u4f55\u3067\u3082\u8584\u6697\u3044\u3058\u3081\u3058\u3081\u3057\u305f\u6240\u3067\u30cb\u30e3\u30fc"
    L"\u30cb\u30e3\u30fc\u6ce3\u3044\u3066\u3044\u305f\u4e8b\u3060\u3051\u306f\u8a18\u61b6\u3057\u3066\u3044"
    L"\u308b\u3002\uff08\u7b2c\u4e00\u7ae0\uff09</p>\n";
const wchar_t* const WesternParagraph =
    L"<p>\u00ab\u00a0Caf\u00e9\u00a0\u00bb, dit-elle \u2014 \u201cna\u00efve\u201d, \u00fcber die Stra\u00dfe, "
    L"a\u00f1o, \u00e6ther, \u0153uvre \u2026 and a plain English sentence that runs on for a while.</p>\n";

std::string Encoded(const wxString& text, const char* encoding)
{
    if (std::strcmp(encoding, "UTF-8") == 0) {
        const wxScopedCharBuffer bytes = text.utf8_str();
        return std::string(bytes.data(), bytes.length());
    }
    wxCSConv conversion(encoding);
    const wxScopedCharBuffer bytes = text.mb_str(conversion);
    return std::string(bytes.data(), bytes.length());
}

/// A chapter of about `megabytes` MB in the encoding, with its declaration.
std::string Chapter(const wchar_t* paragraph, const char* encoding, double megabytes)
{
    const std::string head = std::string("<?xml version=\"1.0\" encoding=\"") + encoding +
        "\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Chapter</title></head><body>\n";
    const std::string one = Encoded(paragraph, encoding);
    std::string bytes = head;
    const std::size_t wanted = static_cast<std::size_t>(megabytes * 1024 * 1024);
    bytes.reserve(wanted + one.size() + 64);
    while (bytes.size() < wanted) {
        bytes += one;
    }
    bytes += "</body></html>\n";
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    wxInitializer wx(argc, argv);
    int runs = 7;
    double megabytes = 6;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--megabytes") == 0 && i + 1 < argc) {
            megabytes = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--runs N] [--megabytes M]\n", argv[0]);
            return 2;
        }
    }
    const struct
    {
        const char* encoding;
        const char* what;
        const wchar_t* paragraph;
    } cases[] = {
        {"UTF-8", "Japanese", JapaneseParagraph},
        {"EUC-JP", "Japanese", JapaneseParagraph},
        {"UTF-8", "Western", WesternParagraph},
        {"windows-1252", "Western", WesternParagraph},
    };
    std::printf("%-13s %-9s %8s %11s %10s %8s\n", "encoding", "text", "MB", "characters", "median ms", "MB/s");
    int failures = 0;
    for (const auto& c : cases) {
        const std::string bytes = Chapter(c.paragraph, c.encoding, megabytes);
        std::vector<double> times;
        std::size_t characters = 0;
        bool read = true;
        for (int run = 0; run < runs; ++run) {
            const Clock::time_point start = Clock::now();
            const TextDecoding::DecodedText decoded = TextDecoding::DecodeTextBytes(bytes.data(), bytes.size());
            times.push_back(Seconds(start));
            characters = decoded.text.length();
            read = read && decoded.encoding == c.encoding && decoded.strayBytes == 0 && decoded.unreadEncoding.empty();
        }
        const double mb = static_cast<double>(bytes.size()) / (1024 * 1024);
        const double median = Median(times);
        std::printf("%-13s %-9s %8.2f %11zu %10.1f %8.1f%s\n", c.encoding, c.what, mb, characters, 1000 * median,
                    mb / median, read ? "" : "  (not read as written)");
        failures += read ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}
