/*
 * Checks the main window TfrmMain as a user meets it, plus the text helpers it uses. Each test
 * gets a temporary folder that the exe-name proc reports as the program's home. Message boxes are
 * recorded into FBoxes instead of being shown, and the global frmMain points at the fixture's
 * form. A test writes a base file, shows the form, clicks its buttons and then reads the list's
 * entries, the recorded boxes, the globals AppPath, BaseFile and KindCount, and the files the
 * program wrote. The last two tests call ExceptionText, DisplayText and FromCp1251 directly, with
 * no form.
 */
#include "ufrmMain.h"

#include "GuiTest.h"
#include "MouseEvents.h"
#include "Picture.h"
#include "ScopedEnv.h"
#include "ScopedProc.h"
#include "TestFiles.h"
#include "UrlLabel.h"
#include "uApplication.h"
#include "uDisplayText.h"
#include "uMessageBox.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// The FForm's tests run under the program's own application object, whose event delivery
// shows escaping exceptions.
const auto kApplication =
    SetTestApplicationProc([](int& argc, char** argv) -> std::unique_ptr<QApplication> {
        // The application factory is registered during static initialisation. kApplication only
        // holds the setter's result and is not read in this file.
        return std::make_unique<TApplication>(argc, argv);
    });

// One message box the program would have shown. The boxes are kept in the order they came.
struct TBox {
    QString Text;
    QString Caption;
};

// "Кот" and " учёный" in Windows-1251.
const std::string kCat = "\xCA\xEE\xF2";
const std::string kScholar = " \xF3\xF7\xB8\xED\xFB\xE9";
// Declares two kinds. Kind 1 has two slots with one text each, so a press always makes kCat
// followed by kScholar. Kind 2 has no section at all, so it is listed as "Без названия" and makes
// an empty phrase. The second slot's value is quoted, keeping the leading space that kScholar
// starts with.
const std::string kBase = "[Config]\r\nCount=2\r\n"
                          "[1]\r\nname=\xCA\xEE\xF2\r\nCount=2\r\n"
                          "[1.1]\r\nCount=1\r\n1=\xCA\xEE\xF2\r\n"
                          "[1.2]\r\nCount=1\r\n1=\" \xF3\xF7\xB8\xED\xFB\xE9\"\r\n";

class MainFormTest : public testing::Test {
protected:
    // Program code that reaches the form through frmMain finds this one. Tests that make their own
    // form point it there and set it back.
    void SetUp() override { frmMain = &FForm; }
    void TearDown() override { frmMain = nullptr; }

    // Reads each entry's raw bytes from Qt::UserRole, which Save writes out unchanged, rather than
    // the decoded text that is shown.
    std::vector<std::string> Entries() const {
        std::vector<std::string> entries;
        for (int i = 0; i < FForm.lstRugani->count(); ++i) {
            entries.push_back(
                FForm.lstRugani->item(i)->data(Qt::UserRole).toByteArray().toStdString());
        }
        return entries;
    }

    // FForm is declared last, so it is destroyed first, while FBoxes and the two procs that the
    // form's code calls still exist.
    TTempDir FTemp;
    fs::path FDir = FTemp.Path();
    std::vector<TBox> FBoxes;
    TScopedProc<TExeNameProc> FExeName{SetExeNameProc,
                                       [this] { return (FDir / "kvirlan").string(); }};
    TScopedProc<TMessageBoxProc> FMessageBox{SetMessageBoxProc,
                                             [this](const QString& text, const QString& caption) {
                                                 // The box is recorded instead of being shown, so
                                                 // tests can check its count, text and caption.
                                                 FBoxes.push_back({text, caption});
                                             }};
    TfrmMain FForm;
};

const QString kNoBase = QString::fromUtf8("Для работы программы необходима база: base.kvl");

