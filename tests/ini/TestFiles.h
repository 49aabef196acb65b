#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// A fresh temporary directory for one test, removed with everything in it.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::filesystem::path& Path() const { return FPath; }
    // Writes bytes, exactly, to a file of the directory; returns its path.
    std::string Write(const std::string& name, std::string_view bytes) const;

private:
    std::filesystem::path FPath;
};

// The whole content of a file, as bytes.
std::string ReadBytes(const std::string& path);
