/*
 * Builds dictionary bases as byte strings for the benchmarks and puts them on disk. GenerateBase
 * and GenerateSecondLevelBase convert the fixed word list to Windows-1251 on each call and draw
 * their alternatives from a seeded xorshift generator, so the same shape and seed give the same
 * bytes. The kind, slot and sparse-slot generators use no randomness. GenerateBaseWithLoneCr edits
 * GenerateBase's output, and TBaseFile, TSizedBases and WriteBase write generated text to files.
 * ReadAndCountLines is the plain reader the loaders are measured against.
 */
#include "BaseGenerator.h"

#include "TestFiles.h"

#include <array>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <unistd.h>

namespace {

// Windows-1251 bytes of a UTF-8 text made of ASCII and the basic Cyrillic
// letters (А-я, Ё, ё), which is all the generator's word list uses.
std::string ToCp1251(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // ASCII bytes pass through unchanged; anything else must be a two-byte UTF-8 sequence,
        // since every accepted letter lies below U+0800.
        if (lead < 0x80) {
            out.push_back(static_cast<char>(lead));
            continue;
        }
        // A lead byte at the very end, or one not of the 110xxxxx form (the start of a longer
        // sequence or a stray trail byte), is rejected rather than misread.
        if (i + 1 >= utf8.size() || (lead & 0xE0) != 0xC0) {
            throw std::invalid_argument("ToCp1251: unsupported text");
        }
        const auto trail = static_cast<unsigned char>(utf8[++i]);
        // Joins the lead's five payload bits with the trail's six: lead 0xD0 and trail 0x90 give
        // (0x10 << 6) | 0x10 = 0x410.
        const unsigned code = ((lead & 0x1Fu) << 6) | (trail & 0x3Fu);
        // А..я form one unbroken run in both encodings, so an offset maps them: 0x410 becomes 0xC0
        // and 0x44F becomes 0xFF. Ё and ё lie outside that run and take their own bytes.
        if (code >= 0x410 && code <= 0x44F) {
            out.push_back(static_cast<char>(code - 0x410 + 0xC0));
        } else if (code == 0x401) {
            out.push_back(static_cast<char>(0xA8));
        } else if (code == 0x451) {
            out.push_back(static_cast<char>(0xB8));
        } else {
            throw std::invalid_argument("ToCp1251: unsupported letter");
        }
    }
    return out;
}

// The words with Ё and ё exercise the conversion's two single-letter cases.
constexpr std::array<std::string_view, 24> Words{
    "ёжик",    "Бармалей", "тюфяк",   "пень",    "лопух",   "балбес",     "чудо",     "морской",
    "лысый",   "вредный",  "пыльный", "дубовый", "Ёлкин",   "хвост",      "мешок",    "сапог",
    "ушастый", "кривой",   "болтун",  "растяпа", "увалень", "простофиля", "недотёпа", "гусь"};

// A small xorshift generator: the bases must be the same on every platform.
class TRandom {
public:
    // A zero state would stay zero under the shifts and xors forever, so seed 0 is taken as 1.
    explicit TRandom(std::uint32_t seed) : FState(seed != 0 ? seed : 1) {}
    std::uint32_t Next(std::uint32_t bound) {
        FState ^= FState << 13;
        FState ^= FState >> 17;
        FState ^= FState << 5;
        // The result lies in [0, bound), and bound must be above zero. Each call advances the
        // state once, so the order of the draws fixes every later value.
        return FState % bound;
    }

private:
    std::uint32_t FState;
};

// Every generated line ends in CR LF, the last one included.
void AppendLine(std::string& out, std::string_view line) {
    out.append(line);
    out.append("\r\n");
}

} // namespace

