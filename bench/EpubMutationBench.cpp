// Mutates sample books and runs each mutant through open and save as the
// editor does, in a child process with a time limit, to find the books that
// crash, hang or let an exception out. Not a test: it runs for as long as it
// is asked to, and its figures are counts, not pass or fail.
//
//   epub_mutation_bench [--books N] [--seed S] [--jobs J] [--timeout SECONDS]
//                       [--keep FOLDER] [--only KIND] [--without KIND,KIND...] book.epub|folder ...
//   epub_mutation_bench [--seed S] [--only KIND] --make I out.epub book.epub|folder ...
//   epub_mutation_bench --one mutant.epub [CPU-SECONDS]   (the child: one open and save)
//
// The same seed gives the same mutants, in the same order: mutant i is made
// from sample book i modulo their count, with a generator seeded by S and i,
// so one mutant can be made again alone. Every mutant that did not end as
// "saved" or "refused" is written to the keep folder ("mutants" unless said
// otherwise) under a name that gives its number and its mutations, with the
// child's last output beside it. Each child gets a HOME of its own, removed
// after it; at most J children (4 unless said otherwise) run at once, each
// stopped after the limit (10 s of processor time unless said otherwise, or
// six times as long on the clock). --make writes mutant I alone. --only
// applies one kind of mutation to every mutant; --without leaves the kinds
// out (their draws are skipped, so the other mutants stay as they were).
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>
#include <zlib.h>

#include "BookModel/Book.h"
#include "BookModel/TempFolder.h"
#include "Exporters/Exporter.h"
#include "Exporters/ExporterFactory.h"
#include "Importers/Importer.h"
#include "Importers/ImporterFactory.h"
#include "Importers/ImportNotifier.h"
#include "Xml/XercesPlatformGuard.h"
#include "Xml/XmlFailureText.h"

// The parent copies this process environment into each child's, leaving out HOME and the XDG_
// variables.
extern char** environ;

namespace {

// The child's exit codes; a signal or the time limit says the rest.
constexpr int ExitSaved = 0;
// Classify maps this and ExitSaveFailed alike to Refused, so a book rejected on open and one whose
// save failed are counted together.
constexpr int ExitRefused = 10;
constexpr int ExitSaveFailed = 11;
// Returned when RunOne catches an exception; any exit code not listed here is read as a crash.
constexpr int ExitThrown = 20;

// One archive member as the mutations see it: its name byte for byte and its uncompressed bytes.
struct Entry
{
    std::string name;
    std::string data;
    // True when WriteArchive keeps the bytes as they are (method 0) instead of deflating them
    // (method 8); ReadArchive sets it from the sample's own method.
    bool stored = false;
    bool symlink = false; ///< written as a Unix symbolic link whose target is the data
};

using Entries = std::vector<Entry>;
using Random = std::mt19937_64;

// ---------------------------------------------------------------- archives

bool ReadFileBytes(const std::string& path, std::string& bytes)
{
    // Reads in 64 KiB pieces until fread gives nothing; false only when the file cannot be opened
    // or a read error is flagged, so reaching the end is not a failure.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    bytes.clear();
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.append(buffer, got);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes)
{
    // True only when every byte was written and the close, which flushes the buffer, also
    // succeeded.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

/// The entries of a sound archive, in order; false when it cannot be read.
bool ReadArchive(const std::string& path, Entries& entries)
{
    wxFFileInputStream file(wxString::FromUTF8(path.c_str()));
    if (!file.IsOk()) {
        return false;
    }
    wxZipInputStream zip(file);
    entries.clear();
    // Each entry from GetNextEntry is owned here and released by reset before the next one is
    // read; the loop ends when it returns null, at the end or where the archive stops making
    // sense.
    for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry; entry.reset(zip.GetNextEntry())) {
        // Directories are dropped, so only files reach the mutations and WriteArchive; folders
        // stay implied by the file names.
        if (entry->IsDir()) {
            continue;
        }
        Entry read;
        read.name = entry->GetInternalName().utf8_str().data();
        read.stored = entry->GetMethod() == wxZIP_METHOD_STORE;
        char buffer[65536];
        // Reading until CanRead is false yields the whole decompressed member; LastRead says how
        // much of each buffer was filled.
        while (zip.CanRead()) {
            zip.Read(buffer, sizeof buffer);
            read.data.append(buffer, zip.LastRead());
        }
        entries.push_back(std::move(read));
    }
    // An archive with no file entries counts as unreadable, so AddSamples skips it and every
    // sample has at least one entry.
    return !entries.empty();
}

// Little-endian, as zip headers are: 0x0314 goes out as 0x14, then 0x03.
void Put16(std::string& out, unsigned value)
{
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
}

// Low half first: 0x04034b50 goes out as the bytes 50 4b 03 04.
void Put32(std::string& out, unsigned long value)
{
    Put16(out, value & 0xffff);
    Put16(out, (value >> 16) & 0xffff);
}

std::string RawDeflate(const std::string& data)
{
    z_stream stream{};
    // A window of -15 asks zlib for a raw deflate stream with no zlib header or checksum, the form
    // a zip member with method 8 holds.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the most the output can need, so one Z_FINISH call finishes the stream
    // and total_out is the true compressed length.
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

/// The entries as a zip archive, names taken byte for byte as they are.
std::string WriteArchive(const Entries& entries)
{
    std::string out;
    std::string directory;
    for (const Entry& entry : entries) {
        // The CRC is over the uncompressed data, as zip expects, whatever the method.
        const unsigned long crc = crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()),
                                        static_cast<uInt>(entry.data.size()));
        const std::string body = entry.stored ? entry.data : RawDeflate(entry.data);
        // Where this member's local header starts; the central directory entry must record it.
        const unsigned long offset = out.size();
        const unsigned method = entry.stored ? 0 : 8;
        // Local file header: signature, version needed 2.0, no flags, the method, a zero time and
        // date, the CRC, both sizes and the name length, with no extra field. The name goes in
        // byte for byte, so mutated names with "..", backslashes or control bytes reach the reader
        // as they are.
        Put32(out, 0x04034b50);
        Put16(out, 20);
        Put16(out, 0);
        Put16(out, method);
        Put32(out, 0);
        Put32(out, crc);
        Put32(out, body.size());
        Put32(out, entry.data.size());
        Put16(out, entry.name.size());
        Put16(out, 0);
        out += entry.name;
        out += body;

        // Central directory entry: the same fields again, plus comment length, disk, internal and
        // external attributes, and the local header's offset.
        Put32(directory, 0x02014b50);
        // For a symbolic link the high byte of "version made by" is 3, which tells readers that
        // the external attributes hold Unix mode bits.
        Put16(directory, entry.symlink ? (3 << 8) | 20 : 20);
        Put16(directory, 20);
        Put16(directory, 0);
        Put16(directory, method);
        Put32(directory, 0);
        Put32(directory, crc);
        Put32(directory, body.size());
        Put32(directory, entry.data.size());
        Put16(directory, entry.name.size());
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        // The Unix mode goes in the upper 16 bits; 0120777 is the file type of a symbolic link
        // with all permissions, so a reader that honours it treats the member's data as the link's
        // target.
        Put32(directory, entry.symlink ? 0120777UL << 16 : 0);
        Put32(directory, offset);
        directory += entry.name;
    }
    // The end record needs the directory's start and length, known only once every member is
    // written.
    const unsigned long directoryOffset = out.size();
    out += directory;
    // End of central directory: both disk numbers 0, the entry count for this disk and in all, the
    // directory's size and offset, and no comment.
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

// ---------------------------------------------------------------- mutations

size_t Pick(Random& random, size_t count)
{
    // A uniform draw from 0 to count - 1, and 0 for an empty range, so a caller that indexes with
    // it must already know the range is not empty; MakeMutant makes sure of this by skipping
    // mutations when no entries are left.
    return count == 0 ? 0 : std::uniform_int_distribution<size_t>(0, count - 1)(random);
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool IsXmlName(const std::string& name)
{
    // Judged by the name's extension alone; the content is not looked at.
    for (const char* tail : {".opf", ".ncx", ".xhtml", ".html", ".htm", ".xml", ".svg"}) {
        if (EndsWith(name, tail)) {
            return true;
        }
    }
    return false;
}

/// The index of an entry whose name ends in the tail, or of any XML entry
/// when none does; entries.size() when there is no XML entry at all.
size_t PickXml(Random& random, const Entries& entries, const std::string& tail = std::string())
{
    std::vector<size_t> candidates;
    for (size_t i = 0; i < entries.size(); ++i) {
        // With an empty tail this pass matches nothing, so the call falls back to any XML-named
        // entry. Example: the tail ".ncx" in a book without an NCX picks among its .opf and .xhtml
        // entries.
        if (!tail.empty() && EndsWith(entries[i].name, tail)) {
            candidates.push_back(i);
        }
    }
    if (candidates.empty()) {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (IsXmlName(entries[i].name)) {
                candidates.push_back(i);
            }
        }
    }
    // entries.size() is the "nothing found" value that every caller tests before indexing.
    return candidates.empty() ? entries.size() : candidates[Pick(random, candidates.size())];
}

/// Positions just after the '<' of each start tag in the text.
std::vector<size_t> StartTags(const std::string& text)
{
    std::vector<size_t> tags;
    for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
        // Only a '<' followed by a letter counts, so end tags, "<?", "<!" and comments are passed
        // over.
        if (at + 1 < text.size() && (std::isalpha(static_cast<unsigned char>(text[at + 1])) != 0)) {
            tags.push_back(at + 1);
        }
    }
    return tags;
}

