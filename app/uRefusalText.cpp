/*
 * Turns a grammar finding into the Russian line the window shows when a kind is refused.
 * RefusalText puts the base file and the finding's line first, and Reason picks a sentence by the
 * finding's code, quoting the finding's name through Name. Findings about limits put the matching
 * limit constant into the sentence instead of a name.
 */
#include "uRefusalText.h"

#include "uDisplayText.h"
#include "uGrammarLimits.h"

namespace {

// The bytes pass through DisplayText before the guillemets go around them, so a name is always
// shown through DisplayText and is never decoded here.
QString Name(const std::string& bytes) {
    return QString::fromUtf8("«") + DisplayText(bytes) + QString::fromUtf8("»");
}

// The name is quoted up front even for codes whose sentence never uses it, such as TooDeep or
// TooManyMarks.
QString Reason(const TGrammarFinding& f) {
    const QString name = Name(f.Name);
    switch (f.Code) {
    case TFindingCode::BadName:
        return name + QString::fromUtf8(" не годится в имена: в них латинские буквы, цифры, "
                                        "«_», «-» и «.», не больше 64");
    case TFindingCode::BadToken:
        return QString::fromUtf8("в ключе варианта непонятное ") + name;
    case TFindingCode::BadWeight:
        return QString::fromUtf8("вес ") + name +
               QString::fromUtf8(" — не число от 0,01 до 10000 с двумя знаками после запятой");
    case TFindingCode::BadReference:
        return QString::fromUtf8("неверная ссылка ") + name;
    case TFindingCode::UnknownList:
        return QString::fromUtf8("нет списка ") + name;
    case TFindingCode::ListCycle:
        return QString::fromUtf8("список ") + name + QString::fromUtf8(" ссылается сам на себя (") +
               DisplayText(f.Detail) + ")";
    case TFindingCode::UnknownForm:
        return QString::fromUtf8("ни один список не объявляет форму ") + name;
    case TFindingCode::DuplicateForm:
        return QString::fromUtf8("форма ") + name + QString::fromUtf8(" названа дважды");
    case TFindingCode::FormCount:
        return QString::fromUtf8("у варианта не столько текстов, сколько форм у списка ") + name;
    case TFindingCode::TooDeep:
        return QString::fromUtf8("ссылки вложены глубже чем на %1").arg(kMaxNesting);
    case TFindingCode::TooManyChoices:
        return QString::fromUtf8("в ругательстве может быть больше %1 выборов").arg(kMaxChoices);
    case TFindingCode::TooManyMarks:
        return QString::fromUtf8("больше %1 меток").arg(kMaxMarks);
    case TFindingCode::TooManyForms:
        return QString::fromUtf8("больше %1 форм").arg(kMaxForms);
    case TFindingCode::TooManyAlternatives:
        return QString::fromUtf8("в списке ") + name +
               QString::fromUtf8(" больше %1 вариантов").arg(kMaxAlternatives);
    case TFindingCode::WeightsTooLarge:
        return QString::fromUtf8("веса списка ") + name +
               QString::fromUtf8(" в сумме больше %1").arg(kMaxWeightSum / 100);
    case TFindingCode::PhraseTooLong:
        return QString::fromUtf8("ругательство может выйти длиннее %1 байт").arg(kMaxPhraseBytes);
    default:
        break;
    }
    // Any code without its own case falls back to the code's name from FindingCodeName, read as
    // Latin-1.
    return QString::fromLatin1(FindingCodeName(f.Code));
}

} // namespace

QString RefusalText(const std::string& baseFile, const TGrammarFinding& refusal) {
    return DisplayText(baseFile) + QString::fromUtf8(", строка %1: ").arg(refusal.Line) +
           Reason(refusal);
}
