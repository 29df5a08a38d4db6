/*
 * Tests the archive writer. ZipArchiveCreate, ZipArchiveAddFile and ZipArchiveClose are called in
 * that order on one handle, and the written bytes are then taken apart with the ZipReadBack
 * helpers: local headers, central directory, end record, timestamps and attributes are checked
 * field by field, and entry data is read back against its source. ZipLastResult holds the result
 * of the latest call. The ZipFileInfo helpers for DOS times, precompressed names and CRC-32 are
 * tested directly. Failure tests cover missing, unreadable, oversized and invalid sources and
 * outputs that stop taking bytes, checking either that later entries keep correct offsets or that
 * the failure lasts through the close.
 */
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sys/resource.h>
#include <wx/datetime.h>
#include <wx/filename.h>

#include "Zip/ZipArchive.h"
#include "Zip/ZipFileInfo.h"
#include "Zip/ZipReadBack.h"
#include "support/TestSupport.h"

using namespace ZipReadBack;
using TestSupport::ReadBytes;
using TestSupport::ScopedTempDir;
using TestSupport::WriteBytes;

namespace fs = std::filesystem;

namespace {

const std::string MimetypeText = "application/epub+zip";

struct Added
{
    wxString entryName;
    wxString sourceName; // inside the test folder
    // true stores the file without compression and without an extra field, as the layout tests
    // below expect.
    bool plain;
};

/// Writes an archive of the files (already in the folder) and returns its bytes.
std::string WriteArchive(const ScopedTempDir& dir, const std::vector<Added>& files,
                         const wxString& archiveName = "out.zip")
{
    // Failures are recorded with EXPECT rather than ASSERT, so the remaining files are still added
    // and the archive is still closed and read.
    ZipHandle* handle = ZipArchiveCreate(dir.Join(archiveName), nullptr);
    EXPECT_NE(handle, nullptr);
    for (const Added& file : files) {
        EXPECT_EQ(ZipArchiveAddFile(handle, file.entryName, dir.Join(file.sourceName), file.plain), ZipOk)
            << file.entryName.utf8_string();
    }
    EXPECT_EQ(ZipArchiveClose(handle), ZipOk);
    return ReadBytes(dir.Join(archiveName));
}

/// Bytes that deflate well at the start and not at all at the end, longer than the writer's buffers.
std::string MixedBytes(size_t size)
{
    std::string bytes;
    // The fixed seed 7 makes the random half identical on every run.
    std::mt19937 random(7);
    while (bytes.size() < size) {
        // The first half repeats one line and the second half is random bytes. resize then trims
        // the overshoot of the last line added.
        bytes += bytes.size() < size / 2 ? std::string("<p>Chapter text repeats itself.</p>\n")
                                         : std::string(1, static_cast<char>(random()));
    }
    bytes.resize(size);
    return bytes;
}

void SetModificationTime(const wxString& path, time_t seconds)
{
    wxDateTime when(seconds);
    // Access and modification times are both set to the given value.
    ASSERT_TRUE(wxFileName(path).SetTimes(&when, &when, nullptr));
}

} // namespace

