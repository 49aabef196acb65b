// Checks of the shipped base, the program's whole content, through the one phrase rule every
// front end uses: the kinds it offers and what each can make, phrases that read whole in the
// window's field, a vocabulary that does not repeat itself, and no combination the rule can
// make that joins badly or contradicts itself.

#include "Utcoolini.h"
#include "uDisplayText.h"
#include "uFormLook.h"
#include "uGrammar.h"
#include "uKindRule.h"
#include "uPhrases.h"
#include "uRandom.h"
#include "ufrmMain.h"

#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QString>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace {

const std::string kBasePath = KVIRLAN_TEST_DATA "/../resources/base.kvl";

constexpr int kMinKinds = 24;
// Fewer distinct phrases than this and a user pressing the button meets repeats soon.
constexpr std::uint64_t kMinPhrases = 100000;
// Longer names are cut off in the kind list.
constexpr int kMaxNameLength = 28;

// The sample a kind is judged by, as `kvirlan-cli make --seed 7 --count 400` makes it.
constexpr std::uint32_t kSampleSeed = 7;
constexpr int kSampleSize = 400;
// Most phrases read whole in the field without hovering, and a typical one is short.
constexpr double kMinFittingShare = 0.70;
constexpr int kMaxMedianLength = 40;
// A user meets the same word over and over below this many stems in the samples.
constexpr int kMinDistinctStems = 3000;
// At most one sampled phrase in two hundred holds one word twice.
constexpr double kMaxRepeatingShare = 1.0 / 200;

// Marks that close a phrase; exactly one stands at its end.
const QString kFinalMarks = QStringLiteral(".!?…");
// Marks written straight after a word, with no blank before them.
const QString kTightMarks = QStringLiteral(",;:.!?…");

