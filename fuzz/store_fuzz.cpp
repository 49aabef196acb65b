// Feeds arbitrary bytes to the INI store as a file and reads back every
// section and key that the bytes seem to name, plus some that are absent.
#include "Utcoolini.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

// The file the store reads; one per process, removed when the process ends.
const std::string& ScratchFile() {
    static const std::string path = [] {
        std::string name = "/dev/shm/kvirlan-store-fuzz-" + std::to_string(::getpid()) + ".ini";
        std::atexit([] { std::remove(ScratchFile().c_str()); });
        return name;
    }();
    return path;
}

struct TLookup {
    std::string Section;
    std::string Key;
};

// The lookups the input seems to offer: each line with an "=" under the
// bracketed name before it. Loose on purpose (no trimming, any brackets), so
// that near-misses are read too.
std::vector<TLookup> CollectLookups(std::string_view text) {
    std::vector<TLookup> lookups;
    std::string section;
    while (!text.empty() && lookups.size() < 48) {
        const auto end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const auto open = line.find('[');
        const auto close = line.rfind(']');
        if (open != std::string_view::npos && close != std::string_view::npos && open < close) {
            section = std::string(line.substr(open + 1, close - open - 1));
        }
        const auto equals = line.find('=');
        if (equals != std::string_view::npos) {
            lookups.push_back({section, std::string(line.substr(0, equals))});
        }
    }
    return lookups;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // A run that cannot write its input would test nothing: stop loudly.
    FILE* out = std::fopen(ScratchFile().c_str(), "wb");
    if (out == nullptr || std::fwrite(data, 1, size, out) != size || std::fclose(out) != 0) {
        __builtin_trap();
    }
    std::vector<TLookup> lookups = CollectLookups(text);
    for (const char* absent : {"", "Config", "Count", "1", "1.1", "absent"}) {
        lookups.push_back({absent, "Count"});
        lookups.push_back({"1", absent});
    }

    for (const bool ignoreCase : {true, false}) {
        TCoolIni store(ScratchFile(), true, false, ignoreCase);
        std::size_t total = 0;
        for (const TLookup& lookup : lookups) {
            total += store.ReadString(lookup.Section, lookup.Key, "default").size();
            total +=
                static_cast<std::size_t>(store.ReadInteger(lookup.Section, lookup.Key, -1) & 1);
        }
        if (total == static_cast<std::size_t>(-1)) {
            __builtin_trap();
        }
    }
    return 0;
}
