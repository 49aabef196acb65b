/*
 * Drives the main window TfrmMain end to end: it writes a base file into a temporary directory,
 * shows the form, sends it mouse and key events, and checks the list, the combo box, the saved
 * file and the message boxes it raises. The fixture points the program's executable name into that
 * directory so that AppPath and BaseFile resolve there. It also replaces the message box with a
 * recorder and makes frmMain refer to the fixture's form. TearDown undoes all three in reverse
 * order. The free functions for exception text, file paths and text decoding are tested on their
 * own at the end.
 */
#include "ufrmMain.h"

#include "TestFiles.h"
#include "UrlLabel.h"
#include "uDisplayText.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// One recorded message box: its text and its caption.
struct Box {
    QString text;
    QString caption;
};

// "Кот" and " учёный" in Windows-1251.
const std::string kCat = "\xCA\xEE\xF2";
const std::string kScholar = " \xF3\xF7\xB8\xED\xFB\xE9";
// Two kinds, but only kind 1 has a section; it has two slots of one alternative each. The quotes
// keep slot 2's leading blank, so kind 1's phrase is kCat + kScholar.
const std::string kBase = "[Config]\r\nCount=2\r\n"
                          "[1]\r\nname=\xCA\xEE\xF2\r\nCount=2\r\n"
                          "[1.1]\r\nCount=1\r\n1=\xCA\xEE\xF2\r\n"
                          "[1.2]\r\nCount=1\r\n1=\" \xF3\xF7\xB8\xED\xFB\xE9\"\r\n";

class MainForm : public testing::Test {
protected:
    void SetUp() override {
        // The executable is named as if it sat inside dir, which is why AppPath is expected as dir
        // plus "/".
        SetExeName((dir / "kvirlan").string());
        // Boxes are recorded here instead of shown, so a test can count them and read their text
        // and caption.
        SetMessageBoxProc([this](const QString& text, const QString& caption) {
            boxes.push_back({text, caption});
        });
        frmMain = &form;
    }
    void TearDown() override {
        // frmMain is cleared before the fixture's destructor destroys form.
        frmMain = nullptr;
        SetMessageBoxProc(nullptr);
        SetExeName({});
    }

    void Click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton) {
        // Press and release hit the widget's centre; the release reports no button held, as a real
        // release does.
        const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), button, button,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), button,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
    }

    // Entries returns each item's UserRole bytes, the phrase as stored rather than as displayed,
    // so Windows-1251 bytes compare exactly.
    std::vector<std::string> Entries() const {
        std::vector<std::string> entries;
        for (int i = 0; i < form.lstRugani->count(); ++i)
            entries.push_back(
                form.lstRugani->item(i)->data(Qt::UserRole).toByteArray().toStdString());
        return entries;
    }

    // temp must stay declared above dir, which is initialised from temp.Path(). form comes last so
    // that it is destroyed first.
    TTempDir temp;
    fs::path dir = temp.Path();
    std::vector<Box> boxes;
    TfrmMain form;
};

const QString kNoBase = QString::fromUtf8("Для работы программы необходима база: base.kvl");

TEST_F(MainForm, ShowFillsTheKindListAndSelectsTheFirst) {
    WriteBytes(dir / "base.kvl", kBase);
    form.show();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(AppPath, dir.string() + "/");
    EXPECT_EQ(BaseFile, dir.string() + "/base.kvl");
    // Kind 2 has no [2] section, so its combo entry falls back to "Без названия".
    EXPECT_EQ(KindCount, 2);
    ASSERT_EQ(form.cmbOpisanie->count(), 2);
    EXPECT_EQ(form.cmbOpisanie->itemText(0), QString::fromUtf8("Кот"));
    EXPECT_EQ(form.cmbOpisanie->itemText(1), QString::fromUtf8("Без названия"));
    EXPECT_EQ(form.cmbOpisanie->currentIndex(), 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(form.mask().isEmpty()) << "the window takes the picture's outline";
}

TEST_F(MainForm, MissingBaseIsReportedAndTheWindowNeverShows) {
    // This item must survive: a missing base leaves the combo as it was.
    form.cmbOpisanie->addItem(QStringLiteral("untouched"));
    form.show();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kNoBase);
    EXPECT_EQ(boxes[0].caption, QString::fromUtf8("Ошибка"));
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.cmbOpisanie->count(), 1);
    EXPECT_EQ(BaseFile, dir.string() + "/base.kvl") << "the paths are set before the test";

    // A directory of that name is no base either.
    boxes.clear();
    // A second form stands in as frmMain to check that a directory named base.kvl is rejected the
    // same way.
    TfrmMain second;
    frmMain = &second;
    fs::create_directory(dir / "base.kvl");
    second.show();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(second.isVisible());
}

