// BuildGrammar: one level-2 kind and the lists it reaches, linked by name and checked
// against the limits, into a TGrammar.

#include "uClasses.h"
#include "uGrammar.h"
#include "uGrammarLimits.h"
#include "uListLibrary.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace {

// Choice counts are capped at 2^40 so that sums and the 1 + most step cannot overflow a 64-bit
// count. Any count at or above this cap is reported with no number in its detail.
constexpr std::uint64_t kSaturated = std::uint64_t{1} << 40;

} // namespace

// Gathers one kind's reach from the library, names its forms and marks, and links everything into
// the TGrammar it holds, then checks the linked shape. Build moves that grammar out, so each
// builder serves exactly one build.
class TGrammarBuilder {
public:
    // FIndexOf gets one entry per library list, all -1, which means that list has not been reached
    // yet.
    TGrammarBuilder(TListLibrary& lists, std::int32_t kindSection, std::int32_t kind)
        : FLists(lists), FBase(lists.Base()), FSection(kindSection),
          FKeys(FBase.SectionKeys(kindSection)),
          FIndexOf(static_cast<std::size_t>(lists.Count()), -1) {
        FGrammar.FKind = kind;
    }

    // The steps depend on each other's results. Reach needs the root template that ReadKind
    // parses. NameForms and NameMarks walk FReached. Link resolves names through the form and mark
    // indexes. Once any finding refuses, Link, CheckShape and Finish are skipped, but the findings
    // already made are kept.
    TGrammar Build() {
        ReadKind();
        Reach();
        NameForms();
        NameMarks();
        if (!FGrammar.FRefused) {
            Link();
        }
        if (!FGrammar.FRefused) {
            CheckShape();
        }
        if (!FGrammar.FRefused) {
            FGrammar.Finish();
            // FMaxLength is only known after Finish, so the phrase-length check comes last, and it
            // is reported at the Phrase= line.
            if (FGrammar.FMaxLength > static_cast<std::size_t>(kMaxPhraseBytes)) {
                Report(PhraseLine(), TFindingCode::PhraseTooLong, {}, {}, kMaxPhraseBytes);
            }
        }
        // Findings arrive in step order: reach, forms, marks, link, shape. Sorting by line gives
        // the line order that Findings() promises. The sort is stable, so findings on one line
        // keep their report order.
        std::stable_sort(
            FGrammar.FFindings.begin(), FGrammar.FFindings.end(),
            [](const TGrammarFinding& a, const TGrammarFinding& b) { return a.Line < b.Line; });
        return std::move(FGrammar);
    }

private:
    // Refusal is sticky. A later finding that does not refuse never clears FRefused.
    void Report(std::int32_t line, TFindingCode code, std::string name, std::string detail = {},
                std::int64_t number = 0) {
        FGrammar.FFindings.push_back(
            {line, code, std::move(name), std::move(detail), number, FGrammar.FKind});
        FGrammar.FRefused = FGrammar.FRefused || FindingRefuses(code);
    }

    std::int32_t KindKey(const char* key) const { return IndexOfKey(FKeys, key); }
    std::int32_t PhraseLine() const { return FBase.KeyLineNumber(FSection, FPhraseKey); }
    // The line of an alternative's key within the section of the list it belongs to.
    std::int32_t AlternativeLine(std::int32_t list, const TParsedAlternative& alternative) const {
        return FBase.KeyLineNumber(FLists.Section(list), alternative.Key);
    }

    // The kind's own keys: its template, its form and its marks.
    void ReadKind() {
        FPhraseKey = KindKey("Phrase");
        FGrammar.FSection = FSection;
        FGrammar.FPhraseKey = FPhraseKey;
        TGrammarFinding error;
        // The Phrase= value is parsed into FKindTexts as the root template, and FRootText is its
        // index. A parse error is reported at the Phrase= line without its number.
        if (!FKindTexts.Add(ValueAsRead(FKeys.Strings(FPhraseKey)), FRootText, &error)) {
            Report(PhraseLine(), error.Code, std::move(error.Name), std::move(error.Detail));
        }
        FFormKey = KindKey("Form");
        if (FFormKey >= 0) {
            // The start form stays a name here, because forms are only known after the reach is
            // gathered. An empty Form= means there is no start form. A bad name is reported and
            // cleared, so NameForms does not look it up.
            FStartForm = ValueAsRead(FKeys.Strings(FFormKey));
            if (!FStartForm.empty() && !IsGrammarName(FStartForm)) {
                Report(FBase.KeyLineNumber(FSection, FFormKey), TFindingCode::BadName,
                       std::string(FStartForm), "form");
                FStartForm = {};
            }
        }
        // Only the key's position is taken here. NameMarks reads the names, so the kind's starting
        // marks get the lowest mark indexes.
        FMarksKey = KindKey("Marks");
    }