// The plain mimetype entry sits at offset 0: a 30-byte fixed header, its 8-byte name at 30 and its
// 20 bytes of data at 38, with no extra field. The next header therefore starts at 30 + 8 + 20 =
// 58.
TEST(ZipArchive, MimetypeEntryIsStoredFirstWithoutExtraField)
{
    ScopedTempDir dir;
    WriteBytes(dir.Join("mimetype"), MimetypeText);
    WriteBytes(dir.Join("container.xml"), "<container/>");
    std::string bytes =
        WriteArchive(dir, {{"mimetype", "mimetype", true}, {"META-INF/container.xml", "container.xml", false}});

    LocalHeader header = ReadLocalHeader(bytes, 0);
    EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04"));
    EXPECT_EQ(header.versionNeeded, 20u);
    EXPECT_EQ(header.flags, 0u);
    EXPECT_EQ(header.method, 0u);
    EXPECT_EQ(header.crc, ReferenceCrc32(MimetypeText));
    // Because the entry is stored, its compressed and uncompressed sizes are both the 20 bytes of
    // the text.
    EXPECT_EQ(header.compressedSize, 20u);
    EXPECT_EQ(header.uncompressedSize, 20u);
    EXPECT_EQ(header.nameLength, 8u);
    EXPECT_EQ(header.extraLength, 0u);
    EXPECT_EQ(bytes.substr(30, 8), "mimetype");
    EXPECT_EQ(bytes.substr(38, 20), MimetypeText);

    LocalHeader next = ReadLocalHeader(bytes, 58);
    EXPECT_EQ(next.signature, 0x04034B50u) << "the second entry follows the mimetype data directly";
    EXPECT_EQ(next.name, "META-INF/container.xml");

    std::vector<CentralHeader> directory = ReadCentralDirectory(bytes);
    ASSERT_EQ(directory.size(), 2u);
    EXPECT_EQ(directory[0].extraLength, 0u);
    EXPECT_EQ(directory[0].localHeaderOffset, 0u);
    // The directory offsets agree with the layout traced through the local headers.
    EXPECT_EQ(directory[1].localHeaderOffset, 58u);
}

// Ordinary names get method 8 with flag 0x0002. Names with a precompressed suffix, matched
// regardless of case as with x.ZIP, get method 0 and no flags, and zipx is not such a suffix.
// Every entry that is not plain has a 17-byte local and a 9-byte central extra field, even when
// stored, while a plain entry has method 0 and no extra field at all.
TEST(ZipArchive, MethodFlagsAndExtraFieldFollowTheNameAndThePlainFlag)
{
    struct Case
    {
        wxString name;
        bool plain;
        std::uint32_t method;
        std::uint32_t flags;
        std::uint32_t localExtra;
        std::uint32_t centralExtra;
    };
    const Case cases[] = {
        {"OEBPS/Images/cover.jpg", false, 8, 0x0002, 17, 9},
        {"OEBPS/Styles/style.css", false, 8, 0x0002, 17, 9},
        {"README", false, 8, 0x0002, 17, 9},
        {"x.ZIP", false, 0, 0x0000, 17, 9},
        {"y.tgz", false, 0, 0x0000, 17, 9},
        {"z.Z", false, 0, 0x0000, 17, 9},
        {"a.gz", false, 0, 0x0000, 17, 9},
        {"b.zoo", false, 0, 0x0000, 17, 9},
        {"c.zipx", false, 8, 0x0002, 17, 9},
        {"OEBPS/Styles/plain.css", true, 0, 0x0000, 0, 0},
    };
    ScopedTempDir dir;
    // The content repeats itself, so deflate must shrink it, which the branch for compressed
    // entries checks.
    const std::string content = "body { margin: 0; } body { margin: 0; } body { margin: 0; }";
    WriteBytes(dir.Join("source"), content);
    std::vector<Added> files;
    for (const Case& c : cases) {
        files.push_back({c.name, "source", c.plain});
    }
    std::string bytes = WriteArchive(dir, files);

    std::vector<CentralHeader> directory = ReadCentralDirectory(bytes);
    ASSERT_EQ(directory.size(), std::size(cases));
    // The directory lists entries in the order they were added, so cases[i] matches directory[i].
    for (size_t i = 0; i < directory.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name.utf8_string());
        const CentralHeader& central = directory[i];
        LocalHeader local = ReadLocalHeader(bytes, central.localHeaderOffset);
        EXPECT_EQ(local.signature, 0x04034B50u);
        EXPECT_EQ(central.method, c.method);
        EXPECT_EQ(local.method, c.method);
        EXPECT_EQ(central.flags, c.flags);
        EXPECT_EQ(local.flags, c.flags);
        EXPECT_EQ(local.extraLength, c.localExtra);
        EXPECT_EQ(central.extraLength, c.centralExtra);
        EXPECT_EQ(central.versionMadeBy, 0x0B17u);
        EXPECT_EQ(central.versionNeeded, 20u);
        EXPECT_EQ(central.internalAttributes, 0u);
        // The local header was rewritten with the final values: no data descriptor follows.
        EXPECT_EQ(local.crc, ReferenceCrc32(content));
        EXPECT_EQ(central.crc, local.crc);
        EXPECT_EQ(local.compressedSize, central.compressedSize);
        EXPECT_EQ(local.uncompressedSize, content.size());
        EXPECT_EQ(central.uncompressedSize, content.size());
        // The data's end must equal the next header's offset, or the directory's offset for the
        // last entry, so nothing such as a data descriptor sits between entries.
        size_t end = local.dataOffset + local.compressedSize;
        size_t next =
            i + 1 < directory.size() ? directory[i + 1].localHeaderOffset : ReadEndRecord(bytes).directoryOffset;
        EXPECT_EQ(end, next);
        if (c.method == 0) {
            EXPECT_EQ(bytes.substr(local.dataOffset, local.compressedSize), content);
        } else {
            // Deflated entries must come out smaller than their source.
            EXPECT_LT(local.compressedSize, content.size());
        }
    }

    // ReadEntries decompresses each entry and compares its CRC with the stored one.
    std::vector<Entry> entries = ReadEntries(dir.Join("out.zip"));
    ASSERT_EQ(entries.size(), std::size(cases));
    for (const Entry& entry : entries) {
        EXPECT_EQ(entry.data, content) << entry.name;
        EXPECT_TRUE(entry.crcMatched) << entry.name;
    }
}

