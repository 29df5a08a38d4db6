/*
 * Reads a file at any offset with pread, serving reads smaller than BlockSize from two cached 64
 * KiB blocks. Open closes any earlier descriptor, gets the descriptor and size from
 * OpenRegularFileForReading and invalidates both blocks. ReadAt sends larger reads straight to
 * ReadDirect; smaller ones walk block-aligned blocks through BlockAt, which returns a cached block
 * or refills the less recently used one. m_failed is set by a failed pread or by a read while
 * closed, and is cleared only by a successful Open.
 */
#include "Platform/RandomAccessFile.h"

#include "Platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace Platform {

RandomAccessFile::~RandomAccessFile()
{
    Close();
}

bool RandomAccessFile::Open(const wxString& path)
{
    // Closing first means reopening the same object releases the previous descriptor instead of
    // overwriting it.
    Close();
    unsigned permissions = 0;
    const int fd = OpenRegularFileForReading(path, m_size, permissions);
    if (fd < 0) {
        return false;
    }
    m_fd = fd;
    m_failed = false;
    // The cached bytes belong to the previous file; marking every block invalid makes BlockAt read
    // them again from the new one.
    for (Block& block : m_blocks) {
        block.valid = false;
    }
    return true;
}

void RandomAccessFile::Close()
{
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
}

std::size_t RandomAccessFile::ReadDirect(std::uint64_t offset, unsigned char* buffer, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        ssize_t got = pread(m_fd, buffer + done, size - done, static_cast<off_t>(offset + done));
        // A signal interrupting pread retries the same range instead of counting as a failure.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            m_failed = true;
            break;
        }
        // Zero bytes means end of file, so a read running past the end returns only the bytes
        // obtained so far.
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

RandomAccessFile::Block* RandomAccessFile::BlockAt(std::uint64_t start)
{
    Block* oldest = &m_blocks[0];
    for (Block& block : m_blocks) {
        if (block.valid && block.start == start) {
            // m_uses only grows, so a higher lastUse always means a more recent use.
            block.lastUse = ++m_uses;
            return &block;
        }
        // A block is picked for refilling when it is invalid or less recently used than the
        // current pick; e.g. valid blocks with lastUse 3 and 5 refill the one at 3.
        if (!block.valid || block.lastUse < oldest->lastUse) {
            oldest = &block;
        }
    }
    oldest->bytes.resize(BlockSize);
    oldest->start = start;
    // The length records what the read gave, which is shorter near the end; e.g. in a 100000-byte
    // file the block at 65536 holds 34464 bytes.
    oldest->length = ReadDirect(start, oldest->bytes.data(), BlockSize);
    oldest->valid = true;
    oldest->lastUse = ++m_uses;
    return oldest;
}

std::size_t RandomAccessFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t size)
{
    if (m_fd < 0) {
        m_failed = true;
        return 0;
    }
    unsigned char* out = static_cast<unsigned char*>(buffer);
    if (size >= BlockSize) {
        // Whole blocks gain nothing from the cache.
        return ReadDirect(offset, out, size);
    }
    std::size_t done = 0;
    while (done < size) {
        std::uint64_t position = offset + done;
        // Rounds down to a block boundary; e.g. offset 70000 maps to the block at 65536, at index
        // 4464 within it.
        Block* block = BlockAt(position - position % BlockSize);
        std::size_t inBlock = static_cast<std::size_t>(position - block->start);
        if (inBlock >= block->length) {
            break; // a short block ends the file (or its read failed)
        }
        // Copies no further than the block's end, so a read that crosses a boundary continues with
        // the next block on the following pass.
        std::size_t count = std::min(size - done, block->length - inBlock);
        std::memcpy(out + done, block->bytes.data() + inBlock, count);
        done += count;
    }
    return done;
}

} // namespace Platform
