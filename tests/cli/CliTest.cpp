// kvirlan-cli as scripts meet it: command lines in, standard output, standard error and
// the exit code out, over bases written for each test.

#include "uCli.h"

#include "TestFiles.h"
#include "Version.h"
#include "uCodePage.h"
#include "uPhraseFile.h"
#include "uPhrases.h"
#include "uRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What one run of the command line leaves behind: the exit code RunCli returns, and the bytes it
// wrote to standard output and standard error, as captured text. Code holds -1 until Run stores
// the real value.
struct TResult {
    int Code = -1;
    std::string Out;
    std::string Err;
};

// Two kinds; kind 2, "Кот учёный", makes 3 x 2 phrases. Windows-1251, CR LF.
const std::string kCp1251Base =
    "[Config]\r\nCount=2\r\n"
    "[1]\r\nname=Plain\r\nCount=1\r\n"
    "[1.1]\r\nCount=2\r\n1=x\r\n2=y\r\n"
    "[2]\r\nname=\xCA\xEE\xF2 \xF3\xF7\xB8\xED\xFB\xE9\r\nCount=2\r\n"
    "[2.1]\r\nCount=3\r\n1=\xCA\xEE\xF2\r\n2=\xCF\xE5\xF1\r\n"
    "3=\xB8\xE6\r\n"
    "[2.2]\r\nCount=2\r\n1=\" \xF1\xEF\xE8\xF2\"\r\n2=\" \xE5\xF1\xF2\"\r\n";

// An output on a full disk: every write fails, as into /dev/full.
class TFullOutput final : public TOutput {
public:
    // Each call fails and sets errno to ENOSPC first. The tests below expect the standard text for
    // that code, "No space left on device", in the report that follows a failed write.
    bool Write(std::string_view /*bytes*/) override {
        errno = ENOSPC;
        return false;
    }
};

// Three level-2 kinds over shared lists: forms, a switch, nesting, marks and weights.
const std::string kSecondLevelBase = "[Config]\nCount=3\nLevel=2\n"
                                     "[1]\nname=Him\nForm=m\nPhrase={greet} {adj} {noun}{end}\n"
                                     "[2]\nname=Her\nForm=f\nPhrase={greet} {adj} {noun}{end}\n"
                                     "[3]\nname=Rumour\nPhrase=They say {when} {who:f} {deed}.\n"
                                     "[@greet]\nForms=m f\n* = You | You, madam,\n"
                                     "[@adj]\nForms=m f\n* = green | greenf\n"
                                     "* 2.5 = wooden | woodenf\n* = {size} old | {size} oldf\n"
                                     "[@size]\nForms=m f\n* = big | bigf\n* = small | smallf\n"
                                     "[@noun]\nForms=m f\n* = boot | pan\n* 0.3 >f = stump {adj}\n"
                                     "[@end]\n* = !\n* 0.25 = , phew!\n"
                                     "[@who]\nForms=m f\n* = {adj} {noun}\n"
                                     "[@when]\n* +morning = this morning\n* +night = at night\n"
                                     "* = yesterday\n"
                                     "[@deed]\n* !morning = guarded a pan all night\n"
                                     "* !night = overslept breakfast\n* = dropped the toast\n";

// Each test gets a temporary folder of its own. In it are kCp1251Base, written as base.kvl, and a
// context whose program path and three data folders all point inside that folder, so no base
// outside the test can be found.
class CliTest : public testing::Test {
protected:
    // Prepends the program name as the first argument, as a shell would. The arguments are taken
    // by value, so that insert leaves the caller's vector alone. With fullDisk, standard output
    // goes to an output whose every write fails. Standard error always goes to a string output.
    TResult Run(std::vector<std::string> arguments, bool fullDisk = false) const {
        arguments.insert(arguments.begin(), "kvirlan-cli");
        TStringOutput out;
        TFullOutput full;
        TStringOutput err;
        TResult result;
        // The cast gives the conditional operator one common type; its two branches are otherwise
        // the unrelated TFullOutput and TStringOutput.
        result.Code =
            RunCli(arguments, FContext, fullDisk ? static_cast<TOutput&>(full) : out, err);
        // When fullDisk is set, nothing reaches out, so Out stays empty.
        result.Out = out.Text;
        result.Err = err.Text;
        return result;
    }