TEST_F(MainFormTest, ShowFillsTheKindListAndSelectsTheFirst) {
    WriteBytes(FDir / "base.kvl", kBase);
    FForm.show();
    EXPECT_TRUE(FForm.isVisible());
    // AppPath ends with a slash, and BaseFile is the base beside the executable.
    EXPECT_EQ(AppPath, FDir.string() + "/");
    EXPECT_EQ(BaseFile, FDir.string() + "/base.kvl");
    EXPECT_EQ(KindCount, 2);
    ASSERT_EQ(FForm.cmbOpisanie->count(), 2);
    EXPECT_EQ(FForm.cmbOpisanie->itemText(0), QString::fromUtf8("Кот"));
    EXPECT_EQ(FForm.cmbOpisanie->itemText(1), QString::fromUtf8("Без названия"));
    EXPECT_EQ(FForm.cmbOpisanie->currentIndex(), 0);
    EXPECT_TRUE(FBoxes.empty());
    // A non-empty mask means the frameless window is cut to the picture's outline.
    EXPECT_FALSE(FForm.mask().isEmpty()) << "the window takes the picture's outline";
}

TEST_F(MainFormTest, MissingBaseIsReportedAndTheWindowNeverShows) {
    // A kind is added by hand before showing, so the test can see that a failed start leaves the
    // list as it was, with 1 item.
    FForm.cmbOpisanie->addItem(QStringLiteral("untouched"));
    const TScopedEnv dataHome("XDG_DATA_HOME", (FDir / "data").string());
    // The XDG variables move every searched folder into FDir. Standard error must list each of the
    // four places: beside the executable, the data home, and both data dirs.
    const TScopedEnv dataDirs("XDG_DATA_DIRS", (FDir / "a").string() + ":" + (FDir / "b").string());
    testing::internal::CaptureStderr();
    FForm.show();
    const std::string error = testing::internal::GetCapturedStderr();
    for (const char* place : {"/base.kvl\n", "/data/kvirlan/base.kvl\n", "/a/kvirlan/base.kvl\n",
                              "/b/kvirlan/base.kvl\n"}) {
        EXPECT_NE(error.find(FDir.string() + place), std::string::npos)
            << "standard error does not list " << place << ": " << error;
    }
    ASSERT_EQ(FBoxes.size(), 1u);
    EXPECT_EQ(FBoxes[0].Text, kNoBase);
    EXPECT_EQ(FBoxes[0].Caption, QString::fromUtf8("Ошибка"));
    EXPECT_FALSE(FForm.isVisible());
    EXPECT_EQ(FForm.cmbOpisanie->count(), 1);
    // BaseFile keeps the first place searched, the one beside the executable.
    EXPECT_EQ(BaseFile, FDir.string() + "/base.kvl") << "the paths are set before the test";

    // A directory of that name is no base either.
    FBoxes.clear();
    // A fresh form runs its start-up again, this time with a folder where base.kvl should be.
    // frmMain is pointed at it because the form's code reaches the form through that global.
    TfrmMain second;
    frmMain = &second;
    fs::create_directory(FDir / "base.kvl");
    second.show();
    EXPECT_EQ(FBoxes.size(), 1u);
    EXPECT_FALSE(second.isVisible());
}

TEST_F(MainFormTest, PressAppendsThePhraseAndShowsIt) {
    WriteBytes(FDir / "base.kvl", kBase);
    FForm.show();
    FForm.lstRugani->addItem(QStringLiteral("older"));
    // The hand-made entry carries its bytes in UserRole, as real entries do, so Entries() reads it
    // too.
    FForm.lstRugani->item(0)->setData(Qt::UserRole, QByteArray("older"));
    ClickWidget(FForm.btnNew);
    ClickWidget(FForm.btnNew);
    // The two presses append after the older entry. Each stores the Windows-1251 bytes, while the
    // list and the field show the decoded text.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"older", kCat + kScholar, kCat + kScholar}));
    EXPECT_EQ(FForm.lstRugani->item(1)->text(), QString::fromUtf8("Кот учёный"));
    EXPECT_EQ(FForm.editCurRugan->text(), QString::fromUtf8("Кот учёный"));
    EXPECT_EQ(FForm.lstRugani->currentRow(), -1) << "a new entry is not selected";

    // The second kind has no section: an empty phrase is still appended.
    FForm.cmbOpisanie->setCurrentIndex(1);
    ClickWidget(FForm.btnNew);
    EXPECT_EQ(Entries().back(), "");
    EXPECT_EQ(FForm.editCurRugan->text(), QString());
}

