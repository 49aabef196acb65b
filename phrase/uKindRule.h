#pragma once

#include "uBaseLevel.h"
#include "uGrammar.h"
#include "uGrammarCount.h"
#include "uListLibrary.h"
#include "uPhraseCount.h"
#include "uPhrases.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

// The one phrase rule of a kind, for every front end: the level-1 rule (TKindPlan) or, in a
// base that says Level=2, for a kind whose section holds Phrase=, its grammar. Which one a
// kind takes is decided here and nowhere else. A level-1 kind read only to be counted
// (TRuleUse::Count) holds its count instead of a plan, and makes no phrase.
class TKindRule {
public:
    explicit TKindRule(TKindPlan plan) : FRule(std::move(plan)) {}
    explicit TKindRule(TGrammar grammar) : FRule(std::move(grammar)) {}
    explicit TKindRule(TKindPhraseCount counted) : FRule(std::move(counted)) {}

    // The level-1 plan, or null; the level-2 grammar, or null; the level-1 count, or null.
    const TKindPlan* Plan() const { return std::get_if<TKindPlan>(&FRule); }
    const TGrammar* Grammar() const { return std::get_if<TGrammar>(&FRule); }
    const TKindPhraseCount* Counted() const { return std::get_if<TKindPhraseCount>(&FRule); }
    // Why a level-2 kind makes no phrase (its first mistake that refuses); null for a kind
    // that makes phrases.
    const TGrammarFinding* Refusal() const;
    // Its slots: the slot count as read (level 1), the references of Phrase= (level 2).
    std::int32_t Slots() const;

    std::size_t MaxPhraseLength() const;
    static constexpr std::size_t kWriteSlack =
        std::max(TKindPlan::kWriteSlack, TGrammar::kWriteSlack);
    // Makes one phrase at out, which has room for MaxPhraseLength() + kWriteSlack bytes;
    // returns its end. A refused kind writes nothing and draws nothing.
    char* WritePhrase(TRandomSource& random, char* out) const;
    std::string MakePhrase(TRandomSource& random) const;
    // Replaces every text by convert(text), such as its UTF-8 form.
    void ConvertTexts(std::string (*convert)(std::string_view));

private:
    std::variant<TKindPlan, TGrammar, TKindPhraseCount> FRule;
};

// What a kind's rule is read for: to make phrases, or only to count them (CountKind), which a
// level-1 kind answers as it reads how many different texts each slot has, keeping nothing
// of its slots.
enum class TRuleUse : std::uint8_t { Make, Count };

// The rules of the kinds of one loaded base: its level read once, its lists found once.
// Valid while the store keeps its content.
class TBaseRules {
public:
    // For every kind of the base.
    explicit TBaseRules(TCoolIni& base);
    // For one kind only: what a press reads.
    TBaseRules(TCoolIni& base, std::int32_t kind);

    const TLevelRead& Level() const { return FLevel; }
    // The section of the kind's Phrase= when the kind takes the level-2 rule; else -1.
    std::int32_t GrammarSection(std::int32_t kind);
    TKindRule Kind(std::int32_t kind, TRuleUse use = TRuleUse::Make);
    // The base's lists; null in a level-1 base.
    TListLibrary* Lists() { return FLists.get(); }

private:
    TCoolIni& FBase;
    TLevelRead FLevel;
    // The numbered sections, gathered when a level-1 kind first needs them: of all kinds,
    // or of FOnlyKind's alone when the rules are for that kind only.
    std::optional<std::int32_t> FOnlyKind;
    std::optional<TSectionNumbers> FNumbers;
    std::unique_ptr<TListLibrary> FLists;
};

// The rule a press of kind `kind` follows, over a freshly opened base.
TKindRule ReadKindRule(TCoolIni& base, std::int32_t kind, TRuleUse use = TRuleUse::Make);

// What a kind can make.
struct TKindCount {
    // False for a kind refused or too complex to count: Problem says which.
    bool Counted = true;
    TBigCount Phrases{1};
    // The presses before a repeat is more likely than not (RepeatLikelyAfter).
    std::string RepeatAfter;
    // Level 1: the slot with the fewest texts and their number (TPhraseCount); 0 for a
    // level-2 kind, whose choices depend on one another.
    std::int32_t SmallestSlot = 0;
    std::uint64_t SmallestTexts = 0;
    TGrammarFinding Problem;
};

TKindCount CountKind(const TKindRule& rule);