std::string TagNameAt(const std::string& text, size_t at)
{
    size_t end = at;
    // The name runs up to the first whitespace, '/' or '>': at the 'd' of "<dc:title id=...>" it
    // gives "dc:title".
    while (end < text.size() && std::strchr(" \t\r\n/>", text[end]) == nullptr) {
        ++end;
    }
    return text.substr(at, end - at);
}

/// The spans of attribute values (between their quotes) in the text.
std::vector<std::pair<size_t, size_t>> AttributeValues(const std::string& text)
{
    std::vector<std::pair<size_t, size_t>> values;
    // Only double-quoted values are found, and each search resumes just after the opening quote it
    // found.
    for (size_t at = text.find("=\""); at != std::string::npos; at = text.find("=\"", at + 2)) {
        const size_t end = text.find('"', at + 2);
        if (end == std::string::npos) {
            break;
        }
        // The span is half open: first is the value's first byte, second its closing quote, so for
        // a="bc" it covers exactly "bc" and is empty for a="".
        values.emplace_back(at + 2, end);
    }
    return values;
}

/// Where the body of the document's root (or of its body, manifest or navMap) starts.
size_t InnerStart(const std::string& text, Random& random)
{
    std::vector<size_t> starts;
    // The first occurrence of each tag is a candidate, and one is drawn at random. "<p" also
    // matches any tag that starts with p, such as "<package".
    for (const char* tag : {"<body", "<manifest", "<navMap", "<spine", "<metadata", "<package", "<ncx", "<html",
                            "<navPoint", "<p", "<div"}) {
        const size_t at = text.find(tag);
        if (at != std::string::npos) {
            const size_t close = text.find('>', at);
            if (close != std::string::npos) {
                starts.push_back(close + 1);
            }
        }
    }
    // When none of these tags is present, the insertion point is the end of the text.
    return starts.empty() ? text.size() : starts[Pick(random, starts.size())];
}

std::string Utf16(const std::string& utf8, bool bigEndian, bool bom)
{
    // The text is decoded as UTF-8 and written again as UTF-16 units in the chosen byte order,
    // with the byte order mark in front when asked for.
    const wxString text = wxString::FromUTF8(utf8.data(), utf8.size());
    std::string out;
    if (bom) {
        out += bigEndian ? "\xfe\xff" : "\xff\xfe";
    }
    const wxScopedCharBuffer units = bigEndian ? text.mb_str(wxMBConvUTF16BE()) : text.mb_str(wxMBConvUTF16LE());
    out.append(units.data(), units.length());
    return out;
}

/// One kind of mutation: its name, and what it does to the entries (false
/// when it found nothing to change).
struct Mutation
{
    // The name used in mutant names, in --only and --without, and as a row of the summary table.
    const char* name;
    // Called only with a non-empty entry list. It may add, remove or rewrite entries, and it draws
    // what it needs from the mutant's own generator.
    bool (*apply)(Entries& entries, Random& random);
};

bool RenameDotDot(Entries& entries, Random& random)
{
    // One entry, drawn at random, gets a parent-folder prefix, or its whole name becomes "..".
    Entry& entry = entries[Pick(random, entries.size())];
    static const char* const prefixes[] = {"../", "../../", "OEBPS/../../", "./../", ".."};
    const std::string prefix = prefixes[Pick(random, 5)];
    entry.name = prefix == ".." ? std::string("..") : prefix + entry.name;
    return true;
}

bool RenameAbsolute(Entries& entries, Random& random)
{
    Entry& entry = entries[Pick(random, entries.size())];
    // Six outcomes from five fixed names: a draw of 5 keeps the old name behind a leading slash.
    static const char* const names[] = {"/tmp/quillery-mutant-outside", "/etc/passwd", "/", "//x", "C:\\x"};
    const size_t which = Pick(random, 6);
    entry.name = which == 5 ? "/" + entry.name : std::string(names[which]);
    return true;
}