TEST_F(MainForm, PressAppendsThePhraseAndShowsIt) {
    WriteBytes(dir / "base.kvl", kBase);
    form.show();
    form.lstRugani->addItem(QStringLiteral("older"));
    form.lstRugani->item(0)->setData(Qt::UserRole, QByteArray("older"));
    Click(form.btnNew);
    Click(form.btnNew);
    // Each press appends one entry built from the slots in order, after anything already in the
    // list.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"older", kCat + kScholar, kCat + kScholar}));
    EXPECT_EQ(form.lstRugani->item(1)->text(), QString::fromUtf8("Кот учёный"));
    EXPECT_EQ(form.editCurRugan->text(), QString::fromUtf8("Кот учёный"));
    EXPECT_EQ(form.lstRugani->currentRow(), -1) << "a new entry is not selected";

    // The second kind has no section: an empty phrase is still appended.
    form.cmbOpisanie->setCurrentIndex(1);
    // Kind 2 has no section, so the press appends an empty entry and empties the edit.
    Click(form.btnNew);
    EXPECT_EQ(Entries().back(), "");
    EXPECT_EQ(form.editCurRugan->text(), QString());
}

TEST_F(MainForm, PressWithoutBaseChangesNothingUntilItIsBack) {
    WriteBytes(dir / "base.kvl", kBase);
    form.show();
    Click(form.btnNew);
    // With the base gone, the second press reports it and appends nothing, yet the window stays
    // up.
    fs::remove(dir / "base.kvl");
    Click(form.btnNew);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kNoBase);
    EXPECT_EQ(Entries().size(), 1u);
    EXPECT_TRUE(form.isVisible()) << "unlike at start, the program goes on";

    // Once the base is written back, presses append again.
    WriteBytes(dir / "base.kvl", kBase);
    Click(form.btnNew);
    EXPECT_EQ(Entries().size(), 2u);
}

TEST_F(MainForm, SaveWritesTheEntriesOwnBytes) {
    WriteBytes(dir / "base.kvl", kBase);
    form.show();
    Click(form.btnSave);
    // Saving with no entries still writes a file, and that file is empty.
    EXPECT_EQ(ReadBytes(dir / "Narabotannoe.txt"), "");
    Click(form.btnNew);
    form.cmbOpisanie->setCurrentIndex(1);
    Click(form.btnNew);
    Click(form.btnSave);
    // Each entry is followed by CR LF, so the empty second entry leaves a bare CR LF.
    EXPECT_EQ(ReadBytes(dir / "Narabotannoe.txt"), kCat + kScholar + "\r\n\r\n");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MainForm, AnEscapingExceptionIsShownAndTheProgramGoesOn) {
    WriteBytes(dir / "base.kvl", kBase);
    form.show();
    Click(form.btnNew);
    const std::string target = dir.string() + "/gone/";
    // AppPath now names a directory that does not exist, so saving cannot create its file. The
    // exception's text comes back with a full stop added and the program's name as caption.
    AppPath = target;
    Click(form.btnSave);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              QString::fromStdString("Cannot create file " + target + "Narabotannoe.txt."));
    EXPECT_EQ(boxes[0].caption, QString::fromUtf8("Квирлан"));
    // After the error, presses still append.
    Click(form.btnNew);
    EXPECT_EQ(Entries().size(), 2u);
}

TEST_F(MainForm, TheApplicationShowsWhatEscapesAnEventHandler) {
    // The exception thrown inside QApplication::sendEvent is caught by the TApplication made in
    // main and shown as a box, and sendEvent returns false.
    struct Thrower : QObject {
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::User)
                throw std::runtime_error("Event handler failed");
            return false;
        }
    } thrower;
    QObject target;
    target.installEventFilter(&thrower);
    QEvent event(QEvent::User);
    EXPECT_FALSE(QApplication::sendEvent(&target, &event));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Event handler failed."));
    EXPECT_EQ(boxes[0].caption, QString::fromUtf8("Квирлан"));
}

TEST_F(MainForm, ExitClosesWithoutAQuestion) {
    WriteBytes(dir / "base.kvl", kBase);
    form.show();
    Click(form.btnNew);
    // Exit closes the window without a box, even with an unsaved entry in the list.
    Click(form.btnExit);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MainForm, LayoutKeysAndLooks) {
    EXPECT_EQ(form.size(), QSize(270, 350));
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Квирлан"));
    EXPECT_EQ(form.btnNew->geometry(), QRect(15, 315, 75, 25));
    EXPECT_EQ(form.btnSave->geometry(), QRect(98, 315, 75, 25));
    EXPECT_EQ(form.btnExit->geometry(), QRect(181, 315, 75, 25));
    EXPECT_EQ(form.cmbOpisanie->geometry(), QRect(8, 120, 254, 21));
    EXPECT_EQ(form.lstRugani->geometry(), QRect(8, 161, 254, 105));
    EXPECT_EQ(form.editCurRugan->geometry(), QRect(8, 287, 254, 21));
    EXPECT_FALSE(form.cmbOpisanie->isEditable());
    EXPECT_TRUE(form.editCurRugan->isReadOnly());
    EXPECT_EQ(form.lbl7->pos(), QPoint(8, 144));
    EXPECT_TRUE(form.lbl1->font().bold());
    EXPECT_EQ(form.lbl6->font().pixelSize(), 11);

    // The keyboard walks the controls in the laid-out order, starting at "Придумать".
    WriteBytes(dir / "base.kvl", kBase);
    form.show();
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    // After activation, focus starts on btnNew.
    EXPECT_EQ(QApplication::focusWidget(), form.btnNew);
    // Tab from btnNew goes to editCurRugan, and after six presses the cycle is back at btnNew.
    const std::vector<QWidget*> order = {form.editCurRugan, form.cmbOpisanie, form.lstRugani,
                                         form.btnExit,      form.btnSave,     form.btnNew};
    for (QWidget* next : order) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->metaObject()->className();
    }
}

