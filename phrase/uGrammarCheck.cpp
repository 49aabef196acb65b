/*
 * Gathers what is wrong with the second level of a base, each finding with its line.
 * TSecondLevelChecker reads the level from TBaseRules and, when the rules hold a list library,
 * checks every level-2 kind, then every list, then the mark limits, and finally sorts the findings
 * by line. The order matters: CheckKinds fills FReached and the starting marks in FSet, CheckLists
 * uses FReached and adds the '+' marks to FSet, and only then can CheckLimits tell which marks
 * nothing sets. Every finding passes through Add, which drops exact repeats.
 */
#include "uGrammarCheck.h"

#include "uClasses.h"
#include "uGrammarCount.h"
#include "uKindRule.h"
#include "uListLibrary.h"
#include "uPhrases.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <unordered_set>

namespace {

// Builds a finding in the field order of TGrammarFinding; detail, number and kind default to empty
// and zero.
TGrammarFinding Finding(std::int32_t line, TFindingCode code, std::string name,
                        std::string detail = {}, std::int64_t number = 0, std::int32_t kind = 0) {
    return {line, code, std::move(name), std::move(detail), number, kind};
}

// Run moves FResult out, so each checker gives its result once; CheckSecondLevel builds a fresh
// one for each call.
class TSecondLevelChecker {
public:
    explicit TSecondLevelChecker(TCoolIni& base) : FBase(base), FRules(base) {}

    TSecondLevelCheck Run() {
        FResult.Level = FRules.Level();
        // An unknown level is reported at the line of its own key, with the value as written as
        // the name.
        if (FResult.Level.Unknown) {
            Add(Finding(FBase.KeyLineNumber(FResult.Level.Section, FResult.Level.Key),
                        TFindingCode::UnknownLevel, FResult.Level.Written));
        }
        // Without a list library, only the level finding can appear, and the kind and section
        // vectors stay empty.
        if (FRules.Lists() != nullptr) {
            TListLibrary& lists = *FRules.Lists();
            // One flag for each library list, all false, before CheckKinds marks those a kind
            // reaches.
            FReached.assign(static_cast<std::size_t>(lists.Count()), false);
            CheckKinds();
            CheckLists(lists);
            CheckLimits(lists);
            for (std::int32_t list = 0; list < lists.Count(); ++list) {
                FResult.ListSections.push_back(lists.Section(list));
            }
            // The library's sections in id order, then the misnamed sections after them; shadowed
            // sections go apart.
            FResult.ListSections.insert(FResult.ListSections.end(), lists.Misnamed().begin(),
                                        lists.Misnamed().end());
            FResult.OtherListSections = lists.Shadowed();
        }
        // Stable, so findings on one line keep the order they were added in: two findings on the
        // same line stay in check order.
        std::stable_sort(
            FResult.Findings.begin(), FResult.Findings.end(),
            [](const TGrammarFinding& a, const TGrammarFinding& b) { return a.Line < b.Line; });
        return std::move(FResult);
    }

private:
    // Adds a finding unless the same one is there: a list reached by many kinds shows its
    // mistakes once.
    void Add(TGrammarFinding finding) {
        // The key leaves out Number and Kind, so one fault met through two kinds is kept once,
        // with the first kind's values.
        if (FSeen.insert({finding.Line, finding.Code, finding.Name, finding.Detail}).second) {
            FResult.Findings.push_back(std::move(finding));
        }
    }

    // Kinds are numbered from 1 by catalogue position, so Names[0] is kind 1. An entry with a
    // negative section, or a kind for which GrammarSection gives a negative section, is skipped;
    // Kinds and KindSections grow together and stay parallel.
    void CheckKinds() {
        const TCatalogue catalogue = ReadCatalogue(FBase);
        for (std::size_t i = 0; i < catalogue.Names.size(); ++i) {
            const auto kind = static_cast<std::int32_t>(i + 1);
            if (catalogue.Sections[i] < 0) {
                continue;
            }
            const std::int32_t section = FRules.GrammarSection(kind);
            if (section < 0) {
                continue;
            }
            FResult.Kinds.push_back(kind);
            FResult.KindSections.push_back(section);
            // Runs before CheckKind, so the kind's starting marks are in FSet before CheckLimits
            // looks for them.
            CheckKindKeys(section);
            CheckKind(BuildGrammar(*FRules.Lists(), section, kind));
        }
    }