bool RenameOdd(Entries& entries, Random& random)
{
    // The name is replaced outright by one of nine; among them are an empty name, a name ending in
    // a slash, backslash and doubled-slash paths, and names that clash with the book's own
    // folders.
    Entry& entry = entries[Pick(random, entries.size())];
    static const char* const names[] = {"", ".", "a/", "OEBPS\\Text\\x.xhtml", "OEBPS//x.xhtml", "\xff\xfe.xhtml",
                                        "OEBPS/a\x01b.xhtml", "META-INF", "mimetype/x"};
    entry.name = names[Pick(random, 9)];
    return true;
}

bool DuplicateEntry(Entries& entries, Random& random)
{
    // A copy, not a reference, because the insert below may move the vector's storage. Half the
    // time the copy is cut to a shorter random length, so two members share a name but differ in
    // content.
    Entry copy = entries[Pick(random, entries.size())];
    if (!copy.data.empty() && Pick(random, 2) == 0) {
        copy.data.resize(Pick(random, copy.data.size()));
    }
    // The place is drawn from size + 1 positions, so the copy may also go last.
    entries.insert(entries.begin() + static_cast<long>(Pick(random, entries.size() + 1)), copy);
    return true;
}

bool RemoveEntry(Entries& entries, Random& random)
{
    // At least one entry always stays, keeping the list non-empty for later rounds.
    if (entries.size() < 2) {
        return false;
    }
    entries.erase(entries.begin() + static_cast<long>(Pick(random, entries.size())));
    return true;
}

bool EmptyAttribute(Entries& entries, Random& random)
{
    const size_t index = PickXml(random, entries);
    if (index == entries.size()) {
        return false;
    }
    std::string& text = entries[index].data;
    const auto values = AttributeValues(text);
    if (values.empty()) {
        return false;
    }
    // One to three values are emptied. The spans are found again each time because each erase
    // shifts everything after it.
    for (int count = 1 + static_cast<int>(Pick(random, 3)); count > 0; --count) {
        const auto value = AttributeValues(text);
        const auto span = value[Pick(random, value.size())];
        text.erase(span.first, span.second - span.first);
    }
    return true;
}

bool HugeAttribute(Entries& entries, Random& random)
{
    const size_t index = PickXml(random, entries);
    if (index == entries.size()) {
        return false;
    }
    std::string& text = entries[index].data;
    const auto values = AttributeValues(text);
    if (values.empty()) {
        return false;
    }
    // One value is replaced by "a" or "../" repeated up to one of three sizes, the longest about
    // 300000 bytes.
    const auto span = values[Pick(random, values.size())];
    static const size_t sizes[] = {4096, 65536, 300000};
    const std::string filler = Pick(random, 2) == 0 ? std::string("a") : std::string("../");
    std::string huge;
    while (huge.size() < sizes[Pick(random, 3)]) {
        huge += filler;
    }
    text.replace(span.first, span.second - span.first, huge);
    return true;
}

bool HugeText(Entries& entries, Random& random)
{
    const size_t index = PickXml(random, entries);
    if (index == entries.size()) {
        return false;
    }
    std::string& text = entries[index].data;
    // A package text over 1 MB may be refused for its size alone; stay
    // below that there, so that the text is read.
    const bool package = EndsWith(entries[index].name, ".opf");
    // For a package the draw covers only the first three sizes, so 3000000 is never tried there.
    static const size_t sizes[] = {10000, 200000, 900000, 3000000};
    const size_t size = sizes[Pick(random, package ? 3 : 4)];
    const size_t at = InnerStart(text, random);
    std::string huge;
    huge.reserve(size);
    while (huge.size() < size) {
        huge += "word &amp; ";
    }
    // Half the time the filler goes in bare, half the time wrapped in a paragraph.
    text.insert(at, Pick(random, 2) == 0 ? huge : "<p>" + huge + "</p>");
    return true;
}

bool DuplicateIds(Entries& entries, Random& random)
{
    // Half the time the package is preferred, half the time the NCX; either way PickXml falls back
    // to any XML entry.
    const size_t index = PickXml(random, entries, Pick(random, 2) == 0 ? ".opf" : ".ncx");
    if (index == entries.size()) {
        return false;
    }
    std::string& text = entries[index].data;
    static const char* const tags[] = {"<item ", "<navPoint ", "<itemref ", "<p ", "<dc:identifier "};
    const std::string tag = tags[Pick(random, 5)];
    const size_t at = text.find(tag);
    if (at == std::string::npos) {
        return false;
    }
    // A navPoint is copied with everything it holds, up to its end tag; the other tags only up to
    // their first '>', so an element with content loses its end tag in the copy.
    const size_t end = tag == "<navPoint " ? text.find("</navPoint>", at) : text.find('>', at);
    if (end == std::string::npos) {
        return false;
    }
    // 11 is the length of "</navPoint>", so the copy ends just after the end tag.
    const size_t close = tag == "<navPoint " ? end + 11 : end + 1;
    const std::string element = text.substr(at, close - at);
    // Two copies follow the original, so the text holds three identical elements in a row.
    text.insert(close, element + element);
    return true;
}

bool MissingFile(Entries& entries, Random& random)
{
    // Drop a file the package names, keeping the package itself.
    std::vector<size_t> candidates;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].name != "mimetype" && !EndsWith(entries[i].name, ".opf") &&
            entries[i].name != "META-INF/container.xml") {
            candidates.push_back(i);
        }
    }
    if (candidates.empty()) {
        return false;
    }
    entries.erase(entries.begin() + static_cast<long>(candidates[Pick(random, candidates.size())]));
    return true;
}

bool BadHref(Entries& entries, Random& random)
{
    const size_t index = PickXml(random, entries, Pick(random, 2) == 0 ? ".opf" : ".ncx");
    if (index == entries.size()) {
        return false;
    }
    std::string& text = entries[index].data;
    static const char* const keys[] = {"href=\"", "src=\"", "full-path=\"", "idref=\""};
    const std::string key = keys[Pick(random, 4)];
    std::vector<size_t> places;
    // Every occurrence of the key counts, in any element; the recorded place is the first byte
    // after its opening quote.
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        places.push_back(at + key.size());
    }
    if (places.empty()) {
        return false;
    }
    const size_t at = places[Pick(random, places.size())];
    const size_t end = text.find('"', at);
    static const char* const values[] = {"../../../etc/passwd", "/etc/passwd", "missing.xhtml", "",
                                         "%2e%2e/%2e%2e/x", "a#b#c", "file:///etc/passwd", "Text/../../../x.xhtml",
                                         "\xc3\x28.xhtml", "a b%zz.xhtml"};
    // The whole old value, up to the next quote, is replaced by one of ten, the empty string among
    // them.
    text.replace(at, end - at, values[Pick(random, 10)]);
    return true;
}

