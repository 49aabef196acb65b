#include "ufrmMain.h"

#include "Credits.h"
#include "Picture.h"
#include "Ufileutils.h"
#include "UrlLabel.h"
#include "uAccessible.h"
#include "uApplication.h"
#include "uBaseLocation.h"
#include "uCodePage.h"
#include "uDisplayText.h"
#include "uFilePath.h"
#include "uFormLook.h"
#include "uKindRule.h"
#include "uLoadFailureText.h"
#include "uMessageBox.h"
#include "uPhraseCount.h"
#include "uPhraseFile.h"
#include "uPhrases.h"
#include "uRandom.h"
#include "uRefusalText.h"
#include "uWindowPicture.h"

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <vector>

TfrmMain* frmMain = nullptr;
std::string AppPath;
std::string BaseFile;
std::int32_t KindCount = 0;

namespace {

// 0xRRGGBB to the layout's 0x00BBGGRR.
constexpr TColor FromRgb(std::uint32_t rgb) {
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// Every phrase of the run draws from this one source, seeded when the form is shown.
TRandomSource RandomSource;

// Followed by the base's name: "base.kvl" where the program looks for it, or the file named for
// the run as the user gave it.
const char* const kNoBaseMessage = "Для работы программы необходима база: ";
constexpr char kPhraseFileName[] = "Narabotannoe.txt";
const char* const kKeptCopyMessage = "Прежний список сохранён в файле ";

// A base lies beside the executable (or none was found): the program runs as a portable copy
// and keeps its phrase list beside itself too, whichever base it reads. Set when the form is
// shown.
bool PortableCopy = true;

// A file named on the command line, made absolute against the folder the program started in,
// so that every later read finds the same file; as given where the system cannot tell.
std::string AbsolutePath(const std::string& file) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    return error ? file : absolute.string();
}

// The user's documents folder, or the home folder where the desktop names none.
QString DocumentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

// A base that is there but cannot be read would otherwise give an empty window and empty
// phrases without a word: the box says so, with the path and the reason.
void ReportRefusedBase(const TCoolIni& base) {
    if (BaseRefused(base)) {
        ErrorBox(LoadFailureMessage(base.LoadFailure()));
    }
}

// A kind whose grammar has a mistake makes no phrase: the press says where the base is wrong,
// and appends the empty phrase as a press over an unreadable base does.
void ReportRefusedKind(const TKindRule& rule) {
    if (const TGrammarFinding* refusal = rule.Refusal()) {
        ErrorBox(QString::fromUtf8(kRefusedKindMessage) + '\n' + RefusalText(BaseFile, *refusal));
    }
}

// A number of phrases as the kind list's tooltip shows it: digits in groups of three
// ("28 929 096"), and past a trillion trillions its order of magnitude ("≈ 1,18 · 10^30").
QString PhraseCountText(const TBigCount& count) {
    const std::string digits = count.ToDecimal();
    constexpr std::size_t kMostDigits = 24;
    if (digits.size() > kMostDigits) {
        return QString::fromUtf8("≈ %1,%2 · 10^%3")
            .arg(QChar::fromLatin1(digits[0]))
            .arg(QString::fromStdString(digits.substr(1, 2)))
            .arg(digits.size() - 1);
    }
    QString text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            text += QChar(0x00A0); // no-break space: a number is not broken across lines
        }
        text += QChar::fromLatin1(digits[i]);
    }
    return text;
}

// What screen readers say of the picture.
const char* const kPictureName = "Квирлан: рыжий мальчишка показывает язык";

// Texts on the picture end here: the picture's frame, 3 pixels wide, begins two pixels on.
constexpr int kTextRight = Picture::kWidth - 5;
// How far a button's caption keeps from each of its sides.
constexpr int kButtonBevel = 4;