// In both headers the name bytes equal the UTF-8 form of the given name, backslash included. Flag
// 0x0800 is set only on names with non-ASCII bytes, and every other flag bit is exactly 0x0002, as
// for a deflated entry.
TEST(ZipArchive, NamesAreKeptAsGivenAndNonAsciiNamesCarryTheUtf8Flag)
{
    struct Case
    {
        wxString name;
        std::string bytes;
        bool utf8Flag;
    };
    const Case cases[] = {
        {"OEBPS/Text/cafe.html", "OEBPS/Text/cafe.html", false},
        {wxString::FromUTF8("OEBPS/Text/caf\xC3\xA9.html"), "OEBPS/Text/caf\xC3\xA9.html", true},
        {wxString::FromUTF8("OEBPS/Images/\xE6\x9B\xB8.png"), "OEBPS/Images/\xE6\x9B\xB8.png", true},
        {"OEBPS/odd\\name.txt", "OEBPS/odd\\name.txt", false},
    };
    ScopedTempDir dir;
    WriteBytes(dir.Join("source"), "data");
    std::vector<Added> files;
    for (const Case& c : cases) {
        files.push_back({c.name, "source", false});
    }
    std::string bytes = WriteArchive(dir, files);

    std::vector<CentralHeader> directory = ReadCentralDirectory(bytes);
    ASSERT_EQ(directory.size(), std::size(cases));
    for (size_t i = 0; i < directory.size(); ++i) {
        SCOPED_TRACE(cases[i].bytes);
        LocalHeader local = ReadLocalHeader(bytes, directory[i].localHeaderOffset);
        EXPECT_EQ(directory[i].name, cases[i].bytes);
        EXPECT_EQ(local.name, cases[i].bytes);
        EXPECT_EQ((directory[i].flags & 0x0800) != 0, cases[i].utf8Flag);
        EXPECT_EQ((local.flags & 0x0800) != 0, cases[i].utf8Flag);
        EXPECT_EQ(directory[i].flags & ~0x0800u, 0x0002u);
    }
    std::vector<Entry> entries = ReadEntries(dir.Join("out.zip"));
    ASSERT_EQ(entries.size(), std::size(cases));
    EXPECT_EQ(entries[1].name, cases[1].bytes);
}