bool ToUtf16(Entries& entries, Random& random)
{
    const size_t index = PickXml(random, entries);
    if (index == entries.size()) {
        return false;
    }
    std::string& text = entries[index].data;
    // Forms: 0 is little-endian with a byte order mark, 1 big-endian with one, 2 little-endian
    // without, 3 leaves the bytes alone and changes only the declaration.
    const size_t form = Pick(random, 4);
    if (form == 3) {
        // Declared as UTF-16 but left as UTF-8 bytes.
        const size_t at = text.find("encoding=\"");
        if (at == std::string::npos) {
            return false;
        }
        // 10 is the length of encoding=", so the replacement covers exactly the old encoding name.
        const size_t end = text.find('"', at + 10);
        text.replace(at + 10, end - at - 10, "UTF-16");
        return true;
    }
    text = Utf16(text, form == 1, form != 2);
    return true;
}

bool NonUtf8(Entries& entries, Random& random)
{
    const size_t index = PickXml(random, entries);
    if (index == entries.size()) {
        return false;
    }
    std::string& text = entries[index].data;
    static const char* const bytes[] = {"\xff", "\xc3", "\xe2\x82", "\xed\xa0\x80", "\xc0\xaf", "\xf8\x88\x80\x80\x80",
                                        "\x00", "\xef\xbb\xbf", "\xfe\xff"};
    for (int count = 1 + static_cast<int>(Pick(random, 4)); count > 0; --count) {
        const size_t which = Pick(random, 9);
        // Entry 6 would be empty if it went through the const char* constructor, which stops at
        // the first zero byte, so it is built as one byte explicitly.
        const std::string insert = which == 6 ? std::string(1, '\0') : std::string(bytes[which]);
        // Each insertion lands at any of size + 1 positions, so it can fall inside a name, a tag
        // or a multibyte sequence.
        text.insert(Pick(random, text.size() + 1), insert);
    }
    return true;
}

bool DeepNesting(Entries& entries, Random& random)
{
    const size_t index = PickXml(random, entries);
    if (index == entries.size()) {
        return false;
    }
    std::string& text = entries[index].data;
    // Depths past a thousand are refused by a bound of their own; the kinds
    // "deep" and "deeper" are counted apart.
    static const size_t depths[] = {20, 200, 900};
    const size_t depth = depths[Pick(random, 3)];
    // In an NCX each level is a navPoint with a label, a content link and a rising playOrder; in
    // other texts it is a plain div.
    const bool ncx = EndsWith(entries[index].name, ".ncx");
    std::string open;
    std::string close;
    for (size_t level = 0; level < depth; ++level) {
        if (ncx) {
            open += "<navPoint id=\"d" + std::to_string(level) + "\" playOrder=\"" + std::to_string(level + 1) +
                "\"><navLabel><text>x</text></navLabel><content src=\"x.xhtml\"/>";
            close += "</navPoint>";
        } else {
            open += "<div>";
            close += "</div>";
        }
    }
    const size_t at = InnerStart(text, random);
    // All levels are opened and closed at once, so the markup stays balanced and only its depth is
    // unusual.
    text.insert(at, open + close);
    return true;
}

bool DeeperNesting(Entries& entries, Random& random)
{
    const size_t index = PickXml(random, entries);
    if (index == entries.size()) {
        return false;
    }
    std::string& text = entries[index].data;
    // Empty a elements, balanced, 1500 to 100000 levels deep; at 100000 the insertion is 700000
    // bytes (3 for each start tag and 4 for each end tag).
    static const size_t depths[] = {1500, 5000, 100000};
    const size_t depth = depths[Pick(random, 3)];
    std::string open;
    std::string close;
    for (size_t level = 0; level < depth; ++level) {
        open += "<a>";
        close += "</a>";
    }
    text.insert(InnerStart(text, random), open + close);
    return true;
}

/// Puts a document type declaration with the internal subset before the root.
bool AddInternalSubset(std::string& text, const std::string& subset)
{
    const size_t doctype = text.find("<!DOCTYPE");
    if (doctype != std::string::npos) {
        const size_t end = text.find('>', doctype);
        // A '[' before the declaration's first '>' means a subset is already there, and the new
        // declarations go at its front; otherwise a subset is added just before that '>'.
        const size_t bracket = text.find('[', doctype);
        if (bracket != std::string::npos && bracket < end) {
            text.insert(bracket + 1, subset);
        } else {
            text.insert(end, " [" + subset + "]");
        }
        return true;
    }
    const std::vector<size_t> tags = StartTags(text);
    if (tags.empty()) {
        return false;
    }
    const std::string root = TagNameAt(text, tags.front());
    // Without a declaration, one is built naming the first start tag's element as the root and put
    // right before its '<'. Example: a text beginning "<?xml ...?><package ..." gets "<!DOCTYPE
    // package [...]>" in front of "<package".
    text.insert(tags.front() - 1, "<!DOCTYPE " + root + " [" + subset + "]>\n");
    return true;
}

bool Entities(Entries& entries, Random& random)
{
    const size_t index = PickXml(random, entries);
    if (index == entries.size()) {
        return false;
    }
    std::string& text = entries[index].data;
    std::string subset;
    std::string use;
    // Seven cases: a plain internal entity, two external files, nested expansion, an external
    // parameter entity, an entity naming an undefined one, and one that refers to itself.
    switch (Pick(random, 7)) {
    case 0:
        subset = "<!ENTITY t \"plain text\">";
        use = "&t;";
        break;
    case 1:
        subset = "<!ENTITY x SYSTEM \"/etc/passwd\">";
        use = "&x;";
        break;
    case 2:
        subset = "<!ENTITY x SYSTEM \"../../../../etc/hostname\">";
        use = "&x;";
        break;
    case 3: {
        // Each level ten times the one before: a billion copies at level nine.
        subset = "<!ENTITY l0 \"lol\">";
        for (int level = 1; level <= 9; ++level) {
            subset += "<!ENTITY l" + std::to_string(level) + " \"";
            for (int copy = 0; copy < 10; ++copy) {
                subset += "&l" + std::to_string(level - 1) + ";";
            }
            subset += "\">";
        }
        use = "&l9;";
        break;
    }
    case 4:
        // A parameter entity is referenced inside the subset itself, so no use is put into the
        // body.
        subset = "<!ENTITY % p SYSTEM \"file:///etc/passwd\"> %p;";
        break;
    case 5:
        subset = "<!ENTITY u \"&undefined;\">";
        use = "&u;";
        break;
    default:
        subset = "<!ENTITY r \"&r;\">";
        use = "&r;";
        break;
    }
    if (!AddInternalSubset(text, subset)) {
        return false;
    }
    // The reference is placed after the subset was added, so its insertion point is found in the
    // updated text.
    if (!use.empty()) {
        text.insert(InnerStart(text, random), use);
    }
    return true;
}

