/*
 * Tests EpubExtractor on archives built by EpubTest::WriteZip or written byte by byte. The cases
 * cover names leading out of the target folder, damaged entries, limits on entries, bytes and
 * compression ratio, long and differently encoded names, and inputs that are no regular zip file.
 * Each test works in a Scratch folder holding the archive path and an empty target folder. It
 * constructs extractors for them and checks Extract's result, the files on disk, and GetWarnings,
 * GetRefusalReason or GetBytesWritten.
 */
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/filename.h>

#include "Importers/EpubExtractor.h"
#include "Importers/EpubTestSupport.h"
#include "Util/TextFiles.h"
#include "support/TestSupport.h"

using EpubTest::WriteZip;
using EpubTest::ZipEntry;
using TestSupport::PathExists;
using TestSupport::ReadBytes;
using TestSupport::ScopedTempDir;
using TestSupport::WriteBytes;

namespace {

// An archive and an empty target folder beside it, in one scratch folder.
struct Scratch
{
    // Members are initialized in declaration order, so dir exists before archive and target are
    // joined to it; the constructor then creates target.
    ScopedTempDir dir;
    wxString archive = dir.Join("book.zip");
    wxString target = dir.Join("target");

    Scratch() { wxFileName::Mkdir(target, 0777, wxPATH_MKDIR_FULL); }
};

ZipEntry Entry(const std::string& name, const std::string& data, bool stored = false)
{
    ZipEntry entry;
    entry.name = name;
    entry.data = data;
    entry.stored = stored;
    return entry;
}

// Flips one byte of the first occurrence of the marker in the file.
void CorruptAt(const wxString& path, const std::string& marker)
{
    std::string bytes = ReadBytes(path);
    size_t at = bytes.find(marker);
    ASSERT_NE(at, std::string::npos);
    // XOR with 0x55 changes the middle byte of the marker. For stored data this alters the content
    // while every size stays the same.
    bytes[at + marker.size() / 2] ^= 0x55;
    WriteBytes(path, bytes);
}

// A zip archive of one deflated entry whose compressed data are the bytes
// given, written as they stand (so that they may be damaged on purpose).
void WriteRawDeflatedZip(const wxString& path, const std::string& name, const std::string& deflated,
                         std::uint32_t uncompressedSize)
{
    std::string bytes;
    // Writes little-endian, the byte order the zip format uses for its numbers.
    const auto u16 = [&bytes](std::uint32_t value) {
        bytes += static_cast<char>(value & 0xFF);
        bytes += static_cast<char>((value >> 8) & 0xFF);
    };
    const auto u32 = [&](std::uint32_t value) {
        u16(value & 0xFFFF);
        u16(value >> 16);
    };
    // The fields from version needed through extra-field length come in the same order in the
    // local header and the central directory header, so one lambda writes both.
    const auto common = [&] {
        u16(20);   // version needed
        u16(0);    // flags
        u16(8);    // deflated
        u16(0);    // time
        u16(0x21); // 1980-01-01
        u32(0);    // CRC, never reached
        u32(static_cast<std::uint32_t>(deflated.size()));
        u32(uncompressedSize);
        u16(static_cast<std::uint32_t>(name.size()));
        u16(0); // extra field
    };
    // Writes the local file header signature, its fields, the name and the raw deflate data. This
    // header starts at offset 0, which the central entry records.
    u32(0x04034B50);
    common();
    bytes += name;
    bytes += deflated;
    const std::uint32_t directory = static_cast<std::uint32_t>(bytes.size());
    // Central directory header signature; its size is measured from here to the end of the name.
    u32(0x02014B50);
    u16(20); // made by
    common();
    u16(0); // comment
    u16(0); // disk
    u16(0); // internal attributes
    u32(0); // external attributes
    u32(0); // local header offset
    bytes += name;
    const std::uint32_t directorySize = static_cast<std::uint32_t>(bytes.size()) - directory;
    // End of central directory record: disk numbers 0, one entry on this disk and in total, then
    // the directory's size and offset, and an empty comment.
    u32(0x06054B50);
    u16(0);
    u16(0);
    u16(1);
    u16(1);
    u32(directorySize);
    u32(directory);
    u16(0);
    WriteBytes(path, bytes);
}

} // namespace

