#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// A fresh temporary directory for one test, removed with everything in it.
class TTempDir {
public:
    // Made inside `parent`, the system's temporary folder unless told otherwise.
    explicit TTempDir(const std::filesystem::path& parent = std::filesystem::temp_directory_path());
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::filesystem::path& Path() const { return FPath; }
    // The path of a file of the directory.
    std::string File(const std::string& name) const { return (FPath / name).string(); }
    // Writes bytes, exactly, to a file of the directory; returns its path.
    std::string Write(const std::string& name, std::string_view bytes) const;

private:
    std::filesystem::path FPath;
};

// Writes bytes, exactly, replacing any previous content; throws when it cannot.
void WriteBytes(const std::string& path, std::string_view bytes);

// The whole content of a file, as bytes; throws when it cannot be read.
std::string ReadBytes(const std::string& path);