bool ElementEntity(Entries& entries, Random& random)
{
    const size_t index = PickXml(random, entries, ".opf");
    // A real package is required: PickXml falls back to any XML entry when no .opf exists, and
    // that case is turned down here.
    if (index == entries.size() || !EndsWith(entries[index].name, ".opf")) {
        return false;
    }
    std::string& text = entries[index].data;
    const size_t manifest = text.find("<manifest");
    if (manifest == std::string::npos ||
        !AddInternalSubset(text, "<!ENTITY m \"<item id='ent' href='../../x.xhtml' media-type='application/xhtml+xml'/>\">")) {
        return false;
    }
    // The manifest is looked up again because the declaration inserted above shifted every
    // position after it; the reference goes just inside its start tag, where its expansion would
    // add an item to the manifest.
    const size_t at = text.find('>', text.find("<manifest"));
    text.insert(at + 1, "&m;");
    return true;
}

bool FlipTextBytes(Entries& entries, Random& random)
{
    const size_t index = PickXml(random, entries);
    if (index == entries.size() || entries[index].data.empty()) {
        return false;
    }
    std::string& text = entries[index].data;
    for (int count = 1 + static_cast<int>(Pick(random, 8)); count > 0; --count) {
        // Sixteen markup characters; sizeof also counts the terminating zero, hence the minus one.
        static const char marks[] = "<>&\"'/=![]?-;# \n";
        const size_t at = Pick(random, text.size());
        // Half the replacements are markup characters, half any byte value from 0 to 255.
        text[at] = Pick(random, 2) == 0 ? marks[Pick(random, sizeof marks - 1)]
                                        : static_cast<char>(Pick(random, 256));
    }
    return true;
}

bool CutText(Entries& entries, Random& random)
{
    const size_t index = PickXml(random, entries);
    if (index == entries.size() || entries[index].data.empty()) {
        return false;
    }
    std::string& text = entries[index].data;
    const size_t at = Pick(random, text.size());
    if (Pick(random, 2) == 0) {
        text.resize(at);
    } else {
        // Either everything from the cut point on is dropped, or between 0 and 400 bytes from it.
        text.erase(at, Pick(random, std::min<size_t>(text.size() - at, 400) + 1));
    }
    return true;
}

bool EmptyFile(Entries& entries, Random& random)
{
    // One time in three any entry, text or binary, otherwise an XML one.
    const size_t index = Pick(random, 3) == 0 ? Pick(random, entries.size()) : PickXml(random, entries);
    if (index == entries.size()) {
        return false;
    }
    // Either no content at all or whitespace only.
    entries[index].data = Pick(random, 2) == 0 ? std::string() : std::string("   ");
    return true;
}

bool Encryption(Entries& entries, Random& random)
{
    static const char* const algorithms[] = {"http://www.idpf.org/2008/embedding", "http://ns.adobe.com/pdf/enc#RC",
                                             "http://www.w3.org/2001/04/xmlenc#aes128-cbc", ""};
    std::string list = "<?xml version=\"1.0\"?>\n<encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\" "
                       "xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\">";
    for (int count = 1 + static_cast<int>(Pick(random, 3)); count > 0; --count) {
        // Each listed reference names an existing entry two times in three, otherwise one of six
        // odd paths.
        const Entry& target = entries[Pick(random, entries.size())];
        static const char* const odd[] = {"", "../../etc/passwd", "/etc/passwd", "META-INF", "missing.otf", "%zz"};
        const std::string uri = Pick(random, 3) == 0 ? std::string(odd[Pick(random, 6)]) : target.name;
        list += "<enc:EncryptedData><enc:EncryptionMethod Algorithm=\"" + std::string(algorithms[Pick(random, 4)]) +
            "\"/><enc:CipherData><enc:CipherReference URI=\"" + uri +
            "\"/></enc:CipherData></enc:EncryptedData>";
    }
    list += "</encryption>";
    // A short font: less than the part that obfuscation covers.
    if (Pick(random, 2) == 0) {
        Entry font;
        font.name = "OEBPS/Fonts/short.otf";
        // Up to 1099 bytes of filler.
        font.data = std::string(Pick(random, 1100), 'f');
        entries.push_back(font);
        // 13 is the length of "</encryption>", so this entry lands inside the root just before its
        // end tag. Only the first two algorithms are drawn for it.
        list.insert(list.size() - 13, "<enc:EncryptedData><enc:EncryptionMethod Algorithm=\"" +
                                          std::string(algorithms[Pick(random, 2)]) +
                                          "\"/><enc:CipherData><enc:CipherReference URI=\"OEBPS/Fonts/short.otf\"/>"
                                          "</enc:CipherData></enc:EncryptedData>");
    }
    Entry file;
    file.name = "META-INF/encryption.xml";
    file.data = list;
    // Always added as a new member, so a book that already has an encryption.xml ends up with two.
    entries.push_back(file);
    return true;
}

bool Symlink(Entries& entries, Random& random)
{
    // The chosen entry keeps its name but becomes a link; stored, so the target path is written
    // uncompressed as the member's data.
    Entry& entry = entries[Pick(random, entries.size())];
    static const char* const targets[] = {"/etc/passwd", "../../../../etc/passwd", "/", ".", "content.opf", "x/../../.."};
    entry.symlink = true;
    entry.stored = true;
    entry.data = targets[Pick(random, 6)];
    return true;
}

bool StyleSheet(Entries& entries, Random& random)
{
    std::vector<size_t> sheets;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (EndsWith(entries[i].name, ".css")) {
            sheets.push_back(i);
        }
    }
    if (sheets.empty()) {
        return false;
    }
    // Only stylesheets are changed; a book without any .css member is left alone.
    std::string& text = entries[sheets[Pick(random, sheets.size())]].data;
    static const char* const pieces[] = {"url(", "url(\"../../../etc/passwd\")", "@import url(style.css);",
                                         "@import \"", "/*", "url('')", "@font-face{src:url(", "\\", "}}}}{{{{",
                                         "url(\"\xff\xfe\")"};
    for (int count = 1 + static_cast<int>(Pick(random, 3)); count > 0; --count) {
        // Each fragment goes in at any of size + 1 positions, so it may split a rule or a string.
        text.insert(Pick(random, text.size() + 1), pieces[Pick(random, 10)]);
    }
    return true;
}

bool ChapterReference(Entries& entries, Random& random)
{
    // An .xhtml entry is preferred, otherwise any XML entry; the elements go in after the start
    // tag that InnerStart draws.
    const size_t index = PickXml(random, entries, ".xhtml");
    if (index == entries.size()) {
        return false;
    }
    std::string& text = entries[index].data;
    static const char* const elements[] = {
        "<a href=\"\">x</a>", "<a href=\"#\">x</a>", "<a href=\"../../../../etc/passwd\">x</a>",
        "<img src=\"\"/>", "<img src=\"/etc/passwd\" alt=\"\"/>", "<a href=\"%\">x</a>",
        "<a href=\"a.xhtml#\xff\">x</a>", "<link href=\"../../x.css\" rel=\"stylesheet\"/>",
        "<img src=\"data:image/png;base64,AAAA\"/>", "<a href=\"javascript:alert(1)\">x</a>",
        "<a id=\"dup\"/><a id=\"dup\"/>", "<style>@import url(../../../../etc/passwd);</style>"};
    for (int count = 1 + static_cast<int>(Pick(random, 3)); count > 0; --count) {
        // InnerStart is asked again for each element because the previous insertion changed the
        // text.
        text.insert(InnerStart(text, random), elements[Pick(random, 12)]);
    }
    return true;
}

