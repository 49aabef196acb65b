#include "uCli.h"

#include "Ufileutils.h"
#include "Version.h"
#include "uBaseCheck.h"
#include "uCodePage.h"
#include "uFindingText.h"
#include "uGrammarLimits.h"
#include "uKindRule.h"
#include "uPhraseCount.h"
#include "uPhrases.h"
#include "uRandom.h"
#include "uSeenPhrases.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <unistd.h>

namespace {

constexpr char kProgram[] = "kvirlan-cli";

constexpr char kHelp[] = R"(Usage: kvirlan-cli COMMAND [OPTIONS] [FILE]
Tools for the dictionary base of Kvirlan, over the same reading rules as the window.

Commands:
  kinds   one line a kind: number, name, slots, different phrases (tab-separated)
  make    make phrases, one a line
  check   report the base's mistakes as FILE:LINE: error|warning: ... [code]
  stats   count each kind's different phrases, and the presses before a repeat

Options:
  --base FILE   the base to read (FILE alone does the same); by default the one the
                window would use: beside the program, then in the user's and the
                system's data folders
  --kind K      make: the kind, by number or by name, case-blind (default 1)
  --count N     make: how many phrases (default 1)
  --seed S      make: seed the random source with S, 0 to 4294967295, as the window
                seeds it with the clock; without it the clock does, and "seed: S"
                goes to standard error so that the run can be replayed
  --unique      make: no phrase twice
  --raw         make: the phrases' own bytes, each ended by CR LF, as the window
                saves them; otherwise UTF-8 with LF
  --json        check, stats: JSON on standard output
  -h, --help    print this text
  -v, --version print the version

Exit status: 0 done; 1 check found warnings only; 2 bad usage, or check found errors;
3 make --unique ran out of different phrases; 4 no base, or it cannot be read;
5 the output could not be written.
)";

enum class TCommand : std::uint8_t { None, Kinds, Make, Check, Stats };

// Which options a command takes.
enum TOption : unsigned {
    kBaseOption = 1u << 0,
    kKindOption = 1u << 1,
    kCountOption = 1u << 2,
    kSeedOption = 1u << 3,
    kUniqueOption = 1u << 4,
    kRawOption = 1u << 5,
    kJsonOption = 1u << 6,
};

struct TCommandInfo {
    const char* Name;
    TCommand Command;
    unsigned Options;
};

constexpr TCommandInfo kCommands[] = {
    {"kinds", TCommand::Kinds, kBaseOption},
    {"make", TCommand::Make,
     kBaseOption | kKindOption | kCountOption | kSeedOption | kUniqueOption | kRawOption},
    {"check", TCommand::Check, kBaseOption | kJsonOption},
    {"stats", TCommand::Stats, kBaseOption | kJsonOption},
};

struct TOptionInfo {
    const char* Name;
    TOption Option;
    bool TakesValue;
};

constexpr TOptionInfo kOptions[] = {
    {"--base", kBaseOption, true},      {"--kind", kKindOption, true},
    {"--count", kCountOption, true},    {"--seed", kSeedOption, true},
    {"--unique", kUniqueOption, false}, {"--raw", kRawOption, false},
    {"--json", kJsonOption, false},
};

struct TOptions {
    const TCommandInfo* Command = nullptr;
    unsigned Given = 0;
    std::string Base;
    std::string Kind;
    std::uint64_t Count = 1;
    std::uint32_t Seed = 0;
    bool Help = false;
    bool Version = false;
};

// Plain decimal digits, and nothing else.
bool IsDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A whole number written in plain decimal digits, up to limit.
std::optional<std::uint64_t> ParseWhole(std::string_view text, std::uint64_t limit) {
    if (!IsDigits(text)) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value > limit) {
        return std::nullopt;
    }
    return value;
}