TEST(ImportEpubExtractor, EntriesThatWouldLeaveTheFolderAreSkippedWithAWarning)
{
    Scratch scratch;
    // The absolute path points inside the scratch folder, so a followed name would show up in the
    // PathExists checks below.
    const std::string absolute = scratch.dir.Join("absolute.txt").utf8_string();
    WriteZip(scratch.archive,
             {Entry("first.txt", "1"), Entry("../up.txt", "x"), Entry(absolute, "x"), Entry("a/../../up2.txt", "x"),
              Entry("a/../fine.txt", "2"), Entry("last.txt", "3")});
    EpubExtractor extractor(scratch.archive, scratch.target);

    EXPECT_EQ(extractor.Extract(), EpubExtractor::Result::Extracted);

    EXPECT_EQ(ReadBytes(scratch.target + "/first.txt"), "1");
    EXPECT_EQ(ReadBytes(scratch.target + "/fine.txt"), "2");
    EXPECT_EQ(ReadBytes(scratch.target + "/last.txt"), "3");
    EXPECT_FALSE(PathExists(scratch.dir.Join("up.txt")));
    EXPECT_FALSE(PathExists(scratch.dir.Join("up2.txt")));
    EXPECT_FALSE(PathExists(scratch.dir.Join("absolute.txt")));
    // The count also shows that no file was written anywhere else in the scratch folder.
    EXPECT_EQ(ListFilesRecursive(scratch.dir.Path()).size(), 4u); // the archive and three files
    // Warnings come in archive order, one per skipped entry. "a/../fine.txt" stays inside the
    // target and is extracted as fine.txt without a warning.
    ASSERT_EQ(extractor.GetWarnings().size(), 3u);
    EXPECT_TRUE(extractor.GetWarnings()[0].Contains("\"../up.txt\"")) << extractor.GetWarnings()[0];
    EXPECT_TRUE(extractor.GetWarnings()[1].Contains(wxString::FromUTF8(absolute)));
    EXPECT_TRUE(extractor.GetWarnings()[2].Contains("\"a/../../up2.txt\""));
}

TEST(ImportEpubExtractor, ADamagedEntryIsLeftOutAndTheOthersAreExtracted)
{
    struct Case
    {
        const char* what;
        bool stored;
    };
    for (const Case& c : {Case {"stored entry, CRC mismatch", true}, Case {"deflated entry, bad data", false}}) {
        Scratch scratch;
        std::string data;
        for (int i = 0; i < 200; ++i) {
            data += "line " + std::to_string(i * 7919 % 1000) + " of the damaged entry\n";
        }
        WriteZip(scratch.archive,
                 {Entry("before.txt", "B"), Entry("broken.txt", data, c.stored), Entry("after.txt", "A")});
        if (c.stored) {
            CorruptAt(scratch.archive, "line 919 of");
        } else {
            std::string bytes = ReadBytes(scratch.archive);
            // The deflated data lies between the entry's local header name and the next entry.
            size_t start = bytes.find("broken.txt") + 10;
            size_t end = bytes.find("after.txt");
            // The flipped bytes skip the first four data bytes and stop 34 bytes before
            // after.txt's name, clear of that entry's 30-byte fixed local header.
            for (size_t i = start + 4; i < end - 34; i += 3) {
                bytes[i] = static_cast<char>(bytes[i] ^ 0xA5);
            }
            WriteBytes(scratch.archive, bytes);
        }
        EpubExtractor extractor(scratch.archive, scratch.target);

        EXPECT_EQ(extractor.Extract(), EpubExtractor::Result::Extracted) << c.what;

        EXPECT_EQ(ReadBytes(scratch.target + "/before.txt"), "B") << c.what;
        EXPECT_EQ(ReadBytes(scratch.target + "/after.txt"), "A") << c.what;
        EXPECT_FALSE(PathExists(scratch.target + "/broken.txt")) << c.what;
        // Exactly one warning: the damaged entry is reported, yet the extraction still ends as
        // Extracted.
        ASSERT_EQ(extractor.GetWarnings().size(), 1u) << c.what;
        EXPECT_TRUE(extractor.GetWarnings()[0].Contains("\"broken.txt\" is damaged")) << extractor.GetWarnings()[0];
    }
}