    // Splits on '\n' with getline. A final newline adds no empty element, so "a\nb\n" gives {"a",
    // "b"}, and empty text gives no lines. A '\r' would stay at the end of its line.
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // Declared before FBase and FContext because members are built in declaration order, and both
    // of those call FDir.
    TTempDir FDir;
    // The path of the Windows-1251 base. Tests pass it wherever a base is wanted.
    const std::string FBase = FDir.Write("base.kvl", kCp1251Base);
    // No base beside the "executable" and none in the data folders but where a test puts one.
    TCliContext FContext{FDir.File("bin/kvirlan-cli"),
                         {FDir.File("home"), FDir.File("data"), FDir.File("system")}};
};

} // namespace

// The contract base authors replay runs by: make --seed S --kind K --count N prints the
// phrases of N presses of kind K after seeding with S, the window's press being a fresh
// store and MakePhrase, each press drawing on from the one before.
TEST_F(CliTest, SeededPhrasesAreThePressesOfTheWindow) {
    // Holds three level-2 kinds, named Him, Her and Rumour.
    const std::string secondLevel = FDir.Write("second.kvl", kSecondLevelBase);
    // Pairs each base with its count of kinds: two in kCp1251Base and three in the level-2 base.
    for (const auto& [file, kinds] : {std::pair{FBase, 2}, std::pair{secondLevel, 3}}) {
        // Includes both ends of the seed range, 0 and 4294967295, the largest value of a uint32.
        for (const std::uint32_t seed : {0u, 1u, 20061990u, 4294967295u}) {
            for (std::int32_t kind = 1; kind <= kinds; ++kind) {
                const TResult run = Run({"make", "--base", file, "--kind", std::to_string(kind),
                                         "--count", "25", "--seed", std::to_string(seed)});
                ASSERT_EQ(run.Code, 0) << run.Err;
                EXPECT_EQ(run.Err, "") << "a given seed is not echoed";
                // One source is seeded once and shared by all 25 presses, so each press draws on
                // from where the one before stopped. The base, though, is opened afresh for every
                // press.
                TRandomSource random;
                random.SeedRandom(seed);
                std::vector<std::string> presses;
                for (int press = 0; press < 25; ++press) {
                    TCoolIni base = OpenBase(file);
                    // MakePhrase yields the base's bytes. Without --raw, make prints UTF-8, hence
                    // the conversion.
                    presses.push_back(Cp1251ToUtf8(MakePhrase(base, kind, random)));
                }
                EXPECT_EQ(Lines(run.Out), presses) << file << " seed " << seed << " kind " << kind;
            }
        }
    }
}

