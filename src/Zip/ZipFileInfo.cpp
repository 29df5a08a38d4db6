/*
 * Derives what a zip entry records about its source file or folder. GetFileAttributesAndTimes
 * reads the platform status and passes it to FillFileAttributesAndTimes, which packs DOS and Unix
 * attribute bits, copies size and times, and converts the modification time with
 * FileTimeToDosTime. IsPrecompressedName and Crc32Update serve the writer's choice of method and
 * its checksum.
 */
#include "Zip/ZipFileInfo.h"

#include <wx/datetime.h>
#include <wx/filename.h>
#include <zlib.h>

namespace {

// DOS attribute bits for the low byte of the external attributes.
constexpr std::uint32_t DosReadOnly = 0x01;
constexpr std::uint32_t DosHidden = 0x02;
constexpr std::uint32_t DosFolder = 0x10;
constexpr std::uint32_t DosArchive = 0x20;
// Unix file-type and owner-permission bits, placed in the high 16 bits of the external attributes.
constexpr std::uint32_t UnixFile = 0x8000;
constexpr std::uint32_t UnixFolder = 0x4000;
constexpr std::uint32_t UnixOwnerRead = 0x0100;
constexpr std::uint32_t UnixOwnerWrite = 0x0080;

const char* const PrecompressedSuffixes[] = {".Z", ".zip", ".zoo", ".arc", ".lzh", ".arj", ".gz", ".tgz"};

} // namespace

bool GetFileAttributesAndTimes(const wxString& path, ZipFileInfo& info)
{
    Platform::FileStatus status;
    if (!Platform::GetFileStatus(path, status)) {
        return false;
    }
    FillFileAttributesAndTimes(status, path, info);
    return true;
}

void FillFileAttributesAndTimes(const Platform::FileStatus& status, const wxString& path, ZipFileInfo& info)
{
    bool folder = status.folder;
    // Only the owner's write permission decides read-only; group and other bits are not consulted.
    bool readOnly = !status.ownerWritable;

    // The DOS byte mirrors what a Windows archiver records; a name starting
    // with "." is this platform's hidden file.
    std::uint32_t dos = folder ? DosFolder : DosArchive;
    if (readOnly) {
        dos |= DosReadOnly;
    }
    if (wxFileName(path).GetFullName().StartsWith(".")) {
        dos |= DosHidden;
    }
    // A writable regular file gives mode 0x8180 and DOS byte 0x20, so 0x81800020; a read-only
    // hidden file gives 0x81000023.
    std::uint32_t mode = (folder ? UnixFolder : UnixFile) | UnixOwnerRead | (readOnly ? 0 : UnixOwnerWrite);
    info.externalAttributes = mode << 16 | dos;
    // A folder always records size 0, whatever its status reports.
    info.size = folder ? 0 : status.size;
    // The status change time stands for the creation time, which this platform does not keep.
    info.accessTime = status.accessTime;
    info.modificationTime = status.modificationTime;
    info.creationTime = status.changeTime;
    info.dosTimestamp = FileTimeToDosTime(info.modificationTime);
}

std::uint32_t FileTimeToDosTime(std::int64_t unixSeconds)
{
    constexpr std::uint32_t FirstDosSecond = (0u << 9 | 1u << 5 | 1u) << 16;
    constexpr std::uint32_t LastDosSecond = (127u << 9 | 12u << 5 | 31u) << 16 | (23u << 11 | 59u << 5 | 29u);
    // UTC fields, so the same file gets the same DOS stamp whatever the local time zone; Tm's
    // month is 0-based, hence the +1 below.
    wxDateTime::Tm fields = wxDateTime(static_cast<time_t>(unixSeconds)).GetTm(wxDateTime::UTC);
    // Years outside DOS's 7-bit range counted from 1980 are clamped rather than wrapped: before
    // 1980 gives 1980-01-01 00:00:00, after 2107 gives 2107-12-31 23:59:58.
    if (fields.year < 1980) {
        return FirstDosSecond;
    }
    if (fields.year > 2107) {
        return LastDosSecond;
    }
    // 2024-03-15 10:30:45 UTC gives date 44<<9 | 3<<5 | 15 = 0x586F and time 10<<11 | 30<<5 | 22 =
    // 0x53D6, so 0x586F53D6; seconds are halved because the field has 5 bits.
    std::uint32_t date = static_cast<std::uint32_t>(fields.year - 1980) << 9 |
                         static_cast<std::uint32_t>(fields.mon + 1) << 5 | fields.mday;
    std::uint32_t time = static_cast<std::uint32_t>(fields.hour) << 11 | static_cast<std::uint32_t>(fields.min) << 5 |
                         static_cast<std::uint32_t>(fields.sec / 2);
    return date << 16 | time;
}

bool IsPrecompressedName(const wxString& name)
{
    // Only the text after the last dot counts: "a.tar.gz" gives ".gz" (true), "notes" has no dot
    // (false), and "dir.x/file" gives ".x/file" (false).
    int dot = name.Find('.', true);
    if (dot == wxNOT_FOUND) {
        return false;
    }
    wxString suffix = name.Mid(static_cast<size_t>(dot));
    for (const char* known : PrecompressedSuffixes) {
        if (suffix.IsSameAs(known, false)) {
            return true;
        }
    }
    return false;
}

std::uint32_t Crc32Update(std::uint32_t crc, const unsigned char* data, std::size_t size)
{
    // zlib's crc32 is the standard table-driven CRC-32; it takes sizes in uInt steps.
    while (size > 0) {
        // Steps of at most 1 GiB keep each length within uInt, so sizes above 4 GiB on 64-bit
        // builds are not truncated.
        uInt step = size > 0x40000000u ? 0x40000000u : static_cast<uInt>(size);
        crc = static_cast<std::uint32_t>(crc32(crc, data, step));
        data += step;
        size -= step;
    }
    return crc;
}