QRgb ToRgb(TColor color) {
    return qRgb(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

QByteArray Bytes(const std::string& text) {
    return {text.data(), static_cast<qsizetype>(text.size())};
}

// Sizes a label to its text: it grows to the right, and down where a font taller than the
// form's own needs it.
void SizeLabel(QLabel* label) {
    label->adjustSize();
    label->resize(label->width(), std::max(13, QFontMetrics(label->font()).height()));
}

// A plain label placed at its place on the picture; it grows to the right with its text, and
// takes a smaller font where the text would otherwise run into the window's frame.
QLabel* PlaceLabel(QWidget* parent, int left, int top, const QString& text, bool bold = false) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    const QFont own = bold ? BoldFont() : FormFont();
    const int size = FittingPixelSize(own, text, left, kTextRight);
    label->setFont(bold ? BoldFont(size) : FormFont(size));
    label->move(left, top);
    SizeLabel(label);
    return label;
}

TUrlLabel* PlaceLink(QWidget* parent, int left, int top, const char* caption, std::string url) {
    auto* link = new TUrlLabel(parent);
    const QString text = QString::fromUtf8(caption);
    const int size = FittingPixelSize(FormFont(), text, left, kTextRight);
    link->SetFont(LinkFont(true, size));
    link->SetFontEnter(LinkFont(false, size));
    link->SetFontLeave(LinkFont(true, size));
    link->SetFontEnabled(TLinkFont(FormFont(size)));
    link->SetURL(std::move(url));
    link->setText(text);
    link->move(left, top);
    SizeLabel(link);
    return link;
}

template <class Control> Control* Place(QWidget* parent, int left, int top, int width, int height) {
    auto* control = new Control(parent);
    control->setGeometry(left, top, width, height);
    return control;
}

QPushButton* PlaceButton(QWidget* parent, int left, int top, const char* caption) {
    auto* button = Place<QPushButton>(parent, left, top, 75, 25);
    const QString text = QString::fromUtf8(caption);
    button->setText(text);
    button->setAutoDefault(false);
    // The caption keeps clear of the button's bevel on both sides.
    const int room = button->width() - 2 * kButtonBevel;
    button->setFont(FormFont(FittingPixelSize(FormFont(), text, 0, room)));
    return button;
}

// The caption of the phrase list's copy, the same as the toolkit's in the phrase field.
const char* const kCopyCaption = "Копировать";

// Enter and the keypad's Enter press the focused button, as Space does. Qt itself presses a
// button on Enter only in dialogs or when it is a default one, and this window has none.
bool PressesButton(const QKeyEvent& key) {
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
           (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Qt's signal delivery is not exception-safe (an exception thrown through it
// leaks and can leave a button half pressed), so a clicked handler's
// exception is shown right where the handler returns.
template <class Handler> auto Guarded(TfrmMain* form, Handler handler) {
    return [form, handler] { RunShowingExceptions([&] { (form->*handler)(); }); };
}

} // namespace

const TColor clKeyColor = FromRgb(Picture::kKeyRgb);

QRegion CreateRegionFromBitmap(const QImage& bitmap, TColor keyColor) {
    const QImage pixels = bitmap.convertToFormat(QImage::Format_RGB32);
    const QRgb key = ToRgb(keyColor) & RGB_MASK;
    // What stays is every row's runs of other colours. They are handed to the region in the
    // banded form it keeps (rows with the same runs one after another make one band), in one
    // call: cutting the key-coloured runs out one at a time costs a pass over the region each.
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> runs;     // this row's kept runs: first x, width
    std::vector<std::pair<int, int>> bandRuns; // those of the band the last row joined
    std::size_t bandFirst = 0;                 // the band's first rectangle in rects
    bool bandEndsAbove = false;                // the band's last row is the one above
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        runs.clear();
        for (int x = 0; x < pixels.width();) {
            const bool kept = (row[x] & RGB_MASK) != key;
            int end = x + 1;
            while (end < pixels.width() && ((row[end] & RGB_MASK) != key) == kept) {
                ++end;
            }
            if (kept) {
                runs.emplace_back(x, end - x);
            }
            x = end;
        }
        if (runs.empty()) {
            bandEndsAbove = false;
            continue;
        }
        if (bandEndsAbove && runs == bandRuns) {
            for (std::size_t i = bandFirst; i < rects.size(); ++i) {
                rects[i].setBottom(y);
            }
            continue;
        }
        bandFirst = rects.size();
        for (const auto& [left, width] : runs) {
            rects.emplace_back(left, y, width, 1);
        }
        bandRuns = runs;
        bandEndsAbove = true;
    }
    QRegion region;
    region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

void ShapeForm(QLabel* image, TColor keyColor, QWidget* form) {
    try {
        if (image == nullptr || form == nullptr) {
            return;
        }
        form->setFixedHeight(image->height());
        form->setFixedWidth(image->width());
        const QImage bitmap = image->pixmap().toImage();
        form->setMask(CreateRegionFromBitmap(bitmap, keyColor));
    } catch (...) {
        // A window that cannot be shaped keeps its rectangle; showing goes on.
    }
}

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint) {
    setWindowTitle(QString::fromUtf8(kTitle));
    setFont(FormFont());
    setPalette(FormPalette());
    // Under Wayland a window's shape only stops the mouse: the picture paints its holes
    // transparent, for the compositor to show what lies behind them. On X11 the shape cuts
    // them out of the window itself, so the window stays opaque there, which spares the start
    // a visual and a backing store with alpha.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        setAttribute(Qt::WA_TranslucentBackground);
    }
    setFixedSize(Picture::kWidth, Picture::kHeight);
    BuildLayout();
}