// A level-2 base through every command: check names its level, kinds its references, stats
// its exact counts; a kind with a mistake is refused by make with its line.
TEST_F(CliTest, SecondLevelBasesGoThroughEveryCommand) {
    const std::string base = FDir.Write("second.kvl", kSecondLevelBase);
    // A clean base writes nothing to standard output. The one-line summary, with the level, goes
    // to standard error.
    const TResult check = Run({"check", base});
    EXPECT_EQ(check.Code, kExitOk) << check.Out;
    EXPECT_EQ(check.Out, "");
    EXPECT_EQ(check.Err, "kvirlan-cli: " + base + ": level 2, 0 errors, 0 warnings\n");
    const TResult kinds = Run({"kinds", base});
    ASSERT_EQ(kinds.Code, kExitOk) << kinds.Err;
    const TResult stats = Run({"stats", "--json", base});
    ASSERT_EQ(stats.Code, kExitOk) << stats.Err;
    // For a level-2 kind, the third column counts the references in its Phrase: Him has four
    // ({greet} {adj} {noun}{end}) and Rumour three ({when} {who:f} {deed}).
    EXPECT_NE(kinds.Out.find("1\tHim\t4\t"), std::string::npos) << kinds.Out;
    EXPECT_NE(kinds.Out.find("3\tRumour\t3\t"), std::string::npos) << kinds.Out;
    // The JSON stats give no smallest slot for these kinds.
    EXPECT_NE(stats.Out.find("\"smallestSlot\": null"), std::string::npos) << stats.Out;

    std::string mistaken = kSecondLevelBase;
    mistaken.replace(mistaken.find("* 0.25 ="), 8, "* 0 =");
    const std::string broken = FDir.Write("broken.kvl", mistaken);
    // With an error in the base, make writes no phrase and ends with kExitNoBase. Its message
    // names the file and line, as a compiler would.
    const TResult make = Run({"make", broken, "--seed", "1"});
    EXPECT_EQ(make.Code, kExitNoBase);
    EXPECT_EQ(make.Out, "");
    EXPECT_EQ(make.Err, "kvirlan-cli: " + broken +
                            ":33: error: the weight \"0\" is no number from 0.01 to 10000 with at "
                            "most two decimals [bad-weight]\n");
    // stats still answers the same broken base but exits with kExitErrors. The columns it cannot
    // work out are shown as dashes.
    const TResult refused = Run({"stats", broken});
    EXPECT_EQ(refused.Code, kExitErrors);
    EXPECT_NE(refused.Out.find("1\tHim\t4\t-\t-\t-\n"), std::string::npos) << refused.Out;
}

TEST_F(CliTest, WithoutASeedTheClockSeedsAndTheSeedReplaysTheRun) {
    // With no --seed, the seed taken from the clock is reported on standard error as "seed: N".
    const TResult run = Run({"make", FBase, "--kind", "2", "--count", "8"});
    ASSERT_EQ(run.Code, 0);
    ASSERT_EQ(run.Err.rfind("seed: ", 0), 0u) << run.Err;
    // Skips the six characters of "seed: " and drops the final newline. For "seed: 42\n", nine
    // bytes long, substr(6, 2) gives "42".
    const std::string seed = run.Err.substr(6, run.Err.size() - 7);
    EXPECT_EQ(run.Err.back(), '\n');
    const TResult replay = Run({"make", FBase, "--kind", "2", "--count", "8", "--seed", seed});
    EXPECT_EQ(replay.Out, run.Out);
}

TEST_F(CliTest, RawWritesThePhrasesBytesAsSavingDoes) {
    // --raw writes the phrases without converting them to UTF-8.
    const TResult run =
        Run({"make", FBase, "--kind", "2", "--count", "12", "--seed", "7", "--raw"});
    ASSERT_EQ(run.Code, 0);
    TRandomSource random;
    random.SeedRandom(7);
    std::vector<std::string> presses;
    for (int press = 0; press < 12; ++press) {
        // This MakePhrase call takes the base's path rather than an opened store.
        presses.push_back(MakePhrase(FBase, 2, random));
    }
    // The raw output must match, byte for byte, the file SavePhraseFile writes for the same
    // presses.
    const std::string saved = FDir.File("Narabotannoe.txt");
    SavePhraseFile(saved, presses);
    EXPECT_EQ(run.Out, ReadBytes(saved));
    // These three bytes occur in the base's texts. Finding them unchanged shows --raw does no
    // conversion.
    EXPECT_NE(run.Out.find("\xCA\xEE\xF2"), std::string::npos) << "Windows-1251 bytes as they are";

    // The same seed and count without --raw.
    const TResult utf8 = Run({"make", FBase, "--kind", "2", "--count", "12", "--seed", "7"});
    std::string expected;
    for (const std::string& phrase : presses) {
        expected += Cp1251ToUtf8(phrase) + "\n";
    }
    EXPECT_EQ(utf8.Out, expected) << "UTF-8, one phrase a line, LF";
}

