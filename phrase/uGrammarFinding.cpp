/*
 * Gives each finding code the stable name that scripts see, and sorts codes into those that refuse
 * a kind, other errors, and warnings. FindingRefuses goes by declaration order, so where a code
 * sits relative to PhraseTooLong in the enum decides whether it refuses.
 */
#include "uGrammarFinding.h"

// A value outside the enumerators, such as one cast from a byte, falls through the switch to
// "unknown".
const char* FindingCodeName(TFindingCode code) {
    switch (code) {
    case TFindingCode::BadName:
        return "bad-name";
    case TFindingCode::BadToken:
        return "bad-token";
    case TFindingCode::BadWeight:
        return "bad-weight";
    case TFindingCode::BadReference:
        return "bad-reference";
    case TFindingCode::UnknownList:
        return "unknown-list";
    case TFindingCode::ListCycle:
        return "list-cycle";
    case TFindingCode::UnknownForm:
        return "unknown-form";
    case TFindingCode::DuplicateForm:
        return "duplicate-form";
    case TFindingCode::FormCount:
        return "form-count";
    case TFindingCode::TooDeep:
        return "too-deep";
    case TFindingCode::TooManyChoices:
        return "too-many-choices";
    case TFindingCode::TooManyMarks:
        return "too-many-marks";
    case TFindingCode::TooManyForms:
        return "too-many-forms";
    case TFindingCode::TooManyAlternatives:
        return "too-many-alternatives";
    case TFindingCode::WeightsTooLarge:
        return "weights-too-large";
    case TFindingCode::PhraseTooLong:
        return "phrase-too-long";
    case TFindingCode::UnknownLevel:
        return "unknown-level";
    case TFindingCode::LimitNeverMet:
        return "limit-never-met";
    case TFindingCode::LimitAlwaysMet:
        return "limit-always-met";
    case TFindingCode::EmptyChoice:
        return "empty-choice";
    case TFindingCode::FormNotGiven:
        return "form-not-given";
    case TFindingCode::TooComplex:
        return "too-complex";
    case TFindingCode::UnreachedList:
        return "unreached-list";
    case TFindingCode::UnusedKey:
        return "unused-key";
    case TFindingCode::DuplicateKey:
        return "duplicate-key";
    }
    return "unknown";
}

bool FindingRefuses(TFindingCode code) {
    // Compares the underlying values: the sixteen codes from BadName (0) through PhraseTooLong
    // (15) refuse.
    return code <= TFindingCode::PhraseTooLong;
}

bool FindingIsError(TFindingCode code) {
    // Errors are the refusing codes plus five check-only ones; LimitAlwaysMet, UnreachedList,
    // UnusedKey and DuplicateKey remain warnings.
    return FindingRefuses(code) || code == TFindingCode::UnknownLevel ||
           code == TFindingCode::LimitNeverMet || code == TFindingCode::EmptyChoice ||
           code == TFindingCode::FormNotGiven || code == TFindingCode::TooComplex;
}
