#pragma once

#include <cstddef>
#include <cstdint>
#include <wx/string.h>

#include "Platform/FileSystem.h"

// Helpers of the zip writer: what an entry records about its source file,
// the DOS timestamp, the CRC-32 and the names that are never compressed.

/// What an entry's headers say about its source file.
struct ZipFileInfo
{
    /// Low byte: DOS attribute bits; high 16 bits: the Unix mode.
    std::uint32_t externalAttributes = 0;
    std::uint64_t size = 0;
    /// Seconds since 1970-01-01 UTC.
    std::int64_t accessTime = 0;
    std::int64_t modificationTime = 0;
    std::int64_t creationTime = 0;
    /// Date in the high half, time in the low half.
    std::uint32_t dosTimestamp = 0;
};

/// The attributes, size and times of the file or folder; false when they cannot be read.
bool GetFileAttributesAndTimes(const wxString& path, ZipFileInfo& info);
/// The same from the status already read of the file at the path (an open file's).
void FillFileAttributesAndTimes(const Platform::FileStatus& status, const wxString& path, ZipFileInfo& info);

/// The DOS date (high half) and time (low half) of the UTC calendar fields of
/// the time; times before 1980 give 1980-01-01 00:00, times after 2107 the last DOS second.
std::uint32_t FileTimeToDosTime(std::int64_t unixSeconds);

/// True when the name's suffix marks data that is compressed already
/// (".Z", ".zip", ".zoo", ".arc", ".lzh", ".arj", ".gz", ".tgz", any case).
bool IsPrecompressedName(const wxString& name);

/// The CRC-32 (as in zip and gzip) continued over the bytes; start with 0.
std::uint32_t Crc32Update(std::uint32_t crc, const unsigned char* data, std::size_t size);
