/*
 * Implements the file, folder and encoding helpers that TestSupport.h declares, using
 * std::filesystem, binary streams and iconv. Filesystem calls take error codes instead of
 * throwing, so failures surface only as an empty result, a false return or a gtest failure.
 */
#include "support/TestSupport.h"

#include <filesystem>
#include <iconv.h>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace TestSupport {

ScopedTempDir::ScopedTempDir()
{
    std::random_device random;
    // Up to 100 random names are tried; a name already taken makes create_directory return false
    // and the next one is tried. If every attempt fails, m_path stays empty and the destructor
    // removes nothing.
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = fs::temp_directory_path() /
                             ("quillery-test-" + std::to_string(random()) + std::to_string(attempt));
        std::error_code error;
        if (fs::create_directory(candidate, error)) {
            m_path = wxString::FromUTF8(candidate.string());
            return;
        }
    }
    ADD_FAILURE() << "could not create a temporary folder";
}

ScopedTempDir::~ScopedTempDir()
{
    if (!m_path.empty()) {
        std::error_code error;
        // The error code keeps a failed removal from throwing out of the destructor.
        fs::remove_all(fs::path(m_path.utf8_string()), error);
    }
}

void WriteBytes(const wxString& path, const std::string& bytes)
{
    fs::path target(path.utf8_string());
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    // A folder that could not be created shows up here as a failed open; ASSERT_TRUE then returns
    // before writing.
    ASSERT_TRUE(out.good()) << "cannot write " << target;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const wxString& path)
{
    std::ifstream in(fs::path(path.utf8_string()), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool PathExists(const wxString& path)
{
    std::error_code error;
    // symlink_status counts a dangling link as existing; any other error counts as missing.
    return fs::symlink_status(fs::path(path.utf8_string()), error).type() != fs::file_type::not_found &&
           !error;
}

wxString SharedPath(const wxString& relative)
{
    return wxString::FromUTF8(QUILLERY_SHARED_DIR) + "/" + relative;
}

bool Reencode(const std::string& bytes, const char* from, const char* to, std::string& converted)
{
    iconv_t conversion = iconv_open(to, from);
    if (conversion == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    // No encoding read here takes more than four bytes for one byte of another.
    std::string out(bytes.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* at = &out[0];
    size_t outLeft = out.size();
    // iconv fails on a bad or truncated sequence, or when the buffer runs out.
    const bool done = iconv(conversion, &in, &inLeft, &at, &outLeft) != static_cast<size_t>(-1);
    iconv_close(conversion);
    if (!done) {
        return false;
    }
    // Keeps only what was written: 3 input bytes give a 28-byte buffer, and 20 bytes left over
    // means 8 were written.
    out.resize(out.size() - outLeft);
    converted.swap(out);
    return true;
}

} // namespace TestSupport

void PrintTo(const wxString& text, std::ostream* out)
{
    *out << '"' << text.utf8_string() << '"';
}