TEST_F(CliTest, UniquePrintsNoPhraseTwice) {
    // Asks for four distinct phrases of kind 2 with seed 3.
    const TResult some =
        Run({"make", FBase, "--kind", "2", "--count", "4", "--unique", "--seed", "3"});
    ASSERT_EQ(some.Code, 0) << some.Err;
    const std::vector<std::string> lines = Lines(some.Out);
    EXPECT_EQ(lines.size(), 4u);
    // A set of the four lines still has four members, so no line repeats.
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), 4u);
    // With no --count, make prints one phrase. It must be the first line of the --unique run with
    // the same seed.
    const TResult first = Run({"make", FBase, "--kind", "2", "--seed", "3"});
    EXPECT_EQ(lines.front() + "\n", first.Out) << "the first phrase is the first press's";

    // Six phrases exist; asking for a million prints the six, says so, and ends at once.
    const TResult all =
        Run({"make", FBase, "--kind", "2", "--count", "1000000", "--unique", "--seed", "3"});
    // Kind 2 has 3 x 2 = 6 phrases, from slot [2.1] with three texts and [2.2] with two. Asking
    // for more ends with kExitExhausted after the six.
    EXPECT_EQ(all.Code, kExitExhausted);
    const std::vector<std::string> every = Lines(all.Out);
    EXPECT_EQ(every.size(), 6u);
    EXPECT_EQ(std::set<std::string>(every.begin(), every.end()).size(), 6u);
    EXPECT_NE(all.Err.find("only 6 different phrases"), std::string::npos) << all.Err;
}

// The presses' phrases with the repeats left out, in their order; when new ones grow rare,
// the phrases the presses missed, in slot order with the last slot turning fastest.
TEST_F(CliTest, UniqueListsWhatThePressesMissed) {
    // Six phrases; those ending in "y" come once in a thousand presses.
    std::string text = "[Config]\nCount=1\n[1]\nname=Rare\nCount=2\n"
                       "[1.1]\nCount=3\n1=a\n2=b\n3=c\n[1.2]\nCount=1000\n";
    // Keys 1 to 999 of slot [1.2] all hold "x", and only key 1000 holds "y". A phrase ending in
    // "y" then needs a draw of 1 in 1000.
    for (int key = 1; key < 1000; ++key) {
        text += std::to_string(key) + "=x\n";
    }
    text += "1000=y\n";
    const std::string base = FDir.Write("rare.kvl", text);
    const TResult unique = Run({"make", base, "--count", "6", "--unique", "--seed", "5"});
    EXPECT_EQ(unique.Code, 0) << unique.Err;
    const std::vector<std::string> lines = Lines(unique.Out);

    // The distinct phrases of 100 plain presses, with the same seed, kept in the order they first
    // came.
    std::vector<std::string> pressed;
    for (const std::string& line :
         Lines(Run({"make", base, "--count", "100", "--seed", "5"}).Out)) {
        if (std::find(pressed.begin(), pressed.end(), line) == pressed.end()) {
            pressed.push_back(line);
        }
    }
    // Counts how many leading lines of the --unique run follow that same order.
    std::size_t fromPresses = 0;
    while (fromPresses < lines.size() && fromPresses < pressed.size() &&
           lines[fromPresses] == pressed[fromPresses]) {
        ++fromPresses;
    }
    // With "x" at 999 in 1000, the presses are expected to give at least "ax", "bx" and "cx"
    // before new phrases grow rare.
    EXPECT_GE(fromPresses, 3u) << unique.Out;
    const std::vector<std::string> order = {"ax", "ay", "bx", "by", "cx", "cy"};
    // What follows comes in slot order, with the last slot turning fastest. For these one-letter
    // texts that is plain string order: "ax" < "ay" < "bx" and so on.
    std::vector<std::string> listed(lines.begin() + static_cast<std::ptrdiff_t>(fromPresses),
                                    lines.end());
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end())) << unique.Out;
    // The two parts together hold exactly the six phrases, each once.
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()),
              std::set<std::string>(order.begin(), order.end()));
    EXPECT_EQ(lines.size(), order.size());
}