    // A level-2 kind reads name, Phrase, Form and Marks; the starting marks count as set.
    void CheckKindKeys(std::int32_t section) {
        const TKeyListView keys = FBase.SectionKeys(section);
        for (std::int32_t i = 0; i < keys.Count(); ++i) {
            const std::string_view line = keys.Strings(i);
            const std::string_view key = line.substr(0, line.find('='));
            // Marks are taken only where IndexOfKey names this very line, so further Marks= lines
            // in the section add nothing to FSet.
            if (AnsiSameText(key, "Marks") && IndexOfKey(keys, "Marks") == i) {
                // Marks are folded as they enter FSet, and CheckLimits folds a mark before it
                // looks it up.
                for (const std::string_view mark : SplitAtBlanks(ValueAsRead(line))) {
                    FSet.insert(FoldedName(mark));
                }
            }
            // A line with no '=' makes find return npos, so the whole line is the key and is
            // reported as unused unless it is one of the four names.
            if (!AnsiSameText(key, "name") && !AnsiSameText(key, "Phrase") &&
                !AnsiSameText(key, "Form") && !AnsiSameText(key, "Marks")) {
                Add(Finding(FBase.KeyLineNumber(section, i), TFindingCode::UnusedKey,
                            std::string(key), std::string(FBase.SectionName(section))));
            }
        }
    }

    void CheckKind(const TGrammar& grammar) {
        for (const TGrammarFinding& finding : grammar.Findings()) {
            Add(finding);
        }
        // Each section the grammar reached is mapped back to its library id through its list name,
        // and that id indexes FReached.
        for (const std::int32_t section : grammar.ReachedSections()) {
            FReached[static_cast<std::size_t>(
                FRules.Lists()->Find(ListNameOf(FBase.SectionName(section))))] = true;
        }
        // A refused kind is not counted, because its phrases are not defined; the lists it reached
        // are still marked above, so they are not reported as unreached.
        if (grammar.Refused()) {
            return;
        }
        TGrammarReach reach;
        const TGrammarCount count = CountGrammar(grammar, &reach);
        // When counting gives up, the problem is placed at the line of the kind's Phrase key.
        if (!count.Counted) {
            TGrammarFinding problem = count.Problem;
            problem.Line = FBase.KeyLineNumber(grammar.Section(), grammar.PhraseKey());
            Add(std::move(problem));
        }
        const auto& lists = grammar.Lists();
        // The set marks are named in mark-index order, joined by single blanks: with names a, b
        // and c and marks 0 and 2 set, Detail is "a c".
        for (const TGrammarReach::TEmpty& empty : reach.Empty) {
            const TGrammar::TList& list = lists[empty.List];
            std::string marks;
            for (std::size_t m = 0; m < grammar.MarkNames().size(); ++m) {
                if (empty.Marks.Has(static_cast<std::int32_t>(m))) {
                    marks += (marks.empty() ? "" : " ") + grammar.MarkNames()[m];
                }
            }
            // FEmptyLists is shared by every kind, so a list found empty for one kind is not
            // reported again for another.
            if (!FEmptyLists.insert(list.Section).second) {
                continue; // one finding a list: the first state found shows the fault
            }
            // Number is 0 when the list has no alternatives at all, and 1 when it has some but
            // none is allowed in that state.
            Add(Finding(FBase.SectionLineNumber(list.Section), TFindingCode::EmptyChoice, list.Name,
                        marks, list.Count == 0 ? 0 : 1, grammar.Kind()));
        }
        for (const TGrammarReach::TFormMet& met : reach.Forms) {
            const TGrammar::TList& list = lists[met.List];
            // Skipped when no form is in effect (-1), when the list has a single text, or when its
            // Declares bit for the form is set: form 2 with Declares 0b101 gives bit 1, so no
            // finding.
            if (met.Form < 0 || !list.ManyTexts || (list.Declares >> met.Form & 1u) != 0) {
                continue;
            }
            Add(Finding(FBase.SectionLineNumber(list.Section), TFindingCode::FormNotGiven,
                        list.Name, grammar.FormNames()[static_cast<std::size_t>(met.Form)], 0,
                        grammar.Kind()));
        }
    }