// Reads the command line into options; the error's text when it cannot.
std::optional<std::string> ParseArguments(const std::vector<std::string>& arguments,
                                          TOptions& options) {
    std::optional<std::string> file;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "-h" || argument == "--help") {
            options.Help = true;
            continue;
        }
        if (argument == "-v" || argument == "--version") {
            options.Version = true;
            continue;
        }
        if (argument.size() > 1 && argument[0] == '-') {
            const std::size_t equals = argument.find('=');
            const std::string name = argument.substr(0, equals);
            const TOptionInfo* option = nullptr;
            for (const TOptionInfo& known : kOptions) {
                if (name == known.Name) {
                    option = &known;
                }
            }
            if (option == nullptr) {
                return "unknown option '" + name + "'; see kvirlan-cli --help";
            }
            std::string value;
            if (!option->TakesValue) {
                if (equals != std::string::npos) {
                    return name + " takes no value";
                }
            } else if (equals != std::string::npos) {
                value = argument.substr(equals + 1);
            } else if (i + 1 < arguments.size()) {
                value = arguments[++i];
            } else {
                return name + " needs a value";
            }
            switch (option->Option) {
            case kBaseOption:
                // Which of two bases was meant is anyone's guess, as with a base named
                // by --base and by a file alone.
                if ((options.Given & kBaseOption) != 0) {
                    return "the base is given twice: '" + options.Base + "' and '" + value + "'";
                }
                options.Base = value;
                break;
            case kKindOption:
                if (value.empty()) {
                    return "--kind needs a kind's number or name";
                }
                options.Kind = value;
                break;
            case kCountOption:
                if (const auto count =
                        ParseWhole(value, std::numeric_limits<std::uint64_t>::max())) {
                    options.Count = *count;
                } else if (IsDigits(value)) {
                    return "--count " + value + " is too large; the most is " +
                           std::to_string(std::numeric_limits<std::uint64_t>::max());
                } else {
                    return "--count takes a whole number, not '" + value + "'";
                }
                break;
            case kSeedOption:
                if (const auto seed = ParseWhole(value, 4294967295u)) {
                    options.Seed = static_cast<std::uint32_t>(*seed);
                } else {
                    return "--seed takes a whole number from 0 to 4294967295, not '" + value + "'";
                }
                break;
            default:
                break;
            }
            options.Given |= option->Option;
            continue;
        }
        if (options.Command == nullptr) {
            for (const TCommandInfo& command : kCommands) {
                if (argument == command.Name) {
                    options.Command = &command;
                }
            }
            if (options.Command == nullptr) {
                return "unknown command '" + argument +
                       "'; the commands are kinds, make, check "
                       "and stats";
            }
        } else if (!file) {
            file = argument;
        } else {
            return "unexpected argument '" + argument + "'";
        }
    }
    if (options.Help || options.Version) {
        return std::nullopt;
    }
    if (options.Command == nullptr) {
        return "no command; see kvirlan-cli --help";
    }
    for (const TOptionInfo& option : kOptions) {
        if ((options.Given & option.Option) != 0 &&
            (options.Command->Options & option.Option) == 0) {
            return std::string(options.Command->Name) + " takes no " + option.Name;
        }
    }
    if (file) {
        if ((options.Given & kBaseOption) != 0) {
            return "the base is given twice: '" + options.Base + "' and '" + *file + "'";
        }
        options.Given |= kBaseOption;
        options.Base = *file;
    }
    if ((options.Given & kBaseOption) != 0 && options.Base.empty()) {
        return "--base needs a file";
    }
    return std::nullopt;
}

// Why the base gave no content, in the tool's words: "FILE: no permission to read it".
std::string LoadFailureText(const TLoadFailure& failure) {
    std::string reason;
    switch (LoadReason(failure)) {
    case TLoadReason::None:
        return {};
    case TLoadReason::NoSuchFile:
        reason = "no such file";
        break;
    case TLoadReason::IsFolder:
        reason = "a folder, not a file";
        break;
    case TLoadReason::NoFolderAccess:
        reason = "no access to the folder it is in";
        break;
    case TLoadReason::TooManyLinks:
        reason = "too many symbolic links";
        break;
    case TLoadReason::NameTooLong:
        reason = "the name is too long";
        break;
    case TLoadReason::NotRegular:
        reason = "not a regular file";
        break;
    case TLoadReason::TooLarge:
        reason = "larger than " + std::to_string(kMaxTextSize / (1024 * 1024)) + " MiB";
        break;
    case TLoadReason::NoPermission:
        reason = "no permission to read it";
        break;
    case TLoadReason::InputOutput:
        reason = "input/output error";
        break;
    case TLoadReason::TooManyFiles:
        reason = "too many open files";
        break;
    case TLoadReason::NoMemory:
        reason = "out of memory";
        break;
    case TLoadReason::Busy:
        reason = "the file is busy";
        break;
    case TLoadReason::OpenFailed:
        reason = "cannot open it (error " + std::to_string(failure.Error) + ")";
        break;
    case TLoadReason::ReadFailed:
        reason = "cannot read it (error " + std::to_string(failure.Error) + ")";
        break;
    }
    return ReadablePath(failure.FileName) + ": " + reason;
}