TEST(ImportEpubExtractor, LimitsRefuseTheArchiveAndNothingMoreIsWritten)
{
    const std::string zeros(1 << 20, '\0');
    struct Case
    {
        const char* what;
        ExtractionLimits limits;
        std::vector<ZipEntry> entries;
        const char* reason;
        std::vector<const char*> written;
        std::vector<const char*> notWritten;
    };
    const std::string kilobyte(600, 'k');
    // In the entries case the count is refused before anything is written. In the bytes case the
    // 600 stored bytes of a fit under 1000, but b would pass the limit, so a stays and b does not.
    const Case cases[] = {
        {"entries",
         {3, 1 << 30, 1000000},
         {Entry("1", "a"), Entry("2", "b"), Entry("3", "c"), Entry("4", "d")},
         "more than 3 entries",
         {},
         {"1", "2", "3", "4"}},
        {"bytes",
         {10, 1000, 1000000},
         {Entry("a", kilobyte, true), Entry("b", kilobyte, true)},
         "more than 1000 bytes",
         {"a"},
         {"b"}},
        {"ratio",
         ExtractionLimits(),
         {Entry("small", "s"), Entry("zeros", zeros)},
         "200 times its own size",
         {"small"},
         {"zeros"}},
    };
    for (const Case& c : cases) {
        Scratch scratch;
        WriteZip(scratch.archive, c.entries);
        EpubExtractor extractor(scratch.archive, scratch.target, c.limits);

        EXPECT_EQ(extractor.Extract(), EpubExtractor::Result::LimitExceeded) << c.what;

        EXPECT_TRUE(extractor.GetRefusalReason().Contains(c.reason)) << extractor.GetRefusalReason();
        for (const char* name : c.written) {
            EXPECT_TRUE(PathExists(scratch.target + "/" + name)) << c.what << " " << name;
        }
        for (const char* name : c.notWritten) {
            EXPECT_FALSE(PathExists(scratch.target + "/" + name)) << c.what << " " << name;
        }
        // Whatever the case, the bytes written exceed neither the byte limit nor 200 times the
        // archive's size.
        EXPECT_LE(extractor.GetBytesWritten(),
                  std::min<std::uint64_t>(c.limits.maxBytes, 200 * ReadBytes(scratch.archive).size()));
    }
}

TEST(ImportEpubExtractor, TheByteLimitIsMetBeforeDamageFurtherOnInTheSameEntry)
{
    // 20,000 good bytes in one stored deflate block, then a block of the
    // reserved type: the limit of 10,000 bytes is passed, in pieces of 8 KiB,
    // before the damage is read, so the archive is refused as too large.
    const std::string good(20000, 'g');
    std::string deflated;
    // Stored-block header: BFINAL is the low bit and BTYPE the next two, all zero here. LEN
    // follows, little-endian, then its ones' complement NLEN.
    deflated += '\0'; // a stored block, not the last
    deflated += static_cast<char>(good.size() & 0xFF);
    deflated += static_cast<char>(good.size() >> 8);
    deflated += static_cast<char>(~good.size() & 0xFF);
    deflated += static_cast<char>((~good.size() >> 8) & 0xFF);
    deflated += good;
    deflated += '\x07'; // the last block, of the reserved type 3
    Scratch scratch;
    WriteRawDeflatedZip(scratch.archive, "big.txt", deflated, 40000);
    EpubExtractor extractor(scratch.archive, scratch.target, {10, 10000, 1000000});

    EXPECT_EQ(extractor.Extract(), EpubExtractor::Result::LimitExceeded);

    EXPECT_TRUE(extractor.GetRefusalReason().Contains("more than 10000 bytes")) << extractor.GetRefusalReason();
    EXPECT_FALSE(PathExists(scratch.target + "/big.txt"));
    // No damage warning is given, since the refusal comes first, and the partly written big.txt is
    // not left behind.
    EXPECT_TRUE(extractor.GetWarnings().empty());
}

