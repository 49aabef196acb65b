/*
 * Creates and removes per-test temporary directories with mkdtemp, and reads or writes whole files
 * in binary mode, throwing std::runtime_error when it cannot.
 */
#include "TestFiles.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

TTempDir::TTempDir(const std::filesystem::path& parent) {
    // mkdtemp replaces the trailing XXXXXX in place, so afterwards the buffer holds the created
    // path.
    std::string pattern = (parent / "kvirlan-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary directory");
    }
    FPath = pattern;
}

TTempDir::~TTempDir() {
    // A test may leave a directory without write bits; root removes it anyway.
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(FPath, ignored);
}

std::string TTempDir::Write(const std::string& name, std::string_view bytes) const {
    const std::string path = File(name);
    WriteBytes(path, bytes);
    return path;
}

void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    // Checking after close also catches a failure during the final flush.
    if (!file) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read " + path);
    }
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