// Appends a text as a JSON string.
void AppendJson(std::string& out, std::string_view text) {
    out += '"';
    std::size_t from = 0; // the bytes from here on are copied as they are, a run at a time
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte != '"' && byte != '\\') {
            continue;
        }
        out.append(text.substr(from, i - from));
        if (byte >= 0x20) {
            out += '\\';
            out += text[i];
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        }
        from = i + 1;
    }
    out.append(text.substr(from));
    out += '"';
}

// A text as a JSON string.
std::string Json(std::string_view text) {
    std::string out;
    AppendJson(out, text);
    return out;
}

// The draws that took a random source from `before` to `after`, for a press that takes at
// most kMaxChoices of them, one a choice.
std::uint64_t DrawsBetween(TRandomSource before, const TRandomSource& after) {
    std::uint64_t draws = 0;
    while (before.State() != after.State() && draws <= static_cast<std::uint64_t>(kMaxChoices)) {
        before.DrawRandom();
        ++draws;
    }
    return draws;
}

// A count in JSON: a number while JSON readers hold it exactly (up to 2^53), past that a
// string, of its digits or of its exponent form, so that no reader rounds it.
std::string JsonCount(const std::string& figure) {
    constexpr std::string_view kLargestExact = "9007199254740992";
    const bool exact =
        IsDigits(figure) && (figure.size() < kLargestExact.size() ||
                             (figure.size() == kLargestExact.size() && figure <= kLargestExact));
    return exact ? figure : "\"" + figure + "\"";
}

// Appends a text for a line on a terminal: control characters, which a terminal would act
// on (NUL, ESC, a line break inside a finding), written as \xHH, and C1 ones as \u00HH.
void AppendPrintable(std::string& out, std::string_view text) {
    std::size_t from = 0; // the bytes from here on are copied as they are, a run at a time
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
        const bool c1 = byte == 0xC2 && next >= 0x80 && next < 0xA0;
        if (byte >= 0x20 && byte != 0x7F && !c1) {
            continue;
        }
        out.append(text.substr(from, i - from));
        char escape[8];
        if (c1) {
            std::snprintf(escape, sizeof escape, "\\u%04x", next);
            ++i;
        } else {
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
        }
        out += escape;
        from = i + 1;
    }
    out.append(text.substr(from));
}

// A name for a tab-separated line: control characters (a tab among them) become blanks.
std::string Cell(std::string text) {
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20) {
            c = ' ';
        }
    }
    return text;
}

bool SayTo(TOutput& err, const std::string& line) {
    return err.Write(std::string(kProgram) + ": " + line + "\n");
}

// Writes to out; false, said on err, when it cannot.
bool PutTo(TOutput& out, TOutput& err, std::string_view bytes) {
    if (out.Write(bytes)) {
        return true;
    }
    SayTo(err, std::string("cannot write the output: ") + std::strerror(errno));
    return false;
}

// Every phrase of a plan in slot order, the last slot turning fastest, by its place in
// that order: the texts of place p are the digits of p in the mixed radix of the slots'
// numbers of different texts.
class TPhraseListing {
public:
    explicit TPhraseListing(const TKindPlan& plan) {
        for (std::size_t i = 0; i < plan.Slots().size(); ++i) {
            FSlots.push_back(plan.DistinctTexts(i));
            const std::uint64_t texts = FSlots.back().size();
            FCount = FCount > std::numeric_limits<std::uint64_t>::max() / texts
                         ? std::numeric_limits<std::uint64_t>::max()
                         : FCount * texts;
        }
        FDigits.resize(FSlots.size());
    }

    // The number of places, or 2^64 - 1 when there are more.
    std::uint64_t Count() const { return FCount; }

    // The phrase at place (below Count()), written into buffer.
    std::string_view Phrase(std::uint64_t place, std::string& buffer) const {
        for (std::size_t i = FSlots.size(); i-- > 0;) {
            FDigits[i] = place % FSlots[i].size();
            place /= FSlots[i].size();
        }
        buffer.clear();
        for (std::size_t i = 0; i < FSlots.size(); ++i) {
            buffer += FSlots[i][FDigits[i]];
        }
        return buffer;
    }

private:
    std::vector<std::vector<std::string_view>> FSlots;
    std::uint64_t FCount = 1;
    mutable std::vector<std::size_t> FDigits;
};

