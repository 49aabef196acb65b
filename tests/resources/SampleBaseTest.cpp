// Checks of the shipped base, the program's whole content: the figures it promises, a layout
// that the store reads exactly as written, and alternatives that join into clean phrases in
// every combination. The texts are checked as the program gets them, through TCoolIni.

#include "Utcoolini.h"

#include <QChar>
#include <QFile>
#include <QString>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

const QString kBasePath = QStringLiteral(KVIRLAN_TEST_DATA "/../resources/base.kvl");

constexpr int kMinKinds = 24;
constexpr int kMinAlternatives = 3000;
// Fewer distinct phrases than this and a user pressing the button meets repeats soon.
constexpr double kMinPhrases = 100000;
// Longer names are cut off in the kind list.
constexpr int kMaxNameLength = 28;

// Marks that close a phrase; exactly one stands at its end.
const QString kFinalMarks = QStringLiteral(".!?…");
// Marks written straight after a word, with no blank before them.
const QString kTightMarks = QStringLiteral(",;:.!?…");

QByteArray ReadBase() {
    QFile file(kBasePath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString Text(const std::string& bytes) {
    return QString::fromUtf8(bytes);
}

struct TKind {
    std::string Name;
    std::vector<std::vector<std::string>> Slots;
};

// Every kind as the program reads it: names, slot counts and alternatives through the store.
std::vector<TKind> ReadKinds() {
    TCoolIni ini = OpenStore(kBasePath.toStdString());
    std::vector<TKind> kinds;
    const int kindCount = ini.ReadInteger("Config", "Count", 0);
    for (int k = 1; k <= kindCount; ++k) {
        const std::string kind = std::to_string(k);
        TKind entry{ini.ReadString(kind, "name", "Без названия"), {}};
        const int slotCount = ini.ReadInteger(kind, "Count", 0);
        for (int s = 1; s <= slotCount; ++s) {
            const std::string slot = kind + "." + std::to_string(s);
            std::vector<std::string> alternatives;
            const int count = ini.ReadInteger(slot, "Count", 0);
            for (int i = 1; i <= count; ++i) {
                alternatives.push_back(ini.ReadString(slot, std::to_string(i), ""));
            }
            entry.Slots.push_back(std::move(alternatives));
        }
        kinds.push_back(std::move(entry));
    }
    return kinds;
}

// The file's sections with their key lines, split by the store's own rules, so that what
// the store would silently drop, or find twice, shows up here.
struct TRawSection {
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Keys;
};

struct TRawBase {
    std::vector<TRawSection> Sections;
    std::vector<std::string> DroppedLines;
};

std::string TrimControls(const std::string& text) {
    const auto isControl = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    const auto first = std::find_if_not(text.begin(), text.end(), isControl);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), isControl).base();
    return first < last ? std::string(first, last) : std::string();
}

TRawBase SplitBase(const QByteArray& bytes) {
    TRawBase base;
    for (const QByteArray& rawLine : bytes.split('\n')) {
        const std::string line = TrimControls(rawLine.toStdString());
        if (line.empty()) {
            continue;
        }
        if (line.size() > 1 && line.front() == '[' && line.back() == ']') {
            base.Sections.push_back({TrimControls(line.substr(1, line.size() - 2)), {}});
        } else if (const auto eq = line.find('=');
                   eq != std::string::npos && !base.Sections.empty()) {
            base.Sections.back().Keys.emplace_back(line.substr(0, eq), line.substr(eq + 1));
        } else {
            base.DroppedLines.push_back(line);
        }
    }
    return base;
}