// The kind list's tooltip: how many different phrases the selected kind makes, counted
// from the base as a press reads it, for the selected kind alone.
TEST_F(MainFormTest, KindListTooltipCountsTheSelectedKindsPhrases) {
    // Kind 1: 3 texts x 1 (its second slot repeats one text); kinds 2 and 3: slots of a
    // thousand texts, 4 and 9 of them; kind 4: no section, so the one empty phrase.
    std::string base = "[Config]\nCount=4\n[1]\nname=A\nCount=2\n[1.1]\nCount=3\n1=a\n2=b\n3=c\n"
                       "[1.2]\nCount=2\n1=x\n2=x\n";
    // Kind 2 gets 4 slots and kind 3 gets 9. In each slot the keys 1..1000 have themselves as
    // values, so all 1000 texts differ.
    for (const int kind : {2, 3}) {
        const int slotCount = kind == 2 ? 4 : 9;
        base += "[" + std::to_string(kind) + "]\nCount=" + std::to_string(slotCount) + "\n";
        for (int slot = 1; slot <= slotCount; ++slot) {
            base += "[" + std::to_string(kind) + "." + std::to_string(slot) + "]\nCount=1000\n";
            for (int key = 1; key <= 1000; ++key) {
                base += std::to_string(key) + "=" + std::to_string(key) + "\n";
            }
        }
    }
    WriteBytes(FDir / "base.kvl", base);
    FForm.show();
    const QString caption = QString::fromUtf8("Разных ругательств: ");
    // Kind 1: 3 different texts × 1 (x appears twice) = 3.
    EXPECT_EQ(FForm.cmbOpisanie->toolTip(), caption + "3");
    FForm.cmbOpisanie->setCurrentIndex(1);
    // Kind 2: 1000^4 = 10^12, written in full with a no-break space between each group of three
    // digits.
    EXPECT_EQ(FForm.cmbOpisanie->toolTip(),
              caption + QString::fromUtf8("1\u00A0000\u00A0000\u00A0000\u00A0000"));
    FForm.cmbOpisanie->setCurrentIndex(2);
    // Kind 3: 1000^9 = 10^27, shown rounded with a two-decimal mantissa and a power of ten.
    EXPECT_EQ(FForm.cmbOpisanie->toolTip(), caption + QString::fromUtf8("≈ 1,00 · 10^27"));
    FForm.cmbOpisanie->setCurrentIndex(3);
    // Kind 4 has no section, and its one empty phrase counts as 1.
    EXPECT_EQ(FForm.cmbOpisanie->toolTip(), caption + "1");

    // Read afresh at each selection, as a press reads the base.
    WriteBytes(FDir / "base.kvl", "[1]\nCount=1\n[1.1]\nCount=2\n1=a\n2=b\n");
    FForm.cmbOpisanie->setCurrentIndex(0);
    EXPECT_EQ(FForm.cmbOpisanie->toolTip(), caption + "2");
    // With the base gone the tooltip is empty and no box appears, unlike a press.
    fs::remove(FDir / "base.kvl");
    FForm.cmbOpisanie->setCurrentIndex(1);
    EXPECT_EQ(FForm.cmbOpisanie->toolTip(), QString());
    EXPECT_TRUE(FBoxes.empty());
}

// A base that is there but cannot be read (here a FIFO, which even root cannot read as a
// base) is named at start and at every press; the window still opens and a press still
// appends what it made, an empty phrase.
TEST_F(MainFormTest, ABaseThatCannotBeReadIsReportedAtStartAndAtEachPress) {
    const std::string base = (FDir / "base.kvl").string();
    // A FIFO exists at the base's path but is not a regular file, so reading stops with the "это
    // не обычный файл" reason.
    ASSERT_EQ(::mkfifo(base.c_str(), 0644), 0);
    const QString expected = QString::fromUtf8("Не могу открыть файл\n") +
                             QString::fromStdString(base) +
                             QString::fromUtf8(": это не обычный файл");
    FForm.show();
    EXPECT_TRUE(FForm.isVisible());
    // Nothing could be read, so the kind list stays empty while the window still shows.
    EXPECT_EQ(FForm.cmbOpisanie->count(), 0);
    ASSERT_EQ(FBoxes.size(), 1u);
    EXPECT_EQ(FBoxes[0].Text, expected);
    EXPECT_EQ(FBoxes[0].Caption, QString::fromUtf8("Ошибка"));

    ClickWidget(FForm.btnNew);
    // The press repeats the same box and still appends one empty entry.
    ASSERT_EQ(FBoxes.size(), 2u);
    EXPECT_EQ(FBoxes[1].Text, expected);
    EXPECT_EQ(Entries(), std::vector<std::string>{""});
}

