#include "ufrmMain.h"

#include "Credits.h"
#include "Picture.h"
#include "Ufileutils.h"
#include "UrlLabel.h"
#include "uApplication.h"
#include "uBaseLocation.h"
#include "uDisplayText.h"
#include "uFilePath.h"
#include "uMessageBox.h"
#include "uPhraseFile.h"
#include "uPhrases.h"
#include "uRandom.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QWindow>
#include <cstdio>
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

const char* const kNoBaseMessage = "Для работы программы необходима база: base.kvl";
constexpr char kPhraseFileName[] = "Narabotannoe.txt";

// The base lay beside the executable (or none was found): the program runs as a portable
// copy and keeps its phrase list beside itself too. Set when the form is shown.
bool PortableCopy = true;

// The user's documents folder, or the home folder where the desktop names none.
QString DocumentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

// The design font does not exist here; this metric-compatible sans stands in
// for it at the same 11-pixel character height.
QFont FormFont() {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

QFont BoldFont() {
    QFont font = FormFont();
    font.setBold(true);
    return font;
}

// Link looks: grey (114, 114, 114), underlined while the pointer is away.
TLinkFont LinkFont(bool underline) {
    QFont font = FormFont();
    font.setUnderline(underline);
    return {font, QColor(114, 114, 114)};
}

// Lists draw their rows 13 pixels high, as laid out.
class TItemHeightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), 13};
    }
};

QRgb ToRgb(TColor color) {
    return qRgb(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

QByteArray Bytes(const std::string& text) {
    return {text.data(), static_cast<qsizetype>(text.size())};
}

// A plain label placed at its design position; it grows to the right with
// its text.
QLabel* PlaceLabel(QWidget* parent, int left, int top, const QString& text,
                   const QFont& font = FormFont()) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->move(left, top);
    label->adjustSize();
    label->resize(label->width(), 13);
    return label;
}

TUrlLabel* PlaceLink(QWidget* parent, int left, int top, const char* caption, std::string url) {
    auto* link = new TUrlLabel(parent);
    link->SetFont(LinkFont(true));
    link->SetFontEnter(LinkFont(false));
    link->SetFontLeave(LinkFont(true));
    link->SetFontEnabled(TLinkFont(FormFont()));
    link->SetURL(std::move(url));
    link->setText(QString::fromUtf8(caption));
    link->move(left, top);
    link->adjustSize();
    link->resize(link->width(), 13);
    return link;
}

template <class Control> Control* Place(QWidget* parent, int left, int top, int width, int height) {
    auto* control = new Control(parent);
    control->setGeometry(left, top, width, height);
    return control;
}

QPushButton* PlaceButton(QWidget* parent, int left, int top, const char* caption) {
    auto* button = Place<QPushButton>(parent, left, top, 75, 25);
    button->setText(QString::fromUtf8(caption));
    button->setAutoDefault(false);
    return button;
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
    const int width = bitmap.width();
    const int height = bitmap.height();
    QRegion region(0, 0, width, height);
    const QImage pixels = bitmap.convertToFormat(QImage::Format_RGB32);
    const QRgb key = ToRgb(keyColor) & RGB_MASK;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        int runStart = 0;
        for (int x = 1; x <= width; ++x) {
            const QRgb runColor = row[runStart] & RGB_MASK;
            if (x < width && (row[x] & RGB_MASK) == runColor) {
                continue;
            }
            if (runColor == key) {
                region -= QRect(runStart, y, x - runStart, 1);
            }
            runStart = x;
        }
    }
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
    setFixedSize(Picture::kWidth, Picture::kHeight);
    BuildLayout();
}

void TfrmMain::BuildLayout() {
    // Creation order is stacking order: the picture at the bottom, the labels
    // over it, the input controls on top.
    imgMain = Place<QLabel>(this, 0, 0, Picture::kWidth, Picture::kHeight);
    imgMain->setPixmap(QPixmap(QStringLiteral(":/background.png")));
    imgMain->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    lbl1 =
        PlaceLabel(this, 88, 32, QString::fromUtf8("Автор: ") + QString::fromUtf8(Credits::kAuthor),
                   BoldFont());
    lbl4 = PlaceLabel(
        this, 88, 80,
        QString::fromUtf8("Словарь: ") + QString::fromUtf8(Credits::kDictionaryAuthor), BoldFont());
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

    setTabOrder(btnNew, editCurRugan);
    setTabOrder(editCurRugan, cmbOpisanie);
    setTabOrder(cmbOpisanie, lstRugani);
    setTabOrder(lstRugani, btnExit);
    setTabOrder(btnExit, btnSave);
    btnNew->setFocus();

    connect(btnNew, &QPushButton::clicked, this, Guarded(this, &TfrmMain::btnNewClick));
    connect(btnSave, &QPushButton::clicked, this, Guarded(this, &TfrmMain::btnSaveClick));
    connect(btnExit, &QPushButton::clicked, this, Guarded(this, &TfrmMain::btnExitClick));
    for (QLabel* source : {imgMain, lbl1, lbl2, lbl3, lbl4, lbl5, lbl6, lbl7, lbl8}) {
        source->installEventFilter(this);
    }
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

void TfrmMain::FormShow() {
    ShapeForm(imgMain, clKeyColor, frmMain);
    const std::string exeName = ExeName();
    AppPath = ExtractFilePath(exeName);
    const TBaseLocation base = FindBase(exeName, TDataEnvironment::FromProcess());
    BaseFile = base.File;
    PortableCopy = base.BesideExecutable;
    if (!base.Found) {
        std::fputs(MissingBaseReport(base).c_str(), stderr);
        ErrorBox(QString::fromUtf8(kNoBaseMessage));
        Close();
        return;
    }
    btnSave->setToolTip(QString::fromUtf8("Сохранить в ") + DisplayText(PhraseFilePath()));
    const TCatalogue catalogue = ReadCatalogue(BaseFile);
    KindCount = catalogue.KindCount;
    cmbOpisanie->clear();
    QStringList names;
    names.reserve(static_cast<qsizetype>(catalogue.Names.size()));
    for (const std::string& name : catalogue.Names) {
        names.append(DisplayText(name));
    }
    // One insertion for the whole list: a base may name a great many kinds.
    cmbOpisanie->addItems(names);
    if (cmbOpisanie->count() > 0) {
        cmbOpisanie->setCurrentIndex(0);
    }
    RandomSource.SeedRandom(ClockSeed());
}

void TfrmMain::btnNewClick() {
    if (!FileExists(BaseFile)) {
        ErrorBox(QString::fromUtf8(kNoBaseMessage));
        return;
    }
    const std::int32_t kind = cmbOpisanie->currentIndex() + 1;
    const std::string phrase = MakePhrase(BaseFile, kind, RandomSource);
    const QString shown = DisplayText(phrase);
    // The row keeps the phrase's own bytes: saving writes them, never the
    // decoded text.
    auto* entry = new QListWidgetItem(shown, lstRugani);
    entry->setData(Qt::UserRole, Bytes(phrase));
    editCurRugan->setText(shown);
    editCurRugan->setCursorPosition(0);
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
    SavePhraseFile(path, entries);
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

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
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