TEST_F(CliTest, KindsAndStatsCountPhrasesExactlyPastSixtyFourBits) {
    // Kind 1: twelve slots of a hundred texts, 10^24 phrases; kind 2: one of two, the
    // second text repeating the first; kind 3: eighteen slots of a hundred, 10^36 phrases.
    std::string text = "[Config]\nCount=3\n";
    // Kind 1 gets 12 slots and kind 3 gets 18, each slot with 100 texts, giving 100^12 = 10^24 and
    // 100^18 = 10^36 phrases.
    for (const auto& [kind, slots] : {std::pair{1, 12}, std::pair{3, 18}}) {
        const std::string number = std::to_string(kind);
        text += "[" + number + "]\nname=Big\nCount=" + std::to_string(slots) + "\n";
        for (int slot = 1; slot <= slots; ++slot) {
            text += "[" + number + "." + std::to_string(slot) + "]\nCount=100\n";
            for (int key = 1; key <= 100; ++key) {
                // The texts "w1" to "w100" are all different, so each slot counts a full 100.
                text += std::to_string(key) + "=w" + std::to_string(key) + "\n";
            }
        }
    }
    // Kind 2's name holds Windows-1251 bytes and a tab. Its two texts are both "a", so it counts
    // one phrase, not two.
    text += "[2]\nname=\xCA\xEE\xF2\tsmall\nCount=1\n[2.1]\nCount=2\n1=a\n2=a\n";
    const std::string base = FDir.Write("big.kvl", text);

    const TResult kinds = Run({"kinds", base});
    EXPECT_EQ(kinds.Code, 0);
    // The kinds listing shows the name's tab as a blank and its bytes in UTF-8.
    EXPECT_EQ(kinds.Out, "1\tBig\t12\t1000000000000000000000000\n"
                         "2\tКот small\t1\t1\n"
                         "3\tBig\t18\t1" +
                             std::string(36, '0') + "\n");

    const TResult stats = Run({"stats", "--base", base});
    EXPECT_EQ(stats.Code, 0);
    // The total phrases are 10^36 + 10^24 + 1, and the total slots 12 + 1 + 18 = 31. Kind 1's
    // "repeat after" figure is given exactly, while kind 3's appears as 1.177e+18.
    EXPECT_EQ(Lines(stats.Out), (std::vector<std::string>{
                                    "kind\tname\tslots\tphrases\trepeat after\tsmallest slot",
                                    "1\tBig\t12\t1000000000000000000000000\t1177410022516\t1 (100)",
                                    "2\tКот small\t1\t1\t2\t1 (1)",
                                    "3\tBig\t18\t1" + std::string(36, '0') + "\t1.177e+18\t1 (100)",
                                    "total\t3 kinds\t31\t1000000000001000000000000000000000001\t\t",
                                }));
    // Past 2^53, where JSON readers round numbers, counts are strings.
    const TResult json = Run({"stats", "--json", base});
    EXPECT_EQ(json.Out,
              "{\"kinds\": [\n"
              "  {\"kind\": 1, \"name\": \"Big\", \"slots\": 12, \"phrases\": "
              "\"1000000000000000000000000\", \"repeatAfter\": 1177410022516, \"smallestSlot\": "
              "{\"slot\": 1, \"texts\": 100}},\n"
              "  {\"kind\": 2, \"name\": \"Кот\\u0009small\", \"slots\": 1, \"phrases\": 1, "
              "\"repeatAfter\": 2, \"smallestSlot\": {\"slot\": 1, \"texts\": 1}},\n"
              "  {\"kind\": 3, \"name\": \"Big\", \"slots\": 18, \"phrases\": \"1" +
                  std::string(36, '0') +
                  "\", \"repeatAfter\": \"1.177e+18\", \"smallestSlot\": "
                  "{\"slot\": 1, \"texts\": 100}}\n"
                  "],\n"
                  " \"total\": {\"kinds\": 3, \"slots\": 31, \"phrases\": "
                  "\"1000000000001000000000000000000000001\"}}\n");
}

