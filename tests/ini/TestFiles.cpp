/*
 * Gives tests a private temporary folder that is removed with its owner, exact-byte writing of
 * files into it and whole-file reading back; failing to create the folder, write a file or open
 * one for reading throws std::runtime_error.
 */
#include "TestFiles.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

TTempDir::TTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvirlan-ini-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so pattern becomes the created folder's path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary directory");
    }
    FPath = pattern;
}

TTempDir::~TTempDir() {
    // The error_code form keeps removal failures from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
}

std::string TTempDir::Write(const std::string& name, std::string_view bytes) const {
    const std::string path = (FPath / name).string();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing first flushes, so the check below also catches errors that show only at flush.
    file.close();
    if (!file) {
        throw std::runtime_error("cannot write " + path);
    }
    return path;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read " + path);
    }
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