void TfrmMain::BuildLayout() {
    // Creation order is stacking order: the picture at the bottom, the labels
    // over it, the input controls on top.
    auto* picture = Place<TPictureLabel>(this, 0, 0, Picture::kWidth, Picture::kHeight);
    picture->SetPictures(ResourcePicture(QStringLiteral(":/background.raw")),
                         QStringLiteral(":/background@2x.png"));
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picture->setAccessibleName(QString::fromUtf8(kPictureName));
    imgMain = picture;

    lbl1 = PlaceLabel(this, 88, 32,
                      QString::fromUtf8("Автор: ") + QString::fromUtf8(Credits::kAuthor), true);
    lbl4 = PlaceLabel(
        this, 88, 80,
        QString::fromUtf8("Словарь: ") + QString::fromUtf8(Credits::kDictionaryAuthor), true);
    UrlWeb =
        PlaceLink(this, 144, 48, Credits::kWebHost, std::string("http://") + Credits::kWebHost);
    UrlMail1 = PlaceLink(this, 144, 64, Credits::kAuthorMail,
                         std::string("mailto:") + Credits::kAuthorMail);
    UrlMail2 = PlaceLink(this, 144, 96, Credits::kDictionaryMail,
                         std::string("mailto:") + Credits::kDictionaryMail);
    lbl2 = PlaceLabel(this, 104, 48, QStringLiteral("web:"));
    lbl3 = PlaceLabel(this, 104, 64, QStringLiteral("e-mail:"));
    lbl5 = PlaceLabel(this, 104, 96, QStringLiteral("e-mail:"));
    lbl6 = PlaceLabel(this, 8, 104, QString::fromUtf8("Описание"));
    lbl7 = PlaceLabel(this, 8, 144, QString::fromUtf8("Список наработанного"));
    lbl8 = PlaceLabel(this, 8, 269, QString::fromUtf8("Очередное ругательство"));

    btnExit = PlaceButton(this, 181, 315, "Выход");
    btnNew = PlaceButton(this, 15, 315, "Придумать");
    cmbOpisanie = Place<QComboBox>(this, 8, 120, 254, 21);
    cmbOpisanie->setEditable(false);
    cmbOpisanie->setItemDelegate(new TItemHeightDelegate(cmbOpisanie));
    lstRugani = Place<QListWidget>(this, 8, 161, 254, 105);
    lstRugani->setSelectionMode(QAbstractItemView::SingleSelection);
    lstRugani->setSortingEnabled(false);
    lstRugani->setItemDelegate(new TItemHeightDelegate(lstRugani));
    editCurRugan = Place<QLineEdit>(this, 8, 287, 254, 21);
    editCurRugan->setReadOnly(true);
    btnSave = PlaceButton(this, 98, 315, "Сохранить");

    // Made after the controls, so that they are gone before their styles are.
    auto* focusStyle = new TFocusStyle;
    focusStyle->setParent(this);
    for (QWidget* control :
         std::initializer_list<QWidget*>{btnNew, btnSave, btnExit, cmbOpisanie, editCurRugan}) {
        control->setStyle(focusStyle);
    }
    auto* listStyle = new TListFrameStyle(new TFocusStyle);
    listStyle->setParent(this);
    lstRugani->setStyle(listStyle);

    // Screen readers name the fields by the labels above them.
    const std::pair<QLabel*, QWidget*> captions[] = {
        {lbl6, cmbOpisanie}, {lbl7, lstRugani}, {lbl8, editCurRugan}};
    for (const auto& [caption, control] : captions) {
        caption->setBuddy(control);
        control->setAccessibleName(caption->text());
    }
    NameComboBox(cmbOpisanie, lbl6->text());

    setTabOrder(btnNew, editCurRugan);
    setTabOrder(editCurRugan, cmbOpisanie);
    setTabOrder(cmbOpisanie, lstRugani);
    setTabOrder(lstRugani, btnExit);
    setTabOrder(btnExit, btnSave);
    btnNew->setFocus();

    connect(btnNew, &QPushButton::clicked, this, Guarded(this, &TfrmMain::btnNewClick));
    connect(btnSave, &QPushButton::clicked, this, Guarded(this, &TfrmMain::btnSaveClick));
    connect(btnExit, &QPushButton::clicked, this, Guarded(this, &TfrmMain::btnExitClick));
    connect(cmbOpisanie, &QComboBox::currentIndexChanged, this,
            Guarded(this, &TfrmMain::cmbOpisanieChange));
    for (QLabel* source : {imgMain, lbl1, lbl2, lbl3, lbl4, lbl5, lbl6, lbl7, lbl8}) {
        source->installEventFilter(this);
    }
    for (QWidget* control :
         std::initializer_list<QWidget*>{btnNew, btnSave, btnExit, editCurRugan, lstRugani}) {
        control->installEventFilter(this);
    }
    lstRugani->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lstRugani, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        CreatePhraseListMenu()->exec(lstRugani->viewport()->mapToGlobal(at));
    });
    cmbOpisanie->installEventFilter(this);
}