TEST_F(CliTest, CheckReportsInTheCompilersFormatAndAsJson) {
    const std::string base = FDir.Write("mistakes.kvl", "[Config]\nCount=1\n[1]\nname=One\n"
                                                        "Count=1\n[1.1]\nCount=3\n1=a\n2=b \n");
    const TResult text = Run({"check", base});
    EXPECT_EQ(text.Code, kExitErrors);
    // The summary on standard error uses the singular for a count of one.
    EXPECT_EQ(text.Err, "kvirlan-cli: " + base + ": level 1, 1 error, 1 warning\n");
    EXPECT_EQ(text.Out, base +
                            ":7: error: slot [1.1] has no alternative 3 of 3: a draw of it "
                            "adds nothing [alternative-missing]\n" +
                            base +
                            ":9: warning: alternative 2 of [1.1] \"b \" loses the blank at its "
                            "end to trimming; put it in double quotes to keep it "
                            "[unquoted-blank]\n");
    const TResult json = Run({"check", "--json", base});
    EXPECT_EQ(json.Code, kExitErrors);
    EXPECT_EQ(json.Out,
              "[\n  {\"line\": 7, \"severity\": \"error\", \"code\": \"alternative-missing\", "
              "\"message\": \"slot [1.1] has no alternative 3 of 3: a draw of it adds nothing\"},\n"
              "  {\"line\": 9, \"severity\": \"warning\", \"code\": \"unquoted-blank\", "
              "\"message\": \"alternative 2 of [1.1] \\\"b \\\" loses the blank at its end to "
              "trimming; put it in double quotes to keep it\"}\n]\n");

    // Control bytes of a value are shown, not sent to the terminal.
    constexpr char kControls[] = "[Config]\nCount=1\n[1]\nname=One\nCount=1\n"
                                 "[1.1]\nCount=1\n1=b\0\x1b[2J\xc2\x9b \n";
    // Taking the array's size minus its terminating NUL keeps the NUL inside the value; a plain
    // const char* constructor would stop there.
    const std::string controls =
        FDir.Write("controls.kvl", std::string(kControls, sizeof kControls - 1));
    EXPECT_EQ(Run({"check", controls}).Out,
              controls + ":8: warning: alternative 1 of [1.1] \"b\\x00\\x1b[2J\\u009b \" loses the "
                         "blank at its end to trimming; put it in double quotes to keep it "
                         "[unquoted-blank]\n");

    // A base with no findings gives an empty JSON array and kExitOk.
    const TResult clean = Run({"check", "--json", FBase});
    EXPECT_EQ(clean.Code, kExitOk);
    EXPECT_EQ(clean.Out, "[]\n");
    // An extra section [9] after kCp1251Base, whose Count is 2, yields warnings only, so the exit
    // code is kExitWarnings.
    const std::string warned = FDir.Write("warned.kvl", kCp1251Base + "[9]\r\n");
    EXPECT_EQ(Run({"check", warned}).Code, kExitWarnings);
}

// Findings past the block the output is written in: the JSON array whole across the
// blocks, and a disk that is full from the first block said once.
TEST_F(CliTest, CheckWritesManyFindingsInBlocks) {
    constexpr int kStray = 20000; // some 2 MB of JSON
    std::string lines = "[Config]\nCount=1\n[1]\nname=One\nCount=1\n[1.1]\nCount=2\n1=a\n2=b\n";
    for (int i = 0; i < kStray; ++i) {
        lines += "stray\n";
    }
    const std::string base = FDir.Write("stray.kvl", lines);
    const TResult json = Run({"check", "--json", base});
    EXPECT_EQ(json.Code, kExitWarnings);
    // 2 << 20 is 2097152 bytes, so the array cannot fit in a single block of output.
    ASSERT_GT(json.Out.size(), std::size_t{2} << 20);
    const std::string item = "  {\"line\": 10, \"severity\": \"warning\", \"code\": \"stray-line\"";
    EXPECT_EQ(json.Out.substr(0, 2 + item.size()), "[\n" + item);
    EXPECT_EQ(json.Out.substr(json.Out.size() - 5), "\"}\n]\n");
    // One line for "[", one per finding, and one for "]": 20000 + 2 newlines.
    EXPECT_EQ(std::count(json.Out.begin(), json.Out.end(), '\n'), kStray + 2);
    EXPECT_EQ(json.Out.find(",\n  {\"line\": " + std::to_string(9 + kStray) + ","),
              json.Out.rfind(",\n  {"));

    // The text format, with a standard output whose every write fails.
    const TResult full = Run({"check", base}, true);
    EXPECT_EQ(full.Code, kExitWriteFailed);
    // The whole of standard error is compared, so the failure is reported once, not once per
    // block.
    EXPECT_EQ(full.Err, "kvirlan-cli: cannot write the output: No space left on device\n");
}

