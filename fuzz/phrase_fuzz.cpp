// Feeds arbitrary bytes to the phrase layer as a dictionary base: the catalogue, then
// one press of each of several kinds from one seeded source, each checked against the
// rule's literal loops (tests/support/LiteralPhrase.h, and LiteralGrammar.h for a level-2
// kind), and the same kinds planned as the command line plans a whole base, counted from
// their texts and from their counts alone; a level-2 base is also counted and checked,
// which must end within their bounds. The file is read once for the program's side and
// once for the literal side; each press puts the cursor back, which reads as a fresh store.
#include "FuzzSupport.h"
#include "LiteralGrammar.h"
#include "LiteralPhrase.h"
#include "Utcoolini.h"
#include "uGrammarCheck.h"
#include "uKindRule.h"
#include "uPhrases.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Rounds the literal loops run; a count above it (2147483647 is one typo away) is
// checked on its first kLiteralLimit kinds or slots only.
constexpr std::int32_t kLiteralLimit = 256;

// Kinds of the catalogue pressed, from kind 1 on.
constexpr std::int32_t kPressedKinds = 4;

void CheckCatalogue(TCoolIni& literalBase, const TCatalogue& catalogue) {
    std::int32_t kinds = 0;
    const std::vector<std::string> literal = LiteralNames(literalBase, kLiteralLimit, &kinds);
    Require(catalogue.KindCount == kinds);
    Require(catalogue.Names.size() ==
            static_cast<std::size_t>(std::clamp(kinds, 0, kMaxCatalogue)));
    Require(std::equal(literal.begin(), literal.end(), catalogue.Names.begin()));
}

// A press of a level-2 kind: nothing at all when refused; else the literal rule's phrase,
// draw for draw, within the longest phrase the grammar claims, and a count.
void CheckGrammarPress(TCoolIni& base, TCoolIni& literalBase, std::int32_t kind,
                       TRandomSource& random) {
    base.ResetCursor();
    const TKindRule rule = ReadKindRule(base, kind);
    TRandomSource literal = random;
    base.ResetCursor();
    const std::string phrase = MakePhrase(base, kind, random);
    if (rule.Refusal() != nullptr) {
        Require(phrase.empty() && random.State() == literal.State());
        return;
    }
    Require(phrase.size() <= rule.MaxPhraseLength());
    Require(LiteralGrammarPhrase(literalBase, kind, literal) == phrase);
    Require(literal.State() == random.State());
    const TKindCount count = CountKind(rule);
    Require(!count.Counted || count.Phrases >= TBigCount(1));
}

// Presses kinds -1, 0, the first kinds of the catalogue and the one after its last.
void CheckPresses(TCoolIni& base, TCoolIni& literalBase, std::int32_t entries) {
    std::vector<std::int32_t> kinds = {-1, 0};
    for (std::int32_t kind = 1; kind <= std::min(entries, kPressedKinds); ++kind) {
        kinds.push_back(kind);
    }
    kinds.push_back(entries + 1);

    TRandomSource random;
    // The first slot that draws meets the far end of the range of alternative numbers.
    random.SeedRandom(kLargestDrawSeed);
    const TSectionNumbers numbers(base);
    for (const std::int32_t kind : kinds) {
        base.ResetCursor();
        if (ReadKindRule(base, kind).Grammar() != nullptr) {
            CheckGrammarPress(base, literalBase, kind, random);
            continue;
        }
        TRandomSource literal = random;
        TRandomSource planned = random;
        base.ResetCursor();
        const std::string phrase = MakePhrase(base, kind, random);
        base.ResetCursor();
        const TKindPlan plan = PlanKind(base, numbers, kind);
        Require(MakePhrase(plan, planned) == phrase);
        Require(planned.State() == random.State());
        // Counting as the slots are read gives what counting the plan's texts gives.
        const TPhraseCount texts = CountPhrases(plan);
        const TPhraseCount counts = CountKindPhrases(base, numbers, kind).Phrases;
        Require(counts.Phrases == texts.Phrases && counts.SmallestSlot == texts.SmallestSlot &&
                counts.SmallestTexts == texts.SmallestTexts);
        std::int32_t slots = 0;
        const std::string expected =
            LiteralPhrase(literalBase, kind, literal, kLiteralLimit, &slots);
        if (slots <= kLiteralLimit) {
            Require(phrase == expected);
            Require(random.State() == literal.State());
        } else {
            Require(phrase.starts_with(expected));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string base = ScratchDir().File("base.kvl");
    // Throws when it cannot: a run that cannot stage its input would test nothing.
    WriteBytes(base, std::string_view(reinterpret_cast<const char*>(data), size));
    TCoolIni store = OpenBase(base);
    TCoolIni literalStore = OpenStore(base);
    const TCatalogue catalogue = ReadCatalogue(store);
    CheckCatalogue(literalStore, catalogue);
    CheckPresses(store, literalStore, static_cast<std::int32_t>(catalogue.Names.size()));
    const TSecondLevelCheck second = CheckSecondLevel(store);
    Require(std::is_sorted(
        second.Findings.begin(), second.Findings.end(),
        [](const TGrammarFinding& a, const TGrammarFinding& b) { return a.Line < b.Line; }));
    return 0;
}
