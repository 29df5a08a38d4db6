#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>
#include <wx/string.h>

namespace Platform {

/// A file opened for reading at any offset. Small reads are served from a
/// few cached blocks, so that a reader that hops between two regions of the
/// file (a zip archive's directory at its end and the entries' data at its
/// start) costs one system call per block, and no seeks at all.
class RandomAccessFile
{
public:
    RandomAccessFile() = default;
    ~RandomAccessFile();
    RandomAccessFile(const RandomAccessFile&) = delete;
    RandomAccessFile& operator=(const RandomAccessFile&) = delete;

    /// Opens the file (path in UTF-8 on disk); false when it cannot be opened
    /// or is no regular file (links followed).
    bool Open(const wxString& path);
    bool IsOpened() const { return m_fd >= 0; }
    /// The file's size when it was opened.
    std::uint64_t Size() const { return m_size; }
    /// Copies up to `size` bytes from the offset; fewer only at the end of
    /// the file or on a read error (see HasFailed).
    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t size);
    /// True once a read of the file failed.
    bool HasFailed() const { return m_failed; }
    void Close();

    static constexpr std::size_t BlockSize = 65536;

private:
    struct Block
    {
        std::uint64_t start = 0;
        std::size_t length = 0;
        bool valid = false;
        unsigned long lastUse = 0;
        std::vector<unsigned char> bytes;
    };

    Block* BlockAt(std::uint64_t start);
    std::size_t ReadDirect(std::uint64_t offset, unsigned char* buffer, std::size_t size);

    int m_fd = -1;
    std::uint64_t m_size = 0;
    bool m_failed = false;
    unsigned long m_uses = 0;
    std::array<Block, 2> m_blocks;
};

} // namespace Platform