TEST(ImportEpubExtractor, EntryNamesKeepTheirFullLengthAndEncoding)
{
    Scratch scratch;
    // The path is 120 + 1 + 120 + 1 + 60 + 6 = 308 bytes, above the 259 checked below.
    std::string longName = std::string(120, 'a') + "/" + std::string(120, 'b') + "/" + std::string(60, 'c') + ".xhtml";
    ZipEntry flagged = Entry("flagged-\xC3\xA9.txt", "f");
    flagged.utf8Flag = true;
    WriteZip(scratch.archive,
             {Entry(longName, "long"), Entry("caf\x82.txt", "cp437"), Entry("unflagged-\xC3\xA9.txt", "utf8"), flagged,
              Entry("dir\\name.txt", "slash"), Entry("OEBPS/images/", "")});
    EpubExtractor extractor(scratch.archive, scratch.target);

    EXPECT_EQ(extractor.Extract(), EpubExtractor::Result::Extracted);

    EXPECT_GT(longName.size(), 259u);
    EXPECT_EQ(ReadBytes(scratch.target + "/" + wxString::FromUTF8(longName)), "long");
    EXPECT_EQ(ReadBytes(scratch.target + wxString::FromUTF8("/caf\xC3\xA9.txt")), "cp437");
    EXPECT_EQ(ReadBytes(scratch.target + wxString::FromUTF8("/unflagged-\xC3\xA9.txt")), "utf8");
    EXPECT_EQ(ReadBytes(scratch.target + wxString::FromUTF8("/flagged-\xC3\xA9.txt")), "f");
    // A backslash stays part of the file name instead of becoming a folder separator.
    EXPECT_EQ(ReadBytes(scratch.target + "/dir\\name.txt"), "slash");
    // An entry whose name ends in "/" creates a folder, not a file.
    EXPECT_TRUE(wxFileName::DirExists(scratch.target + "/OEBPS/images"));
    EXPECT_TRUE(extractor.GetWarnings().empty());
}

TEST(ImportEpubExtractor, WhatIsNoZipArchiveDoesNotOpen)
{
    Scratch scratch;
    WriteBytes(scratch.archive, "this is not a zip archive at all");
    // Bytes that are no zip archive and a path that does not exist both give NotOpened and leave
    // target empty.
    EXPECT_EQ(EpubExtractor(scratch.archive, scratch.target).Extract(), EpubExtractor::Result::NotOpened);
    EXPECT_EQ(EpubExtractor(scratch.dir.Join("missing.epub"), scratch.target).Extract(),
              EpubExtractor::Result::NotOpened);
    EXPECT_TRUE(ListFilesRecursive(scratch.target).empty());
}

TEST(ImportEpubExtractor, WhatIsNoRegularFileDoesNotOpenAndIsNotWaitedOn)
{
    Scratch scratch;
    const wxString pipe = scratch.dir.Join("pipe.epub");
    ASSERT_EQ(mkfifo(pipe.utf8_str(), 0600), 0);
    // A pipe opened for reading waits for a writer that never comes: the
    // extraction runs in a child that an alarm ends should it wait.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // alarm(20) ends the child with SIGALRM after 20 seconds, which WIFSIGNALED then reports
        // to the parent.
        alarm(20);
        const bool notOpened = EpubExtractor(pipe, scratch.target).Extract() == EpubExtractor::Result::NotOpened;
        // _exit ends the child without running atexit handlers or static destructors inherited
        // from the test process.
        _exit(notOpened ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "the extraction waited on the pipe";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // A folder is no regular file either and must also give NotOpened.
    EXPECT_EQ(EpubExtractor(scratch.dir.Path(), scratch.target).Extract(), EpubExtractor::Result::NotOpened);
    EXPECT_TRUE(ListFilesRecursive(scratch.target).empty());
}

TEST(ImportEpubExtractor, AnArchiveOfMoreThanAHundredThousandEntriesIsRefusedBeforeAnythingIsWritten)
{
    Scratch scratch;
    std::vector<ZipEntry> entries;
    entries.reserve(100001);
    // Writes 100001 stored, empty entries, one more than the count in the expected message.
    for (int i = 0; i < 100001; ++i) {
        entries.push_back(Entry("e" + std::to_string(i), "", true));
    }
    WriteZip(scratch.archive, entries);
    EpubExtractor extractor(scratch.archive, scratch.target);

    EXPECT_EQ(extractor.Extract(), EpubExtractor::Result::LimitExceeded);

    EXPECT_EQ(extractor.GetRefusalReason(), "The archive holds more than 100000 entries.");
    // The entry count is checked before any entry is extracted, so target stays empty.
    EXPECT_TRUE(ListFilesRecursive(scratch.target).empty());
}