// One run of the tool: the base read once, and the command over it.
class TRun {
public:
    TRun(const TOptions& options, const TCliContext& context, TOutput& out, TOutput& err)
        : FOptions(options), FContext(context), FOut(out), FErr(err) {}

    int Execute() {
        if (!Open()) {
            return kExitNoBase;
        }
        switch (FOptions.Command->Command) {
        case TCommand::Kinds:
            return Kinds();
        case TCommand::Make:
            return Make();
        case TCommand::Check:
            return Check();
        case TCommand::Stats:
            return Stats();
        case TCommand::None:
            break;
        }
        return kExitUsage;
    }

private:
    bool Say(const std::string& line) { return SayTo(FErr, line); }

    // Writes to standard output; false (reported) when it cannot.
    bool Put(std::string_view bytes) { return PutTo(FOut, FErr, bytes); }

    bool Open() {
        if ((FOptions.Given & kBaseOption) != 0) {
            FFile = FOptions.Base;
        } else {
            const TBaseLocation location = FindBase(FContext.ExeName, FContext.Environment);
            if (!location.Found) {
                FErr.Write(MissingBaseReport(location, kProgram));
                return false;
            }
            FFile = location.File;
        }
        FBase.LoadFromFile(FFile, kBaseOptions);
        if (FBase.LoadStatus() != TLoadStatus::Loaded) {
            Say(LoadFailureText(FBase.LoadFailure()));
            return false;
        }
        FUtf8 = FBase.TextIsUtf8();
        return true;
    }

    // The base's texts as UTF-8, decided once for the whole base. In a UTF-8 base only
    // the program's own "Без названия" (Windows-1251) is not UTF-8.
    std::string Utf8(std::string_view bytes) const {
        return FUtf8 ? TextAsUtf8(bytes) : Cp1251ToUtf8(bytes);
    }

    // A finding of a kind with its line: a kind too complex to count is at its Phrase=.
    TGrammarFinding Located(TGrammarFinding finding, const TKindRule& rule) const {
        if (finding.Line == 0 && rule.Grammar() != nullptr) {
            finding.Line =
                FBase.KeyLineNumber(rule.Grammar()->Section(), rule.Grammar()->PhraseKey());
        }
        return finding;
    }

    // The kind a --kind value names in the catalogue; 0, reported, when none.
    std::int32_t FindKind(const TCatalogue& catalogue) {
        const auto kinds = static_cast<std::uint64_t>(catalogue.Names.size());
        const std::string& wanted = FOptions.Kind.empty() ? "1" : FOptions.Kind;
        if (const auto number = ParseWhole(wanted, std::numeric_limits<std::uint64_t>::max())) {
            if (*number >= 1 && *number <= kinds) {
                return static_cast<std::int32_t>(*number);
            }
            Say("the base has no kind " + wanted +
                (kinds == 0 ? ": it names no kinds"
                            : "; its kinds are 1 to " + std::to_string(kinds)));
            return 0;
        }
        // Case-blind as the store matches names, in the base's encoding: the command
        // line's UTF-8 goes to Windows-1251 for a base in that code page.
        const std::optional<std::string> wantedBytes =
            FUtf8 ? std::optional<std::string>(wanted) : Utf8ToCp1251(wanted);
        for (std::size_t i = 0; wantedBytes && i < catalogue.Names.size(); ++i) {
            if (FBase.SameName(catalogue.Names[i], *wantedBytes)) {
                return static_cast<std::int32_t>(i + 1);
            }
        }
        Say("the base has no kind named '" + wanted + "'");
        return 0;
    }

    int Kinds() {
        const TCatalogue catalogue = ReadCatalogue(FBase);
        TBaseRules rules(FBase);
        std::string text;
        for (std::size_t i = 0; i < catalogue.Names.size(); ++i) {
            const auto kind = static_cast<std::int32_t>(i + 1);
            const TKindRule rule = rules.Kind(kind, TRuleUse::Count);
            const TKindCount count = CountKind(rule);
            text += std::to_string(kind) + "\t" + Cell(Utf8(catalogue.Names[i])) + "\t" +
                    std::to_string(rule.Slots()) + "\t" +
                    (count.Counted ? count.Phrases.ToDecimal() : "-") + "\n";
        }
        return Put(text) ? kExitOk : kExitWriteFailed;
    }

