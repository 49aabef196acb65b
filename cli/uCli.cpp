#include "uCli.h"

#include "Version.h"
#include "uBaseCheck.h"
#include "uClasses.h"
#include "uCodePage.h"
#include "uFindingText.h"
#include "uKindRule.h"
#include "uPhraseCount.h"
#include "uPhrases.h"
#include "uRandom.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <unistd.h>
#include <unordered_set>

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

// A whole number written in plain decimal digits, up to limit.
std::optional<std::uint64_t> ParseWhole(std::string_view text, std::uint64_t limit) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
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
            options.Given |= option->Option;
            switch (option->Option) {
            case kBaseOption:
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

// A text as a JSON string.
std::string Json(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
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
    bool Say(const std::string& line) {
        return FErr.Write(std::string(kProgram) + ": " + line + "\n");
    }

    // Writes to standard output; false (reported) when it cannot.
    bool Put(std::string_view bytes) {
        if (FOut.Write(bytes)) {
            return true;
        }
        Say(std::string("cannot write the output: ") + std::strerror(errno));
        return false;
    }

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
        FBase.LoadFromFile(FFile, /*readOnly=*/true, /*showErrors=*/false, /*ignoreCase=*/true);
        if (FBase.LoadStatus() != TLoadStatus::Loaded) {
            Say(TextAsUtf8(FBase.LoadErrorText()));
            return false;
        }
        FUtf8 = BaseIsUtf8(FBase);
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
        // Case-blind as the store compares names, which folds the Cyrillic letters of
        // Windows-1251: a UTF-8 name is compared in that code page where it can be.
        const std::optional<std::string> wantedBytes = Utf8ToCp1251(wanted);
        for (std::size_t i = 0; i < catalogue.Names.size(); ++i) {
            const std::string& name = catalogue.Names[i];
            const std::optional<std::string> nameBytes =
                FUtf8 ? Utf8ToCp1251(name) : std::optional<std::string>(name);
            const bool same = nameBytes && wantedBytes ? AnsiSameText(*nameBytes, *wantedBytes)
                                                       : FUtf8 && name == wanted;
            if (same) {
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
            const TKindRule rule = rules.Kind(kind);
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
            const TKindRule rule = rules.Kind(kind);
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
                        ", \"phrases\": " + phrases + ", \"repeatAfter\": " + repeat +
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
                    ", \"phrases\": " + total.ToDecimal() + "}}\n";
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
        const std::vector<TDiagnostic> found = CheckBase(FBase);
        bool errors = false;
        std::string text = (FOptions.Given & kJsonOption) != 0 ? "[" : "";
        for (std::size_t i = 0; i < found.size(); ++i) {
            const TDiagnostic& d = found[i];
            const char* severity = d.Severity == TSeverity::Error ? "error" : "warning";
            errors = errors || d.Severity == TSeverity::Error;
            if ((FOptions.Given & kJsonOption) != 0) {
                text += std::string(i == 0 ? "\n" : ",\n") +
                        "  {\"line\": " + std::to_string(d.Line) + ", \"severity\": \"" + severity +
                        "\", \"code\": " + Json(d.Code) + ", \"message\": " + Json(d.Message) + "}";
            } else {
                text += TextAsUtf8(FFile) + ":" + std::to_string(d.Line) + ": " + severity + ": " +
                        d.Message + " [" + d.Code + "]\n";
            }
        }
        if ((FOptions.Given & kJsonOption) != 0) {
            text += found.empty() ? "]\n" : "\n]\n";
        }
        if (!Put(text)) {
            return kExitWriteFailed;
        }
        // The level, and how many of each, after the findings and away from them: standard
        // output stays the findings alone.
        const std::size_t errorCount = static_cast<std::size_t>(
            std::count_if(found.begin(), found.end(),
                          [](const TDiagnostic& d) { return d.Severity == TSeverity::Error; }));
        const std::size_t warningCount = found.size() - errorCount;
        Say(TextAsUtf8(FFile) + ": level " +
            (ReadBaseLevel(FBase).Level == TBaseLevel::Two ? "2" : "1") + ", " +
            std::to_string(errorCount) + (errorCount == 1 ? " error, " : " errors, ") +
            std::to_string(warningCount) + (warningCount == 1 ? " warning" : " warnings"));
        return errors ? kExitErrors : found.empty() ? kExitOk : kExitWarnings;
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
    // list them all, the rest in order; so it never searches long.
    int MakeUnique(const TKindRule& plan, std::int32_t kind, TRandomSource& random,
                   std::string_view lineEnd) {
        const std::uint64_t wanted = FOptions.Count;
        const TKindCount count = CountKind(plan);
        const TBigCount phrases = count.Phrases;
        // Listing every phrase costs what printing them costs, when there are not many
        // more of them than asked for.
        const std::uint64_t listable =
            wanted > (std::numeric_limits<std::uint64_t>::max() - 65536) / 4 ? wanted
                                                                             : 4 * wanted + 65536;
        // Level-2 phrases are listed by no order: they are only drawn.
        const bool canList = plan.Plan() != nullptr && phrases <= TBigCount(listable);
        // Tries enough for the wanted phrases, with room to spare, unless there are fewer.
        std::uint64_t tries = wanted > std::numeric_limits<std::uint64_t>::max() / 4
                                  ? std::numeric_limits<std::uint64_t>::max()
                                  : 3 * wanted + 64;
        if (const std::optional<std::uint64_t> few = phrases.ToUint64();
            canList && *few < std::numeric_limits<std::uint64_t>::max() / 4) {
            tries = std::min(tries, 2 * *few + 64);
        }
        std::unordered_set<std::string> seen;
        std::string text;
        const auto take = [&](std::string phrase) {
            if (seen.size() >= wanted) {
                return false;
            }
            const auto [at, added] = seen.insert(std::move(phrase));
            if (added) {
                text.append(*at).append(lineEnd);
            }
            return added;
        };
        std::uint64_t tried = 0;
        for (; tried < tries && seen.size() < wanted; ++tried) {
            take(plan.MakePhrase(random));
            if (text.size() >= (std::size_t{1} << 20)) {
                if (!Put(text)) {
                    return kExitWriteFailed;
                }
                text.clear();
            }
        }
        if (seen.size() < wanted && canList) {
            ListAll(*plan.Plan(), [&](std::string phrase) {
                take(std::move(phrase));
                return seen.size() < wanted;
            });
        }
        if (!Put(text)) {
            return kExitWriteFailed;
        }
        const bool all = canList || (count.Counted && TBigCount(seen.size()) == phrases);
        if (seen.size() < wanted) {
            Say(all ? "kind " + std::to_string(kind) + " makes only " +
                          std::to_string(seen.size()) +
                          " different phrases; all of them are printed"
                    : "kind " + std::to_string(kind) +
                          " repeats its phrases too often: " + std::to_string(seen.size()) +
                          " different ones in " + std::to_string(tried) + " tries are printed");
            return kExitExhausted;
        }
        return kExitOk;
    }

    // Every phrase of the plan, in slot order with the last slot turning fastest, until
    // visit returns false.
    template <typename TVisit> static void ListAll(const TKindPlan& plan, TVisit visit) {
        std::vector<std::vector<std::string_view>> slots;
        for (std::size_t i = 0; i < plan.Slots().size(); ++i) {
            slots.push_back(plan.DistinctTexts(i));
        }
        std::vector<std::size_t> at(slots.size(), 0);
        for (;;) {
            std::string phrase;
            for (std::size_t i = 0; i < slots.size(); ++i) {
                phrase += slots[i][at[i]];
            }
            if (!visit(std::move(phrase))) {
                return;
            }
            std::size_t i = slots.size();
            for (; i > 0; --i) {
                if (++at[i - 1] < slots[i - 1].size()) {
                    break;
                }
                at[i - 1] = 0;
            }
            if (i == 0) {
                return;
            }
        }
    }

    const TOptions& FOptions;
    const TCliContext& FContext;
    TOutput& FOut;
    TOutput& FErr;
    std::string FFile;
    TCoolIni FBase{std::string(), true, false, true};
    bool FUtf8 = true;
};

} // namespace

bool TFdOutput::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(FFd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

int RunCli(const std::vector<std::string>& arguments, const TCliContext& context, TOutput& out,
           TOutput& err) {
    TOptions options;
    if (const std::optional<std::string> error = ParseArguments(arguments, options)) {
        err.Write(std::string(kProgram) + ": " + *error + "\n");
        return kExitUsage;
    }
    if (options.Help) {
        return out.Write(kHelp) ? kExitOk : kExitWriteFailed;
    }
    if (options.Version) {
        return out.Write(std::string(kProgram) + " " + kVersion + "\n") ? kExitOk
                                                                        : kExitWriteFailed;
    }
    return TRun(options, context, out, err).Execute();
}