TEST(ZipArchive, DeflatedEntriesReadBackEqualToTheirSources)
{
    struct Case
    {
        const char* name;
        std::string content;
    };
    // Sizes 16384 and 16385 put the end exactly at a 16384-byte boundary and one byte past it, and
    // 200000 spans many such blocks.
    const Case cases[] = {
        {"empty.txt", ""},
        {"one.txt", "x"},
        {"buffer.txt", MixedBytes(16384)},
        {"buffer-plus-one.txt", MixedBytes(16385)},
        {"large.bin", MixedBytes(200000)},
        {"repetitive.html", std::string(100000, 'a')},
    };
    ScopedTempDir dir;
    std::vector<Added> files;
    for (const Case& c : cases) {
        WriteBytes(dir.Join(c.name), c.content);
        files.push_back({c.name, c.name, false});
    }
    WriteArchive(dir, files);

    std::vector<Entry> entries = ReadEntries(dir.Join("out.zip"));
    ASSERT_EQ(entries.size(), std::size(cases));
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(entries[i].name, cases[i].name);
        EXPECT_EQ(entries[i].method, 8u);
        EXPECT_EQ(entries[i].uncompressedSize, cases[i].content.size());
        EXPECT_EQ(entries[i].crc, ReferenceCrc32(cases[i].content));
        EXPECT_TRUE(entries[i].crcMatched);
        // EXPECT_TRUE on == keeps large strings out of the failure output, unlike EXPECT_EQ.
        EXPECT_TRUE(entries[i].data == cases[i].content);
    }
    // An empty file is a final empty block of fixed codes: two bytes.
    EXPECT_EQ(entries[0].compressedSize, 2u);
    EXPECT_EQ(entries[0].crc, 0u);
    // 100000 identical bytes must deflate to under 1000.
    EXPECT_LT(entries[5].compressedSize, 1000u);
}

TEST(ZipArchive, EndRecordCountsTheEntriesAndLocatesTheDirectory)
{
    ScopedTempDir dir;
    WriteBytes(dir.Join("a"), "alpha");
    WriteBytes(dir.Join("b"), "beta");
    std::string bytes = WriteArchive(dir, {{"mimetype", "a", true}, {"a", "a", false}, {"b", "b", false}});

    EndRecord end = ReadEndRecord(bytes);
    EXPECT_EQ(end.signature, 0x06054B50u);
    EXPECT_EQ(end.disk, 0u);
    EXPECT_EQ(end.directoryDisk, 0u);
    EXPECT_EQ(end.entriesOnDisk, 3u);
    EXPECT_EQ(end.entries, 3u);
    EXPECT_EQ(end.commentLength, 0u);
    // The end record is 22 bytes long with no comment and follows the directory directly.
    EXPECT_EQ(end.directoryOffset + end.directorySize, bytes.size() - 22);
    // 46 bytes and the name per entry, plus 9 bytes of extra field for the two that have one.
    EXPECT_EQ(end.directorySize, 3 * 46u + 8 + 1 + 1 + 2 * 9);
    // The recorded directory offset must land on a central header signature.
    EXPECT_EQ(U32(bytes, end.directoryOffset), 0x02014B50u);
}