    // The library's list a reference names, added to the reach when new; -1, reported at
    // line(), when no section declares it.
    template <typename TLine> std::int32_t Reference(std::string_view name, TLine line) {
        const std::int32_t list = FLists.Find(name);
        if (list < 0) {
            // The line lambda runs only when there is something to report. Every reference to an
            // unknown list is reported, not just the first.
            Report(line(), TFindingCode::UnknownList, std::string(name));
            return -1;
        }
        // Each library list joins FReached once. Its position there becomes its index in the
        // grammar's lists, because Link walks FReached in the same order. Example: references to
        // A, B, A give FReached [A, B], with FIndexOf[A] = 0 and FIndexOf[B] = 1.
        if (FIndexOf[static_cast<std::size_t>(list)] < 0) {
            FIndexOf[static_cast<std::size_t>(list)] = static_cast<std::int32_t>(FReached.size());
            FReached.push_back(list);
        }
        return list;
    }

    // Every list the kind reaches, breadth first from its template; each list's own mistakes
    // become the kind's.
    void Reach() {
        // The root's references go first. FReached then serves as a queue that grows while it is
        // walked, so the walk is breadth first and each list is read once.
        const TTemplateSet::TTemplate& root = FKindTexts.Templates[FRootText];
        FGrammar.FSlots = root.Refs;
        for (std::uint32_t i = 0; i < root.Refs; ++i) {
            Reference(FKindTexts.Refs[root.Ref + i].List, [&] { return PhraseLine(); });
        }
        for (std::size_t next = 0; next < FReached.size(); ++next) {
            const std::int32_t list = FReached[next];
            FGrammar.FReachedSections.push_back(FLists.Section(list));
            const TParsedList& parsed = FLists.Parsed(list);
            // A list's own parse findings are copied into every kind that reaches it.
            for (const TGrammarFinding& finding : parsed.Findings) {
                Report(finding.Line, finding.Code, finding.Name, finding.Detail, finding.Number);
            }
            for (const TParsedAlternative& alternative : parsed.Alternatives) {
                // Every text of an alternative is scanned, one per form, since any of them can
                // reach a list.
                for (std::uint32_t t = 0; t < alternative.Texts; ++t) {
                    const TTemplateSet::TTemplate& text =
                        parsed.Templates.Templates[alternative.Text + t];
                    for (std::uint32_t r = 0; r < text.Refs; ++r) {
                        Reference(parsed.Templates.Refs[text.Ref + r].List,
                                  [&] { return AlternativeLine(list, alternative); });
                    }
                }
            }
        }
    }

    // The forms the reached lists declare, in the order met.
    void NameForms() {
        // Forms are deduplicated by their folded name, and the first spelling met is kept. Indexes
        // follow the order met. When the limit is reached, TooManyForms is reported once and
        // naming stops, so later references to unnamed forms report UnknownForm.
        for (const std::int32_t list : FReached) {
            const TParsedList& parsed = FLists.Parsed(list);
            for (const std::string_view form : parsed.Forms) {
                if (FFormIndex.count(FoldedName(form)) != 0) {
                    continue;
                }
                if (FGrammar.FFormNames.size() == static_cast<std::size_t>(kMaxForms)) {
                    Report(FBase.KeyLineNumber(parsed.Section, parsed.FormsKey),
                           TFindingCode::TooManyForms, std::string(form), {}, kMaxForms);
                    return;
                }
                FFormIndex.emplace(FoldedName(form),
                                   static_cast<std::int32_t>(FGrammar.FFormNames.size()));
                FGrammar.FFormNames.emplace_back(form);
            }
        }
        // The start form is resolved only now, when every reached list's forms are known.
        if (!FStartForm.empty()) {
            FGrammar.FStartForm =
                Form(FStartForm, [&] { return FBase.KeyLineNumber(FSection, FFormKey); });
        }
    }