void TfrmMain::setVisible(bool visible) {
    // The show handler runs before the window reaches the screen, so a
    // missing base is reported without the window ever flashing up.
    if (visible && !FShown) {
        FShown = true;
        FormShow();
        if (FClosed) {
            return;
        }
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            move(screen->availableGeometry().center() - rect().center());
        }
    }
    QWidget::setVisible(visible);
}

void TfrmMain::Close() {
    FClosed = true;
    close();
}

std::string PhraseFilePath() {
    if (PortableCopy) {
        return AppPath + kPhraseFileName;
    }
    const QString folder = DocumentsFolder();
    return QFile::encodeName(folder).toStdString() + '/' + kPhraseFileName;
}

TfrmMain::~TfrmMain() {
    if (frmMain == this) {
        frmMain = nullptr;
    }
}

void TfrmMain::UseBase(std::string file) {
    FGivenBase = std::move(file);
}

QString TfrmMain::NoBaseText() const {
    return QString::fromUtf8(kNoBaseMessage) +
           (FGivenBase.empty() ? QString::fromUtf8(kBaseName)
                               : QString::fromStdString(ReadablePath(FGivenBase)));
}

void TfrmMain::FormShow() {
    ShapeForm(imgMain, clKeyColor, frmMain);
    const std::string exeName = ExeName();
    AppPath = ExtractFilePath(exeName);
    if (FGivenBase.empty()) {
        const TBaseLocation location = FindBase(exeName, TDataEnvironment::FromProcess());
        BaseFile = location.File;
        PortableCopy = location.BesideExecutable;
        if (!location.Found) {
            std::fputs(MissingBaseReport(location).c_str(), stderr);
            ErrorBox(NoBaseText());
            Close();
            return;
        }
    } else {
        BaseFile = AbsolutePath(FGivenBase);
        // A portable copy keeps its list beside itself, whichever base a run opens.
        PortableCopy = FileExists(AppPath + kBaseName);
        if (!FileExists(BaseFile)) {
            ErrorBox(NoBaseText());
            Close();
            return;
        }
    }
    btnSave->setToolTip(QString::fromUtf8("Сохранить в ") + DisplayText(PhraseFilePath()));
    TCoolIni base = OpenBase(BaseFile);
    ReportRefusedBase(base);
    const TCatalogue catalogue = ReadCatalogue(base);
    KindCount = catalogue.KindCount;
    cmbOpisanie->clear();
    QStringList names;
    names.reserve(static_cast<qsizetype>(catalogue.Names.size()));
    for (const std::string& name : catalogue.Names) {
        names.append(DisplayText(name));
    }
    {
        const QSignalBlocker quiet(cmbOpisanie);
        // One insertion for the whole list: a base may name a great many kinds.
        cmbOpisanie->addItems(names);
        if (cmbOpisanie->count() > 0) {
            cmbOpisanie->setCurrentIndex(0);
        }
    }
    cmbOpisanieChange();
    RandomSource.SeedRandom(ClockSeed());
}