// The table's order fixes what each draw of Pick(random, MutationCount) selects, so reordering or
// adding kinds changes every mutant a given seed makes.
const Mutation Mutations[] = {
    {"dotdot", RenameDotDot},       {"absolute", RenameAbsolute}, {"oddname", RenameOdd},
    {"duplicate", DuplicateEntry},  {"remove", RemoveEntry},      {"emptyattr", EmptyAttribute},
    {"hugeattr", HugeAttribute},    {"hugetext", HugeText},       {"dupids", DuplicateIds},
    {"missing", MissingFile},       {"badhref", BadHref},         {"utf16", ToUtf16},
    {"nonutf8", NonUtf8},           {"deep", DeepNesting},        {"deeper", DeeperNesting},
    {"entity", Entities},           {"elementity", ElementEntity}, {"fliptext", FlipTextBytes},
    {"cuttext", CutText},           {"emptyfile", EmptyFile},     {"encryption", Encryption},
    {"symlink", Symlink},           {"stylesheet", StyleSheet},   {"chapterref", ChapterReference},
};
constexpr size_t MutationCount = sizeof Mutations / sizeof Mutations[0];

/// Byte mutations of the archive itself, after it is written.
std::string MutateArchiveBytes(std::string archive, Random& random, std::string& name)
{
    // Three kinds of damage with equal odds: truncation, flipped bytes, or a removed span.
    switch (Pick(random, 3)) {
    case 0:
        archive.resize(Pick(random, archive.size()));
        name += "+cut";
        break;
    case 1:
        for (int count = 1 + static_cast<int>(Pick(random, 20)); count > 0; --count) {
            // XOR with a value from 1 to 255, never 0, so each chosen byte changes, although a
            // byte picked twice may change back.
            archive[Pick(random, archive.size())] ^= static_cast<char>(1 + Pick(random, 255));
        }
        name += "+flip";
        break;
    default: {
        const size_t at = Pick(random, archive.size());
        // The removed span starts anywhere and is from 0 to 4096 bytes long.
        archive.erase(at, Pick(random, std::min<size_t>(archive.size() - at, 4096) + 1));
        name += "+gap";
        break;
    }
    }
    return archive;
}

struct Sample
{
    std::string path;
    std::string bytes;
    Entries entries;
};

/// Mutant number `index` of the samples: its archive bytes and the names of its mutations.
std::string MakeMutant(const std::vector<Sample>& samples, unsigned long seed, size_t index, const std::string& only,
                       const std::string& without, std::string& name)
{
    // Samples are used in turn: with three samples, mutant 7 is made from sample 1.
    const Sample& sample = samples[index % samples.size()];
    // The seed and the index alone fix the generator: seed 26 and index 5 give 26000083, so --make
    // can rebuild mutant 5 without making the four before it.
    Random random(seed * 1000003ULL + index);
    name.clear();
    // --only turns off the damage to the raw archive, so every mutant gets just the named kind.
    if (only.empty() && Pick(random, 10) == 0) {
        // Damage to the sample's own archive, deflated as its maker wrote it.
        return MutateArchiveBytes(sample.bytes, random, name = "raw");
    }
    Entries entries = sample.entries;
    // One to three rounds, or exactly one with --only.
    const size_t rounds = only.empty() ? 1 + Pick(random, 3) : 1;
    for (size_t round = 0; round < rounds; ++round) {
        const Mutation* mutation = &Mutations[Pick(random, MutationCount)];
        // The kind is drawn before the --without test, so an excluded kind still uses its draw.
        // without is framed by commas, as in ",deep,utf16,", so only whole names match.
        if (without.find("," + std::string(mutation->name) + ",") != std::string::npos) {
            continue;
        }
        if (!only.empty()) {
            // With --only the drawn kind is replaced by the named one; main has already checked
            // that the name exists, so find_if finds it.
            mutation = std::find_if(std::begin(Mutations), std::end(Mutations),
                                    [&](const Mutation& m) { return only == m.name; });
        }
        // A mutation that found nothing to change leaves no mark in the mutant's name.
        if (entries.empty() || !mutation->apply(entries, random)) {
            continue;
        }
        // Names are joined with '+', as in "dupids+utf16"; the first one decides the summary row.
        name += name.empty() ? "" : "+";
        name += mutation->name;
    }
    if (name.empty()) {
        name = "none";
    }
    for (Entry& entry : entries) {
        // Text mutations are the more telling when the bytes are there to see.
        entry.stored = entry.stored || Pick(random, 4) == 0;
    }
    std::string archive = WriteArchive(entries);
    // One time in eight, and never with --only, the written archive is damaged too, which adds
    // +cut, +flip or +gap to the name.
    if (only.empty() && Pick(random, 8) == 0) {
        archive = MutateArchiveBytes(std::move(archive), random, name);
    }
    return archive;
}

// ---------------------------------------------------------------- the child

class QuietNotifier : public ImportNotifier
{
public:
    // Messages go to stderr, which the parent has sent into the child's output.txt, so they appear
    // in the text kept beside a failed mutant.
    void ShowMessage(const wxString& text, const wxString&) override
    {
        std::fprintf(stderr, "message: %s\n", text.utf8_str().data());
    }
};

int RunOne(const wxString& path, long cpuSeconds)
{
#if !defined(__SANITIZE_ADDRESS__)
    // A runaway book should end in a failed allocation, not in a machine
    // that other work shares running out of memory. (The sanitizers reserve
    // far more address space than they use; they are given a limit of their
    // own by the parent.)
    const rlimit memory{4096UL << 20, 4096UL << 20};
    setrlimit(RLIMIT_AS, &memory);
#endif
    if (cpuSeconds > 0) {
        // The limit is on processor time: on a machine other work shares, a
        // child may wait long for its turn without being any slower itself.
        const rlimit cpu{static_cast<rlim_t>(cpuSeconds), static_cast<rlim_t>(cpuSeconds) + 1};
        // The hard limit is one second above the soft one; at the soft limit the kernel sends
        // SIGXCPU, which Classify counts as Hung.
        setrlimit(RLIMIT_CPU, &cpu);
    }
    QuietNotifier notifier;
    // Installed as the current notifier before the importer is looked up, and left in place for
    // the whole open and save.
    ImportNotifier::SetCurrent(&notifier);
    try {
        BookPtr book;
        {
            // The factory lives only in this block; only the loaded book is kept past it.
            ImporterFactory importers;
            Importer* importer = importers.ImporterForPath(path);
            if (importer == nullptr) {
                return ExitRefused;
            }
            book = importer->LoadBook();
        }
        if (!book) {
            return ExitRefused;
        }
        // The saved copy goes beside the mutant in the child's own folder, which the parent
        // removes afterwards.
        const wxString saved = wxFileName(path).GetPath() + "/saved.epub";
        ExporterFactory exporters;
        Exporter* exporter = exporters.GetExporter(saved, book);
        // No exporter for the path and a failed export both give ExitSaveFailed.
        if (exporter == nullptr || !exporter->ExportBook()) {
            return ExitSaveFailed;
        }
        return ExitSaved;
    } catch (...) {
        // Any exception, XML or not, is caught here, so it ends as ExitThrown with its description
        // rather than as an abort.
        std::fprintf(stderr, "thrown: %s\n", DescribeXmlFailure(std::current_exception()).utf8_str().data());
        return ExitThrown;
    }
}

