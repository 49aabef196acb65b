// The window among today's desktops: readable whatever the desktop's colours, named for
// screen readers, whole phrases on demand, Qt's own texts in Russian.

#include "ufrmMain.h"

#include "ScopedProc.h"
#include "TestFiles.h"
#include "UrlLabel.h"
#include "uApplication.h"
#include "uFormLook.h"
#include "uMessageBox.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QThread>
#include <QToolTip>
#include <QUrl>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace fs = std::filesystem;

namespace {

// A base with one kind named Test that has no slot sections. SetUp writes it into FDir, next to
// the executable path that FExeName reports, so the form finds a base when it is shown. The
// accessibility test expects this name, Test, as the kind list's value.
const std::string kBase = "[Config]\r\nCount=1\r\n[1]\r\nname=Test\r\nCount=0\r\n";

// Relative luminance and contrast ratio of two colours, as WCAG 2 defines them.
double Luminance(const QColor& colour) {
    // Turns an 8-bit channel into linear light. The channel is scaled to 0..1; values up to
    // 0.04045 are divided by 12.92 and larger ones follow the 2.4 power curve. So 0 gives 0 and
    // 255 gives 1.
    auto linear = [](double channel) {
        channel /= 255.0;
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    // The three weights add up to 1, so white has luminance 1.0 and black 0.0.
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) +
           0.0722 * linear(colour.blue());
}

// Gives a ratio from 1 (equal colours) up to 21 (black and white: (1 + 0.05) / (0 + 0.05) = 21).
// Because it uses max and min, the order of the arguments does not matter.
double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A desktop palette as a dark theme gives it: light text on dark grounds.
QPalette DarkPalette() {
    // The two-colour QPalette constructor takes the button colour first and the window colour
    // second, and derives the other roles from them. The setColor calls then override the text,
    // field and selection roles.
    QPalette dark(QColor(53, 53, 53), QColor(40, 40, 40));
    dark.setColor(QPalette::WindowText, QColor(238, 238, 236));
    dark.setColor(QPalette::Text, QColor(238, 238, 236));
    dark.setColor(QPalette::ButtonText, QColor(238, 238, 236));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Highlight, QColor(21, 83, 158));
    dark.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    return dark;
}

// Stands in for the desktop's handlers of the links' addresses.
class TOpenRecorder : public QObject {
    Q_OBJECT

public slots:
    // Named as the string "open" in QDesktopServices::setUrlHandler. Each address that Qt would
    // give the desktop arrives here and is kept in its string form, so it can be compared with
    // URL().
    void open(const QUrl& url) { Opened.append(url.toString()); }

public:
    // The opened addresses, in the order they were pressed.
    QStringList Opened;
};

// Shared setup for the desktop checks. The subclasses create FForm before they call
// DesktopTest::SetUp, because SetUp stores its pointer in frmMain and would store null otherwise.
class DesktopTest : public testing::Test {
protected:
    void SetUp() override {
        // The base is written beside the path that FExeName reports, so the form finds it when
        // shown.
        WriteBytes(FDir / "base.kvl", kBase);
        frmMain = FForm.get();
    }
    void TearDown() override {
        frmMain = nullptr;
        // Hides any tooltip left by a test, so it cannot be the one TooltipAt waits on in the next
        // test.
        QToolTip::hideText();
    }

    void Show() {
        FForm->show();
        // Delivers the events that showing posts, so geometry, pixmaps and grabs reflect the shown
        // window.
        QApplication::processEvents();
    }

    // FTemp is declared before FDir because FDir is initialised from its path, and members are
    // initialised in declaration order.
    TTempDir FTemp;
    fs::path FDir = FTemp.Path();
    // The lambda captures this and reads FDir each time it is called, so the program looks for its
    // files inside the temporary folder.
    TScopedProc<TExeNameProc> FExeName{SetExeNameProc,
                                       [this] { return (FDir / "kvirlan").string(); }};
    // Message boxes are dropped unread, so no modal box can stop a test.
    TScopedProc<TMessageBoxProc> FMessageBox{SetMessageBoxProc,
                                             [](const QString&, const QString&) {}};
    // Made under the desktop's palette of the moment, which a test may set first.
    std::unique_ptr<TfrmMain> FForm;
};