QString Text(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

struct TKind {
    std::int32_t Number = 0;
    std::string Name;
    TKindCount Count;
    std::vector<std::string> Sample;
};

// Every kind as the program reads it, with its count and its sample.
const std::vector<TKind>& Kinds() {
    static const std::vector<TKind> kinds = [] {
        TCoolIni base = OpenBase(kBasePath);
        const TCatalogue catalogue = ReadCatalogue(base);
        TBaseRules rules(base);
        std::vector<TKind> result;
        for (std::int32_t k = 1; k <= std::int32_t(catalogue.Names.size()); ++k) {
            const TKindRule rule = rules.Kind(k);
            TKind kind{k, catalogue.Names[std::size_t(k) - 1], CountKind(rule), {}};
            TRandomSource random;
            random.SeedRandom(kSampleSeed);
            for (int i = 0; i < kSampleSize; ++i) {
                kind.Sample.push_back(rule.MakePhrase(random));
            }
            result.push_back(std::move(kind));
        }
        return result;
    }();
    return kinds;
}

// The words that make a phrase's vocabulary: the first five letters of each word of four
// letters or more, pronouns and particles that every phrase needs set aside.
std::vector<QString> Stems(const QString& phrase) {
    static const std::set<QString> common = [] {
        std::set<QString> words;
        for (const QString& word :
             QStringLiteral("тебе тебя тобой меня него нему неё ней нами вами ваши ваше ваша "
                            "твой твоя твоё твои мой моя моё мои свой своя своё свои себя себе "
                            "собой чтоб чтобы тоже даже если когда весь вся все всех опять вечно "
                            "того этого этот эта это эти такой такая такое такие тот там тут уже "
                            "ещё только вот ведь есть было были была будь сама сами самый самая")
                 .split(u' ')) {
            words.insert(word);
        }
        return words;
    }();
    static const QRegularExpression word(QStringLiteral("[\\p{L}]+"));
    std::vector<QString> stems;
    for (auto it = word.globalMatch(phrase.toLower()); it.hasNext();) {
        const QString found = it.next().captured();
        if (found.size() >= 4 && !common.count(found)) {
            stems.push_back(found.left(5));
        }
    }
    return stems;
}

// --- Every combination a kind's rule can make, walked without making them one by one.

// Texts that must never meet in one phrase: a time and a deed of another time, a title and
// a field it cannot govern, a word and its own echo. Each is found inside one text of the
// base, as whole words; a final "*" lets the last word go on ("вчерашн*": "вчерашний").
struct TClash {
    const char* First;
    const char* Second;
};
const TClash kClashes[] = {
    // Times and deeds.
    {"Утром", "всю ночь"},
    {"Ночью", "всю ночь"},
    {"Вечером", "проспал завтрак"},
    {"вечером", "проспала завтрак"},
    {"Утром", "проспали обед"},
    {"Вчера", "вчерашн*"},
    {"вчера", "вчерашн*"},
    {"Летом", "снеговика"},
    {"В самую жару", "в сугроб"},
    {"Зимой", "загорал*"},
    {"Летом", "снег из"},
    {"В июле", "метель из"},
    {"Ночью", "радуга из"},
    {"целое лето", "снег лопатой"},
    {"всю зиму", "крапиву полоть"},
    {"Кто летом", "тот осенью"},
    {"Кто с утра", "тот в старости"},
    {"Кто с утра", "без обеда"},
    {"Кто летом", "в лужу садится"},
    {"Кто летом", "на коньках"},
    {"Кто с утра", "луной"},
    // Titles and the fields they govern.
    {"специалист", "кислых щей"},
    {"чемпион", "пустых хлопот"},
    {"эксперт", "медвежьих услуг"},
    {"изобретатель", "по опозданиям"},
    {"знаток", "по части"},
    {"королева", "по пустякам"},
    {"академик", "по храпу"},
    // A word with its echo.
    {"В валенке", "валенок"},
    {"В сундуке", "сундук"},
    {"сторож", "сторожил"},
    {"сторожиха", "стерегла"},
    {"Кот не кормлен", "с котом"},
    {"Кот не кормлен", "кошку"},
    {"Печь не топлена", "на печи"},
    {"Забор покосился", "забор"},
    {"Пироги сгорели", "о пирогах"},
    {"в шашки играть", "гаммы играть"},
    {"по двору слоняться", "двор мести"},
    {"ворон считает", "ворон кормит"},
    {"варенье таскает", "без варенья"},
    {"на завалинке сидит", "у корыта сидит"},
    {"Иди сюда", "иди, обниму"},
    {"Съел", "лимонад"},
    {"Съел", "морс"},
    {"Срочно продаю", "очень срочно"},
    {"Продам недорого", "дёшево"},
    {"ветер с запахом", "с ветерком"},
    {"Не сердись", "сердит*"},
    {"Все работают", "от работы"},
    {"на гвоздь глазеть", "гвозди забивать"},
    {"сушки грыз*", "сухари грызёт"},
    {"вареники", "варенье варить"},
    {"пряничек", "держи пряник"},
    {"наш сосед", "подарил соседу"},
    {"На даче летом", "дачни*"},
    {"В обед", "чужой обед"},
    {"В выходные", "не выходить"},
    {"Ну кто так", "ну скажи"},
    {"Ну и кто так", "ну кто"},
    {"Вареньем питается", "питается пряниками"},
    {"Крошками питается", "питается пряниками"},
    {"На чердаке", "чердачн*"},
    {"В бане", "банн*"},
    {"На огороде", "огородн*"},
    // Seasons in the grumbling: a summer chore left undone, a winter pastime, and back.
    {"Малина осыпается", "с горки катае*"},
    {"Огород зарос", "на лыжах сто*"},
    {"Ягоды не собраны", "в снегу валя*"},
    {"Снег не чищен", "бабочек лов*"},
    {"Тропинку замело", "по лужам прыга*"},
    {"Ёлка не наряжена", "в сене валя*"},
    // A price where nothing is sold, a seller where one buys, a pattern twice.
    {"Отдам даром", "без торга"},
    {"Отдам", "недорого"},
    {"Отдам", "торг уместен"},
    {"Меняю на пирожок", "со скидкой"},
    {"Приму в подарок", "дёшево"},
    {"Куплю", "хозяин рыдает"},
    {"Приму в подарок", "самовывоз"},
    {"клетчат*", "в клеточку"},
    {"крапчат*", "в крапинку"},
    // Wind twice in one forecast, a smell of what has none.
    {"буран из", "ветер слабый"},
    {"позёмка из", "с ветерком"},
    {"ветер с запахом", "зонтиков"},
    // A short wish and a long wait, the morning twice.
    {"до обеда", "полчаса ждать"},
    {"три часа кряду", "по часу ждать"},
    {"каждое утро", "по утрам"},
    {"по ночам", "в жару"},
    // Praise of accuracy met by "точно", a third person told "тебе".
    {"Точен", "точно"},
    {"Точна", "точно"},
    {"Точны", "точно"},
    {"Вот он", "тебе бы медаль"},
    {"Вот она", "куда нам до тебя"},
    // A morning saying about sleeping till noon; a harmless pastime preached against.
    {"Кто с утра", "спит до обеда"},
    {"Кто с утра", "сны досматривает"},
    {"Кто", "кошку гладит"},
    {"Кто", "книжки листает"},
    {"Кто", "песни поёт"},
    // Who rode does not walk back.
    {"Поехал", "пришёл"},
    {"Поехала", "пришла"},
    {"Поехал", "приполз"},
    // Bagfuls are for words, pies for the kitchen.
    {"Визгу", "с три короба"},
    {"Хохоту", "пирогов"},
    // Titles of a craft that take no "по".
    {"умелица", "по"},
    {"затейница", "по"},
    {"кудесница", "по"},
    {"волшебница", "по"},
    // Two harmless words that meet into a coarse meaning.
    {"деревянный", "пиджак"},
    {"ночная", "бабочка"},
    {"заводной", "апельсин"},
};

// Words that wound or read coarsely when said to a person, whatever stands beside them: a
// slur, street slang, a taunt of class, a hint at a pregnancy, a carouser.
const char* const kNeverSaid[] = {
    "чурка", "чурки", "киска", "шайка", "шайки", "псы", "гуляка", "базарн*", "колхозн*", "ожидающ*",
};

// Whether the text holds the words, not as a part of longer ones.
bool HoldsWords(const QString& text, QString words) {
    const bool open = words.endsWith(u'*');
    if (open) {
        words.chop(1);
    }
    for (qsizetype at = text.indexOf(words); at >= 0; at = text.indexOf(words, at + 1)) {
        const qsizetype end = at + words.size();
        if ((at == 0 || !text[at - 1].isLetter()) &&
            (open || end == text.size() || !text[end].isLetter())) {
            return true;
        }
    }
    return false;
}

// The most clash texts a walk follows at once.
constexpr std::size_t kMaxWatched = 256;

enum class TEnd : std::uint8_t { Start, Blank, Word, FinalMark, OtherMark };

TEnd EndOf(QChar c) {
    if (c == u' ') {
        return TEnd::Blank;
    }
    if (c.isLetterOrNumber()) {
        return TEnd::Word;
    }
    return kFinalMarks.contains(c) ? TEnd::FinalMark : TEnd::OtherMark;
}

// What a phrase made so far tells of itself: the form and marks in effect, how it ends, and
// which of the clashes' texts it holds.
struct TWalkState {
    std::int32_t Form = -1;
    TMarks Marks;
    TEnd End = TEnd::Start;
    bool TwoFinalMarks = false;
    std::array<std::uint64_t, kMaxWatched / 64> Seen{};

    void See(std::size_t text) { Seen[text / 64] |= std::uint64_t{1} << (text % 64); }
    bool Saw(std::size_t text) const { return (Seen[text / 64] >> (text % 64) & 1u) != 0; }

    auto Key() const { return std::tie(Form, Marks.Words, End, TwoFinalMarks, Seen); }
    friend bool operator<(const TWalkState& a, const TWalkState& b) { return a.Key() < b.Key(); }
};

// Follows a kind's compiled rule through every alternative each choice allows, in the form
// and under the marks the choices before it leave, as making a phrase does; what it gathers
// are the ways a phrase can end and the clash texts it can hold, so that equal states merge
// and the walk stays small however many phrases the kind makes.
class TGrammarWalk {
public:
    TGrammarWalk(const TGrammar& grammar, const std::vector<QString>& watched)
        : FGrammar(grammar), FWatched(watched) {}

    std::set<TWalkState> Phrases() {
        TWalkState start;
        start.Form = FGrammar.StartForm();
        start.Marks = FGrammar.StartMarks();
        return Template(FGrammar.Root(), start);
    }
    // Joints that are not clean, each once.
    const std::set<std::string>& Faults() const { return FFaults; }

private:
    std::set<TWalkState> Template(std::uint32_t index, const TWalkState& state) {
        const TGrammar::TTemplate& text = FGrammar.Templates()[index];
        std::set<TWalkState> states{Append(state, FGrammar.Literal(text.Lit))};
        for (std::uint32_t i = 0; i < text.Refs; ++i) {
            const TGrammar::TRef ref = FGrammar.References()[text.Ref + i];
            std::set<TWalkState> next;
            for (TWalkState before : states) {
                const std::int32_t outer = before.Form;
                if (ref.Form >= 0) {
                    before.Form = ref.Form;
                }
                for (TWalkState after : Choose(ref.List, before)) {
                    if (ref.Form >= 0) {
                        after.Form = outer;
                    }
                    next.insert(Append(after, FGrammar.Literal(text.Lit + i + 1)));
                }
            }
            states = std::move(next);
        }
        return states;
    }

    const std::set<TWalkState>& Choose(std::uint32_t index, const TWalkState& state) {
        const auto key = std::make_pair(index, state);
        if (const auto known = FChosen.find(key); known != FChosen.end()) {
            return known->second;
        }
        const TGrammar::TList& list = FGrammar.Lists()[index];
        std::set<TWalkState> results;
        bool allowed = false;
        for (std::uint32_t a = list.First; a < list.First + list.Count; ++a) {
            const TGrammar::TAlternative& alternative = FGrammar.Alternatives()[a];
            if (!state.Marks.HasAll(alternative.Needs) ||
                !state.Marks.HasNone(alternative.Forbids)) {
                continue;
            }
            allowed = true;
            TWalkState picked = state;
            picked.Marks.Add(alternative.Sets);
            const std::uint32_t text = FGrammar.TextOf(alternative, list, state.Form);
            if (alternative.Switch >= 0) {
                picked.Form = alternative.Switch;
            }
            const std::set<TWalkState> made = Template(text, picked);
            results.insert(made.begin(), made.end());
        }
        if (!allowed) {
            results.insert(state);
        }
        return FChosen.emplace(key, std::move(results)).first->second;
    }

    // What a literal brings to a phrase, worked out once: every state meets the same texts.
    struct TLiteral {
        QChar First;
        QChar Last;
        bool Single = false;
        bool EndsInTwoFinalMarks = false;
        std::array<std::uint64_t, kMaxWatched / 64> Holds{};
    };

    const TLiteral& Study(std::string_view bytes) {
        if (const auto known = FLiterals.find(bytes.data()); known != FLiterals.end()) {
            return known->second;
        }
        const QString text = Text(bytes);
        const std::string quoted = "'" + std::string(bytes) + "'";
        if (text.contains(QStringLiteral("  "))) {
            FFaults.insert("a doubled blank in " + quoted);
        }
        for (qsizetype i = 1; i < text.size(); ++i) {
            if (text[i - 1] == u' ' && kTightMarks.contains(text[i])) {
                FFaults.insert("a blank before a mark in " + quoted);
            }
        }
        TLiteral literal{text.front(), text.back()};
        literal.Single = text.size() == 1;
        literal.EndsInTwoFinalMarks = text.size() > 1 && kFinalMarks.contains(text.back()) &&
                                      kFinalMarks.contains(text[text.size() - 2]);
        for (std::size_t i = 0; i < FWatched.size(); ++i) {
            if (HoldsWords(text, FWatched[i])) {
                literal.Holds[i / 64] |= std::uint64_t{1} << (i % 64);
            }
        }
        return FLiterals.emplace(bytes.data(), literal).first->second;
    }

    TWalkState Append(TWalkState state, std::string_view bytes) {
        if (bytes.empty()) {
            return state;
        }
        const TLiteral& literal = Study(bytes);
        const QChar first = literal.First;
        if (state.End == TEnd::Start && !first.isUpper()) {
            FFaults.insert("no capital at the start: '" + std::string(bytes) + "'");
        }
        if (state.End == TEnd::Blank && (first == u' ' || kTightMarks.contains(first))) {
            FFaults.insert("a blank before '" + std::string(bytes) + "'");
        }
        if (state.End == TEnd::Word && first.isLetterOrNumber()) {
            FFaults.insert("words run together at '" + std::string(bytes) + "'");
        }
        const bool lastFinal = kFinalMarks.contains(literal.Last);
        state.TwoFinalMarks = literal.EndsInTwoFinalMarks ||
                              (literal.Single && lastFinal && state.End == TEnd::FinalMark);
        state.End = EndOf(literal.Last);
        for (std::size_t w = 0; w < state.Seen.size(); ++w) {
            state.Seen[w] |= literal.Holds[w];
        }
        return state;
    }

    const TGrammar& FGrammar;
    const std::vector<QString>& FWatched;
    std::map<std::pair<std::uint32_t, TWalkState>, std::set<TWalkState>> FChosen;
    std::set<std::string> FFaults;
    // By where the literal's bytes stand in the grammar, which keeps them all along.
    std::map<const char*, TLiteral> FLiterals;
};

} // namespace