TEST_F(MainForm, LeftPressOnPictureOrPlainLabelDragsTheWindow) {
    WriteBytes(dir / "base.kvl", kBase);
    form.show();
    // The window starts at (100, 100), and each drag that moves it adds (30, 20).
    form.move(100, 100);
    QApplication::processEvents();
    // Each event is made right before it is sent: events of one pointing
    // device share its last position.
    auto drag = [](QWidget* source, Qt::MouseButton button,
                   QEvent::Type pressType = QEvent::MouseButtonPress) {
        const QPointF at(2, 2);
        const QPointF from = source->mapToGlobal(at);
        QMouseEvent press(pressType, at, from, button, button, Qt::NoModifier);
        QApplication::sendEvent(source, &press);
        QMouseEvent move(QEvent::MouseMove, at + QPointF(30, 20), from + QPointF(30, 20),
                         Qt::NoButton, button, Qt::NoModifier);
        QApplication::sendEvent(source, &move);
        // Released away from the control, so that a link label takes no click.
        QMouseEvent release(QEvent::MouseButtonRelease, at + QPointF(30, 20),
                            from + QPointF(30, 20), button, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(source, &release);
        // The platform reports the window's new place through the event queue.
        QApplication::processEvents();
    };
    // Trace: the picture moves the window to (130, 120), lbl8 to (160, 140), and the double-click
    // press on lbl6 to (190, 160). The right button, the middle button, the link label and the
    // list viewport leave it there.
    drag(form.imgMain, Qt::LeftButton);
    EXPECT_EQ(form.pos(), QPoint(130, 120));
    drag(form.lbl8, Qt::LeftButton);
    EXPECT_EQ(form.pos(), QPoint(160, 140)) << "a plain label moves the window, not itself";
    // lbl8 itself stays where the layout put it.
    EXPECT_EQ(form.lbl8->pos(), QPoint(8, 269));
    drag(form.lbl6, Qt::LeftButton, QEvent::MouseButtonDblClick);
    EXPECT_EQ(form.pos(), QPoint(190, 160)) << "the second press of a double click drags too";
    drag(form.imgMain, Qt::RightButton);
    drag(form.lbl1, Qt::MiddleButton);
    drag(form.UrlWeb, Qt::LeftButton);
    drag(form.lstRugani->viewport(), Qt::LeftButton);
    EXPECT_EQ(form.pos(), QPoint(190, 160));
}

TEST(ExceptionText, AppendsAFullStopAfterLettersAndDigits) {
    const std::pair<std::string, std::string> cases[] = {
        {"Stream write error", "Stream write error."},
        {"Error 5", "Error 5."},
        {"Done.", "Done."},
        {"Stop!", "Stop!"},
        {"(x)", "(x)"},
        {"a/", "a/."},
        {"", ""},
        {"\xCE\xF8\xE8\xE1\xEA\xE0", "\xCE\xF8\xE8\xE1\xEA\xE0."},
    };
    // A full stop is added after 'r', '5', '/' and a final high byte, but not after '.', '!' or
    // ')'; an empty message stays empty.
    for (const auto& [message, shown] : cases)
        EXPECT_EQ(ExceptionText(message), shown) << message;
}

TEST(ExtractFilePath, KeepsTheTrailingDelimiter) {
    // Everything up to and including the last '/' is kept; a name without any delimiter gives an
    // empty path.
    EXPECT_EQ(ExtractFilePath("/opt/kvirlan/kvirlan"), "/opt/kvirlan/");
    EXPECT_EQ(ExtractFilePath("/kvirlan"), "/");
    EXPECT_EQ(ExtractFilePath("kvirlan"), "");
}

TEST(DisplayText, DecodesUtf8OrWindows1251) {
    // Bytes that are not valid UTF-8 are decoded as Windows-1251; valid UTF-8 and plain ASCII come
    // through unchanged.
    EXPECT_EQ(DisplayText("\xCA\xEE\xF2 \xB8\xA8"), QString::fromUtf8("Кот ёЁ"));
    EXPECT_EQ(DisplayText("Кот"), QString::fromUtf8("Кот"));
    EXPECT_EQ(DisplayText("plain"), QStringLiteral("plain"));
    EXPECT_EQ(FromCp1251("\x80\xB9\xFF"), QString::fromUtf8("Ђ№я"));
}

} // namespace