// Builds the form while the dark palette is set. TearDown destroys the form first and restores the
// palette after it, so the form never outlives the palette it was built under.
class DarkDesktopTest : public DesktopTest {
protected:
    void SetUp() override {
        QApplication::setPalette(DarkPalette());
        FForm = std::make_unique<TfrmMain>();
        DesktopTest::SetUp();
    }
    void TearDown() override {
        DesktopTest::TearDown();
        FForm.reset();
        QApplication::setPalette(FSaved);
    }

    // Member initialisers run when the fixture is constructed, before SetUp, so this keeps the
    // palette as it was before the dark one is set.
    QPalette FSaved = QApplication::palette();
};

// The form is built under whatever palette the application already has.
class PlainDesktopTest : public DesktopTest {
protected:
    void SetUp() override {
        FForm = std::make_unique<TfrmMain>();
        DesktopTest::SetUp();
    }
};

TEST_F(DarkDesktopTest, EveryTextReadsAgainstWhatLiesUnderIt) {
    Show();
    // The picture is the ground that the labels are drawn over.
    const QImage picture = FForm->imgMain->pixmap().toImage();
    // The labels lie on the picture: their text against every pixel under them.
    for (QLabel* label : FForm->findChildren<QLabel*>()) {
        if (label == FForm->imgMain) {
            continue;
        }
        const QColor text = label->palette().color(label->foregroundRole());
        // 21 is the highest ratio possible, so the minimum starts there. A label with no area over
        // the picture keeps 21 and passes.
        double lowest = 21;
        // Intersecting with the picture's rectangle keeps pixelColor inside the image.
        const QRect area = label->geometry() & picture.rect();
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                lowest = std::min(lowest, Contrast(text, picture.pixelColor(x, y)));
            }
        }
        // 4.5 is the WCAG AA contrast minimum for normal-size text.
        EXPECT_GE(lowest, 4.5) << label->text().toStdString();
    }
    // The controls draw their own ground: their text against it, the selection's too.
    for (QWidget* control : std::initializer_list<QWidget*>{
             FForm->cmbOpisanie, FForm->lstRugani->viewport(), FForm->editCurRugan, FForm->btnNew,
             FForm->btnSave, FForm->btnExit}) {
        // The list is checked through its viewport, the widget it paints its items on.
        const QPalette& colours = control->palette();
        EXPECT_GE(Contrast(colours.color(control->foregroundRole()),
                           colours.color(control->backgroundRole())),
                  4.5)
            << control->metaObject()->className();
        // The Inactive group is checked as well, so a selection stays readable when the window
        // loses focus.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            EXPECT_GE(Contrast(colours.color(group, QPalette::HighlightedText),
                               colours.color(group, QPalette::Highlight)),
                      4.5)
                << control->metaObject()->className();
        }
    }
    // The fields stay light, as the picture around them is.
    EXPECT_GT(Luminance(FForm->lstRugani->palette().color(QPalette::Base)), 0.8);
    // Luminance above 0.8 means a near-white ground, checked here under the dark desktop palette.
    EXPECT_GT(Luminance(FForm->editCurRugan->palette().color(QPalette::Base)), 0.8);
}

// Counts the pixels that exactly equal the colour. Anti-aliased shades of it are not counted.
int CountColour(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixelColor(x, y) == colour;
        }
    }
    return count;
}

