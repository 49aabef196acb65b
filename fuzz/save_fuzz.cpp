// Feeds arbitrary bytes to the saving of the phrase list: each line of the input is an
// entry. The file must hold exactly every entry followed by CR LF, with nothing left
// beside it, whether it is created or replaces the one the previous run saved.
#include "FuzzSupport.h"
#include "uPhraseFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The entries: the input cut at each line feed. A last line without one counts only
// when it is not empty, so "" is no entry and "\n" is one empty entry.
std::vector<std::string> Entries(std::string_view text) {
    std::vector<std::string> entries;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        entries.emplace_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return entries;
}

bool OnlyFileInItsFolder(const std::filesystem::path& file) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        if (entry.path() != file) {
            return false;
        }
        ++count;
    }
    return count == 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string target = ScratchDir().File("Narabotannoe.txt");
    const std::vector<std::string> entries =
        Entries(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string expected;
    for (const std::string& entry : entries) {
        expected += entry + "\r\n";
    }
    // Odd sizes replace the previous run's file, even sizes create a new one.
    if (size % 2 == 0) {
        std::filesystem::remove(target);
    }
    SavePhraseFile(target, entries);
    Require(ReadBytes(target) == expected);
    Require(OnlyFileInItsFolder(target));
    return 0;
}