    int Stats() {
        const TCatalogue catalogue = ReadCatalogue(FBase);
        TBaseRules rules(FBase);
        const bool json = (FOptions.Given & kJsonOption) != 0;
        bool uncounted = false;
        std::string text = json ? "{\"kinds\": ["
                                : "kind\tname\tslots\tphrases\trepeat after\t"
                                  "smallest slot\n";
        TBigCount total;
        std::int64_t slots = 0;
        for (std::size_t i = 0; i < catalogue.Names.size(); ++i) {
            const auto kind = static_cast<std::int32_t>(i + 1);
            const TKindRule rule = rules.Kind(kind, TRuleUse::Count);
            const TKindCount count = CountKind(rule);
            total.Add(count.Phrases);
            slots += std::max(rule.Slots(), 0);
            const std::string name = Utf8(catalogue.Names[i]);
            // A kind refused or too complex has no figure: said on standard error.
            const std::string phrases = count.Counted ? count.Phrases.ToDecimal()
                                        : json        ? "null"
                                                      : "-";
            const std::string repeat = count.Counted ? count.RepeatAfter : json ? "null" : "-";
            if (!count.Counted) {
                uncounted = true;
                Say(FindingReport(FFile, Located(count.Problem, rule)));
            }
            if (json) {
                text += std::string(i == 0 ? "" : ",") + "\n  {\"kind\": " + std::to_string(kind) +
                        ", \"name\": " + Json(name) +
                        ", \"slots\": " + std::to_string(rule.Slots()) +
                        ", \"phrases\": " + (count.Counted ? JsonCount(phrases) : phrases) +
                        ", \"repeatAfter\": " + (count.Counted ? JsonCount(repeat) : repeat) +
                        ", \"smallestSlot\": " +
                        (count.SmallestSlot == 0
                             ? std::string("null")
                             : "{\"slot\": " + std::to_string(count.SmallestSlot) +
                                   ", \"texts\": " + std::to_string(count.SmallestTexts) + "}") +
                        "}";
            } else {
                text += std::to_string(kind) + "\t" + Cell(name) + "\t" +
                        std::to_string(rule.Slots()) + "\t" + phrases + "\t" + repeat + "\t" +
                        (count.SmallestSlot == 0 ? std::string("-")
                                                 : std::to_string(count.SmallestSlot) + " (" +
                                                       std::to_string(count.SmallestTexts) + ")") +
                        "\n";
            }
        }
        const std::string kinds = std::to_string(catalogue.Names.size());
        if (json) {
            text += std::string(catalogue.Names.empty() ? "" : "\n") +
                    "],\n \"total\": {\"kinds\": " + kinds +
                    ", \"slots\": " + std::to_string(slots) +
                    ", \"phrases\": " + JsonCount(total.ToDecimal()) + "}}\n";
        } else {
            text += "total\t" + kinds + " kinds\t" + std::to_string(slots) + "\t" +
                    total.ToDecimal() + "\t\t\n";
        }
        if (!Put(text)) {
            return kExitWriteFailed;
        }
        return uncounted ? kExitErrors : kExitOk;
    }

    int Check() {
        const bool json = (FOptions.Given & kJsonOption) != 0;
        const std::string path = ReadablePath(FFile);
        // The findings go out as they come, a block at a time: a base of millions of
        // mistakes is reported in the memory of a few.
        constexpr std::size_t kFlushAt = std::size_t{1} << 20;
        std::string text = json ? "[" : "";
        std::size_t errorCount = 0;
        std::size_t warningCount = 0;
        bool written = true;
        CheckBase(FBase, [&](const TDiagnostic& d) {
            const bool first = errorCount + warningCount == 0;
            const bool error = d.Severity == TSeverity::Error;
            ++(error ? errorCount : warningCount);
            if (!written) {
                return; // said once; the count goes on for the exit code
            }
            const char* severity = error ? "error" : "warning";
            // Appended piece by piece: this runs once a finding.
            if (json) {
                text += first ? "\n  {\"line\": " : ",\n  {\"line\": ";
                text += std::to_string(d.Line);
                text += ", \"severity\": \"";
                text += severity;
                text += "\", \"code\": ";
                AppendJson(text, d.Code);
                text += ", \"message\": ";
                AppendJson(text, d.Message);
                text += '}';
            } else {
                text += path;
                text += ':';
                text += std::to_string(d.Line);
                text += ": ";
                text += severity;
                text += ": ";
                AppendPrintable(text, d.Message);
                text += " [";
                text += d.Code;
                text += "]\n";
            }
            if (text.size() >= kFlushAt) {
                written = Put(text);
                text.clear();
            }
        });
        if (json) {
            text += errorCount + warningCount == 0 ? "]\n" : "\n]\n";
        }
        if (!written || !Put(text)) {
            return kExitWriteFailed;
        }
        // The level, and how many of each, after the findings and away from them: standard
        // output stays the findings alone.
        Say(TextAsUtf8(FFile) + ": level " +
            (ReadBaseLevel(FBase).Level == TBaseLevel::Two ? "2" : "1") + ", " +
            std::to_string(errorCount) + (errorCount == 1 ? " error, " : " errors, ") +
            std::to_string(warningCount) + (warningCount == 1 ? " warning" : " warnings"));
        return errorCount > 0 ? kExitErrors : warningCount > 0 ? kExitWarnings : kExitOk;
    }

