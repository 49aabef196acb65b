#pragma once

#include "TestFiles.h"

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>

// The shape of a generated dictionary base: kinds × slots × alternatives.
struct TBaseShape {
    int Kinds;
    int Slots;
    int Alternatives;
};

// About 10 KB of base.
inline constexpr TBaseShape SmallBase{3, 5, 30};
// About 4.5 MB of base.
inline constexpr TBaseShape LargeBase{100, 10, 200};
// About 45 MB of base.
inline constexpr TBaseShape HugeBase{1000, 10, 200};

// A dictionary base of the given shape: [Config] Count=K; [k] name=, Count=S;
// [k.s] Count=N and the alternatives 1..N. Windows-1251 text, CR LF line
// ends, some alternatives in double quotes with blanks inside. The same shape
// and seed always give the same bytes.
std::string GenerateBase(const TBaseShape& shape, std::uint32_t seed = 1);

// GenerateBase's kinds in the second level, alternative for alternative the same texts:
// [Config] Level=2; kind k's Phrase= refers to the lists [@k-1] ... [@k-S] in turn, with
// nothing between, so that its phrases are as long as GenerateBase's. Its lists use what
// the second level adds: in each kind the first list sets a mark with every other
// alternative, the second forbids it on every fourth, the third weighs every third
// alternative 2 and the fourth gives two forms (the same text in both).
std::string GenerateSecondLevelBase(const TBaseShape& shape, std::uint32_t seed = 1);

// The order in which a generated base lists its numbered sections.
enum class TSectionOrder { Ascending, Descending };

// A catalogue of kinds and nothing else: [Config] Count=K, then [k] name= for
// every kind, in the given order. Descending is the order that makes every
// catalogue read wrap round a linear section search.
std::string GenerateKindsBase(int kinds, TSectionOrder order);

// One kind of many slots: [Config] Count=1, [1] Count=S, then [1.s] with
// Count=2 and two alternatives for every slot, in the given order.
std::string GenerateSlotsBase(int slots, TSectionOrder order);

// One kind of one slot whose count lies far above its key lines: [Config] Count=1, [1]
// Count=1, then [1.1] with Count=count over `lines` key lines "=" (LF line ends), which
// name no alternative. A press draws from count alternatives, every one of them the
// empty text.
std::string GenerateSparseSlotBase(int lines, std::int32_t count);

// GenerateBase with one CR placed alone (not before a LF) in the middle of an
// alternative near the middle of the file: the base reads the same but for
// that alternative, which loses nothing but the CR.
std::string GenerateBaseWithLoneCr(const TBaseShape& shape, std::uint32_t seed = 1);

// Writes GenerateBase(shape, seed) to path; throws std::runtime_error when it cannot.
void WriteBase(const std::string& path, const TBaseShape& shape, std::uint32_t seed = 1);

// The floor every loader is measured against: reads the file in 64 KiB blocks
// and counts its lines with memchr. -1 when the file cannot be opened.
std::int64_t ReadAndCountLines(const std::string& path);

// A base written into a temporary folder of its own, removed with this object; throws
// std::runtime_error when it cannot be written.
class TBaseFile {
public:
    TBaseFile(const std::string& name, std::string_view text);

    const std::string& Path() const { return FPath; }
    std::uintmax_t Size() const { return FSize; }

private:
    TTempDir FDirectory;
    std::string FPath;
    std::uintmax_t FSize = 0;
};

// Bases of several sizes, make(size) written for each into one temporary folder, removed
// with this object; throws std::runtime_error when one cannot be written.
class TSizedBases {
public:
    TSizedBases(std::span<const int> sizes, const std::string& stem,
                const std::function<std::string(int)>& make);

    const std::string& Path(int size) const { return FPaths.at(size); }

private:
    TTempDir FDirectory;
    std::map<int, std::string> FPaths;
};
