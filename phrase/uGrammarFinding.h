#pragma once

#include <cstdint>
#include <string>

// What can be wrong with the second level of a base. The front ends word each one in their
// own language; the core only says which, where, and about what.
enum class TFindingCode : std::uint8_t {
    // --- A kind that reaches one of these is refused: its phrases are not defined.
    BadName,             // a list, form or mark name of other characters or length (Name)
    BadToken,            // a token of an alternative's key that means nothing (Name)
    BadWeight,           // a weight that is no number of the allowed kind or range (Name)
    BadReference,        // a template's "{" or "}" that makes no reference (Name: the text)
    UnknownList,         // a reference to a list no section holds (Name)
    ListCycle,           // a list that reaches itself (Name: the list, Detail: the path)
    UnknownForm,         // a form no list of the kind's reach declares (Name)
    DuplicateForm,       // a form named twice in one Forms= (Name)
    FormCount,           // an alternative with other than 1 or Number texts (Detail: how many)
    TooDeep,             // references nested deeper than Number (Name: the list)
    TooManyChoices,      // a phrase that can take more than Number choices
    TooManyMarks,        // more than Number marks in a kind's reach (Name: the one too many)
    TooManyForms,        // more than Number forms in a kind's reach (Name: the one too many)
    TooManyAlternatives, // a list of more than Number alternatives (Name: the list)
    WeightsTooLarge,     // a list whose weights add up to more than Number (Name: the list)
    PhraseTooLong,       // a phrase that can grow past Number bytes
    // --- Reported by check; phrases are made by the rule all the same.
    UnknownLevel,   // Level= other than 1 or 2: the base is read as level 1 (Name: the value)
    LimitNeverMet,  // ?mark on a mark nothing sets: the alternative is never picked (Name)
    LimitAlwaysMet, // !mark on a mark nothing sets: the limit never limits (Name)
    EmptyChoice,    // a list that can be reached with nothing to pick (Name, Detail: marks)
    FormNotGiven,   // a list reached in a form it does not declare (Name, Detail: the form)
    TooComplex,     // a kind with too many states to count (Number: the bound)
    UnreachedList,  // a list no kind reaches (Name)
    UnusedKey,      // a key of a list or a level-2 kind that no rule reads (Name, Detail)
    DuplicateKey,   // Forms=, Phrase=, Form= or Marks= twice in a section (Name)
};

// One finding, at a line of the base (1-based, counting LFs).
struct TGrammarFinding {
    std::int32_t Line = 0;
    TFindingCode Code = TFindingCode::BadName;
    // The name, token or text concerned, in the base's bytes.
    std::string Name;
    // A second text: a path, a form, a section's name, the marks of a state.
    std::string Detail;
    // A limit or a count, where the code has one.
    std::int64_t Number = 0;
    // The kind whose reach shows it; 0 when the finding belongs to no one kind.
    std::int32_t Kind = 0;
};

// The stable name scripts see, such as "unknown-list".
const char* FindingCodeName(TFindingCode code);
// True for the findings that make the rule refuse a kind.
bool FindingRefuses(TFindingCode code);
// True for errors; the others are warnings (the base reads, but not as its author meant).
bool FindingIsError(TFindingCode code);
