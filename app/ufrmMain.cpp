#include "ufrmMain.h"

#include "Ufileutils.h"
#include "UrlLabel.h"
#include "Utcoolini.h"
#include "credits.h"
#include "uDisplayText.h"
#include "uPhraseFile.h"
#include "uPhrases.h"

#include <QComboBox>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QWindow>
#include <vector>

TfrmMain* frmMain = nullptr;
std::string AppPath;
std::string BaseFile;
std::int32_t KindCount = 0;
TRandomSource RandomSource;

namespace {

const char* const kNoBaseMessage = "Для работы программы необходима база: base.kvl";
const char* const kErrorCaption = "Ошибка";
const char* const kTitle = "Квирлан";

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

void ModalErrorBox(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
    box.exec();
}

TMessageBoxProc& MessageBoxProc() {
    static TMessageBoxProc proc = ModalErrorBox;
    return proc;
}

std::string& ExeNameOverride() {
    static std::string name;
    return name;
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

// Runs code whose exceptions go to the standard exception display; true when
// it ran to its end.
template <class Code> bool Guard(Code&& code) {
    try {
        code();
        return true;
    } catch (const std::exception& e) {
        ShowException(e.what());
    } catch (...) {
        ShowException("Unexpected error");
    }
    return false;
}

// Qt's signal delivery is not exception-safe (an exception thrown through it
// leaks and can leave a button half pressed), so a clicked handler's
// exception is shown right where the handler returns.
template <class Handler> auto Guarded(TfrmMain* form, Handler handler) {
    return [form, handler] { Guard([&] { (form->*handler)(); }); };
}

} // namespace

void SetMessageBoxProc(TMessageBoxProc proc) {
    MessageBoxProc() = proc ? std::move(proc) : ModalErrorBox;
}

void SetExeName(std::string name) {
    ExeNameOverride() = std::move(name);
}

std::string ExeName() {
    if (!ExeNameOverride().empty())
        return ExeNameOverride();
    return QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
}

void ErrorBox(const QString& text) {
    MessageBoxProc()(text, QString::fromUtf8(kErrorCaption));
}

std::string ExceptionText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + '.';
    return message;
}

void ShowException(const std::string& message) {
    MessageBoxProc()(DisplayText(ExceptionText(message)), QString::fromUtf8(kTitle));
}

std::string ExtractFilePath(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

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
            if (x < width && (row[x] & RGB_MASK) == runColor)
                continue;
            if (runColor == key)
                region -= QRect(runStart, y, x - runStart, 1);
            runStart = x;
        }
    }
    return region;
}

void ShapeForm(QLabel* image, TColor keyColor, QWidget* form) {
    try {
        if (image == nullptr || form == nullptr)
            return;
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
    setFixedSize(270, 350);
    BuildLayout();
}

void TfrmMain::BuildLayout() {
    // Creation order is stacking order: the picture at the bottom, the labels
    // over it, the input controls on top.
    imgMain = Place<QLabel>(this, 0, 0, 270, 350);
    imgMain->setPixmap(QPixmap(QStringLiteral(":/background.png")));
    imgMain->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    lbl1 =
        PlaceLabel(this, 88, 32, QString::fromUtf8("Автор: ") + QString::fromUtf8(Credits::author),
                   BoldFont());
    lbl4 = PlaceLabel(this, 88, 80,
                      QString::fromUtf8("Словарь: ") + QString::fromUtf8(Credits::dictionaryAuthor),
                      BoldFont());
    UrlWeb = PlaceLink(this, 144, 48, Credits::webHost, std::string("http://") + Credits::webHost);
    UrlMail1 =
        PlaceLink(this, 144, 64, Credits::authorMail, std::string("mailto:") + Credits::authorMail);
    UrlMail2 = PlaceLink(this, 144, 96, Credits::dictionaryMail,
                         std::string("mailto:") + Credits::dictionaryMail);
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
    for (QLabel* source : {imgMain, lbl1, lbl2, lbl3, lbl4, lbl5, lbl6, lbl7, lbl8})
        source->installEventFilter(this);
}

void TfrmMain::setVisible(bool visible) {
    // The show handler runs before the window reaches the screen, so a
    // missing base is reported without the window ever flashing up.
    if (visible && !FShown) {
        FShown = true;
        FormShow();
        if (FClosed)
            return;
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    QWidget::setVisible(visible);
}

void TfrmMain::Close() {
    FClosed = true;
    close();
}

void TfrmMain::FormShow() {
    ShapeForm(imgMain, clKeyColor, frmMain);
    AppPath = ExtractFilePath(ExeName());
    BaseFile = AppPath + "base.kvl";
    if (!FileExists(BaseFile)) {
        ErrorBox(QString::fromUtf8(kNoBaseMessage));
        Close();
        return;
    }
    const TCatalogue catalogue = ReadCatalogue(BaseFile);
    KindCount = catalogue.KindCount;
    cmbOpisanie->clear();
    QStringList names;
    names.reserve(static_cast<qsizetype>(catalogue.Names.size()));
    for (const std::string& name : catalogue.Names)
        names.append(DisplayText(name));
    // One insertion for the whole list: a base may name a great many kinds.
    cmbOpisanie->addItems(names);
    if (cmbOpisanie->count() > 0)
        cmbOpisanie->setCurrentIndex(0);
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
    for (int i = 0; i < lstRugani->count(); ++i)
        entries.push_back(lstRugani->item(i)->data(Qt::UserRole).toByteArray().toStdString());
    SavePhraseFile(AppPath + "Narabotannoe.txt", entries);
}

void TfrmMain::btnExitClick() {
    Close();
}

void TfrmMain::imgMainMouseDown(QWidget* /*sender*/, Qt::MouseButton button,
                                Qt::KeyboardModifiers /*shift*/, QPoint /*pos*/) {
    if (button != Qt::LeftButton)
        return;
    QWindow* window = windowHandle();
    if (window != nullptr && window->startSystemMove())
        return;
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
        if (FDragging)
            FDragPointer = mouse->globalPosition().toPoint();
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

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The title goes on the main window only: as the application's display
    // name, X11 would append it to every box's caption.
    setApplicationName(QStringLiteral("Kvirlan"));
    setApplicationVersion(QStringLiteral("1.2.2.1"));
    setDesktopFileName(QStringLiteral("kvirlan"));
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/kvirlan-32.png"));
    icon.addFile(QStringLiteral(":/icons/kvirlan-64.png"));
    setWindowIcon(icon);
    SetShowErrorProc([](const std::string& text, const std::string& caption) {
        MessageBoxProc()(DisplayText(text), DisplayText(caption));
    });
}

TApplication::~TApplication() {
    SetShowErrorProc(nullptr);
    FMainForm.reset();
    frmMain = nullptr;
}

int TApplication::Run() {
    Guard([this] {
        FMainForm = std::make_unique<TfrmMain>();
        frmMain = FMainForm.get();
        FMainForm->show();
        if (FMainForm->isVisible())
            exec();
    });
    return 0;
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    bool result = false;
    Guard([&] { result = QApplication::notify(receiver, event); });
    return result;
}
