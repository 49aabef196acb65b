#pragma once

#include "Utcoolini.h"
#include "uGrammarFinding.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The second level's syntax, read section by section: names, templates, and the lists
// ([@name]) with their alternatives. Nothing here links one section to another; that is
// uGrammarBuild's, for one kind at a time.

// True for a list, form or mark name: 1 to kMaxNameLength ASCII letters, digits, "_", "-"
// and ".".
bool IsGrammarName(std::string_view name);
// A name as names are matched: its ASCII capitals made small.
std::string FoldedName(std::string_view name);
// The list a section's name declares ("@adj" declares "adj"); empty for any other section.
std::string_view ListNameOf(std::string_view sectionName);

// Templates: literal text with references. Literals are kept with "{{" and "}}" already
// made single, in Bytes; references as views into the text they were read from.
class TTemplateSet {
public:
    struct TPiece {
        std::uint32_t Offset = 0;
        std::uint32_t Length = 0;
    };
    // {List} or {List:Form}; Form empty for the first.
    struct TRef {
        std::string_view List;
        std::string_view Form;
    };
    // Refs references, and the Refs + 1 literals around them: the literals Lits[Lit ...
    // Lit + Refs], the references Refs[Ref ... Ref + Refs - 1]. Source: the text as written.
    struct TTemplate {
        std::uint32_t Lit = 0;
        std::uint32_t Ref = 0;
        std::uint32_t Refs = 0;
        std::string_view Source;
    };

    // Parses text (a view that must outlive the set) into a new template; its index.
    // A brace that makes no reference gives a BadReference finding in *error (Name: the
    // piece, Detail: "unclosed", "lone", "name", "form" or "empty") and false; the template
    // then holds what came before it.
    bool Add(std::string_view text, std::uint32_t& index, TGrammarFinding* error);

    std::string_view Literal(std::uint32_t lit) const {
        return {Bytes.data() + Lits[lit].Offset, Lits[lit].Length};
    }

    std::string Bytes;
    std::vector<TPiece> Lits;
    std::vector<TRef> Refs;
    std::vector<TTemplate> Templates;
};

// One alternative of a list, as its key line says.
struct TParsedAlternative {
    // Its position among the section's key lines.
    std::int32_t Key = -1;
    // In hundredths: 100 when the key names none.
    std::uint32_t Weight = 100;
    // Its texts, one a form or one for every form: Templates[Text ... Text + Texts - 1].
    std::uint32_t Text = 0;
    std::uint32_t Texts = 0;
    // Its marks: Marks[Mark ... Mark + MarkCount - 1].
    std::uint32_t Mark = 0;
    std::uint32_t MarkCount = 0;
    // The form its >form switches to; empty without one.
    std::string_view Switch;
};

// A mark token of a key: "+" sets the mark, "?" needs it, "!" forbids it.
struct TMarkUse {
    char Sign = '+';
    std::string_view Name;
};

// A list section read on its own: its forms, its alternatives, what is wrong in it.
struct TParsedList {
    std::int32_t Section = -1;
    std::string_view Name;
    // Forms= split at blanks, in order; FormsKey its key line, -1 without one.
    std::vector<std::string_view> Forms;
    std::int32_t FormsKey = -1;
    std::vector<TParsedAlternative> Alternatives;
    std::vector<TMarkUse> Marks;
    TTemplateSet Templates;
    // Of all its alternatives, in hundredths (saturating past kMaxWeightSum).
    std::int64_t WeightSum = 0;
    // Its mistakes, in line order; Broken when one of them refuses.
    std::vector<TGrammarFinding> Findings;
    bool Broken = false;
};

// Reads the list section at position section of the base (its name: "@" and a name).
// Keys are taken trimmed: "*" and tokens make an alternative, "Forms" its forms; any other
// key is an UnusedKey finding. Stops reading alternatives past kMaxAlternatives.
TParsedList ParseList(const TCoolIni& base, std::int32_t section);

// Splits a key's or value's text at blanks (bytes 0x00-0x20).
std::vector<std::string_view> SplitAtBlanks(std::string_view text);