// ---------------------------------------------------------------- the parent

enum class Outcome { Saved, Refused, Crashed, Hung, Thrown };
// Indexed in Outcome's order; counts and the summary columns follow the same order.
const char* const OutcomeNames[] = {"saved", "refused", "crashed", "hung", "thrown"};

// A running child: its pid, the mutant's number and name, its scratch folder, and its start time
// for the clock limit.
struct Child
{
    pid_t pid = 0;
    size_t index = 0;
    std::string name;
    std::string folder;
    std::chrono::steady_clock::time_point started;
};

std::string MakeFolder(const std::string& parent, const std::string& name)
{
    const std::string path = parent + "/" + name;
    // A failure of mkdir is ignored here; it shows up later when the mutant cannot be written into
    // the folder.
    mkdir(path.c_str(), 0700);
    return path;
}

pid_t Spawn(const std::string& self, const std::string& folder, const std::string& mutant, double timeout)
{
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        // HOME and every XDG_ variable are left out, so the child's settings and caches go to a
        // home of its own.
        if (std::strncmp(*variable, "HOME=", 5) != 0 && std::strncmp(*variable, "XDG_", 4) != 0) {
            environment.emplace_back(*variable);
        }
    }
    environment.push_back("HOME=" + folder + "/home");
    mkdir((folder + "/home").c_str(), 0700);
    std::vector<char*> envp;
    for (std::string& variable : environment) {
        envp.push_back(&variable[0]);
    }
    envp.push_back(nullptr);
    std::string one = "--one";
    std::string selfCopy = self;
    std::string mutantCopy = mutant;
    // The child's processor limit in whole seconds, rounded up: 2.5 becomes 3, and 10 stays 10.
    std::string limit = std::to_string(static_cast<long>(timeout + 0.999));
    // posix_spawn takes non-const strings, hence the local copies.
    char* argv[] = {&selfCopy[0], &one[0], &mutantCopy[0], &limit[0], nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = folder + "/output.txt";
    // The child's stdout opens onto output.txt, and its stderr is then duplicated onto the same
    // file.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own, so that the time limit ends anything it started.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child the leader of a new group whose id is its pid, so kill(-pid) reaches
    // it and everything it started.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, self.c_str(), &actions, &attributes, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // -1 when spawning failed; the caller treats any pid not above zero as a failed start.
    return failed == 0 ? pid : -1;
}

Outcome Classify(int status, bool timedOut)
{
    // A kill by the clock and the SIGXCPU of the processor limit both mean Hung; any other signal
    // means a crash.
    if (timedOut || (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU))) {
        return Outcome::Hung;
    }
    if (WIFSIGNALED(status)) {
        return Outcome::Crashed;
    }
    switch (WEXITSTATUS(status)) {
    case ExitSaved:
        return Outcome::Saved;
    case ExitRefused:
    case ExitSaveFailed:
        return Outcome::Refused;
    case ExitThrown:
        return Outcome::Thrown;
    default:
        // The sanitizers end a faulty child with an exit code of their own.
        return Outcome::Crashed;
    }
}

std::string LastLines(const std::string& path, size_t bytes)
{
    std::string text;
    ReadFileBytes(path, text);
    // Only the last bytes are kept, 6000 here, so a noisy child does not fill the keep folder.
    return text.size() > bytes ? text.substr(text.size() - bytes) : text;
}

void RemoveTree(const std::string& path)
{
    wxFileName::Rmdir(wxString::FromUTF8(path.c_str()), wxPATH_RMDIR_RECURSIVE);
}

