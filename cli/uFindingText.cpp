/*
 * Turns a second-level grammar finding into one English line. FindingMessage picks a sentence by
 * the finding's code: Name is decoded from the base's bytes, Number carries a limit or a count,
 * and for some codes Detail chooses between several wordings. FindingReport puts the file, the
 * line and the severity before that sentence, and the code's name after it. Neither function keeps
 * any state.
 */
#include "uFindingText.h"

#include "uCodePage.h"
#include "uGrammarLimits.h"

#include <string_view>

namespace {

// Decodes the base's bytes with TextAsUtf8 before quoting, so a name in the base's code page
// prints as UTF-8.
std::string Quoted(std::string_view bytes) {
    return "\"" + TextAsUtf8(bytes) + "\"";
}

// A list's section label, such as [@colours] for the list named colours.
std::string ListLabel(std::string_view name) {
    return "[@" + TextAsUtf8(name) + "]";
}

// Kind 0 means the finding belongs to no single kind and adds nothing; kind 3 adds " (kind 3)".
std::string OfKind(const TGrammarFinding& finding) {
    return finding.Kind == 0 ? std::string() : " (kind " + std::to_string(finding.Kind) + ")";
}

constexpr char kNameRule[] = "names are 1 to 64 ASCII letters, digits, \"_\", \"-\" and \".\"";

} // namespace

// Name and Number are converted once, before the switch, even for codes whose sentence does not
// use them.
std::string FindingMessage(const TGrammarFinding& f) {
    const std::string name = Quoted(f.Name);
    const std::string number = std::to_string(f.Number);
    switch (f.Code) {
    case TFindingCode::BadName:
        return name + " is no " + f.Detail + " name: " + kNameRule;
    case TFindingCode::BadToken:
        // Detail tells a repeated weight or form switch apart from a token of no known sort; any
        // other Detail reads as an unknown token.
        if (f.Detail == "weight") {
            return "a second weight " + name + ": an alternative has one";
        }
        if (f.Detail == "switch") {
            return "a second form switch " + name + ": an alternative has one";
        }
        return "the token " + name + " of the key is no weight, +mark, ?mark, !mark or >form";
    case TFindingCode::BadWeight:
        return "the weight " + name + " is no number from 0.01 to 10000 with at most two decimals";
    case TFindingCode::BadReference:
        // Detail names the broken brace ("unclosed", "lone", "empty"); otherwise it is "form" for
        // a bad form name, and anything else means a bad list name.
        if (f.Detail == "unclosed") {
            return name + " opens a reference that is not closed; \"{{\" writes a brace";
        }
        if (f.Detail == "lone") {
            return "a lone \"}\" closes no reference; \"}}\" writes a brace";
        }
        if (f.Detail == "empty") {
            return "the reference \"{}\" names no list";
        }
        return "the reference " + name + " names no " + (f.Detail == "form" ? "form" : "list") +
               ": " + kNameRule;
    case TFindingCode::UnknownList:
        return "no list " + name + ": no section " + ListLabel(f.Name) + " declares it";
    case TFindingCode::ListCycle:
        return "the list " + name + " reaches itself (" + TextAsUtf8(f.Detail) +
               "): its phrases would never end";
    case TFindingCode::UnknownForm:
        // Kind 0 gives the plain wording; a nonzero kind says only the lists that kind reaches
        // were searched.
        return (f.Kind == 0 ? std::string("no list")
                            : "no list that kind " + std::to_string(f.Kind) + " reaches") +
               " declares the form " + name + " in its Forms=";
    case TFindingCode::DuplicateForm:
        return "the form " + name + " is named twice";
    case TFindingCode::FormCount:
        return "the alternative gives " + f.Detail + " texts, but " + ListLabel(f.Name) + " has " +
               number + " forms: give one text, or one a form";
    case TFindingCode::TooDeep:
        return "the reference to " + name + " nests deeper than " + number + " references";
    case TFindingCode::TooManyChoices:
        // Detail holds the number of choices when it is known; an empty Detail prints "too many"
        // instead.
        return "a phrase" + OfKind(f) + " can take " +
               (f.Detail.empty() ? std::string("too many") : f.Detail) + " choices, more than " +
               number;
    case TFindingCode::TooManyMarks:
        return "the mark " + name + " is one more than the " + number + " marks a kind may reach" +
               OfKind(f);
    case TFindingCode::TooManyForms:
        return "the form " + name + " is one more than the " + number + " forms a kind may reach" +
               OfKind(f);
    case TFindingCode::TooManyAlternatives:
        return ListLabel(f.Name) + " has more than " + number + " alternatives";
    case TFindingCode::WeightsTooLarge:
        // The limit is divided by 100 before printing, and integer division drops any remainder.
        return "the weights of " + ListLabel(f.Name) + " add up to more than " +
               std::to_string(kMaxWeightSum / 100);
    case TFindingCode::PhraseTooLong:
        return "a phrase" + OfKind(f) + " can grow longer than " + number + " bytes";
    case TFindingCode::UnknownLevel:
        return "Level=" + TextAsUtf8(f.Name) +
               " is no level this program knows (1 or 2): the base is read as level 1";
    case TFindingCode::LimitNeverMet:
        return "nothing sets the mark " + name + ", so the alternative is never picked";
    case TFindingCode::LimitAlwaysMet:
        return "nothing sets the mark " + name + ", so !" + TextAsUtf8(f.Name) + " limits nothing";
    case TFindingCode::EmptyChoice:
        // An empty Detail with Number 0 marks a list with no alternatives at all. Otherwise Detail
        // lists the marks set, and an empty Detail prints "none".
        if (f.Detail.empty() && f.Number == 0) {
            return ListLabel(f.Name) + " has no alternatives: its choices add nothing";
        }
        return ListLabel(f.Name) + " can be reached" + OfKind(f) +
               " with none of its alternatives allowed (marks set: " +
               (f.Detail.empty() ? std::string("none") : TextAsUtf8(f.Detail)) +
               "): that choice adds nothing";
    case TFindingCode::FormNotGiven:
        return ListLabel(f.Name) + " is reached" + OfKind(f) + " in the form " + Quoted(f.Detail) +
               ", which it does not declare: it gives its first texts";
    case TFindingCode::TooComplex:
        return "kind " + std::to_string(f.Kind) + " has too many states to count: more than " +
               number + " at one choice";
    case TFindingCode::UnreachedList:
        return "no kind reaches the list " + ListLabel(f.Name);
    case TFindingCode::UnusedKey:
        return "the key " + name + " of [" + TextAsUtf8(f.Detail) + "] is never read";
    case TFindingCode::DuplicateKey:
        return "the key " + name + " is there already; a read finds the first";
    }
    // Reached only by a code that no case names, which then prints as its bare code name.
    return FindingCodeName(f.Code);
}

std::string FindingReport(const std::string& file, const TGrammarFinding& finding) {
    return TextAsUtf8(file) + ":" + std::to_string(finding.Line) + ": " +
           (FindingIsError(finding.Code) ? "error" : "warning") + ": " + FindingMessage(finding) +
           " [" + FindingCodeName(finding.Code) + "]";
}