TEST(SampleBase, IsUtf8WithCrLfAndNoByteOrderMark) {
    QFile file(QString::fromStdString(kBasePath));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    EXPECT_EQ(bytes.count('\r'), bytes.count("\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    EXPECT_FALSE(utf8.hasError());
}

// The store forgives a lot: a second key of a name is shadowed, a line without "=" is
// skipped, a list no kind reaches is never read. None of that may hide in the shipped base.
TEST(SampleBase, EveryLineIsReadAndEverySectionReached) {
    QFile file(QString::fromStdString(kBasePath));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::map<std::string, std::set<std::string>> keys;
    std::vector<std::string> sections;
    int lineNumber = 0;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        ++lineNumber;
        const QString line = Text(raw.toStdString()).trimmed();
        if (line.isEmpty() || line.startsWith(u';')) {
            continue;
        }
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            sections.push_back(line.mid(1, line.size() - 2).toLower().toStdString());
            EXPECT_TRUE(keys.emplace(sections.back(), std::set<std::string>{}).second)
                << "line " << lineNumber << ": a second section " << sections.back();
            continue;
        }
        ASSERT_FALSE(sections.empty()) << "line " << lineNumber << " stands before any section";
        const qsizetype eq = line.indexOf(u'=');
        ASSERT_GT(eq, 0) << "line " << lineNumber << " is neither a key nor a comment";
        const std::string key = line.left(eq).trimmed().toLower().toStdString();
        if (key.front() != '*') {
            EXPECT_TRUE(keys[sections.back()].insert(key).second)
                << "line " << lineNumber << ": a second '" << key << "' in [" << sections.back()
                << "]";
        }
    }

    TCoolIni base = OpenBase(kBasePath);
    TBaseRules rules(base);
    std::set<std::int32_t> reached;
    for (const TKind& kind : Kinds()) {
        reached.insert(rules.GrammarSection(kind.Number));
        const TKindRule rule = rules.Kind(kind.Number);
        ASSERT_NE(rule.Grammar(), nullptr) << kind.Name << " is not a kind of the second level";
        reached.insert(rule.Grammar()->ReachedSections().begin(),
                       rule.Grammar()->ReachedSections().end());
    }
    EXPECT_EQ(sections.front(), "config");
    for (std::size_t s = 1; s < sections.size(); ++s) {
        EXPECT_TRUE(reached.count(std::int32_t(s))) << "no kind reaches [" << sections[s] << "]";
    }
}

