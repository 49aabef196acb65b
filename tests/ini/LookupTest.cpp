// The store's lookups against a plain restatement of the linear rule: the
// first section at or after the cursor, wrapping round, by AnsiSameText; the
// cursor moves to a found section even when its key is missing; the first
// key line with the key. Random bases full of duplicate sections and keys,
// read in random order long enough for the store to go over to its indexes.

#include "TestFiles.h"
#include "Utcoolini.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

struct TModelSection {
    std::string Name;
    std::vector<std::string> Lines; // key lines, as stored
};

// The rule, written the slow way.
class TLinearModel {
public:
    TLinearModel(std::vector<TModelSection> sections, bool ignoreCase)
        : FSections(std::move(sections)), FIgnoreCase(ignoreCase) {}

    // The section found and the key line's position in it (-1 when missing).
    std::pair<std::int32_t, std::int32_t> FindKey(const std::string& section,
                                                  const std::string& key) {
        const auto count = static_cast<std::int32_t>(FSections.size());
        for (std::int32_t step = 0; step < count; ++step) {
            const std::int32_t i = (FCursor + step) % count;
            if (AnsiSameText(FSections[static_cast<std::size_t>(i)].Name, section)) {
                FCursor = i;
                return {i, IndexOf(FSections[static_cast<std::size_t>(i)], key)};
            }
        }
        return {-1, -1};
    }

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) {
        const auto [found, index] = FindKey(section, key);
        if (index < 0) {
            return defaultValue;
        }
        const std::string& line =
            FSections[static_cast<std::size_t>(found)].Lines[static_cast<std::size_t>(index)];
        return line.substr(line.find('=') + 1); // the generator writes plain values
    }

private:
    std::int32_t IndexOf(const TModelSection& section, const std::string& key) const {
        for (std::size_t i = 0; i < section.Lines.size(); ++i) {
            const std::string lineKey = section.Lines[i].substr(0, section.Lines[i].find('='));
            if (FIgnoreCase ? AnsiSameText(lineKey, key) : lineKey == key) {
                return static_cast<std::int32_t>(i);
            }
        }
        return -1;
    }

    std::vector<TModelSection> FSections;
    bool FIgnoreCase;
    std::int32_t FCursor = 0;
};

// Names that collide with and without regard to case, Cyrillic included
// (А а Ё ё in Windows-1251), and the empty name.
const std::vector<std::string> kNames = {"A",        "a",      "B",     "1",    "1.1",
                                         "1.10",     "",       "\xC0",  "\xE0", "\xA8\xB8",
                                         "\xB8\xA8", "Config", "CONFIG"};
const std::vector<std::string> kKeys = {"x",     "X", "y", "Count", "count",
                                        "COUNT", "1", "2", "",      "name"};

struct TRandomBase {
    std::string Text;
    std::vector<TModelSection> Sections;
};

TRandomBase MakeBase(std::mt19937& random) {
    const auto pick = [&](const std::vector<std::string>& pool) {
        return pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(random)];
    };
    const auto chance = [&](int percent) {
        return std::uniform_int_distribution<int>(0, 99)(random) < percent;
    };
    TRandomBase base;
    const char* lineEnd = chance(50) ? "\r\n" : "\n";
    if (chance(30)) {
        base.Text += "x=above the first header" + std::string(lineEnd);
    }
    const int sections = std::uniform_int_distribution<int>(1, 120)(random);
    int value = 0;
    for (int s = 0; s < sections; ++s) {
        TModelSection section{pick(kNames), {}};
        base.Text += (chance(20) ? "[ " : "[") + section.Name + (chance(20) ? " ]" : "]") + lineEnd;
        const int keys = chance(10) ? std::uniform_int_distribution<int>(16, 48)(random)
                                    : std::uniform_int_distribution<int>(0, 6)(random);
        for (int k = 0; k < keys; ++k) {
            if (chance(5)) {
                base.Text += std::string("no equals here") + lineEnd;
            }
            const std::string line = pick(kKeys) + "=v" + std::to_string(value++);
            base.Text += line + lineEnd;
            section.Lines.push_back(line);
        }
        base.Sections.push_back(std::move(section));
    }
    return base;
}

TEST(Lookups, IndexedLookupsAgreeWithTheLinearRule) {
    std::mt19937 random(20240611);
    const TTempDir dir;
    int sectionIndexes = 0;
    int keyIndexes = 0;
    for (int round = 0; round < 150; ++round) {
        const TRandomBase base = MakeBase(random);
        const std::string path = dir.Write("base.kvl", base.Text);
        for (const bool ignoreCase : {true, false}) {
            SCOPED_TRACE("round " + std::to_string(round) +
                         (ignoreCase ? ", ignoring case" : ", minding case"));
            TCoolIni ini = OpenStore(path, {.IgnoreCase = ignoreCase});
            ASSERT_EQ(ini.SectionCount(), static_cast<std::int32_t>(base.Sections.size()));
            TLinearModel model(base.Sections, ignoreCase);
            std::vector<std::string> names = kNames;
            names.push_back("missing");
            std::vector<std::string> keys = kKeys;
            keys.push_back("missing");
            for (int read = 0; read < 500; ++read) {
                const std::string& section =
                    names[std::uniform_int_distribution<std::size_t>(0, names.size() - 1)(random)];
                const std::string& key =
                    keys[std::uniform_int_distribution<std::size_t>(0, keys.size() - 1)(random)];
                if (read % 2 == 0) {
                    ASSERT_EQ(ini.ReadString(section, key, "<default>"),
                              model.ReadString(section, key, "<default>"))
                        << "read " << read << " of [" << section << "] " << key;
                } else {
                    const TCoolIni::TFoundKey found = ini.FindKey(section, key);
                    const auto [expectedSection, expectedIndex] = model.FindKey(section, key);
                    ASSERT_EQ(found.Section, expectedSection)
                        << "read " << read << " of [" << section << "] " << key;
                    ASSERT_EQ(found.Index, expectedIndex)
                        << "read " << read << " of [" << section << "] " << key;
                }
            }
            sectionIndexes += ini.SectionsIndexed() ? 1 : 0;
            keyIndexes += ini.KeyListsIndexed();
        }
    }
    // The comparison means something only if the indexes did the answering.
    EXPECT_GT(sectionIndexes, 100);
    EXPECT_GT(keyIndexes, 20);
}

TEST(Lookups, SameNameFarFromTheCursorStillFollowsTheCursor) {
    // Past the index, a name next to the cursor is taken only when no other
    // section bears it: here [b] stands right before the cursor's section and
    // again far after it, where the rule finds it.
    std::string text = "[a]\n[b]\nx=near\n[c]\n";
    for (int i = 0; i < 300; ++i) {
        text += "[filler" + std::to_string(i) + "]\n";
    }
    text += "[B]\nx=far\n";
    const TTempDir dir;
    TCoolIni ini = OpenStore(dir.Write("base.kvl", text));
    for (int i = 0; i < 10; ++i) { // misses that use up the scanning allowance
        EXPECT_EQ(ini.ReadString("missing", "x", "-"), "-");
    }
    ASSERT_TRUE(ini.SectionsIndexed());
    EXPECT_EQ(ini.ReadString("c", "x", "-"), "-");
    EXPECT_EQ(ini.ReadString("b", "x", "-"), "far");
    EXPECT_EQ(ini.ReadString("b", "x", "-"), "far");
    EXPECT_EQ(ini.ReadString("a", "x", "-"), "-");
    EXPECT_EQ(ini.ReadString("b", "x", "-"), "near");
}

} // namespace