// A level-2 kind whose grammar has a mistake makes no phrase: each press names the line of
// the base and the reason, and appends the empty phrase, as a press over a base that cannot
// be read does. The kinds without a mistake go on making theirs.
TEST_F(MainFormTest, AKindWithAMistakeIsReportedAtEachPress) {
    WriteBytes(FDir / "base.kvl", "[Config]\nCount=2\nLevel=2\n[1]\nname=Ok\nPhrase={x}\n"
                                  "[2]\nname=Broken\nPhrase={y}\n[@x]\n* = кот\n* = пёс\n");
    FForm.show();
    EXPECT_EQ(FForm.cmbOpisanie->toolTip(), QString::fromUtf8("Разных ругательств: 2"));
    ClickWidget(FForm.btnNew);
    ASSERT_EQ(Entries().size(), 1u);
    // The word is drawn at random, so either of the two is accepted.
    EXPECT_TRUE(Entries()[0] == "кот" || Entries()[0] == "пёс") << Entries()[0];
    FForm.cmbOpisanie->setCurrentIndex(1);
    EXPECT_EQ(FForm.cmbOpisanie->toolTip(), QString()) << "a refused kind has no count";
    ClickWidget(FForm.btnNew);
    // The two presses on the broken kind give two boxes, and FBoxes[1] belongs to the second one.
    // No box came at start or from kind 1.
    ClickWidget(FForm.btnNew);
    ASSERT_EQ(FBoxes.size(), 2u);
    EXPECT_EQ(FBoxes[1].Text, QString::fromUtf8("Не могу составить ругательство этого вида\n") +
                                  QString::fromStdString((FDir / "base.kvl").string()) +
                                  QString::fromUtf8(", строка 9: нет списка «y»"));
    EXPECT_EQ(FBoxes[1].Caption, QString::fromUtf8("Ошибка"));
    // One phrase from kind 1 and two empty entries from kind 2.
    EXPECT_EQ(Entries().size(), 3u);
    EXPECT_EQ(Entries().back(), "");
    EXPECT_TRUE(FForm.isVisible());
}

TEST_F(MainFormTest, PressWithoutBaseChangesNothingUntilItIsBack) {
    WriteBytes(FDir / "base.kvl", kBase);
    FForm.show();
    ClickWidget(FForm.btnNew);
    fs::remove(FDir / "base.kvl");
    // With no base at all the press shows kNoBase and appends nothing. This differs from an
    // unreadable base, where an empty entry is added.
    ClickWidget(FForm.btnNew);
    ASSERT_EQ(FBoxes.size(), 1u);
    EXPECT_EQ(FBoxes[0].Text, kNoBase);
    EXPECT_EQ(Entries().size(), 1u);
    EXPECT_TRUE(FForm.isVisible()) << "unlike at start, the program goes on";

    WriteBytes(FDir / "base.kvl", kBase);
    ClickWidget(FForm.btnNew);
    // Once the base is back, the next press appends again.
    EXPECT_EQ(Entries().size(), 2u);
}

TEST_F(MainFormTest, SaveWritesTheEntriesOwnBytes) {
    WriteBytes(FDir / "base.kvl", kBase);
    FForm.show();
    ClickWidget(FForm.btnSave);
    // Saving with no entries leaves an empty file.
    EXPECT_EQ(ReadBytes(FDir / "Narabotannoe.txt"), "");
    ClickWidget(FForm.btnNew);
    FForm.cmbOpisanie->setCurrentIndex(1);
    ClickWidget(FForm.btnNew);
    ClickWidget(FForm.btnSave);
    // Each entry is written as its raw bytes plus CR LF, and the empty entry from kind 2 gives a
    // bare CR LF.
    EXPECT_EQ(ReadBytes(FDir / "Narabotannoe.txt"), kCat + kScholar + "\r\n\r\n");
    EXPECT_TRUE(FBoxes.empty());
    // The Save button's tooltip names the file it writes.
    EXPECT_TRUE(FForm.btnSave->toolTip().endsWith(
        QString::fromStdString(FDir.string() + "/Narabotannoe.txt")))
        << FForm.btnSave->toolTip().toStdString();
}