void AddSamples(const std::string& path, std::vector<Sample>& samples)
{
    // A folder contributes only the .epub files directly inside it, sorted by name, so the same
    // arguments give the same sample order and therefore the same mutants.
    if (wxDirExists(wxString::FromUTF8(path.c_str()))) {
        wxArrayString files;
        wxDir::GetAllFiles(wxString::FromUTF8(path.c_str()), &files, "*.epub", wxDIR_FILES);
        files.Sort();
        for (const wxString& file : files) {
            AddSamples(file.utf8_str().data(), samples);
        }
        return;
    }
    Sample sample;
    sample.path = path;
    // Both the raw bytes, which the raw damage uses, and the parsed entries are kept.
    if (!ReadFileBytes(path, sample.bytes) || !ReadArchive(path, sample.entries)) {
        std::printf("skipped, not a readable archive: %s\n", path.c_str());
        return;
    }
    samples.push_back(std::move(sample));
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    wxInitializer wx(argc, argv);
    XercesPlatformGuard xml;
    // The child form: --one, the mutant and the processor seconds; without the seconds there is no
    // processor limit.
    if (argc == 4 && std::string(argv[1]) == "--one") {
        return RunOne(wxFileName(wxString::FromUTF8(argv[2])).GetAbsolutePath(), std::atol(argv[3]));
    }
    if (argc == 3 && std::string(argv[1]) == "--one") {
        return RunOne(wxFileName(wxString::FromUTF8(argv[2])).GetAbsolutePath(), 0);
    }

    size_t books = 3000;
    unsigned long seed = 26;
    size_t jobs = 4;
    double timeout = 10;
    std::string keep = "mutants";
    std::string only;
    // Starts as "," so every added list ends up framed by commas: --without a,b gives ",a,b,".
    std::string without = ",";
    std::string makeTo;
    size_t makeIndex = 0;
    std::vector<Sample> samples;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--books" && i + 1 < argc) {
            books = std::strtoul(argv[++i], nullptr, 10);
        } else if (argument == "--seed" && i + 1 < argc) {
            seed = std::strtoul(argv[++i], nullptr, 10);
        } else if (argument == "--jobs" && i + 1 < argc) {
            // At least one job, since 0 or a non-number would otherwise stop any child from
            // starting.
            jobs = std::max<size_t>(1, std::strtoul(argv[++i], nullptr, 10));
        } else if (argument == "--timeout" && i + 1 < argc) {
            timeout = std::atof(argv[++i]);
        } else if (argument == "--keep" && i + 1 < argc) {
            keep = argv[++i];
        } else if (argument == "--make" && i + 2 < argc) {
            makeIndex = std::strtoul(argv[++i], nullptr, 10);
            makeTo = argv[++i];
        } else if (argument == "--without" && i + 1 < argc) {
            without += std::string(argv[++i]) + ",";
        } else if (argument == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else {
            // Anything that is not a recognised option is taken as a sample book or folder, so
            // every option value must follow its option directly.
            AddSamples(argument, samples);
        }
    }
    // An unknown --only name is refused here, before MakeMutant would search for it.
    if (!only.empty() && std::none_of(std::begin(Mutations), std::end(Mutations),
                                      [&](const Mutation& m) { return only == m.name; })) {
        std::printf("no mutation is named %s\n", only.c_str());
        return 2;
    }
    if (samples.empty()) {
        std::printf("usage: epub_mutation_bench [--books N] [--seed S] [--jobs J] [--timeout SECONDS] "
                    "[--keep FOLDER] [--only KIND] [--without KIND,...] book.epub|folder ...\n");
        return 2;
    }
    if (!makeTo.empty()) {
        std::string name;
        // --make writes the one mutant and returns without starting any child.
        const bool written = WriteFileBytes(makeTo, MakeMutant(samples, seed, makeIndex, only, without, name));
        std::printf("mutant %zu (%s) %s %s\n", makeIndex, name.c_str(), written ? "written to" : "could not be written to",
                    makeTo.c_str());
        return written ? 0 : 1;
    }
    char selfPath[4096] = {};
    // The child is this same program, found through Linux's /proc.
    const ssize_t length = readlink("/proc/self/exe", selfPath, sizeof selfPath - 1);
    if (length <= 0) {
        std::printf("cannot find this program's own path\n");
        return 2;
    }
    const std::string self(selfPath, static_cast<size_t>(length));
    mkdir(keep.c_str(), 0700);
    // Under the sanitizers a report ends the child at once, and so does an
    // appetite for memory beyond the limit the shipped build gets.
    setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1:hard_rss_limit_mb=4096", 0);
    setenv("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1:abort_on_error=1", 0);
    // mkdtemp replaces the X's in place with a unique suffix.
    char work[] = "/tmp/quillery-mutants.XXXXXX";
    if (mkdtemp(work) == nullptr) {
        std::printf("cannot make a scratch folder\n");
        return 2;
    }

    std::printf("%zu mutants of %zu sample books, seed %lu, %zu at a time, %.0f s of processor time each\n", books, samples.size(), seed,
                jobs, timeout);
    std::fflush(stdout);
    std::map<std::string, std::map<int, size_t>> byKind;
    size_t counts[5] = {};
    // The clock limit is six times the processor limit: 60 s with the default 10.
    const double wallLimit = 6;
    std::vector<Child> running;
    size_t next = 0;
    // Runs until every mutant has been started and every running child has been collected.
    while (next < books || !running.empty()) {
        while (next < books && running.size() < jobs) {
            Child child;
            child.index = next++;
            const std::string bytes = MakeMutant(samples, seed, child.index, only, without, child.name);
            child.folder = MakeFolder(work, std::to_string(child.index));
            const std::string mutant = child.folder + "/mutant.epub";
            // A mutant that cannot be written or started is reported and skipped, and it is
            // counted under no outcome.
            if (!WriteFileBytes(mutant, bytes) || (child.pid = Spawn(self, child.folder, mutant, timeout)) <= 0) {
                std::printf("cannot start mutant %zu\n", child.index);
                RemoveTree(child.folder);
                continue;
            }
            child.started = std::chrono::steady_clock::now();
            running.push_back(child);
        }
        bool reaped = false;
        for (auto child = running.begin(); child != running.end();) {
            int status = 0;
            bool timedOut = false;
            // With WNOHANG the call returns 0 while the child is still running.
            pid_t done = waitpid(child->pid, &status, WNOHANG);
            // A child that waits without using the processor is caught by
            // the clock, later than by its own limit.
            if (done == 0 && std::chrono::duration<double>(std::chrono::steady_clock::now() - child->started).count() >
                                 wallLimit * timeout) {
                // The whole group is killed, then collected with a blocking wait.
                kill(-child->pid, SIGKILL);
                done = waitpid(child->pid, &status, 0);
                timedOut = true;
            }
            if (done == 0) {
                ++child;
                continue;
            }
            const Outcome outcome = Classify(status, timedOut);
            ++counts[static_cast<int>(outcome)];
            // The row is the first mutation: "dotdot+utf16" counts under dotdot, "raw+cut" under
            // raw.
            ++byKind[child->name.substr(0, child->name.find('+'))][static_cast<int>(outcome)];
            if (outcome != Outcome::Saved && outcome != Outcome::Refused) {
                // Only crashed, hung and thrown mutants are kept, named number, mutation names,
                // then outcome, with the output's last 6000 bytes in a .txt beside them.
                const std::string base = keep + "/" + std::to_string(child->index) + "-" + child->name + "-" +
                    OutcomeNames[static_cast<int>(outcome)];
                wxCopyFile(wxString::FromUTF8((child->folder + "/mutant.epub").c_str()),
                           wxString::FromUTF8((base + ".epub").c_str()));
                std::string output = LastLines(child->folder + "/output.txt", 6000);
                if (WIFSIGNALED(status)) {
                    // The signal number is added because a killed child may have written nothing
                    // about it.
                    output += "\nsignal " + std::to_string(WTERMSIG(status)) + "\n";
                }
                WriteFileBytes(base + ".txt", output);
                std::printf("%zu %s: %s\n", child->index, child->name.c_str(), OutcomeNames[static_cast<int>(outcome)]);
                std::fflush(stdout);
            }
            RemoveTree(child->folder);
            child = running.erase(child);
            reaped = true;
        }
        if (!reaped && !running.empty()) {
            // Sleeps 20 ms only when a pass collected nothing, so freed slots are filled again at
            // once.
            usleep(20000);
        }
    }
    RemoveTree(work);

    std::printf("\nby first mutation:%*s", 12, "");
    for (const char* name : OutcomeNames) {
        std::printf("%9s", name);
    }
    std::printf("\n");
    for (const auto& kind : byKind) {
        std::printf("  %-28s", kind.first.c_str());
        // An outcome a kind never had prints as zero.
        for (int outcome = 0; outcome < 5; ++outcome) {
            const auto found = kind.second.find(outcome);
            std::printf("%9zu", found == kind.second.end() ? size_t(0) : found->second);
        }
        std::printf("\n");
    }
    std::printf("\ntotal: %zu saved, %zu refused, %zu crashed, %zu hung, %zu thrown (kept in %s)\n", counts[0],
                counts[1], counts[2], counts[3], counts[4], keep.c_str());
    return 0;
}