TEST(ZipArchive, TimestampsGoIntoTheDosFieldsAndTheExtendedTimestampField)
{
    ScopedTempDir dir;
    WriteBytes(dir.Join("dated.txt"), "dated");
    const time_t when = 1614834368; // 2021-03-04 05:06:08 UTC
    SetModificationTime(dir.Join("dated.txt"), when);
    std::string bytes = WriteArchive(dir, {{"dated.txt", "dated.txt", false}});

    LocalHeader local = ReadLocalHeader(bytes, 0);
    // DOS date: years since 1980 from bit 9, month from bit 5, day in the low bits. DOS time: hour
    // from bit 11, minute from bit 5, and seconds halved in the low bits, so 08 seconds are stored
    // as 4.
    EXPECT_EQ(local.date, (2021u - 1980) << 9 | 3u << 5 | 4u);
    EXPECT_EQ(local.time, 5u << 11 | 6u << 5 | 4u);
    // The local timestamp field is a 2-byte tag and a 2-byte size of 13, then a flag byte and two
    // 32-bit times: 4 + 13 = 17 bytes.
    ASSERT_EQ(local.extra.size(), 17u);
    EXPECT_EQ(U16(local.extra, 0), 0x5455u);
    EXPECT_EQ(U16(local.extra, 2), 13u);
    EXPECT_EQ(static_cast<unsigned char>(local.extra[4]), 7u);
    EXPECT_EQ(U32(local.extra, 5), static_cast<std::uint32_t>(when));
    EXPECT_EQ(U32(local.extra, 9), static_cast<std::uint32_t>(when)) << "access time";

    CentralHeader central = ReadCentralDirectory(bytes).at(0);
    EXPECT_EQ(central.date, local.date);
    EXPECT_EQ(central.time, local.time);
    // The central copy has size 5, the same flag byte and only the modification time: 4 + 5 = 9
    // bytes.
    ASSERT_EQ(central.extra.size(), 9u);
    EXPECT_EQ(U16(central.extra, 0), 0x5455u);
    EXPECT_EQ(U16(central.extra, 2), 5u);
    EXPECT_EQ(static_cast<unsigned char>(central.extra[4]), 7u);
    EXPECT_EQ(U32(central.extra, 5), static_cast<std::uint32_t>(when));
}

// The date goes in the high 16 bits and the time in the low 16. Any time before 1980 becomes
// 0x00210000: a date half of 1 << 5 | 1 (year offset 0, month 1, day 1) and a time half of zero. A
// time past the range becomes year offset 127, December 31, 23:59:58, the 29 in the low bits being
// halved seconds.
TEST(ZipFileInfo, DosTimesOutsideTheFormatsRangeAreClamped)
{
    struct Case
    {
        std::int64_t seconds;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {0, 0x00210000u},                                              // 1970: before DOS time
        {315532800, 0x00210000u},                                      // 1980-01-01 00:00:00
        {315532801, 0x00210000u},                                      // odd seconds round down
        {946684799, (19u << 9 | 12u << 5 | 31u) << 16 | (23u << 11 | 59u << 5 | 29u)}, // 1999-12-31 23:59:59
        {4354819200, (127u << 9 | 12u << 5 | 31u) << 16 | (23u << 11 | 59u << 5 | 29u)}, // 2108: after
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileTimeToDosTime(c.seconds), c.expected) << c.seconds;
    }
}