// A copy without a base beside it is an installed one: the base comes from the data
// folders, and the list goes to the user's documents folder, made when missing.
TEST_F(MainFormTest, InstalledCopyReadsTheDataFoldersAndSavesToTheDocumentsFolder) {
    struct TCase {
        const char* Name;
        std::string UserDirs; // the desktop's names of the user's folders, if any
        std::string Documents;
    };
    const fs::path home = FDir / "home";
    const std::vector<TCase> cases = {
        {"the default documents folder", "", "Documents"},
        {"the folder the desktop names", "XDG_DOCUMENTS_DIR=\"$HOME/\xD0\x94\xD0\xBE\xD0\xBA\"\n",
         "\xD0\x94\xD0\xBE\xD0\xBA"},
    };
    // XDG_DATA_HOME is unset and XDG_DATA_DIRS points at share, so no base is found beside the
    // executable and the one in share/kvirlan is used.
    const TScopedEnv homeVariable("HOME", home.string());
    const TScopedEnv config("XDG_CONFIG_HOME", (home / ".config").string());
    const TScopedEnv dataHome("XDG_DATA_HOME", std::nullopt);
    const TScopedEnv dataDirs("XDG_DATA_DIRS", (FDir / "share").string());
    fs::create_directories(FDir / "share/kvirlan");
    WriteBytes(FDir / "share/kvirlan/base.kvl", kBase);
    for (const TCase& c : cases) {
        // The home folder is removed in each round, so every save has to make the documents folder
        // itself.
        fs::remove_all(home);
        fs::create_directories(home / ".config");
        // When there is a user-dirs.dirs file, its XDG_DOCUMENTS_DIR names the documents folder
        // relative to $HOME.
        if (!c.UserDirs.empty()) {
            WriteBytes(home / ".config/user-dirs.dirs", c.UserDirs);
        }
        TfrmMain form;
        frmMain = &form;
        form.show();
        EXPECT_TRUE(form.isVisible()) << c.Name;
        // AppPath still names the executable's folder, even though the base comes from elsewhere.
        EXPECT_EQ(AppPath, FDir.string() + "/");
        EXPECT_EQ(BaseFile, (FDir / "share/kvirlan/base.kvl").string());
        ClickWidget(form.btnNew);
        ClickWidget(form.btnSave);
        const std::string saved = (home / c.Documents / "Narabotannoe.txt").string();
        EXPECT_EQ(PhraseFilePath(), saved) << c.Name;
        EXPECT_EQ(ReadBytes(saved), kCat + kScholar + "\r\n") << c.Name;
        EXPECT_TRUE(form.btnSave->toolTip().endsWith(QString::fromStdString(saved))) << c.Name;
        EXPECT_FALSE(fs::exists(FDir / "Narabotannoe.txt")) << "nothing beside the executable";
        EXPECT_TRUE(FBoxes.empty()) << c.Name;
    }
    // The form of each round is destroyed when the round ends, so frmMain is pointed back at the
    // fixture's form.
    frmMain = &FForm;
}

// The user's own base comes before the installed one, and still counts as installed.
TEST_F(MainFormTest, AUsersOwnBaseComesBeforeTheInstalledOne) {
    const TScopedEnv homeVariable("HOME", (FDir / "home").string());
    // With XDG_DATA_HOME unset, the user's data folder is $HOME/.local/share, and it is searched
    // before the data dirs.
    const TScopedEnv dataHome("XDG_DATA_HOME", std::nullopt);
    const TScopedEnv dataDirs("XDG_DATA_DIRS", (FDir / "share").string());
    fs::create_directories(FDir / "share/kvirlan");
    WriteBytes(FDir / "share/kvirlan/base.kvl", "[Config]\r\nCount=1\r\n[1]\r\nname=installed\r\n");
    const fs::path own = FDir / "home/.local/share/kvirlan/base.kvl";
    fs::create_directories(own.parent_path());
    WriteBytes(own, kBase);
    FForm.show();
    EXPECT_EQ(BaseFile, own.string());
    // "Кот" comes from the user's base, not from the installed base whose kind is named
    // "installed".
    EXPECT_EQ(FForm.cmbOpisanie->itemText(0), QString::fromUtf8("Кот"));
    // The user's own base still counts as installed, so the list goes to the documents folder.
    EXPECT_EQ(PhraseFilePath(), (FDir / "home/Documents/Narabotannoe.txt").string());
}