    int Make() {
        const TCatalogue catalogue = ReadCatalogue(FBase);
        const std::int32_t kind = FindKind(catalogue);
        if (kind == 0) {
            return kExitUsage;
        }
        TKindRule plan = ReadKindRule(FBase, kind);
        if (const TGrammarFinding* refusal = plan.Refusal()) {
            Say(FindingReport(FFile, *refusal));
            return kExitNoBase;
        }
        const bool raw = (FOptions.Given & kRawOption) != 0;
        if (!raw && !FUtf8) {
            plan.ConvertTexts(&Cp1251ToUtf8);
        }
        TRandomSource random;
        std::uint32_t seed = FOptions.Seed;
        if ((FOptions.Given & kSeedOption) == 0) {
            seed = ClockSeed();
            FErr.Write("seed: " + std::to_string(seed) + "\n");
        }
        random.SeedRandom(seed);
        const std::string_view lineEnd = raw ? "\r\n" : "\n";
        if ((FOptions.Given & kUniqueOption) != 0) {
            return MakeUnique(plan, kind, random, lineEnd);
        }
        return MakeMany(plan, random, lineEnd);
    }

    int MakeMany(const TKindRule& plan, TRandomSource& random, std::string_view lineEnd) {
        constexpr std::size_t kFlushAt = std::size_t{1} << 20;
        std::string buffer(kFlushAt + plan.MaxPhraseLength() + TKindRule::kWriteSlack + 2, '\0');
        char* const start = buffer.data();
        char* const flushAt = start + kFlushAt;
        char* at = start;
        for (std::uint64_t i = 0; i < FOptions.Count; ++i) {
            at = plan.WritePhrase(random, at);
            std::memcpy(at, lineEnd.data(), lineEnd.size());
            at += lineEnd.size();
            if (at >= flushAt) {
                if (!Put(std::string_view(start, static_cast<std::size_t>(at - start)))) {
                    return kExitWriteFailed;
                }
                at = start;
            }
        }
        return Put(std::string_view(start, static_cast<std::size_t>(at - start)))
                   ? kExitOk
                   : kExitWriteFailed;
    }

