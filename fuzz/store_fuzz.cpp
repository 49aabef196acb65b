// Feeds arbitrary bytes to the INI store as a file and reads back every
// section and key that the bytes seem to name, plus some that are absent, each
// compared with what a reader written from the syntax's rules alone reads
// (tests/support/StoreOracle.h), read for read.
#include "FuzzSupport.h"
#include "StoreOracle.h"
#include "Utcoolini.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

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
    static const std::string file = ScratchDir().File("store.ini");
    // Throws when it cannot: a run that cannot stage its input would test nothing.
    WriteBytes(file, text);
    std::vector<TLookup> lookups = CollectLookups(text);
    for (const char* absent : {"", "Config", "Count", "1", "1.1", "absent"}) {
        lookups.push_back({absent, "Count"});
        lookups.push_back({"1", absent});
    }

    for (const bool ignoreCase : {true, false}) {
        TCoolIni store = OpenStore(file, {.IgnoreCase = ignoreCase});
        TStoreOracle oracle(text, ignoreCase);
        Require(static_cast<std::size_t>(store.SectionCount()) == oracle.SectionCount());
        Require(store.TextIsUtf8() == oracle.Utf8());
        for (const TLookup& lookup : lookups) {
            Require(store.ReadString(lookup.Section, lookup.Key, "default") ==
                    oracle.ReadString(lookup.Section, lookup.Key, "default"));
            Require(store.ReadInteger(lookup.Section, lookup.Key, -1) ==
                    oracle.ReadInteger(lookup.Section, lookup.Key, -1));
        }
    }
    return 0;
}