TEST_F(MainFormTest, AnEscapingExceptionIsShownAndTheProgramGoesOn) {
    WriteBytes(FDir / "base.kvl", kBase);
    FForm.show();
    ClickWidget(FForm.btnNew);
    const std::string target = FDir.string() + "/gone/";
    // AppPath now names a folder that does not exist, so Save cannot create its file and throws.
    AppPath = target;
    ClickWidget(FForm.btnSave);
    ASSERT_EQ(FBoxes.size(), 1u);
    EXPECT_EQ(FBoxes[0].Text,
              QString::fromStdString("Cannot create file " + target + "Narabotannoe.txt."));
    EXPECT_EQ(FBoxes[0].Caption, QString::fromUtf8("Квирлан"));
    ClickWidget(FForm.btnNew);
    // After the exception the window keeps working, and the press appends the second entry.
    EXPECT_EQ(Entries().size(), 2u);
}

TEST_F(MainFormTest, TheApplicationShowsWhatEscapesAnEventHandler) {
    struct Thrower : QObject {
        // The filter throws on a User event. The exception reaches the program's application
        // object, which shows it in a box.
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::User) {
                throw std::runtime_error("Event handler failed");
            }
            return false;
        }
    } thrower;
    QObject target;
    target.installEventFilter(&thrower);
    QEvent event(QEvent::User);
    // sendEvent returns false because the exception ended the delivery.
    EXPECT_FALSE(QApplication::sendEvent(&target, &event));
    ASSERT_EQ(FBoxes.size(), 1u);
    EXPECT_EQ(FBoxes[0].Text, QStringLiteral("Event handler failed."));
    EXPECT_EQ(FBoxes[0].Caption, QString::fromUtf8("Квирлан"));
}

TEST_F(MainFormTest, ExitClosesWithoutAQuestion) {
    WriteBytes(FDir / "base.kvl", kBase);
    FForm.show();
    ClickWidget(FForm.btnNew);
    // Exit hides the window even with an unsaved entry, and shows no box.
    ClickWidget(FForm.btnExit);
    EXPECT_FALSE(FForm.isVisible());
    EXPECT_TRUE(FBoxes.empty());
}