    // The form a name names, or -1, reported at line(), when no reached list declares it.
    template <typename TLine> std::int32_t Form(std::string_view name, TLine line) {
        // Lookups go through FoldedName, the same key that NameForms stored.
        const auto found = FFormIndex.find(FoldedName(name));
        if (found == FFormIndex.end()) {
            Report(line(), TFindingCode::UnknownForm, std::string(name));
            return -1;
        }
        return found->second;
    }

    // A mark's index, made when new; -1, reported at line(), past kMaxMarks.
    template <typename TLine> std::int32_t Mark(std::string_view name, TLine line) {
        // A new name is inserted first. If the table is already full, the entry is erased again,
        // so the map never holds an index at or past kMaxMarks. Every excess name returns -1, but
        // TooManyMarks is reported only for the first one. Names already known still resolve after
        // the limit is reached.
        const auto [at, added] = FMarkIndex.emplace(
            FoldedName(name), static_cast<std::int32_t>(FGrammar.FMarkNames.size()));
        if (added) {
            if (FGrammar.FMarkNames.size() == static_cast<std::size_t>(kMaxMarks)) {
                FMarkIndex.erase(at);
                if (!FTooManyMarks) {
                    Report(line(), TFindingCode::TooManyMarks, std::string(name), {}, kMaxMarks);
                }
                FTooManyMarks = true;
                return -1;
            }
            FGrammar.FMarkNames.emplace_back(name);
        }
        return at->second;
    }

    // The kind's starting marks, then every mark of the reached lists, in the order met.
    void NameMarks() {
        // Bad names are reported one by one and get no index. Valid ones are set in FStartMarks.
        if (FMarksKey >= 0) {
            const auto line = [&] { return FBase.KeyLineNumber(FSection, FMarksKey); };
            for (const std::string_view name :
                 SplitAtBlanks(ValueAsRead(FKeys.Strings(FMarksKey)))) {
                if (!IsGrammarName(name)) {
                    Report(line(), TFindingCode::BadName, std::string(name), "mark");
                } else if (const std::int32_t mark = Mark(name, line); mark >= 0) {
                    FGrammar.FStartMarks.Set(mark);
                }
            }
        }
        // Link calls Mark again for these same uses. Those calls find the existing indexes, and
        // names past the limit return -1 without a second report.
        for (const std::int32_t list : FReached) {
            const TParsedList& parsed = FLists.Parsed(list);
            for (const TParsedAlternative& alternative : parsed.Alternatives) {
                for (std::uint32_t m = 0; m < alternative.MarkCount; ++m) {
                    Mark(parsed.Marks[alternative.Mark + m].Name,
                         [&] { return AlternativeLine(list, alternative); });
                }
            }
        }
    }

    // A template of the kind's reach in the grammar: its literals copied, its references
    // resolved. Templates of the same text are made once, so that a text is its index.
    template <typename TLine>
    std::uint32_t Template(const TTemplateSet& set, std::uint32_t index, TLine line) {
        const TTemplateSet::TTemplate& text = set.Templates[index];
        // Templates are deduplicated by their source text. The first caller's line lambda is the
        // one used for any UnknownForm found inside the text. at->second equals FTemplates.size()
        // before the push, so a new template's index is where it lands.
        const auto [at, added] = FTemplateIndex.emplace(
            text.Source, static_cast<std::uint32_t>(FGrammar.FTemplates.size()));
        if (!added) {
            return at->second;
        }
        TGrammar::TTemplate made;
        made.Lit = static_cast<std::uint32_t>(FGrammar.FLits.size());
        made.Ref = static_cast<std::uint32_t>(FGrammar.FRefs.size());
        made.Refs = text.Refs;
        // A text with n references has n + 1 literals, stored contiguously from made.Lit, with
        // empty ones included. Example: 2 references give 3 pieces. Each piece's offset is taken
        // before its bytes are appended.
        for (std::uint32_t i = 0; i <= text.Refs; ++i) {
            const std::string_view literal = set.Literal(text.Lit + i);
            FGrammar.FLits.push_back({static_cast<std::uint32_t>(FGrammar.FBytes.size()),
                                      static_cast<std::uint32_t>(literal.size())});
            FGrammar.FBytes.append(literal);
        }
        for (std::uint32_t i = 0; i < text.Refs; ++i) {
            const TTemplateSet::TRef& ref = set.Refs[text.Ref + i];
            TGrammar::TRef linked;
            const std::int32_t list = FLists.Find(ref.List);
            // A known list is linked by its reach position, which Reach set for every list it
            // found.
            linked.List =
                list < 0 ? 0 : static_cast<std::uint32_t>(FIndexOf[static_cast<std::size_t>(list)]);
            if (!ref.Form.empty()) {
                linked.Form = Form(ref.Form, line);
            }
            FGrammar.FRefs.push_back(linked);
        }
        FGrammar.FTemplates.push_back(made);
        return at->second;
    }