std::string GenerateBase(const TBaseShape& shape, std::uint32_t seed) {
    // The conversion runs before any output is built, so an unsupported letter throws before
    // anything is written.
    std::array<std::string, Words.size()> words;
    for (std::size_t i = 0; i < Words.size(); ++i) {
        words[i] = ToCp1251(Words[i]);
    }
    const std::string kindName = ToCp1251("Ругательство номер ");
    TRandom random(seed);
    std::string out;
    AppendLine(out, "[Config]");
    AppendLine(out, "Count=" + std::to_string(shape.Kinds));
    // Kinds are written in ascending order, and each kind's [k] section comes directly before its
    // own [k.s] sections.
    for (int k = 1; k <= shape.Kinds; ++k) {
        const std::string kind = std::to_string(k);
        AppendLine(out, "[" + kind + "]");
        AppendLine(out, "name=" + kindName + kind);
        AppendLine(out, "Count=" + std::to_string(shape.Slots));
        for (int s = 1; s <= shape.Slots; ++s) {
            AppendLine(out, "[" + kind + "." + std::to_string(s) + "]");
            AppendLine(out, "Count=" + std::to_string(shape.Alternatives));
            for (int a = 1; a <= shape.Alternatives; ++a) {
                // Each alternative takes four or five draws: two words, a coin for a third word,
                // possibly that third word, and the quoting draw. GenerateSecondLevelBase repeats
                // this order to get the same texts.
                std::string text = words[random.Next(words.size())];
                text += ' ' + words[random.Next(words.size())];
                if (random.Next(2) == 0) {
                    text += ' ' + words[random.Next(words.size())];
                }
                // Every fifth alternative keeps blanks at its ends through quotes.
                const std::string value = random.Next(5) == 0 ? "\" " + text + " \"" : text;
                // With shape {3, 5, 30} this writes 3 * 5 * 30 = 450 alternative lines under 15
                // slot sections.
                AppendLine(out, std::to_string(a) + "=" + value);
            }
        }
    }
    return out;
}

std::string GenerateSecondLevelBase(const TBaseShape& shape, std::uint32_t seed) {
    std::array<std::string, Words.size()> words;
    for (std::size_t i = 0; i < Words.size(); ++i) {
        words[i] = ToCp1251(Words[i]);
    }
    const std::string kindName = ToCp1251("Ругательство номер ");
    TRandom random(seed);
    std::string out;
    AppendLine(out, "[Config]");
    AppendLine(out, "Count=" + std::to_string(shape.Kinds));
    // Level=2 follows Count in [Config]. The kinds here carry no Count line; their lists are named
    // by the Phrase line instead.
    AppendLine(out, "Level=2");
    for (int k = 1; k <= shape.Kinds; ++k) {
        const std::string kind = std::to_string(k);
        AppendLine(out, "[" + kind + "]");
        AppendLine(out, "name=" + kindName + kind);
        std::string phrase = "Phrase=";
        // For kind 2 with three slots this builds Phrase={2-1}{2-2}{2-3}, each reference naming a
        // list section [@2-s] written below.
        for (int s = 1; s <= shape.Slots; ++s) {
            phrase += "{" + kind + "-" + std::to_string(s) + "}";
        }
        AppendLine(out, phrase);
        for (int s = 1; s <= shape.Slots; ++s) {
            AppendLine(out, "[@" + kind + "-" + std::to_string(s) + "]");
            // Only the fourth list gets a Forms line, and only when the shape has at least four
            // slots.
            if (s == 4) {
                AppendLine(out, "Forms=a b");
            }
            for (int a = 1; a <= shape.Alternatives; ++a) {
                // The same draws of the generator as GenerateBase's, in the same order.
                std::string text = words[random.Next(words.size())];
                text += ' ' + words[random.Next(words.size())];
                if (random.Next(2) == 0) {
                    text += ' ' + words[random.Next(words.size())];
                }
                std::string value = random.Next(5) == 0 ? "\" " + text + " \"" : text;
                // Every key is "*", with a suffix chosen by list and alternative number: list 1
                // adds " +m" for even a, list 2 adds " !m" when a is a multiple of 4, and list 3
                // adds " 2" when a is a multiple of 3.
                std::string key = "*";
                if (s == 1 && a % 2 == 0) {
                    key += " +m";
                } else if (s == 2 && a % 4 == 0) {
                    key += " !m";
                } else if (s == 3 && a % 3 == 0) {
                    key += " 2";
                } else if (s == 4) {
                    // In the fourth list the value is rebuilt from the bare text, so any quotes
                    // drawn above are dropped there. The quoting draw is still taken, which keeps
                    // the sequence aligned with GenerateBase.
                    value = text + " | " + text;
                }
                // Key and value are separated by " = " with blanks, unlike GenerateBase's "N="
                // lines.
                AppendLine(out, key + " = " + value);
            }
        }
    }
    return out;
}

