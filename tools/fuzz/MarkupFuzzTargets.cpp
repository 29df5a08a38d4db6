// libFuzzer entry points over the readers of a book's text as it comes;
// one of the QUILLERY_FUZZ_* names picks which this program runs. Each feeds
// the bytes as they are and lets the sanitizers find what goes wrong: a
// crash, a read out of bounds, undefined behaviour, a hang (-timeout).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <wx/init.h>
#include <wx/string.h>

#include "SourceUpdates/MarkupReferenceUpdater.h"
#include "Util/MultiByteDecoding.h"
#include "Util/TextDecoding.h"
#include "Xml/HtmlCleaner.h"
#include "Xml/MarkupEdits.h"
#include "Xml/MarkupReader.h"
#include "Xml/XercesPlatformGuard.h"

namespace {

/// Reads every token and checks what the reader promises of them: they
/// cover the text without gap or overlap, and every range lies inside it.
void ReadAll(std::string_view text, MarkupReader::Unterminated unterminated, MarkupReader::RawTextEnd rawTextEnd)
{
    MarkupReader reader(text, unterminated, rawTextEnd);
    MarkupReader::Token token;
    size_t at = 0;
    const auto inside = [&](MarkupReader::Range range) {
        if (range.start > text.size() || range.length > text.size() - range.start) {
            __builtin_trap();
        }
    };
    while (reader.Next(token)) {
        if (token.range.start != at || token.range.length == 0) {
            __builtin_trap();
        }
        inside(token.range);
        inside(token.name);
        inside(token.content);
        for (const MarkupReader::Attribute& attribute : token.attributes) {
            inside(attribute.name);
            inside(attribute.value);
            (void)reader.Value(attribute);
        }
        at = token.range.End();
    }
    if (at != text.size()) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static wxInitializer wx(*argc, *argv);
    static XercesPlatformGuard xml;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
#if defined(QUILLERY_FUZZ_MARKUP_READER)
    for (auto unterminated : {MarkupReader::Unterminated::RunsToEnd, MarkupReader::Unterminated::IsText,
                              MarkupReader::Unterminated::TagsAsText}) {
        for (auto rawTextEnd : {MarkupReader::RawTextEnd::SameName, MarkupReader::RawTextEnd::AnyPrefix}) {
            ReadAll(bytes, unterminated, rawTextEnd);
        }
    }
    std::vector<size_t> writtenAt;
    const std::string decoded = MarkupReader::Decode(bytes, &writtenAt);
    if (writtenAt.size() != decoded.size() + 1) {
        __builtin_trap();
    }
#elif defined(QUILLERY_FUZZ_MARKUP_EDITS)
    // The first bytes say where the edits go; the rest is the text.
    if (size < 8) {
        return 0;
    }
    const std::string_view text = bytes.substr(8);
    MarkupEdits edits;
    for (size_t i = 0; i < 8; i += 2) {
        const size_t start = data[i] * (text.size() + 1) / 256;
        const size_t length = data[i + 1] % 16;
        edits.Replace({start, length}, std::string(data[i + 1] % 3, 'x'));
    }
    // Edits at token bounds too, as the rules make them.
    MarkupReader reader(text);
    MarkupReader::Token token;
    while (reader.Next(token)) {
        if (token.IsTag()) {
            edits.Replace(token.name, "n");
            for (const MarkupReader::Attribute& attribute : token.attributes) {
                edits.Remove(attribute.value);
            }
        }
    }
    (void)edits.Apply(text);
#elif defined(QUILLERY_FUZZ_HTML_CLEANER)
    if (!HtmlCleaner::Utf8::IsSound(bytes.data(), bytes.size())) {
        return 0;
    }
    std::string cleaned;
    (void)HtmlCleaner::Utf8::Clean(std::string(bytes), HtmlCleaner::MapNames::ToId, nullptr, cleaned);
#elif defined(QUILLERY_FUZZ_MARKUP_REFERENCES)
    static const ReferenceUpdateMap updates = {
        {"/src/OEBPS/text/ch2.html", "../Text/ch2.html"},
        {"/src/OEBPS/images/cover.jpg", "../Images/cover.jpg"},
        {"/src/OEBPS/images/a&b.png", "../Images/a&b.png"},
        {"/src/OEBPS/styles/main.css", "../Styles/main.css"},
    };
    const wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    (void)MarkupReferenceUpdater(text, updates, "/src/OEBPS/text/ch1.html", "Text").Apply();
#elif defined(QUILLERY_FUZZ_MULTIBYTE_DECODING)
    // The first byte picks the encoding.
    if (size < 1) {
        return 0;
    }
    static const char* const encodings[] = {"EUC-JP", "Shift_JIS", "Big5", "EUC-KR", "windows-1252"};
    const std::string name = encodings[data[0] % 5];
    const std::string_view body = bytes.substr(1);
    if (MultiByteDecoding::IsMultiByteEncoding(name)) {
        wxString text;
        size_t strayBytes = 0;
        (void)MultiByteDecoding::Decode(body.data(), body.size(), name, TextDecoding::StrayBytePrivateUse, text,
                                        strayBytes);
    }
    // The whole path a file takes: its declaration names the encoding.
    const std::string file = "<?xml version=\"1.0\" encoding=\"" + name + "\"?>" + std::string(body);
    (void)TextDecoding::DecodeTextBytes(file.data(), file.size());
    (void)TextDecoding::DecodeHtmlPageBytes(body.data(), body.size());
#else
#error "Name one QUILLERY_FUZZ_* target"
#endif
    return 0;
}