    // The lists, their alternatives and every template, as indexes.
    void Link() {
        // Templates are empty at this point, so the root template is index 0.
        FGrammar.FRoot = Template(FKindTexts, FRootText, [&] { return PhraseLine(); });
        const auto forms = static_cast<std::int32_t>(FGrammar.FFormNames.size());
        for (const std::int32_t library : FReached) {
            const TParsedList& parsed = FLists.Parsed(library);
            TGrammar::TList list;
            list.Name = std::string(parsed.Name);
            list.Section = parsed.Section;
            list.First = static_cast<std::uint32_t>(FGrammar.FAlternatives.size());
            list.Count = static_cast<std::uint32_t>(parsed.Alternatives.size());
            // Each list gets 1 + forms slot bytes. The first byte serves form -1, which is why
            // TextOf adds 1 to the form. A form the list does not declare keeps slot 0, its first
            // text. Example: kind forms [sg, pl] and a list declaring [pl, sg] give the bytes 0,
            // 1, 0 and Declares = 0b11.
            list.FormSlots = static_cast<std::uint32_t>(FGrammar.FFormSlots.size());
            FGrammar.FFormSlots.push_back(0); // no form: the first text
            for (std::int32_t f = 0; f < forms; ++f) {
                std::uint8_t slot = 0;
                for (std::size_t p = 0; p < parsed.Forms.size(); ++p) {
                    if (FoldedName(parsed.Forms[p]) ==
                        FoldedName(FGrammar.FFormNames[static_cast<std::size_t>(f)])) {
                        slot = static_cast<std::uint8_t>(p);
                        list.Declares |= std::uint64_t{1} << f;
                    }
                }
                FGrammar.FFormSlots.push_back(slot);
            }
            for (const TParsedAlternative& parsedAlternative : parsed.Alternatives) {
                const auto line = [&] { return AlternativeLine(library, parsedAlternative); };
                TGrammar::TAlternative alternative;
                alternative.Weight = parsedAlternative.Weight;
                alternative.Section = parsed.Section;
                alternative.Key = parsedAlternative.Key;
                alternative.Texts = parsedAlternative.Texts;
                list.ManyTexts = list.ManyTexts || alternative.Texts > 1;
                // The sign decides the set: '+' sets the mark, '?' needs it, and any other sign
                // forbids it. Marks past the limit are dropped.
                for (std::uint32_t m = 0; m < parsedAlternative.MarkCount; ++m) {
                    const TMarkUse& use = parsed.Marks[parsedAlternative.Mark + m];
                    const std::int32_t mark = Mark(use.Name, line);
                    if (mark < 0) {
                        continue;
                    }
                    (use.Sign == '+'   ? alternative.Sets
                     : use.Sign == '?' ? alternative.Needs
                                       : alternative.Forbids)
                        .Set(mark);
                }
                // A list is limited once any alternative tests a mark. Tested collects every
                // tested mark across the list.
                if (!alternative.Needs.Empty() || !alternative.Forbids.Empty()) {
                    list.Limited = true;
                    list.Tested.Add(alternative.Needs);
                    list.Tested.Add(alternative.Forbids);
                }
                if (!parsedAlternative.Switch.empty()) {
                    alternative.Switch = Form(parsedAlternative.Switch, line);
                }
                // An alternative's texts are contiguous in FAltTexts. A count of 1 means one text
                // serves every form.
                alternative.Text = static_cast<std::uint32_t>(FGrammar.FAltTexts.size());
                for (std::uint32_t t = 0; t < parsedAlternative.Texts; ++t) {
                    FGrammar.FAltTexts.push_back(
                        Template(parsed.Templates, parsedAlternative.Text + t, line));
                }
                FGrammar.FAlternatives.push_back(alternative);
            }
            // Lists are appended in FReached order, so reach positions index FLists.
            FGrammar.FLists.push_back(std::move(list));
        }
    }