    // Every list on its own: its mistakes (also of a list no kind reaches), its references,
    // and whether a kind reaches it.
    void CheckLists(TListLibrary& lists) {
        // Misnamed list sections are reported with "list" as Detail, to say what kind of name is
        // bad.
        for (const std::int32_t section : lists.Misnamed()) {
            Add(Finding(FBase.SectionLineNumber(section), TFindingCode::BadName,
                        std::string(ListNameOf(FBase.SectionName(section))), "list"));
        }
        for (std::int32_t id = 0; id < lists.Count(); ++id) {
            const TParsedList& list = lists.Parsed(id);
            // Parse findings are taken for every list, whether or not a kind reaches it.
            for (const TGrammarFinding& finding : list.Findings) {
                Add(finding);
            }
            for (const TParsedAlternative& alternative : list.Alternatives) {
                // The '+' marks are collected before the reach test, so a list no kind reaches
                // still counts as setting its marks.
                for (std::uint32_t m = 0; m < alternative.MarkCount; ++m) {
                    if (list.Marks[alternative.Mark + m].Sign == '+') {
                        FSet.insert(FoldedName(list.Marks[alternative.Mark + m].Name));
                    }
                }
            }
            // Only unreached lists go past here: they are reported, and their references are
            // checked here.
            if (FReached[static_cast<std::size_t>(id)]) {
                continue;
            }
            Add(Finding(FBase.SectionLineNumber(list.Section), TFindingCode::UnreachedList,
                        std::string(list.Name)));
            for (const TParsedAlternative& alternative : list.Alternatives) {
                for (std::uint32_t t = 0; t < alternative.Texts; ++t) {
                    const TTemplateSet::TTemplate& text =
                        list.Templates.Templates[alternative.Text + t];
                    for (std::uint32_t r = 0; r < text.Refs; ++r) {
                        const std::string_view name = list.Templates.Refs[text.Ref + r].List;
                        // A negative id from Find means no section holds the list; the finding
                        // goes on the line of the alternative's key.
                        if (lists.Find(name) < 0) {
                            Add(Finding(FBase.KeyLineNumber(list.Section, alternative.Key),
                                        TFindingCode::UnknownList, std::string(name)));
                        }
                    }
                }
            }
        }
    }

    // A limit on a mark that nothing in the base sets: ?mark never holds, !mark always.
    void CheckLimits(TListLibrary& lists) {
        // Relies on FSet being complete, so it runs after CheckKinds and CheckLists. A '+' use or
        // a mark that something sets gives nothing. Any other sign gives a finding: '?' never met,
        // and every other sign, such as '!', always met.
        for (std::int32_t id = 0; id < lists.Count(); ++id) {
            const TParsedList& list = lists.Parsed(id);
            for (const TParsedAlternative& alternative : list.Alternatives) {
                for (std::uint32_t m = 0; m < alternative.MarkCount; ++m) {
                    const TMarkUse& use = list.Marks[alternative.Mark + m];
                    if (use.Sign == '+' || FSet.count(FoldedName(use.Name)) != 0) {
                        continue;
                    }
                    Add(Finding(FBase.KeyLineNumber(list.Section, alternative.Key),
                                use.Sign == '?' ? TFindingCode::LimitNeverMet
                                                : TFindingCode::LimitAlwaysMet,
                                std::string(use.Name)));
                }
            }
        }
    }

    // A reference: the store must outlive the checker, and its line numbers locate every finding.
    TCoolIni& FBase;
    TBaseRules FRules;
    TSecondLevelCheck FResult;
    // Line, code, name and detail of every finding added so far, used by Add.
    std::set<std::tuple<std::int32_t, TFindingCode, std::string, std::string>> FSeen;
    // By library list: some kind reaches it.
    std::vector<bool> FReached;
    // The list sections already reported with an empty choice, across all kinds.
    std::unordered_set<std::int32_t> FEmptyLists;
    // The marks something sets, folded.
    std::unordered_set<std::string> FSet;
};

} // namespace

TSecondLevelCheck CheckSecondLevel(TCoolIni& base) {
    return TSecondLevelChecker(base).Run();
}