void TfrmMain::btnNewClick() {
    if (!FileExists(BaseFile)) {
        ErrorBox(NoBaseText());
        return;
    }
    const std::int32_t kind = cmbOpisanie->currentIndex() + 1;
    TCoolIni base = OpenBase(BaseFile);
    ReportRefusedBase(base);
    const TKindRule rule = ReadKindRule(base, kind);
    ReportRefusedKind(rule);
    const std::string phrase = rule.MakePhrase(RandomSource);
    const QString shown = DisplayText(phrase);
    // The row keeps the phrase's own bytes: saving writes them, never the
    // decoded text.
    auto* entry = new QListWidgetItem(shown, lstRugani);
    entry->setData(Qt::UserRole, Bytes(phrase));
    editCurRugan->setText(shown);
    editCurRugan->setCursorPosition(0);
}

void TfrmMain::cmbOpisanieChange() {
    // Counted when the tooltip is asked for: a kind of a million slots takes as long to
    // count as its base takes to read, which no start and no selection should wait for.
    FKindPhrasesCounted = false;
    cmbOpisanie->setToolTip(QString());
}

void TfrmMain::ShowKindPhrases() {
    // The base as a press would read it now; a base that is gone has no figure to give,
    // and is looked for again at the next request.
    if (!FileExists(BaseFile)) {
        cmbOpisanie->setToolTip(QString());
        return;
    }
    FKindPhrasesCounted = true;
    TCoolIni base = OpenBase(BaseFile);
    // The selected kind alone: a base may name a hundred thousand kinds.
    const int selected = cmbOpisanie->currentIndex();
    if (selected < 0 || base.LoadStatus() != TLoadStatus::Loaded) {
        cmbOpisanie->setToolTip(QString());
        return;
    }
    const TKindCount count = CountKind(ReadKindRule(base, selected + 1, TRuleUse::Count));
    if (!count.Counted) {
        cmbOpisanie->setToolTip(QString());
        return;
    }
    cmbOpisanie->setToolTip(QString::fromUtf8("Разных ругательств: ") +
                            PhraseCountText(count.Phrases));
}

void TfrmMain::btnSaveClick() {
    std::vector<std::string> entries;
    entries.reserve(static_cast<std::size_t>(lstRugani->count()));
    for (int i = 0; i < lstRugani->count(); ++i) {
        entries.push_back(lstRugani->item(i)->data(Qt::UserRole).toByteArray().toStdString());
    }
    const std::string path = PhraseFilePath();
    if (!PortableCopy) {
        // A missing folder is made; one that cannot be made shows as the file's error.
        QDir().mkpath(QFile::decodeName(ExtractFilePath(path).c_str()));
    }
    try {
        SavePhraseFile(path, entries);
    } catch (const EWriteError& error) {
        if (error.KeptCopy().empty()) {
            throw;
        }
        // The file lost the old list and could not take it back: the user must learn
        // where it is.
        throw std::runtime_error(std::string(error.what()) + ".\n" + kKeptCopyMessage + "«" +
                                 DisplayText(error.KeptCopy()).toStdString() + "»");
    }
}

void TfrmMain::btnExitClick() {
    Close();
}

void TfrmMain::imgMainMouseDown(QWidget* /*sender*/, Qt::MouseButton button,
                                Qt::KeyboardModifiers /*shift*/, QPoint /*pos*/) {
    if (button != Qt::LeftButton) {
        return;
    }
    QWindow* window = windowHandle();
    if (window != nullptr && window->startSystemMove()) {
        return;
    }
    // No window manager to run the move: follow the pointer ourselves until
    // the button comes up; the pressed control keeps the implicit grab.
    FDragging = true;
    FDragWindow = pos();
}