    // The lists a list's texts refer to, with the alternative that refers, for each list.
    struct TEdge {
        std::uint32_t Target;
        std::uint32_t Alternative;
    };
    // There is one edge per reference in each text of each alternative, and duplicates are kept.
    // Each edge carries its alternative so a report can cite that alternative's line.
    std::vector<TEdge> EdgesOf(std::uint32_t listIndex) const {
        std::vector<TEdge> edges;
        const TGrammar::TList& list = FGrammar.FLists[listIndex];
        for (std::uint32_t a = list.First; a < list.First + list.Count; ++a) {
            const TGrammar::TAlternative& alternative = FGrammar.FAlternatives[a];
            for (std::uint32_t t = 0; t < alternative.Texts; ++t) {
                const TGrammar::TTemplate& text =
                    FGrammar.FTemplates[FGrammar.FAltTexts[alternative.Text + t]];
                for (std::uint32_t r = 0; r < text.Refs; ++r) {
                    edges.push_back({FGrammar.FRefs[text.Ref + r].List, a});
                }
            }
        }
        return edges;
    }

    std::int32_t LineOf(std::uint32_t alternative) const {
        const TGrammar::TAlternative& made = FGrammar.FAlternatives[alternative];
        return FBase.KeyLineNumber(made.Section, made.Key);
    }

    // No list reaches itself, references nest at most kMaxNesting deep, and a phrase takes
    // at most kMaxChoices choices. Walked without recursion: until these hold, a chain of
    // lists may be as long as the base.
    void CheckShape() {
        const std::size_t count = FGrammar.FLists.size();
        std::vector<std::vector<TEdge>> edges(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            edges[i] = EdgesOf(i);
        }
        // Depth-first from every list; lists finish children first.
        enum : std::uint8_t { kNew, kOpen, kDone };
        std::vector<std::uint8_t> state(count, kNew);
        std::vector<std::uint32_t> order;
        std::vector<std::pair<std::uint32_t, std::size_t>> stack;
        for (std::uint32_t start = 0; start < count; ++start) {
            if (state[start] != kNew) {
                continue;
            }
            stack.push_back({start, 0});
            state[start] = kOpen;
            while (!stack.empty()) {
                auto& [list, next] = stack.back();
                if (next == edges[list].size()) {
                    state[list] = kDone;
                    order.push_back(list);
                    stack.pop_back();
                    continue;
                }
                // The edge is copied and next is advanced before push_back. A push can reallocate
                // the stack and invalidate the list and next references.
                const TEdge edge = edges[list][next++];
                if (state[edge.Target] == kOpen) {
                    ReportCycle(stack, edge);
                    return;
                }
                if (state[edge.Target] == kNew) {
                    state[edge.Target] = kOpen;
                    stack.push_back({edge.Target, 0});
                }
            }
        }
        // Children before parents: each list's height (its nesting, itself included) and
        // the most choices it can take.
        std::vector<std::uint32_t> height(count, 1);
        // Each list counts as one choice by itself before its texts are added.
        std::vector<std::uint64_t> choices(count, 1);
        for (const std::uint32_t list : order) {
            const TGrammar::TList& made = FGrammar.FLists[list];
            for (const TEdge& edge : edges[list]) {
                // A list's height is 1 plus its tallest child's height. Example: A→B→C gives C =
                // 1, B = 2, A = 3.
                height[list] = std::max(height[list], height[edge.Target] + 1);
            }
            // Alternatives and form texts exclude one another, so the list takes the most costly
            // single text, plus 1 for its own choice. Example: a best text referring to lists of 1
            // and 3 choices gives 1 + 4 = 5.
            std::uint64_t most = 0;
            for (std::uint32_t a = made.First; a < made.First + made.Count; ++a) {
                const TGrammar::TAlternative& alternative = FGrammar.FAlternatives[a];
                for (std::uint32_t t = 0; t < alternative.Texts; ++t) {
                    most = std::max(
                        most, TemplateChoices(FGrammar.FAltTexts[alternative.Text + t], choices));
                }
            }
            choices[list] = std::min(1 + most, kSaturated);
        }
        const TGrammar::TTemplate& root = FGrammar.FTemplates[FGrammar.FRoot];
        std::uint32_t deepest = 0;
        std::uint32_t deepestRef = 0;
        // The deepest reference of the root is found, and on ties the first one is kept.
        for (std::uint32_t r = 0; r < root.Refs; ++r) {
            const std::uint32_t list = FGrammar.FRefs[root.Ref + r].List;
            if (height[list] > deepest) {
                deepest = height[list];
                deepestRef = list;
            }
        }
        // The walk follows edges whose target is exactly one lower, down to the list at the
        // deepest allowed nesting, and reports its reference one level deeper. Such an edge always
        // exists, since heights along the way stay at 2 or more. Example: with a limit of 3 and a
        // chain A→B→C→D, the walk goes A→B→C and reports C's reference to D.
        if (deepest > static_cast<std::uint32_t>(kMaxNesting)) {
            // Down the deepest chain to the list at the deepest nesting allowed: its
            // reference goes one deeper.
            std::uint32_t list = deepestRef;
            for (std::int32_t depth = 1; depth < kMaxNesting; ++depth) {
                const TEdge* down = nullptr;
                for (const TEdge& edge : edges[list]) {
                    if (height[edge.Target] + 1 == height[list]) {
                        down = &edge;
                        break;
                    }
                }
                list = down->Target;
            }
            for (const TEdge& edge : edges[list]) {
                if (height[edge.Target] + 1 == height[list]) {
                    Report(LineOf(edge.Alternative), TFindingCode::TooDeep,
                           FGrammar.FLists[edge.Target].Name, {}, kMaxNesting);
                    return;
                }
            }
        }
        // The root is not a list choice, so its count is just the sum over its references, with no
        // added 1.
        const std::uint64_t most = TemplateChoices(FGrammar.FRoot, choices);
        if (most > static_cast<std::uint64_t>(kMaxChoices)) {
            Report(PhraseLine(), TFindingCode::TooManyChoices, {},
                   most >= kSaturated ? std::string() : std::to_string(most), kMaxChoices);
        }
    }