// Every control shows that it has the focus, from the first moment (no key pressed yet), in
// the highlight colour of the window's own palette, whatever the desktop's.
void ExpectEveryControlShowsTheFocus(TfrmMain& form) {
    // The window is made active and its events are processed, so setFocus takes effect at once and
    // the Active colour group applies.
    form.show();
    QApplication::setActiveWindow(&form);
    QApplication::processEvents();
    // The expected colour comes from FormPalette, not from the application's palette, so the plain
    // and the dark runs look for the same colour.
    const QColor highlight = FormPalette().color(QPalette::Active, QPalette::Highlight);
    for (QWidget* control :
         std::initializer_list<QWidget*>{form.btnNew, form.btnSave, form.btnExit, form.cmbOpisanie,
                                         form.lstRugani, form.editCurRugan}) {
        const char* name = control->metaObject()->className();
        // Focus first goes to another button, so the plain grab shows the control without focus.
        // btnNew cannot be away from itself, so its other control is btnSave.
        QWidget* elsewhere = control == form.btnNew ? form.btnSave : form.btnNew;
        elsewhere->setFocus();
        const QImage plain = control->grab().toImage();
        control->setFocus();
        ASSERT_TRUE(control->hasFocus()) << name;
        const QImage focused = control->grab().toImage();
        // The unfocused grab must contain no highlight pixel at all, so every highlight pixel in
        // the focused grab is due to focus.
        EXPECT_EQ(CountColour(plain, highlight), 0) << name;
        // At least a line along the control's whole width shows it.
        EXPECT_GE(CountColour(focused, highlight), 2 * control->width() - 20) << name;
    }
}

// The same focus check runs under the application's existing palette.
TEST_F(PlainDesktopTest, EveryControlShowsTheFocus) {
    ExpectEveryControlShowsTheFocus(*FForm);
}

// The same focus check runs again under the dark palette, set before the form was built.
TEST_F(DarkDesktopTest, EveryControlShowsTheFocus) {
    ExpectEveryControlShowsTheFocus(*FForm);
}

// One expectation for a screen reader: the control, the name it should speak and its role.
struct TAccessibleCase {
    QWidget* Control;
    QString Name;
    QAccessible::Role Role;
};

TEST_F(PlainDesktopTest, ScreenReadersNameEveryControl) {
    Show();
    TfrmMain& form = *FForm;
    // Each link is named by its own visible text. The other controls have fixed names.
    const TAccessibleCase cases[] = {
        {form.cmbOpisanie, QString::fromUtf8("Описание"), QAccessible::ComboBox},
        {form.lstRugani, QString::fromUtf8("Список наработанного"), QAccessible::List},
        {form.editCurRugan, QString::fromUtf8("Очередное ругательство"), QAccessible::EditableText},
        {form.btnNew, QString::fromUtf8("Придумать"), QAccessible::Button},
        {form.btnSave, QString::fromUtf8("Сохранить"), QAccessible::Button},
        {form.btnExit, QString::fromUtf8("Выход"), QAccessible::Button},
        {form.UrlWeb, form.UrlWeb->text(), QAccessible::Link},
        {form.UrlMail1, form.UrlMail1->text(), QAccessible::Link},
        {form.UrlMail2, form.UrlMail2->text(), QAccessible::Link},
    };
    for (const TAccessibleCase& c : cases) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(c.Control);
        // queryAccessibleInterface may return null, and the ASSERT stops the test before it is
        // dereferenced.
        ASSERT_NE(accessible, nullptr) << c.Name.toStdString();
        EXPECT_EQ(accessible->text(QAccessible::Name), c.Name);
        EXPECT_EQ(accessible->role(), c.Role) << c.Name.toStdString();
    }

    // The kind list says its name, and its current kind as its value.
    QAccessibleInterface* kinds = QAccessible::queryAccessibleInterface(form.cmbOpisanie);
    // "Test" is the kind name from kBase, the only kind in the list.
    EXPECT_EQ(kinds->text(QAccessible::Value), QStringLiteral("Test"));
    EXPECT_EQ(kinds->childCount(), 1) << "the list that drops down";

    // The picture is announced as a graphic and must have a name.
    QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(form.imgMain);
    EXPECT_EQ(picture->role(), QAccessible::Graphic);
    EXPECT_FALSE(picture->text(QAccessible::Name).isEmpty());

    // Every control of the window has a name.
    for (QWidget* child : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        EXPECT_FALSE(
            QAccessible::queryAccessibleInterface(child)->text(QAccessible::Name).isEmpty())
            << child->metaObject()->className();
    }
}