// The read-only file's value differs from the writable one's in both 16-bit halves, and .hidden's
// differs only in the low half.
TEST(ZipArchive, ExternalAttributesCarryTheDosBitsAndTheUnixMode)
{
    ScopedTempDir dir;
    WriteBytes(dir.Join("writable.txt"), "w");
    WriteBytes(dir.Join("readonly.txt"), "r");
    WriteBytes(dir.Join(".hidden"), "h");
    // Removes every write permission from readonly.txt.
    fs::permissions(fs::path(dir.Join("readonly.txt").utf8_string()),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::string bytes = WriteArchive(dir, {{"writable.txt", "writable.txt", false},
                                           {"readonly.txt", "readonly.txt", false},
                                           {".hidden", ".hidden", false}});

    std::vector<CentralHeader> directory = ReadCentralDirectory(bytes);
    ASSERT_EQ(directory.size(), 3u);
    EXPECT_EQ(directory[0].externalAttributes, 0x81800020u);
    EXPECT_EQ(directory[1].externalAttributes, 0x81000021u);
    EXPECT_EQ(directory[2].externalAttributes, 0x81800022u);
}

// A missing source fails with ZipErrorOpen and leaves nothing behind: the archive is byte for byte
// the one written from a.txt and b.txt alone. ZipLastResult returns to ZipOk on the next
// successful call.
TEST(ZipArchive, MissingSourceIsLeftOutWithoutWritingAnything)
{
    ScopedTempDir dir;
    WriteBytes(dir.Join("a.txt"), "alpha");
    WriteBytes(dir.Join("b.txt"), "beta");
    std::string expected = WriteArchive(dir, {{"a.txt", "a.txt", false}, {"b.txt", "b.txt", false}}, "expected.zip");

    ZipHandle* handle = ZipArchiveCreate(dir.Join("out.zip"), nullptr);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(ZipArchiveAddFile(handle, "a.txt", dir.Join("a.txt")), ZipOk);
    EXPECT_EQ(ZipArchiveAddFile(handle, "gone.txt", dir.Join("gone.txt")), ZipErrorOpen);
    EXPECT_EQ(ZipLastResult, ZipErrorOpen);
    EXPECT_EQ(ZipArchiveAddFile(handle, "b.txt", dir.Join("b.txt")), ZipOk);
    EXPECT_EQ(ZipLastResult, ZipOk);
    EXPECT_EQ(ZipArchiveClose(handle), ZipOk);

    EXPECT_TRUE(ReadBytes(dir.Join("out.zip")) == expected);
    EXPECT_EQ(EntryNames(ReadEntries(dir.Join("out.zip"))), (std::vector<std::string>{"a.txt", "b.txt"}));
}

// A directory opens but cannot be read, so the failure comes after the entry has begun. Whether
// the entry is stored or deflated, the directory must list only a.txt and b.txt, each at an offset
// where its local header really is.
TEST(ZipArchive, SourceFailingAfterItsHeaderKeepsLaterOffsetsRight)
{
    ScopedTempDir dir;
    WriteBytes(dir.Join("a.txt"), "alpha alpha alpha");
    WriteBytes(dir.Join("b.txt"), "beta beta beta");
    WriteBytes(dir.Join("folder/inside.txt"), "a folder opens but cannot be read");

    for (bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "stored" : "deflated");
        ZipHandle* handle = ZipArchiveCreate(dir.Join("out.zip"), nullptr);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(ZipArchiveAddFile(handle, "a.txt", dir.Join("a.txt")), ZipOk);
        EXPECT_EQ(ZipArchiveAddFile(handle, "folder", dir.Join("folder"), plain), ZipErrorOpen);
        EXPECT_EQ(ZipArchiveAddFile(handle, "b.txt", dir.Join("b.txt")), ZipOk);
        EXPECT_EQ(ZipArchiveClose(handle), ZipOk);

        std::string bytes = ReadBytes(dir.Join("out.zip"));
        std::vector<CentralHeader> directory = ReadCentralDirectory(bytes);
        ASSERT_EQ(directory.size(), 2u);
        for (const CentralHeader& central : directory) {
            LocalHeader local = ReadLocalHeader(bytes, central.localHeaderOffset);
            EXPECT_EQ(local.signature, 0x04034B50u) << central.name;
            EXPECT_EQ(local.name, central.name);
        }
        std::vector<Entry> entries = ReadEntries(dir.Join("out.zip"));
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[1].name, "b.txt");
        EXPECT_EQ(entries[1].data, "beta beta beta");
        EXPECT_TRUE(entries[1].crcMatched);
    }
}

TEST(ZipArchive, SourcePastFourGibibytesIsRefusedWithItsOwnCode)
{
    ScopedTempDir dir;
    WriteBytes(dir.Join("a.txt"), "alpha");
    WriteBytes(dir.Join("huge.bin"), "");
    std::error_code error;
    // Sparse: the file takes no room on disk, and it is refused before a byte of it is read.
    fs::resize_file(fs::path(dir.Join("huge.bin").utf8_string()), 0x100000000ull + 1, error);
    if (error) {
        GTEST_SKIP() << "cannot make a sparse file here: " << error.message();
    }
    std::string expected = WriteArchive(dir, {{"a.txt", "a.txt", false}}, "expected.zip");

    ZipHandle* handle = ZipArchiveCreate(dir.Join("out.zip"), nullptr);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(ZipArchiveAddFile(handle, "a.txt", dir.Join("a.txt")), ZipOk);
    // The source is refused with ZipErrorTooLarge whether deflated or plain, and nothing of it
    // reaches the archive, which matches the one holding only a.txt.
    EXPECT_EQ(ZipArchiveAddFile(handle, "huge.bin", dir.Join("huge.bin")), ZipErrorTooLarge);
    EXPECT_EQ(ZipArchiveAddFile(handle, "huge.bin", dir.Join("huge.bin"), true), ZipErrorTooLarge);
    EXPECT_EQ(ZipArchiveClose(handle), ZipOk);
    EXPECT_TRUE(ReadBytes(dir.Join("out.zip")) == expected);

    // ZipErrorTooLarge must differ from every other result code listed here.
    const ZipResult others[] = {ZipOk, ZipErrorOpen, ZipErrorWrite, ZipErrorArguments, ZipErrorOutputFailed,
                                ZipErrorClosed, ZipErrorStoredSize, ZipErrorNotWriting, ZipErrorSeek,
                                ZipErrorDeflate};
    for (ZipResult other : others) {
        EXPECT_NE(ZipErrorTooLarge, other);
    }
}