TEST(SampleBase, MeetsItsFiguresWithNamesThatFit) {
    const std::vector<TKind>& kinds = Kinds();
    EXPECT_GE(int(kinds.size()), kMinKinds);
    std::set<std::string> names;
    for (const TKind& kind : kinds) {
        const QString name = Text(kind.Name);
        EXPECT_FALSE(name.trimmed().isEmpty());
        EXPECT_NE(kind.Name, "Без названия");
        EXPECT_LE(int(name.toUcs4().size()), kMaxNameLength) << kind.Name;
        EXPECT_TRUE(names.insert(kind.Name).second) << "two kinds named " << kind.Name;
        ASSERT_TRUE(kind.Count.Counted) << kind.Name;
        EXPECT_TRUE(kind.Count.Phrases >= TBigCount{kMinPhrases})
            << kind.Name << " makes only " << kind.Count.Phrases.ToDecimal() << " phrases";
    }
}

// Measured as the window shows them: decoded for the screen, in the field's own font,
// against the width the field gives its text.
TEST(SampleBase, MostPhrasesReadWholeInTheWindowsField) {
    const TfrmMain form;
    const QFont font = form.editCurRugan->font();
    const int width = FieldTextWidth(form.editCurRugan);
    std::vector<qsizetype> lengths;
    for (const TKind& kind : Kinds()) {
        int fitting = 0;
        for (const std::string& phrase : kind.Sample) {
            const QString shown = DisplayText(phrase);
            fitting += TooWide(font, shown, width) ? 0 : 1;
            lengths.push_back(shown.size());
        }
        EXPECT_GE(double(fitting) / double(kind.Sample.size()), kMinFittingShare)
            << kind.Name << ": " << fitting << " of " << kind.Sample.size() << " fit in " << width
            << " pixels";
    }
    std::nth_element(lengths.begin(), lengths.begin() + qsizetype(lengths.size() / 2),
                     lengths.end());
    EXPECT_LE(lengths[lengths.size() / 2], kMaxMedianLength);
}