TEST_F(PlainDesktopTest, ALinksActivationOpensItsAddress) {
    TOpenRecorder recorder;
    // The http and mailto schemes are sent to the recorder instead of the desktop. Both handlers
    // are unset before the test ends, while the local recorder still exists.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &recorder, "open");
    for (TUrlLabel* link : {FForm->UrlWeb, FForm->UrlMail1}) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(link);
        QAccessibleActionInterface* actions = accessible->actionInterface();
        ASSERT_NE(actions, nullptr);
        // Each link offers exactly one action, press.
        EXPECT_EQ(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        // The linked state flag tells a screen reader that the control is a link.
        EXPECT_TRUE(accessible->state().linked);
        actions->doAction(QAccessibleActionInterface::pressAction());
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    // The addresses are expected in the order pressed: the web link first, then the first mail
    // link.
    EXPECT_EQ(recorder.Opened, (QStringList{QString::fromStdString(FForm->UrlWeb->URL()),
                                            QString::fromStdString(FForm->UrlMail1->URL())}));
}

// Sends the tooltip request the desktop sends when the pointer rests on `at`, once the
// tooltip shown before has gone (Qt hides one after a short delay).
QString TooltipAt(QWidget* target, QPoint at) {
    // Waits at most 2000 ms for the earlier tooltip to go. Each round processes events for up to
    // 50 ms and then sleeps 10 ms. After the limit it sends the request anyway.
    QToolTip::hideText();
    QElapsedTimer waited;
    waited.start();
    while (QToolTip::isVisible() && waited.elapsed() < 2000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    // A tooltip request carries both the local and the global position, as the platform sends
    // them.
    QHelpEvent request(QEvent::ToolTip, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &request);
    // When no tooltip is shown the result is an empty QString, so "no tooltip" compares equal to
    // QString().
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST_F(PlainDesktopTest, APhraseTooLongForItsPlaceShowsWholeAsTooltip) {
    Show();
    const QString shortPhrase = QString::fromUtf8("Кот учёный.");
    QString longPhrase = QString::fromUtf8("Ах ты, садовая голова");
    // The phrase is grown until it is at least twice the form's width, which makes it wider than
    // the list and the field inside the form.
    while (FForm->fontMetrics().horizontalAdvance(longPhrase) < 2 * FForm->width()) {
        longPhrase += QString::fromUtf8(", садовая голова");
    }
    // The closing "!" is only at the end, so a cut-off tooltip would not equal the whole phrase.
    longPhrase += QString::fromUtf8("!");

    QListWidget* list = FForm->lstRugani;
    list->addItem(shortPhrase);
    list->addItem(longPhrase);
    // Item 1 is the long phrase, and it must show whole as the tooltip.
    EXPECT_EQ(TooltipAt(list->viewport(), list->visualItemRect(list->item(1)).center()),
              longPhrase);
    // The short phrase fits its row, so it gets no tooltip.
    EXPECT_EQ(TooltipAt(list->viewport(), list->visualItemRect(list->item(0)).center()), QString());

    QLineEdit* field = FForm->editCurRugan;
    field->setText(longPhrase);
    EXPECT_EQ(TooltipAt(field, field->rect().center()), longPhrase);
    field->setText(shortPhrase);
    EXPECT_EQ(TooltipAt(field, field->rect().center()), QString());
}

TEST_F(PlainDesktopTest, QtsOwnTextsAreRussian) {
    // The test needs Qt's own Russian translation file, so it is skipped when the file is missing.
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                       QStringLiteral("/qtbase_ru.qm"))) {
        GTEST_SKIP() << "Qt's Russian translation is not installed (qt6-translations-l10n)";
    }
    // createStandardContextMenu hands the new menu to the caller, so the unique_ptr deletes it.
    const std::unique_ptr<QMenu> menu(FForm->editCurRugan->createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        texts.append(action->text());
    }
    // All the texts are joined with '|', so a failure message shows every one of them.
    const QString joined = texts.join(QLatin1Char('|'));
    EXPECT_TRUE(joined.contains(QString::fromUtf8("Копировать"))) << joined.toStdString();
    EXPECT_TRUE(joined.contains(QString::fromUtf8("Выделить всё"))) << joined.toStdString();
    // The English text must be gone, not just sit next to the Russian one.
    EXPECT_FALSE(joined.contains(QStringLiteral("Copy"))) << joined.toStdString();
}

} // namespace

#include "DesktopTest.moc"