TEST_F(CliTest, KindsAreFoundByNumberOrByNameWithoutRegardToCase) {
    // A UTF-8 base whose kind names are written with "Ё".
    const std::string utf8 = FDir.Write("utf8.kvl", "[Config]\nCount=2\n[1]\nname=Ёжик\nCount=1\n"
                                                    "[1.1]\nCount=1\n1=ё\n[2]\nname=Кот\n"
                                                    "Count=1\n[2.1]\nCount=1\n1=к\n");
    // Names given in another letter case, including "Ё" against "ё", and plain numbers all find
    // their kind.
    const std::pair<std::string, std::string> cases[] = {
        {"ЁЖИК", "ё\n"}, {"кОТ", "к\n"}, {"2", "к\n"}, {"1", "ё\n"}};
    for (const auto& [kind, phrase] : cases) {
        const TResult run = Run({"make", utf8, "--kind", kind, "--seed", "1"});
        EXPECT_EQ(run.Code, 0) << kind << ": " << run.Err;
        EXPECT_EQ(run.Out, phrase) << kind;
    }
    // The same in a Windows-1251 base, named in UTF-8 as a terminal types it.
    EXPECT_EQ(Run({"make", FBase, "--kind", "КОТ УЧЁНЫЙ", "--seed", "1", "--raw"}).Out,
              Run({"make", FBase, "--kind", "2", "--seed", "1", "--raw"}).Out);
}

TEST_F(CliTest, WhatCannotRunSaysWhyOnOneLineWithItsOwnExitCode) {
    struct TCase {
        std::vector<std::string> Arguments;
        int Code;
        std::string Says;
        // Where set, standard output refuses every byte, so even --help and -v must end with
        // kExitWriteFailed.
        bool FullDisk = false; // standard output refuses every byte, as /dev/full does
    };
    // A path inside the test folder where no file is ever written.
    const std::string missing = FDir.File("none.kvl");
    const std::vector<TCase> cases = {
        {{}, kExitUsage, "no command"},
        {{"brew"}, kExitUsage, "unknown command 'brew'"},
        {{"make", "--bogus"}, kExitUsage, "unknown option '--bogus'"},
        {{"make", "--count"}, kExitUsage, "--count needs a value"},
        {{"make", "--count", "-1"}, kExitUsage, "--count takes a whole number, not '-1'"},
        {{"make", "--count=ten"}, kExitUsage, "--count takes a whole number, not 'ten'"},
        {{"make", "--count", "1" + std::string(30, '0')},
         kExitUsage,
         "--count 1" + std::string(30, '0') + " is too large; the most is 18446744073709551615"},
        {{"make", "--seed", "4294967296"}, kExitUsage, "from 0 to 4294967295, not '4294967296'"},
        {{"make", "--seed", "0x10"}, kExitUsage, "not '0x10'"},
        {{"make", "--unique=yes"}, kExitUsage, "--unique takes no value"},
        {{"check", "--count", "3"}, kExitUsage, "check takes no --count"},
        {{"kinds", "--json"}, kExitUsage, "kinds takes no --json"},
        {{"check", FBase, "more.kvl"}, kExitUsage, "unexpected argument 'more.kvl'"},
        {{"check", FBase, "--base", FBase}, kExitUsage, "the base is given twice"},
        {{"check", "--base", FBase, "--base=" + missing},
         kExitUsage,
         "the base is given twice: '" + FBase + "' and '" + missing + "'"},
        {{"--help"}, kExitWriteFailed, "cannot write the output: No space left on device", true},
        {{"-v"}, kExitWriteFailed, "cannot write the output: No space left on device", true},
        {{"make", FBase, "--kind", "3"}, kExitUsage, "no kind 3; its kinds are 1 to 2"},
        {{"make", FBase, "--kind", "0"}, kExitUsage, "no kind 0"},
        {{"make", FBase, "--kind", "Пёс"}, kExitUsage, "no kind named 'Пёс'"},
        {{"check", missing}, kExitNoBase, missing + ": no such file"},
        {{"check", FDir.Path().string()}, kExitNoBase, ": a folder, not a file"},
        {{"check", "/dev/null"}, kExitNoBase, "/dev/null: not a regular file"},
        // A file name in Windows-1251 ("База"), shown as typed: no raw bytes in the line.
        {{"kinds", "--base", FDir.File("\xC1\xE0\xE7\xE0.kvl")},
         kExitNoBase,
         "\\xC1\\xE0\\xE7\\xE0.kvl: no such file"},
        {{"kinds"}, kExitNoBase, "no base.kvl found; looked for it in:"},
    };
    // Every case must write nothing to standard output and exactly one message, prefixed with the
    // program name, to standard error.
    for (const TCase& c : cases) {
        const TResult run = Run(c.Arguments, c.FullDisk);
        std::string shown;
        for (const std::string& argument : c.Arguments) {
            shown += argument + " ";
        }
        EXPECT_EQ(run.Code, c.Code) << shown;
        EXPECT_EQ(run.Out, "") << shown;
        // rfind at position 0 returns 0 only when the text begins with the prefix.
        EXPECT_EQ(run.Err.rfind("kvirlan-cli: ", 0), 0u) << shown << run.Err;
        EXPECT_NE(run.Err.find(c.Says), std::string::npos) << shown << run.Err;
        // Must hold even when an argument carries Windows-1251 bytes, as the "База" file name
        // does. Those bytes are shown escaped.
        EXPECT_TRUE(IsValidUtf8(run.Err)) << shown << run.Err;
        // A usage error is one line: its only newline is its last character. The no-base messages
        // may list more, as "looked for it in:" does.
        if (c.Code == kExitUsage) {
            EXPECT_EQ(run.Err.find('\n'), run.Err.size() - 1) << "one line: " << run.Err;
        }
    }
}

