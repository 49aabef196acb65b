/*
 * Dispatches each kind's phrase work over whichever of three rules a TKindRule holds, and builds
 * that rule from a loaded base through TBaseRules. TBaseRules reads the base level once when made
 * and sets up a list library only for a level-2 base. Kind prefers a grammar when the kind has a
 * Phrase= key; otherwise it gathers the numbered sections once and either plans the level-1 kind
 * or only counts it. CountKind turns any of the three into a TKindCount, marking it uncounted when
 * the grammar refuses.
 */
#include "uKindRule.h"

#include <algorithm>

const TGrammarFinding* TKindRule::Refusal() const {
    const TGrammar* grammar = Grammar();
    return grammar != nullptr ? grammar->Refusal() : nullptr;
}

// Each branch returns, so the grammar is reached only when neither plan nor count is held, and
// Grammar() is not null there.
std::int32_t TKindRule::Slots() const {
    if (const TKindPlan* plan = Plan()) {
        return plan->SlotCount();
    }
    if (const TKindPhraseCount* counted = Counted()) {
        return counted->SlotCount;
    }
    return static_cast<std::int32_t>(Grammar()->Slots());
}

std::size_t TKindRule::MaxPhraseLength() const {
    if (const TKindPlan* plan = Plan()) {
        return plan->MaxPhraseLength();
    }
    // A counted kind makes no phrase, so it asks for no room.
    if (Counted() != nullptr) {
        return 0;
    }
    // A refused grammar writes nothing, so it needs no room beyond kWriteSlack.
    return Grammar()->Refused() ? 0 : Grammar()->MaxPhraseLength();
}

char* TKindRule::WritePhrase(TRandomSource& random, char* out) const {
    if (const TKindPlan* plan = Plan()) {
        return plan->WritePhrase(random, out);
    }
    // Returning out unchanged gives an empty phrase and draws nothing from random.
    if (Counted() != nullptr) {
        return out;
    }
    return Grammar()->Refused() ? out : Grammar()->WritePhrase(random, out);
}

std::string TKindRule::MakePhrase(TRandomSource& random) const {
    // Sized to the bound plus the slack a writer may touch past its end, then cut down to the
    // bytes actually written; a counted or refused kind gives an empty string.
    std::string phrase(MaxPhraseLength() + kWriteSlack, '\0');
    phrase.resize(static_cast<std::size_t>(WritePhrase(random, phrase.data()) - phrase.data()));
    return phrase;
}

void TKindRule::ConvertTexts(std::string (*convert)(std::string_view)) {
    // A kind counted alone holds no texts.
    if (auto* plan = std::get_if<TKindPlan>(&FRule)) {
        plan->ConvertTexts(convert);
    } else if (auto* grammar = std::get_if<TGrammar>(&FRule)) {
        grammar->ConvertTexts(convert);
    }
}

// The list library exists only for Level=2, and its absence is what GrammarSection takes as a
// level-1 base.
TBaseRules::TBaseRules(TCoolIni& base) : FBase(base), FLevel(ReadBaseLevel(base)) {
    if (FLevel.Level == TBaseLevel::Two) {
        FLists = std::make_unique<TListLibrary>(base);
    }
}

TBaseRules::TBaseRules(TCoolIni& base, std::int32_t kind)
    : FBase(base), FLevel(ReadBaseLevel(base)), FOnlyKind(kind) {
    if (FLevel.Level == TBaseLevel::Two) {
        FLists = std::make_unique<TListLibrary>(base);
    }
}

std::int32_t TBaseRules::GrammarSection(std::int32_t kind) {
    // Without lists the base is level 1, and no kind takes a grammar.
    if (!FLists) {
        return -1;
    }
    // The section a press of the kind reads: the first of its name, as in level 1.
    FBase.ResetCursor();
    // The store's cursor is reset on both sides of the search, so the lookup neither starts from
    // nor leaves behind a position of another reader.
    const TCoolIni::TFoundKey found = FBase.FindKey(std::to_string(kind), "Phrase");
    FBase.ResetCursor();
    // A negative Index means the kind has no Phrase= key and falls back to level 1.
    return found.Index >= 0 ? found.Section : -1;
}

TKindRule TBaseRules::Kind(std::int32_t kind, TRuleUse use) {
    // A grammar wins only when its section is found, so a Level=2 base still reads kinds without
    // Phrase= by the level-1 rule.
    if (const std::int32_t section = GrammarSection(kind); section >= 0) {
        return TKindRule(BuildGrammar(*FLists, section, kind));
    }
    if (!FNumbers) {
        // Gathered once and reused by every later level-1 kind; limited to FOnlyKind's sections
        // when the rules are for one kind.
        FNumbers = FOnlyKind ? TSectionNumbers(FBase, *FOnlyKind) : TSectionNumbers(FBase);
    }
    if (use == TRuleUse::Count) {
        return TKindRule(CountKindPhrases(FBase, *FNumbers, kind));
    }
    return TKindRule(PlanKind(FBase, *FNumbers, kind));
}

TKindRule ReadKindRule(TCoolIni& base, std::int32_t kind, TRuleUse use) {
    return TBaseRules(base, kind).Kind(kind, use);
}

TKindCount CountKind(const TKindRule& rule) {
    TKindCount count;
    // A rule with no grammar holds a plan or a count, so Counted() is not null when Plan() is.
    if (rule.Grammar() == nullptr) {
        const TPhraseCount phrases =
            rule.Plan() != nullptr ? CountPhrases(*rule.Plan()) : rule.Counted()->Phrases;
        count.Phrases = phrases.Phrases;
        count.SmallestSlot = phrases.SmallestSlot;
        count.SmallestTexts = phrases.SmallestTexts;
        count.RepeatAfter = RepeatLikelyAfter(count.Phrases);
        return count;
    }
    const TGrammar& grammar = *rule.Grammar();
    if (const TGrammarFinding* refusal = grammar.Refusal()) {
        count.Counted = false;
        // A refused grammar reports zero phrases and no repeat estimate.
        count.Phrases = TBigCount();
        count.Problem = *refusal;
        return count;
    }
    const TGrammarCount counted = CountGrammar(grammar);
    count.Counted = counted.Counted;
    count.Phrases = counted.Phrases;
    count.Problem = counted.Problem;
    // The repeat estimate is taken only when the grammar could be counted.
    if (counted.Counted) {
        count.RepeatAfter = RepeatLikelyAfter(counted.Phrases, counted.SumOfSquares);
    }
    return count;
}