    // No phrase twice: the phrases of the presses with the repeats left out, while that
    // finds new ones quickly; when it does not and the kind makes few enough phrases to
    // list them all, the rest in order; so it never searches long. The phrases printed are
    // remembered by where they came from (TSeenPhrases): a press by the draws taken before
    // it, made again by moving the random source on from where it stood before the first
    // press, and a listed phrase by its place in the listing.
    int MakeUnique(const TKindRule& rule, std::int32_t kind, TRandomSource& random,
                   std::string_view lineEnd) {
        const std::uint64_t wanted = FOptions.Count;
        const TKindCount count = CountKind(rule);
        const TBigCount phrases = count.Phrases;
        // Listing every phrase costs what printing them costs, when there are not many
        // more of them than asked for.
        const std::uint64_t listable =
            wanted > (std::numeric_limits<std::uint64_t>::max() - 65536) / 4 ? wanted
                                                                             : 4 * wanted + 65536;
        // Level-2 phrases are listed by no order: they are only drawn.
        const TKindPlan* const plan = rule.Plan();
        const bool canList = plan != nullptr && phrases <= TBigCount(listable);
        // Tries enough for the wanted phrases, with room to spare, unless there are fewer.
        std::uint64_t tries = wanted > std::numeric_limits<std::uint64_t>::max() / 4
                                  ? std::numeric_limits<std::uint64_t>::max()
                                  : 3 * wanted + 64;
        if (const std::optional<std::uint64_t> few = phrases.ToUint64();
            canList && *few < std::numeric_limits<std::uint64_t>::max() / 4) {
            tries = std::min(tries, 2 * *few + 64);
        }
        // The presses' origins, then the listing's, all below the set's limit.
        const std::uint64_t mostDraws =
            plan != nullptr ? std::max<std::uint64_t>(plan->DrawsPerPhrase(), 1) : kMaxChoices;
        tries = std::min(tries, TSeenPhrases::kMaxOrigin / 2 / mostDraws);

        const TRandomSource first = random;
        std::string pressed(rule.MaxPhraseLength() + TKindRule::kWriteSlack, '\0');
        std::string remade = pressed;
        const auto press = [&rule](TRandomSource& source, std::string& buffer) {
            const char* const end = rule.WritePhrase(source, buffer.data());
            return std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
        };
        // Made when the listing begins, at the origin listedFrom.
        std::optional<TPhraseListing> listing;
        std::uint64_t listedFrom = std::numeric_limits<std::uint64_t>::max();
        std::string listed;
        TSeenPhrases seen([&](std::uint64_t origin) {
            if (origin >= listedFrom) {
                return listing->Phrase(origin - listedFrom, remade);
            }
            TRandomSource source = first;
            source.Skip(origin);
            return press(source, remade);
        });

        std::string text;
        const auto take = [&](std::string_view phrase, std::uint64_t origin) {
            if (seen.Size() < wanted && seen.Insert(phrase, origin)) {
                text.append(phrase).append(lineEnd);
            }
            return text.size() < (std::size_t{1} << 20) || FlushInto(text);
        };
        std::uint64_t tried = 0;
        std::uint64_t drawn = 0;
        for (; tried < tries && seen.Size() < wanted; ++tried) {
            const TRandomSource before = random;
            const std::string_view phrase = press(random, pressed);
            const std::uint64_t origin = drawn;
            drawn += plan != nullptr ? plan->DrawsPerPhrase() : DrawsBetween(before, random);
            if (!take(phrase, origin)) {
                return kExitWriteFailed;
            }
        }
        if (seen.Size() < wanted && canList) {
            listing.emplace(*plan);
            listedFrom = drawn + 1;
            for (std::uint64_t place = 0; seen.Size() < wanted && place < listing->Count();
                 ++place) {
                if (!take(listing->Phrase(place, listed), listedFrom + place)) {
                    return kExitWriteFailed;
                }
            }
        }
        if (!Put(text)) {
            return kExitWriteFailed;
        }
        const bool all = canList || (count.Counted && TBigCount(seen.Size()) == phrases);
        if (seen.Size() < wanted) {
            Say(all ? "kind " + std::to_string(kind) + " makes only " +
                          std::to_string(seen.Size()) +
                          " different phrases; all of them are printed"
                    : "kind " + std::to_string(kind) +
                          " repeats its phrases too often: " + std::to_string(seen.Size()) +
                          " different ones in " + std::to_string(tried) + " tries are printed");
            return kExitExhausted;
        }
        return kExitOk;
    }

    // Writes text out and empties it; false (reported) when it cannot be written.
    bool FlushInto(std::string& text) {
        const bool written = Put(text);
        text.clear();
        return written;
    }

    const TOptions& FOptions;
    const TCliContext& FContext;
    TOutput& FOut;
    TOutput& FErr;
    std::string FFile;
    TCoolIni FBase{std::string(), kBaseOptions};
    bool FUtf8 = true;
};

} // namespace

bool TFdOutput::Write(std::string_view bytes) {
    return WriteAll(FFd, bytes);
}

int RunCli(const std::vector<std::string>& arguments, const TCliContext& context, TOutput& out,
           TOutput& err) {
    TOptions options;
    if (const std::optional<std::string> error = ParseArguments(arguments, options)) {
        SayTo(err, *error);
        return kExitUsage;
    }
    if (options.Help) {
        return PutTo(out, err, kHelp) ? kExitOk : kExitWriteFailed;
    }
    if (options.Version) {
        return PutTo(out, err, std::string(kProgram) + " " + kVersion + "\n") ? kExitOk
                                                                              : kExitWriteFailed;
    }
    return TRun(options, context, out, err).Execute();
}