TEST_F(CliTest, TheDefaultBaseIsTheOneTheWindowWouldUse) {
    const std::string own = "[Config]\nCount=1\n[1]\nname=Own\nCount=1\n[1.1]\nCount=1\n1=o\n";
    // The data folder of FContext. With nothing beside the program, the base found is
    // data/kvirlan/base.kvl.
    std::filesystem::create_directories(FDir.Path() / "data" / "kvirlan");
    WriteBytes(FDir.File("data/kvirlan/base.kvl"), own);
    EXPECT_EQ(Run({"kinds"}).Out, "1\tOwn\t1\t1\n");
    // A base.kvl next to the program path then wins over the one in the data folder.
    std::filesystem::create_directories(FDir.Path() / "bin");
    WriteBytes(FDir.File("bin/base.kvl"), kCp1251Base);
    // Kind 2 of kCp1251Base lists its two slots and 3 x 2 = 6 phrases.
    EXPECT_EQ(Run({"kinds"}).Out, "1\tPlain\t1\t2\n2\tКот учёный\t2\t6\n")
        << "beside the program comes first";
}

TEST_F(CliTest, HelpAndVersionAnswerAndEnd) {
    const TResult version = Run({"--version"});
    EXPECT_EQ(version.Code, 0);
    // The version line is the program name and kVersion, on standard output.
    EXPECT_EQ(version.Out, std::string("kvirlan-cli ") + kVersion + "\n");
    const TResult help = Run({"-h"});
    EXPECT_EQ(help.Code, 0);
    // The help names every command and option, and the exit statuses.
    for (const char* shown : {"kinds", "make", "check", "stats", "--base", "--kind", "--count",
                              "--seed", "--unique", "--raw", "--json", "Exit status"}) {
        EXPECT_NE(help.Out.find(shown), std::string::npos) << shown;
    }
    // The help after a command is the same text as -h gives.
    EXPECT_EQ(Run({"make", "--help"}).Out, help.Out);
}