TEST(ZipArchive, BadArgumentsAreReportedAndStored)
{
    ScopedTempDir dir;
    WriteBytes(dir.Join("a.txt"), "alpha");

    EXPECT_EQ(ZipArchiveAddFile(nullptr, "a.txt", dir.Join("a.txt")), ZipErrorArguments);
    EXPECT_EQ(ZipLastResult, ZipErrorArguments);
    ZipLastResult = ZipOk;
    EXPECT_EQ(ZipArchiveClose(nullptr), ZipErrorArguments);
    EXPECT_EQ(ZipLastResult, ZipErrorArguments);

    ZipLastResult = ZipOk;
    // A password is refused with ZipErrorArguments, and no file is created.
    EXPECT_EQ(ZipArchiveCreate(dir.Join("protected.zip"), "secret"), nullptr);
    EXPECT_EQ(ZipLastResult, ZipErrorArguments);
    EXPECT_FALSE(TestSupport::PathExists(dir.Join("protected.zip")));

    // A path in a missing folder fails at creation with ZipErrorOpen.
    EXPECT_EQ(ZipArchiveCreate(dir.Join("no/such/folder/out.zip"), nullptr), nullptr);
    EXPECT_EQ(ZipLastResult, ZipErrorOpen);

    ZipHandle* handle = ZipArchiveCreate(dir.Join("out.zip"), nullptr);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(ZipLastResult, ZipOk);
    EXPECT_EQ(ZipArchiveAddFile(handle, "", dir.Join("a.txt")), ZipErrorArguments);
    EXPECT_EQ(ZipArchiveAddFile(handle, "a.txt", ""), ZipErrorArguments);
    // 70000 characters exceed the 65535 that a 16-bit name length can hold.
    EXPECT_EQ(ZipArchiveAddFile(handle, wxString('n', 70000), dir.Join("a.txt")), ZipErrorArguments);
    EXPECT_EQ(ZipArchiveClose(handle), ZipOk);
    // minizip refuses an archive without entries, so its one record is read directly.
    std::string bytes = ReadBytes(dir.Join("out.zip"));
    // Closing with no entries still succeeds and writes only the end record.
    ASSERT_EQ(bytes.size(), 22u) << "an empty archive is its end record";
    EXPECT_EQ(ReadEndRecord(bytes).signature, 0x06054B50u);
    EXPECT_EQ(ReadEndRecord(bytes).entries, 0u);
}

// Creating over an existing 5000-byte file must drop its old bytes: the result equals an archive
// written fresh.
TEST(ZipArchive, CreatingReplacesAnExistingFile)
{
    ScopedTempDir dir;
    WriteBytes(dir.Join("a.txt"), "alpha");
    std::string fresh = WriteArchive(dir, {{"a.txt", "a.txt", false}}, "fresh.zip");
    WriteBytes(dir.Join("out.zip"), std::string(5000, 'x'));
    EXPECT_TRUE(WriteArchive(dir, {{"a.txt", "a.txt", false}}) == fresh);
}