TEST(SampleBase, VocabularyIsWideAndRarelyRepeatsWithinAPhrase) {
    std::set<QString> stems;
    int repeating = 0;
    int phrases = 0;
    std::string example;
    for (const TKind& kind : Kinds()) {
        for (const std::string& phrase : kind.Sample) {
            const std::vector<QString> own = Stems(Text(phrase));
            stems.insert(own.begin(), own.end());
            if (std::set<QString>(own.begin(), own.end()).size() < own.size()) {
                ++repeating;
                example = phrase;
            }
            ++phrases;
        }
    }
    EXPECT_GE(int(stems.size()), kMinDistinctStems);
    EXPECT_LE(double(repeating) / phrases, kMaxRepeatingShare)
        << repeating << " of " << phrases << " phrases repeat a word, such as: " << example;
}

// Every combination the rules allow, not a sample: a clash that one phrase in a million
// could make is found as surely as a common one.
TEST(SampleBase, NoCombinationJoinsBadlyOrClashes) {
    std::vector<QString> watched;
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    const auto watch = [&watched](const char* text) {
        const QString words = QString::fromUtf8(text);
        const auto found = std::find(watched.begin(), watched.end(), words);
        if (found != watched.end()) {
            return std::size_t(found - watched.begin());
        }
        watched.push_back(words);
        return watched.size() - 1;
    };
    for (const TClash& clash : kClashes) {
        pairs.emplace_back(watch(clash.First), watch(clash.Second));
    }
    std::vector<std::size_t> never;
    for (const char* word : kNeverSaid) {
        never.push_back(watch(word));
    }
    ASSERT_LE(watched.size(), kMaxWatched);

    TCoolIni base = OpenBase(kBasePath);
    TBaseRules rules(base);
    for (const TKind& kind : Kinds()) {
        const TKindRule rule = rules.Kind(kind.Number);
        ASSERT_NE(rule.Grammar(), nullptr) << kind.Name;
        TGrammarWalk walk(*rule.Grammar(), watched);
        const std::set<TWalkState> ends = walk.Phrases();
        for (const std::string& fault : walk.Faults()) {
            ADD_FAILURE() << kind.Name << ": " << fault;
        }
        std::set<std::string> clashes;
        for (const TWalkState& end : ends) {
            if (end.End != TEnd::FinalMark || end.TwoFinalMarks) {
                clashes.insert("a phrase that does not end in one mark");
            }
            for (const std::size_t word : never) {
                if (end.Saw(word)) {
                    clashes.insert("'" + watched[word].toStdString() + "' said to a person");
                }
            }
            for (const auto& [first, second] : pairs) {
                if (end.Saw(first) && end.Saw(second)) {
                    clashes.insert("'" + watched[first].toStdString() + "' meets '" +
                                   watched[second].toStdString() + "'");
                }
            }
        }
        for (const std::string& clash : clashes) {
            ADD_FAILURE() << kind.Name << ": " << clash;
        }
    }
}