void TfrmMain::ShowWholePhrase(QPoint globalPos) {
    const QString text = editCurRugan->text();
    if (TooWide(editCurRugan->font(), text, FieldTextWidth(editCurRugan))) {
        QToolTip::showText(globalPos, text, editCurRugan);
    } else {
        QToolTip::hideText();
    }
}

std::unique_ptr<QMenu> TfrmMain::CreatePhraseListMenu() {
    auto menu = std::make_unique<QMenu>();
    QAction* copy = menu->addAction(QString::fromUtf8(kCopyCaption));
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(!lstRugani->selectedItems().isEmpty());
    connect(copy, &QAction::triggered, this, Guarded(this, &TfrmMain::CopySelectedPhrases));
    return menu;
}

std::unique_ptr<QMenu> TfrmMain::CreatePhraseFieldMenu() {
    std::unique_ptr<QMenu> menu(editCurRugan->createStandardContextMenu());
    if (editCurRugan->hasSelectedText()) {
        return menu;
    }
    // The toolkit's copy takes a selection only; a read-only field is there to be copied. Its
    // action has no name to find it by, but its text ends in the copy keys.
    const QString copyKeys =
        QLatin1Char('\t') + QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText);
    for (QAction* action : menu->actions()) {
        if (action->text().endsWith(copyKeys)) {
            action->disconnect();
            action->setEnabled(!editCurRugan->text().isEmpty());
            connect(action, &QAction::triggered, this, Guarded(this, &TfrmMain::CopyPhraseField));
        }
    }
    return menu;
}

void TfrmMain::CopySelectedPhrases() {
    QList<QListWidgetItem*> selected = lstRugani->selectedItems();
    if (selected.isEmpty()) {
        return;
    }
    std::sort(selected.begin(), selected.end(), [this](QListWidgetItem* a, QListWidgetItem* b) {
        return lstRugani->row(a) < lstRugani->row(b);
    });
    QStringList lines;
    for (const QListWidgetItem* item : selected) {
        lines.append(item->text());
    }
    QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

void TfrmMain::CopyPhraseField() {
    const QString text =
        editCurRugan->hasSelectedText() ? editCurRugan->selectedText() : editCurRugan->text();
    if (!text.isEmpty()) {
        QGuiApplication::clipboard()->setText(text);
    }
}

bool TfrmMain::ControlEvent(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (auto* button = qobject_cast<QPushButton*>(watched);
            button != nullptr && PressesButton(*key)) {
            button->click();
            return true;
        }
        if (key->matches(QKeySequence::Copy)) {
            if (watched == lstRugani) {
                CopySelectedPhrases();
                return true;
            }
            if (watched == editCurRugan) {
                CopyPhraseField();
                return true;
            }
        }
        return false;
    }
    case QEvent::ToolTip:
        if (watched == editCurRugan) {
            ShowWholePhrase(static_cast<QHelpEvent*>(event)->globalPos());
            return true;
        }
        return false;
    case QEvent::ContextMenu:
        if (watched == editCurRugan) {
            CreatePhraseFieldMenu()->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cmbOpisanie) {
        // Qt shows the tooltip once the count is set; the selection's count is kept until
        // the selection changes.
        if (event->type() == QEvent::ToolTip && !FKindPhrasesCounted) {
            ShowKindPhrases();
        }
        return QWidget::eventFilter(watched, event);
    }
    if (watched == editCurRugan || watched == lstRugani || qobject_cast<QPushButton*>(watched)) {
        return ControlEvent(watched, event) || QWidget::eventFilter(watched, event);
    }
    auto* source = qobject_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Qt reports the second press of a double click on its own; it
        // starts a drag all the same.
        auto* mouse = static_cast<QMouseEvent*>(event);
        imgMainMouseDown(source, mouse->button(), mouse->modifiers(), mouse->position().toPoint());
        if (FDragging) {
            FDragPointer = mouse->globalPosition().toPoint();
        }
        return true;
    }
    case QEvent::MouseMove:
        if (FDragging) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            move(FDragWindow + mouse->globalPosition().toPoint() - FDragPointer);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (FDragging && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            FDragging = false;
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