std::string GenerateKindsBase(int kinds, TSectionOrder order) {
    std::string out;
    AppendLine(out, "[Config]");
    AppendLine(out, "Count=" + std::to_string(kinds));
    for (int i = 1; i <= kinds; ++i) {
        // Descending writes the section numbers from kinds down to 1: kinds = 3 gives [3], [2],
        // [1].
        const std::string kind =
            std::to_string(order == TSectionOrder::Ascending ? i : kinds + 1 - i);
        AppendLine(out, "[" + kind + "]");
        AppendLine(out, "name=Kind " + kind);
    }
    return out;
}

std::string GenerateSlotsBase(int slots, TSectionOrder order) {
    std::string out;
    AppendLine(out, "[Config]");
    AppendLine(out, "Count=1");
    AppendLine(out, "[1]");
    AppendLine(out, "name=Many slots");
    AppendLine(out, "Count=" + std::to_string(slots));
    for (int i = 1; i <= slots; ++i) {
        // Each slot gets the same two alternatives, a and b; only the order of the sections
        // varies.
        const std::string slot =
            std::to_string(order == TSectionOrder::Ascending ? i : slots + 1 - i);
        AppendLine(out, "[1." + slot + "]");
        AppendLine(out, "Count=2");
        AppendLine(out, "1=a");
        AppendLine(out, "2=b");
    }
    return out;
}

std::string GenerateSparseSlotBase(int lines, std::int32_t count) {
    std::string out;
    AppendLine(out, "[Config]");
    AppendLine(out, "Count=1");
    AppendLine(out, "[1]");
    AppendLine(out, "name=Sparse");
    AppendLine(out, "Count=1");
    AppendLine(out, "[1.1]");
    AppendLine(out, "Count=" + std::to_string(count));
    // Each "=\n" line is two bytes long. These lines end in LF alone, unlike the CR LF header
    // lines above them.
    out.reserve(out.size() + 2 * static_cast<std::size_t>(lines));
    for (int i = 0; i < lines; ++i) {
        out += "=\n";
    }
    return out;
}

std::string GenerateBaseWithLoneCr(const TBaseShape& shape, std::uint32_t seed) {
    std::string out = GenerateBase(shape, seed);
    // The first alternative after the middle: its text starts after "N=".
    const std::size_t line = out.find("\r\n1=", out.size() / 2);
    // A base with no "1=" line after its middle byte cannot be edited this way.
    if (line == std::string::npos) {
        throw std::logic_error("GenerateBaseWithLoneCr: no alternative past the middle");
    }
    // line + 5 skips the four bytes "\r\n1=" and the value's first byte, so the CR lands after
    // that byte and never before a LF. A quoted value gets it right after its opening quote.
    out.insert(line + 5, 1, '\r');
    return out;
}

// FDirectory is declared before FPath and FSize, so the folder exists when Write runs. FSize is
// then read from the file just written.
TBaseFile::TBaseFile(const std::string& name, std::string_view text)
    : FPath(FDirectory.Write(name, text)), FSize(std::filesystem::file_size(FPath)) {
}

TSizedBases::TSizedBases(std::span<const int> sizes, const std::string& stem,
                         const std::function<std::string(int)>& make) {
    for (const int size : sizes) {
        // The file name is stem plus size: stem "findings" and size 1000000 give
        // findings1000000.kvl. A repeated size writes the same file again and keeps a single map
        // entry.
        FPaths[size] = FDirectory.Write(stem + std::to_string(size) + ".kvl", make(size));
    }
}

void WriteBase(const std::string& path, const TBaseShape& shape, std::uint32_t seed) {
    WriteBytes(path, GenerateBase(shape, seed));
}

std::int64_t ReadAndCountLines(const std::string& path) {
    // The buffer is static, allocated once for the program rather than on each call's stack.
    static std::array<char, 64 * 1024> block;
    // O_CLOEXEC keeps the descriptor from passing to programs this process executes.
    const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0) {
        return -1;
    }
    std::int64_t lines = 0;
    for (;;) {
        const ssize_t count = ::read(handle, block.data(), block.size());
        // A read error ends the loop just as end of file does, and the lines counted so far are
        // returned.
        if (count <= 0) {
            break;
        }
        const char* at = block.data();
        const char* end = at + count;
        // Only LF bytes are counted, so CR LF lines count once each and a last line without a LF
        // is not counted.
        while (const void* lf = std::memchr(at, '\n', static_cast<std::size_t>(end - at))) {
            ++lines;
            at = static_cast<const char*>(lf) + 1;
        }
    }
    ::close(handle);
    return lines;
}