TEST_F(MainFormTest, LayoutKeysAndLooks) {
    EXPECT_EQ(FForm.size(), QSize(Picture::kWidth, Picture::kHeight));
    EXPECT_TRUE(FForm.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(FForm.windowTitle(), QString::fromUtf8("Квирлан"));
    EXPECT_EQ(FForm.btnNew->geometry(), QRect(15, 315, 75, 25));
    EXPECT_EQ(FForm.btnSave->geometry(), QRect(98, 315, 75, 25));
    EXPECT_EQ(FForm.btnExit->geometry(), QRect(181, 315, 75, 25));
    EXPECT_EQ(FForm.cmbOpisanie->geometry(), QRect(8, 120, 254, 21));
    EXPECT_EQ(FForm.lstRugani->geometry(), QRect(8, 161, 254, 105));
    EXPECT_EQ(FForm.editCurRugan->geometry(), QRect(8, 287, 254, 21));
    EXPECT_FALSE(FForm.cmbOpisanie->isEditable());
    EXPECT_TRUE(FForm.editCurRugan->isReadOnly());
    EXPECT_EQ(FForm.lbl7->pos(), QPoint(8, 144));
    EXPECT_TRUE(FForm.lbl1->font().bold());
    EXPECT_EQ(FForm.lbl6->font().pixelSize(), 11);

    // The keyboard walks the controls in the laid-out order, starting at "Придумать".
    WriteBytes(FDir / "base.kvl", kBase);
    FForm.show();
    FForm.activateWindow();
    QApplication::setActiveWindow(&FForm);
    EXPECT_EQ(QApplication::focusWidget(), FForm.btnNew);
    // After btnNew, each Tab moves focus to the next control in this order, and the last Tab comes
    // back to btnNew.
    const std::vector<QWidget*> order = {FForm.editCurRugan, FForm.cmbOpisanie, FForm.lstRugani,
                                         FForm.btnExit,      FForm.btnSave,     FForm.btnNew};
    for (QWidget* next : order) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        // The Tab key is sent straight to the widget that has focus.
        QApplication::sendEvent(QApplication::focusWidget(), &tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->metaObject()->className();
    }
}

TEST_F(MainFormTest, LeftPressOnPictureOrPlainLabelDragsTheWindow) {
    WriteBytes(FDir / "base.kvl", kBase);
    FForm.show();
    // Each drag moves the window by (30, 20): 100,100 → 130,120 → 160,140 → 190,160.
    FForm.move(100, 100);
    QApplication::processEvents();
    // Each event is made right before it is sent: events of one pointing
    // device share its last position.
    auto drag = [](QWidget* source, Qt::MouseButton button,
                   QEvent::Type pressType = QEvent::MouseButtonPress) {
        const QPointF at(2, 2);
        const QPointF from = source->mapToGlobal(at);
        const QPointF by(30, 20);
        // The press carries the button both as its cause and as the button held down. The move
        // carries NoButton as its cause and the button as held.
        SendMouse(source, pressType, at, from, button, button);
        SendMouse(source, QEvent::MouseMove, at + by, from + by, Qt::NoButton, button);
        // Released away from the control, so that a link label takes no click.
        SendMouse(source, QEvent::MouseButtonRelease, at + by, from + by, button, Qt::NoButton);
        // The platform reports the window's new place through the event queue.
        QApplication::processEvents();
    };
    drag(FForm.imgMain, Qt::LeftButton);
    EXPECT_EQ(FForm.pos(), QPoint(130, 120));
    drag(FForm.lbl8, Qt::LeftButton);
    EXPECT_EQ(FForm.pos(), QPoint(160, 140)) << "a plain label moves the window, not itself";
    // The label itself stays where it was laid out.
    EXPECT_EQ(FForm.lbl8->pos(), QPoint(8, 269));
    drag(FForm.lbl6, Qt::LeftButton, QEvent::MouseButtonDblClick);
    EXPECT_EQ(FForm.pos(), QPoint(190, 160)) << "the second press of a double click drags too";
    drag(FForm.imgMain, Qt::RightButton);
    drag(FForm.lbl1, Qt::MiddleButton);
    drag(FForm.UrlWeb, Qt::LeftButton);
    drag(FForm.lstRugani->viewport(), Qt::LeftButton);
    // Right and middle presses, a link and the list's viewport do not drag, so the window stays at
    // 190,160.
    EXPECT_EQ(FForm.pos(), QPoint(190, 160));
}

TEST(ExceptionText, AppendsAFullStopAfterLettersAndDigits) {
    // A full stop is added after a letter, a digit, or '/'. It is not added after '.', '!' or ')'.
    // An empty text stays empty, and text in non-ASCII bytes gets the full stop too.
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
    for (const auto& [message, shown] : cases) {
        EXPECT_EQ(ExceptionText(message), shown) << message;
    }
}

TEST(DisplayText, DecodesUtf8OrWindows1251) {
    // The first text is not valid UTF-8, so it is decoded as Windows-1251. Valid UTF-8 and plain
    // ASCII stay as they are.
    EXPECT_EQ(DisplayText("\xCA\xEE\xF2 \xB8\xA8"), QString::fromUtf8("Кот ёЁ"));
    EXPECT_EQ(DisplayText("Кот"), QString::fromUtf8("Кот"));
    EXPECT_EQ(DisplayText("plain"), QStringLiteral("plain"));
    // FromCp1251 decodes Windows-1251 always, without checking for UTF-8 first.
    EXPECT_EQ(FromCp1251("\x80\xB9\xFF"), QString::fromUtf8("Ђ№я"));
}

} // namespace