TEST(ZipFileInfo, PrecompressedNamesAreRecognisedByTheirLastSuffix)
{
    struct Case
    {
        const char* name;
        bool precompressed;
    };
    const Case cases[] = {
        {"a.zip", true},   {"a.ZIP", true}, {"a.z", true},     {"a.tgz", true},   {"a.tar.gz", true},
        {"a.lzh", true},   {"a.arj", true}, {"a.arc", true},   {"a.zoo", true},   {"a.gz.txt", false},
        {"zip", false},    {"a.jpg", false}, {"a.zipx", false}, {"dir.zip/a", false}, {".gz", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsPrecompressedName(c.name), c.precompressed) << c.name;
    }
}

TEST(ZipFileInfo, Crc32MatchesTheStandardCheckValues)
{
    const std::string check = "123456789";
    EXPECT_EQ(Crc32Update(0, reinterpret_cast<const unsigned char*>(check.data()), check.size()), 0xCBF43926u);
    std::uint32_t split = Crc32Update(0, reinterpret_cast<const unsigned char*>(check.data()), 4);
    split = Crc32Update(split, reinterpret_cast<const unsigned char*>(check.data()) + 4, check.size() - 4);
    EXPECT_EQ(split, 0xCBF43926u);
    EXPECT_EQ(Crc32Update(0, nullptr, 0), 0u);
}

TEST(ZipArchive, OutputThatRefusesItsBytesIsReportedToTheEnd)
{
    if (!TestSupport::PathExists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here";
    }
    ScopedTempDir dir;
    WriteBytes(dir.Join("small.txt"), "small");
    WriteBytes(dir.Join("large.bin"), MixedBytes(100000));
    // One source fits in a single write, and the other needs many.
    for (const char* source : {"small.txt", "large.bin"}) {
        SCOPED_TRACE(source);
        // Every write to /dev/full fails for want of space, though opening it succeeds.
        ZipHandle* handle = ZipArchiveCreate("/dev/full", nullptr);
        ASSERT_NE(handle, nullptr);
        // The first add fails. The second add and the close keep failing, and ZipLastResult is
        // left other than ZipOk.
        EXPECT_NE(ZipArchiveAddFile(handle, source, dir.Join(source)), ZipOk);
        EXPECT_NE(ZipArchiveAddFile(handle, "small.txt", dir.Join("small.txt")), ZipOk);
        EXPECT_NE(ZipArchiveClose(handle), ZipOk);
        EXPECT_NE(ZipLastResult, ZipOk);
    }
}

TEST(ZipArchive, OutputThatFailsAtTheEndOfALargeEntryIsReportedToTheEnd)
{
    ScopedTempDir dir;
    // Over two blocks of the writer's output buffer, stored as it is: the
    // blocks before the entry's end reach the file, its last part does not.
    WriteBytes(dir.Join("large.zip"), MixedBytes(2500000));
    WriteBytes(dir.Join("small.txt"), "small");
    const wxString archive = dir.Join("out.zip");
    ZipHandle* handle = ZipArchiveCreate(archive, nullptr);
    ASSERT_NE(handle, nullptr);

    // The process may write files of 2.2 MB only while the large entry is added.
    rlimit original {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
    rlimit limited = original;
    limited.rlim_cur = 2200000;
    // SIGXFSZ is ignored so that passing the size limit makes the write fail instead of ending the
    // process. It is set before the limit is lowered and restored after the limit is raised again.
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // Only this call runs under the lowered limit.
    const ZipResult large = ZipArchiveAddFile(handle, "large.zip", dir.Join("large.zip"));
    setrlimit(RLIMIT_FSIZE, &original);
    std::signal(SIGXFSZ, previous);

    // The writer's count of bytes written no longer matches what is in the file.
    EXPECT_NE(large, ZipOk);
    // The file may take bytes again, but what it holds no longer matches
    // what the writer counted: nothing more may be added, and the close fails.
    EXPECT_NE(ZipArchiveAddFile(handle, "small.txt", dir.Join("small.txt")), ZipOk);
    EXPECT_NE(ZipArchiveClose(handle), ZipOk);
    EXPECT_NE(ZipLastResult, ZipOk);
}