// Section names match without regard to case; the base's names are ASCII.
std::string Folded(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

// A number as the program writes the ones it asks for: decimal digits, no sign, no leading 0.
bool IsPlainNumber(const std::string& text) {
    return !text.empty() && text.front() != '0' &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

TEST(SampleBase, IsUtf8WithCrLfAndNoByteOrderMark) {
    const QByteArray bytes = ReadBase();
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    EXPECT_EQ(bytes.count('\r'), bytes.count("\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    EXPECT_FALSE(utf8.hasError());
}

// The store forgives a lot: a duplicate is shadowed, a gap reads as an empty text, a stray
// line or a key written "Count =" is never found. None of that may hide in the shipped base.
TEST(SampleBase, LayoutHoldsExactlyWhatTheSchemaAsksFor) {
    const TRawBase base = SplitBase(ReadBase());
    EXPECT_TRUE(base.DroppedLines.empty()) << "first dropped line: " << base.DroppedLines.front();

    std::map<std::string, const TRawSection*> sections;
    for (const TRawSection& section : base.Sections) {
        EXPECT_TRUE(sections.emplace(Folded(section.Name), &section).second)
            << "section twice: " << section.Name;
    }
    std::set<std::string> expected;
    // The keys of a section must be exactly `keys`; the value of `countKey` is returned.
    const auto expectKeys = [&](const std::string& name, std::set<std::string> keys,
                                const std::string& countKey) -> int {
        expected.insert(Folded(name));
        const auto found = sections.find(Folded(name));
        if (found == sections.end()) {
            ADD_FAILURE() << "section missing: " << name;
            return 0;
        }
        std::string count;
        for (const auto& [key, value] : found->second->Keys) {
            EXPECT_EQ(keys.erase(key), 1u)
                << "[" << name << "] unexpected or doubled key '" << key << "'";
            if (key == countKey) {
                count = value;
            }
        }
        EXPECT_TRUE(keys.empty()) << "[" << name << "] misses " << keys.size() << " keys, e.g. "
                                  << (keys.empty() ? "" : *keys.begin());
        EXPECT_TRUE(IsPlainNumber(count)) << "[" << name << "] " << countKey << "=" << count;
        return IsPlainNumber(count) ? std::stoi(count) : 0;
    };

    const int kinds = expectKeys("Config", {"Count"}, "Count");
    for (int k = 1; k <= kinds; ++k) {
        const std::string kind = std::to_string(k);
        const int slotCount = expectKeys(kind, {"name", "Count"}, "Count");
        for (int s = 1; s <= slotCount; ++s) {
            const std::string slot = kind + "." + std::to_string(s);
            const auto found = sections.find(slot);
            const int listed = found == sections.end() ? 0 : int(found->second->Keys.size()) - 1;
            std::set<std::string> keys = {"Count"};
            for (int i = 1; i <= listed; ++i) {
                keys.insert(std::to_string(i));
            }
            EXPECT_EQ(expectKeys(slot, keys, "Count"), listed) << "[" << slot << "] Count";
        }
    }
    for (const auto& [name, section] : sections) {
        EXPECT_TRUE(expected.count(name)) << "section no count reaches: " << section->Name;
    }
}

TEST(SampleBase, MeetsItsFiguresWithNamesThatFit) {
    const std::vector<TKind> kinds = ReadKinds();
    EXPECT_GE(int(kinds.size()), kMinKinds);
    int alternatives = 0;
    std::set<std::string> names;
    for (const TKind& kind : kinds) {
        const QString name = Text(kind.Name);
        EXPECT_FALSE(name.trimmed().isEmpty());
        EXPECT_NE(kind.Name, "Без названия");
        EXPECT_LE(int(name.toUcs4().size()), kMaxNameLength) << kind.Name;
        EXPECT_TRUE(names.insert(kind.Name).second) << "two kinds named " << kind.Name;
        EXPECT_GE(kind.Slots.size(), 2u) << kind.Name;

        double phrases = 1;
        for (const std::vector<std::string>& slot : kind.Slots) {
            alternatives += int(slot.size());
            phrases *= double(std::set<std::string>(slot.begin(), slot.end()).size());
        }
        EXPECT_GE(phrases, kMinPhrases) << kind.Name << " makes too few distinct phrases";
    }
    EXPECT_GE(alternatives, kMinAlternatives);
}

// Joined with nothing in between, any alternative of a slot meets any of the next one, so
// checking each slot boundary covers every combination without making them.
TEST(SampleBase, EveryCombinationJoinsIntoOneCleanPhrase) {
    for (const TKind& kind : ReadKinds()) {
        ASSERT_FALSE(kind.Slots.empty()) << kind.Name;
        for (size_t s = 0; s < kind.Slots.size(); ++s) {
            const std::string where = kind.Name + ", slot " + std::to_string(s + 1) + ": ";
            for (const std::string& alternative : kind.Slots[s]) {
                const QString text = Text(alternative);
                ASSERT_FALSE(text.isEmpty()) << where << "an empty alternative";
                EXPECT_FALSE(text.contains(QStringLiteral("  "))) << where << alternative;
                for (qsizetype i = 0; i < text.size(); ++i) {
                    EXPECT_TRUE(text[i] == u' ' || !text[i].isSpace()) << where << alternative;
                    EXPECT_FALSE(i > 0 && text[i - 1] == u' ' && kTightMarks.contains(text[i]))
                        << where << "a blank before a mark in " << alternative;
                }
                if (s == 0) {
                    EXPECT_TRUE(text.front().isUpper()) << where << "no capital in " << alternative;
                }
                if (s + 1 == kind.Slots.size()) {
                    const bool oneMark =
                        kFinalMarks.contains(text.back()) &&
                        (text.size() == 1 || !kFinalMarks.contains(text.at(text.size() - 2)));
                    EXPECT_TRUE(oneMark) << where << "no single final mark in " << alternative;
                }
            }
            if (s + 1 == kind.Slots.size()) {
                continue;
            }
            std::map<QChar, std::string> lastChars;
            std::map<QChar, std::string> firstChars;
            for (const std::string& alternative : kind.Slots[s]) {
                lastChars.emplace(Text(alternative).back(), alternative);
            }
            for (const std::string& alternative : kind.Slots[s + 1]) {
                firstChars.emplace(Text(alternative).front(), alternative);
            }
            for (const auto& [last, left] : lastChars) {
                for (const auto& [first, right] : firstChars) {
                    const std::string joint = "'" + left + "' + '" + right + "'";
                    const bool tight = kTightMarks.contains(first);
                    if (last == u' ') {
                        EXPECT_FALSE(first == u' ') << where << "a doubled blank: " << joint;
                        EXPECT_FALSE(tight) << where << "a blank before a mark: " << joint;
                    } else if (first != u' ') {
                        EXPECT_TRUE(tight && last.isLetterOrNumber())
                            << where << "words run together: " << joint;
                    }
                }
            }
        }
    }
}