    // References in one template are all expanded, so their counts add. Each step is capped at
    // kSaturated, so the sum stays within 2^41.
    std::uint64_t TemplateChoices(std::uint32_t text, const std::vector<std::uint64_t>& choices) {
        const TGrammar::TTemplate& made = FGrammar.FTemplates[text];
        std::uint64_t sum = 0;
        for (std::uint32_t r = 0; r < made.Refs; ++r) {
            sum = std::min(sum + choices[FGrammar.FRefs[made.Ref + r].List], kSaturated);
        }
        return sum;
    }

    // The cycle the edge closes: from its target, down the open lists, back to it.
    void ReportCycle(const std::vector<std::pair<std::uint32_t, std::size_t>>& stack,
                     const TEdge& edge) {
        // The stack holds the open lists from the outermost to the current one. The path starts
        // where the edge's target appears and repeats the target at the end. Example: stack A, B,
        // C and an edge C→B give "B > C > B".
        std::string path;
        bool inCycle = false;
        for (const auto& [list, next] : stack) {
            inCycle = inCycle || list == edge.Target;
            if (inCycle) {
                path += FGrammar.FLists[list].Name + " > ";
            }
        }
        path += FGrammar.FLists[edge.Target].Name;
        Report(LineOf(edge.Alternative), TFindingCode::ListCycle, FGrammar.FLists[edge.Target].Name,
               path);
    }

    TListLibrary& FLists;
    const TCoolIni& FBase;
    std::int32_t FSection;
    TKeyListView FKeys;
    TGrammar FGrammar;
    std::int32_t FPhraseKey = -1;
    std::int32_t FFormKey = -1;
    std::int32_t FMarksKey = -1;
    // A view of the Form= value, kept until NameForms resolves it.
    std::string_view FStartForm;
    TTemplateSet FKindTexts;
    std::uint32_t FRootText = 0;
    // By library list: its position in the reach, or -1.
    std::vector<std::int32_t> FIndexOf;
    // The library indexes of the reached lists, in reach order.
    std::vector<std::int32_t> FReached;
    std::unordered_map<std::string, std::int32_t> FFormIndex;
    std::unordered_map<std::string, std::int32_t> FMarkIndex;
    bool FTooManyMarks = false;
    // Maps a template's source text to its grammar index, so equal texts from any list share one
    // template.
    std::unordered_map<std::string_view, std::uint32_t> FTemplateIndex;
};

// A temporary builder does the whole build once and hands back its grammar.
TGrammar BuildGrammar(TListLibrary& lists, std::int32_t kindSection, std::int32_t kind) {
    return TGrammarBuilder(lists, kindSection, kind).Build();
}
