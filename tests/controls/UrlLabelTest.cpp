#include "UrlLabel.h"

#include "MouseEvents.h"
#include "ScopedProc.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QList>
#include <QMouseEvent>
#include <QPalette>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// --- address completion --------------------------------------------------

struct CompletionCase {
    std::string stored;
    std::string opened;
};

TEST(CompleteAddress, PutsTheSchemeInFrontOnlyWhenItsNameIsMissing) {
    const std::vector<CompletionCase> cases = {
        {"", ""},
        {"me@example.com", "mailto:me@example.com"},
        {"mailto:me@example.com", "mailto:me@example.com"},
        // "mailto:" anywhere counts, not only at the front.
        {"me@example.com?cc=mailto:", "me@example.com?cc=mailto:"},
        // An "@" makes it a mail address, even with "http://" in it.
        {"http://me@example.com", "mailto:http://me@example.com"},
        {"example.com", "http://example.com"},
        {"http://example.com", "http://example.com"},
        {"see http://example.com", "see http://example.com"},
        // Another scheme is not recognised.
        {"https://example.com", "http://https://example.com"},
        {"ftp://example.com", "http://ftp://example.com"},
        // Without an "@", "mailto:" means nothing.
        {"mailto:example.com", "http://mailto:example.com"},
        // The searches are case-sensitive.
        {"HTTP://EXAMPLE.COM", "http://HTTP://EXAMPLE.COM"},
        {"MAILTO:me@example.com", "mailto:MAILTO:me@example.com"},
        // Nearly-there prefixes are not the prefix.
        {"http:/example.com", "http://http:/example.com"},
        {"mailto me@example.com", "mailto:mailto me@example.com"},
        // Blanks are kept, and blanks alone are not empty.
        {"  ", "http://  "},
        {" me@example.com ", "mailto: me@example.com "},
        // Bytes above 127 (Windows-1251 Cyrillic) pass through untouched.
        {"\xef\xf0\xe8\xec\xe5\xf0.\xf0\xf4", "http://\xef\xf0\xe8\xec\xe5\xf0.\xf0\xf4"},
        {"\xe8\xec\xff@example.com", "mailto:\xe8\xec\xff@example.com"},
    };
    for (const auto& c : cases) {
        // Tags each failure with its stored address, since all cases run inside one test.
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(CompleteAddress(c.stored), c.opened);
    }
}

// --- the URL handed to the desktop ----------------------------------------

struct UrlCase {
    std::string address;
    QByteArray encoded;
};

TEST(AddressUrl, EncodesOnlyWhatCannotStandInAUrlAndLosesNoByte) {
    // Spaces, double quotes, bytes above 127 and characters such as <, > and | become %XX escapes,
    // while the query's sub-delimiters stay literal. An escape already present is kept, but a lone
    // percent sign is escaped: "100%" is handed out as "100%25", and both decode back to "100%".
    const std::vector<UrlCase> cases = {
        {"http://example.com", "http://example.com"},
        {"http://example.com/a b?q=c d", "http://example.com/a%20b?q=c%20d"},
        {"mailto: me@example.com ", "mailto:%20me@example.com%20"},
        {"mailto:   ", "mailto:%20%20%20"},
        // Windows-1251 bytes stay single bytes, not UTF-8 and not U+FFFD.
        {"mailto:\xe8\xec\xff@example.com", "mailto:%E8%EC%FF@example.com"},
        {"http://example.com/\xef\xf0\xe8", "http://example.com/%EF%F0%E8"},
        // Bytes that happen to form UTF-8 are still the same bytes.
        {"http://example.com/\xd0\xb0", "http://example.com/%D0%B0"},
        {"http://example.com/\"<>\\^`{|}", "http://example.com/%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {"http://example.com/a%20b", "http://example.com/a%20b"},
        {"http://example.com/100%", "http://example.com/100%25"},
        {"http://example.com/?a=1&b=(2)*3;c=$,!'~", "http://example.com/?a=1&b=(2)*3;c=$,!'~"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const QUrl url = AddressUrl(c.address);
        // Checked first, so a rejected URL prints Qt's error text instead of only a byte mismatch.
        EXPECT_TRUE(url.isValid()) << url.errorString().toStdString();
        const QByteArray handed = url.toEncoded();
        EXPECT_EQ(handed, c.encoded);
        // One argument for the handler: no blank or quote can split it.
        EXPECT_EQ(handed.indexOf(' '), -1);
        EXPECT_EQ(handed.indexOf('"'), -1);
        // The same address: decoded, both give exactly the same bytes.
        EXPECT_EQ(QByteArray::fromPercentEncoding(handed),
                  QByteArray::fromPercentEncoding(QByteArray::fromStdString(c.address)));
    }
}

// --- the label ------------------------------------------------------------

// Stands in for the desktop's handlers so that no test opens a browser or a
// mail program.
class TOpenRecorder : public QObject {
    Q_OBJECT

public slots:
    // QDesktopServices calls this by name for http and mailto. It keeps the encoded bytes so tests
    // compare exactly what would have been handed out.
    void open(const QUrl& url) { Opened.append(url.toEncoded()); }

public:
    QList<QByteArray> Opened;
};

// The window the label lies in; counts the presses that reach it.
class THost : public QWidget {
public:
    // Stays 0 while the label takes the presses made over it.
    int Presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        ++Presses;
        QWidget::mousePressEvent(event);
    }
};

// Each look differs from the others in its style and its colour.
TLinkFont Look(bool italic, bool underline, bool bold, const QColor& color) {
    // Look gives each look the same family and pixel size, so Shows need compare only italic,
    // underline, bold and colour.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setBold(bold);
    return {font, color};
}

// Made when asked for, once the application exists.
TLinkFont StartLook() {
    return Look(false, true, false, QColor(114, 114, 114));
}
TLinkFont EnterLook() {
    return Look(true, false, false, Qt::red);
}
TLinkFont LeaveLook() {
    return Look(false, true, false, Qt::blue);
}
TLinkFont DisabledLook() {
    return Look(false, false, true, Qt::darkGreen);
}

class UrlLabelTest : public testing::Test {
protected:
    void SetUp() override {
        FHost.resize(200, 100);
        // Owned by FHost as its child and deleted with it, so no test deletes it.
        FLabel = new TUrlLabel(&FHost);
        FLabel->setText(QStringLiteral("example.com"));
        // 80 by 13 pixels at (10, 10) of the host: label x runs 0..79 and y runs 0..12, and host
        // point (15, 15) is label point (5, 5).
        FLabel->setGeometry(10, 10, 80, 13);
        FLabel->SetFont(StartLook());
        FLabel->SetFontEnter(EnterLook());
        FLabel->SetFontEnabled(DisabledLook());
        // Set as the form's layout does: straight into the look, not through
        // the writer, so that the start look stays on screen.
        FLabel->SetFontLeave(LeaveLook());
        // SetFontLeave just above replaces the present look with the leave look, so the start look
        // is put back last.
        FLabel->SetFont(StartLook());
        // Showing the host creates its native window, which WindowMouse reaches through
        // windowHandle().
        FHost.show();
        // Opens of both schemes now land in FRecorder; TearDown removes them before the fixture,
        // and FRecorder with it, is destroyed.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &FRecorder, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &FRecorder, "open");
    }

    void TearDown() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    }

    // The colour is read from the WindowText role of the label's palette, which is where the shown
    // look's colour is expected to end up.
    bool Shows(const TLinkFont& look) const {
        const QFont shown = FLabel->font();
        return shown.italic() == look.italic() && shown.underline() == look.underline() &&
               shown.bold() == look.bold() &&
               FLabel->palette().color(QPalette::WindowText) == look.color();
    }

    void Enter() {
        // Label point (1, 1) is host point (11, 11) because the label sits at (10, 10). The event
        // is sent straight to the label, not routed through the window.
        QEnterEvent event(QPointF(1, 1), QPointF(11, 11), QPointF(11, 11));
        QApplication::sendEvent(FLabel, &event);
    }

    void Leave() {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(FLabel, &event);
    }

    // A mouse event delivered to the label itself, at a point in its coordinates.
    void Mouse(QEvent::Type type, Qt::MouseButton button, QPoint at = {5, 5}) {
        // The default point (5, 5) lies well inside the 80 by 13 label.
        SendMouse(FLabel, type, QPointF(at), button);
    }

    void Press(Qt::MouseButton button) { Mouse(QEvent::MouseButtonPress, button); }
    void Release(Qt::MouseButton button) { Mouse(QEvent::MouseButtonRelease, button); }
    void Move() { Mouse(QEvent::MouseMove, Qt::NoButton); }

    // A mouse event as the window system delivers it: to the window, at a
    // point in the window's coordinates; Qt finds the widget (or the grab).
    void WindowMouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint at) {
        SendMouse(FHost.windowHandle(), type, QPointF(at), QPointF(FHost.mapToGlobal(at)), button,
                  held);
    }

    void ClickOnLabel() {
        Press(Qt::LeftButton);
        Release(Qt::LeftButton);
    }

    THost FHost;
    TUrlLabel* FLabel = nullptr;
    // The widget the pointer lookups report: FLabel puts the pointer over the label, &FHost puts
    // it over the window beside it, and nullptr means no widget of this application.
    QWidget* FUnderPointer = nullptr;
    TOpenRecorder FRecorder;
    // The pointer exists only in the test: away from every window, over FUnderPointer.
    TScopedProc<TPointerPosProc> FPointerPos{SetPointerPosProc, [] { return QPoint(500, 500); }};
    TScopedProc<TWidgetAtProc> FWidgetAt{SetWidgetAtProc,
                                         [this](const QPoint&) { return FUnderPointer; }};
};

TEST_F(UrlLabelTest, StartsWithTheFontItWasGivenAsAPlainTextHandCursorLink) {
    // Unparented and given no look, so it shows the defaults a TUrlLabel starts with.
    TUrlLabel fresh;
    EXPECT_EQ(fresh.URL(), "");
    EXPECT_FALSE(fresh.MouseInside());
    EXPECT_FALSE(fresh.Pressed());
    EXPECT_EQ(fresh.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(fresh.textFormat(), Qt::PlainText);

    EXPECT_TRUE(Shows(StartLook()));
    EXPECT_FALSE(FLabel->MouseInside());
}

TEST_F(UrlLabelTest, EnterAndLeaveSwitchTheLookOnlyWhenTheFlagAllows) {
    // Leave while the flag already says outside keeps the start look; only a change of the flag
    // changes the look.
    Leave();
    EXPECT_TRUE(Shows(StartLook())) << "leave while outside does nothing";

    Enter();
    EXPECT_TRUE(FLabel->MouseInside());
    EXPECT_TRUE(Shows(EnterLook()));

    // Puts another look on screen, so the second Enter shows whether it did anything.
    FLabel->SetFont(StartLook());
    Enter();
    EXPECT_TRUE(Shows(StartLook())) << "enter while inside does nothing";

    Leave();
    EXPECT_FALSE(FLabel->MouseInside());
    EXPECT_TRUE(Shows(LeaveLook()));
}

TEST_F(UrlLabelTest, DisabledLabelShowsTheDisabledLookAndIgnoresEnterAndLeave) {
    for (const bool inside : {false, true}) {
        SCOPED_TRACE(inside ? "pointer was over it" : "pointer was elsewhere");
        FLabel->setEnabled(true);
        FUnderPointer = inside ? static_cast<QWidget*>(FLabel) : &FHost;
        // Sets the flag from FUnderPointer before the label is disabled.
        FLabel->UpdateTracking();
        ASSERT_EQ(FLabel->MouseInside(), inside);

        // Disabling shows the disabled look whatever the flag says, and leaves the flag as it is.
        FLabel->setEnabled(false);
        EXPECT_TRUE(Shows(DisabledLook()));
        EXPECT_EQ(FLabel->MouseInside(), inside);

        Enter();
        Leave();
        Enter();
        EXPECT_TRUE(Shows(DisabledLook()));
        EXPECT_EQ(FLabel->MouseInside(), inside);
    }
}

TEST_F(UrlLabelTest, EnablingShowsTheLookOfWhereThePointerIsAtOnce) {
    struct Case {
        const char* name;
        QWidget* under;
        bool insideBefore;
        bool inside;
    };
    // In the stale cases the flag left by Enter or Leave disagrees with where FUnderPointer puts
    // the pointer. Enabling must follow the pointer: the third case enters, then enables over the
    // host, and expects outside with the leave look.
    const std::vector<Case> cases = {
        {"over the label, flag stale", FLabel, false, true},
        {"over the label", FLabel, true, true},
        {"over the window, flag stale", &FHost, true, false},
        {"over another program", nullptr, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FLabel->setEnabled(true);
        FUnderPointer = nullptr;
        // Enter and Leave each change the flag only from the other side, so this sets the flag to
        // insideBefore whatever the previous case left.
        if (c.insideBefore) {
            Enter();
        } else {
            Leave();
        }
        FLabel->setEnabled(false);

        FUnderPointer = c.under;
        // Enabling must read the pointer at once, because no enter or leave will come for a
        // pointer that is already in place.
        FLabel->setEnabled(true);
        EXPECT_EQ(FLabel->MouseInside(), c.inside);
        EXPECT_TRUE(Shows(c.inside ? EnterLook() : LeaveLook()));
    }
}

TEST_F(UrlLabelTest, UpdateTrackingAlwaysRunsTheHandlerOfThePointersSide) {
    // Flag and look already say "outside": the leave look is copied anyway.
    FUnderPointer = &FHost;
    // The flag already says outside, yet UpdateTracking still runs the leave handler, so the start
    // look gives way to the leave look.
    FLabel->UpdateTracking();
    EXPECT_FALSE(FLabel->MouseInside());
    EXPECT_TRUE(Shows(LeaveLook()));

    FUnderPointer = FLabel;
    FLabel->UpdateTracking();
    EXPECT_TRUE(FLabel->MouseInside());
    EXPECT_TRUE(Shows(EnterLook()));

    // Once disabled, UpdateTracking changes neither the flag nor the look.
    FLabel->setEnabled(false);
    FUnderPointer = &FHost;
    FLabel->UpdateTracking();
    EXPECT_TRUE(FLabel->MouseInside()) << "a disabled label does not track";
    EXPECT_TRUE(Shows(DisabledLook()));
}

TEST_F(UrlLabelTest, OnlyALeftPressMarksThePressAndAnyReleaseSettlesTheLook) {
    for (const auto button : {Qt::RightButton, Qt::MiddleButton}) {
        Press(button);
        EXPECT_FALSE(FLabel->Pressed());
        Release(button);
    }

    Enter();
    Press(Qt::LeftButton);
    EXPECT_TRUE(FLabel->Pressed());

    // The pointer went elsewhere meanwhile; a right release clears the press
    // and the tracking follows the pointer.
    FUnderPointer = &FHost;
    // A right release after the left press ends the press without a click. Tracking then moves the
    // flag to where FUnderPointer now is.
    Release(Qt::RightButton);
    EXPECT_FALSE(FLabel->Pressed());
    EXPECT_FALSE(FLabel->MouseInside());
    EXPECT_TRUE(Shows(LeaveLook()));
    EXPECT_TRUE(FRecorder.Opened.isEmpty());
}

TEST_F(UrlLabelTest, MovesTrackOnlyWhileNeitherPressedNorInside) {
    FUnderPointer = FLabel;
    FLabel->SetFont(StartLook());
    // No Enter was sent, so the flag is outside. The left press sets Pressed, which keeps the move
    // below from tracking.
    Press(Qt::LeftButton);
    Move();
    EXPECT_TRUE(Shows(StartLook())) << "a left press lasts: the look is left alone";
    EXPECT_FALSE(FLabel->MouseInside());

    // Any release clears the press and tracks, which sets the flag inside because the pointer is
    // over the label. Leave puts it back outside before the next move.
    Release(Qt::RightButton);
    Leave();
    ASSERT_FALSE(FLabel->MouseInside());
    Move();
    EXPECT_TRUE(FLabel->MouseInside()) << "a missed enter is caught by the move";
    EXPECT_TRUE(Shows(EnterLook()));

    FUnderPointer = &FHost;
    // The flag says inside, so the move ignores the pointer and the enter look stays while the
    // pointer is over the host.
    Move();
    EXPECT_TRUE(FLabel->MouseInside()) << "inside: moves do not track";
    EXPECT_TRUE(Shows(EnterLook()));
}

TEST_F(UrlLabelTest, FontWritersTouchThePresentLookOnlyForTheLeaveFont) {
    const TLinkFont newEnter = Look(true, true, true, Qt::magenta);
    const TLinkFont newLeave = Look(false, false, false, Qt::cyan);
    const TLinkFont newDisabled = Look(true, false, true, Qt::yellow);

    Enter();
    // A new enter font stored while inside does not touch the present look; it is used at the next
    // enter.
    FLabel->SetFontEnter(newEnter);
    EXPECT_TRUE(Shows(EnterLook()));
    EXPECT_EQ(FLabel->FontEnter(), newEnter);

    // Shows the new leave font at once even though the flag says inside, and leaves the flag
    // unchanged.
    FLabel->SetFontLeave(newLeave);
    EXPECT_TRUE(Shows(newLeave)) << "the new leave font shows at once";
    EXPECT_TRUE(FLabel->MouseInside());
    Enter();
    EXPECT_TRUE(Shows(newLeave)) << "the enter look returns only after leaving";
    Leave();
    Enter();
    EXPECT_TRUE(Shows(newEnter));

    FLabel->setEnabled(false);
    FLabel->SetFontEnabled(newDisabled);
    EXPECT_TRUE(Shows(DisabledLook()));
    FLabel->SetFontLeave(LeaveLook());
    EXPECT_TRUE(Shows(LeaveLook())) << "whatever the state";
    // Disabling an already disabled widget is no change, so the label is enabled first; the
    // disable that follows shows newDisabled.
    FLabel->setEnabled(true);
    FLabel->setEnabled(false);
    EXPECT_TRUE(Shows(newDisabled));
}

TEST_F(UrlLabelTest, ALookWithoutAColourShowsTheWindowTextColour) {
    // A plain QFont converts to a look without a colour, which is shown in the WindowText colour
    // of the application palette for this label.
    FLabel->SetFontEnter(QFont(QStringLiteral("Liberation Sans")));
    Enter();
    EXPECT_EQ(FLabel->palette().color(QPalette::WindowText),
              QApplication::palette(FLabel).color(QPalette::WindowText));
    EXPECT_EQ(FLabel->Font().color(), FLabel->palette().color(QPalette::WindowText));
}

// The base label's own handling of enter, leave and enabled-changed does not run.
class TRecordingUrlLabel : public TUrlLabel {
public:
    using TUrlLabel::TUrlLabel;
    // Each override that runs adds one, so 0 after the events means TUrlLabel took all three
    // without reaching these virtual handlers.
    int BaseHandled = 0;

protected:
    void enterEvent(QEnterEvent*) override { ++BaseHandled; }
    void leaveEvent(QEvent*) override { ++BaseHandled; }
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::EnabledChange) {
            ++BaseHandled;
        }
        // Other change events still get TUrlLabel's own handling.
        TUrlLabel::changeEvent(event);
    }
};

TEST_F(UrlLabelTest, EnterLeaveAndEnabledChangeAreConsumed) {
    TRecordingUrlLabel label(&FHost);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&label, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&label, &leave);
    // Disables and then enables, so EnabledChange is sent in both directions.
    label.setEnabled(false);
    label.setEnabled(true);
    EXPECT_EQ(label.BaseHandled, 0);
}

// --- real window routing --------------------------------------------------

TEST_F(UrlLabelTest, ReleaseOffTheLabelStillReachesItAndClicksNothing) {
    // A non-empty address, so a click made by mistake would show up in FRecorder.
    FLabel->SetURL("example.com");
    FUnderPointer = FLabel;
    WindowMouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {15, 15});
    // Sent to the window, the press goes to the widget under (15, 15): the label takes it and the
    // host never sees it.
    WindowMouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {15, 15});
    EXPECT_TRUE(FLabel->Pressed());
    EXPECT_EQ(FHost.Presses, 0) << "the press is the label's, not the window's";

    FUnderPointer = &FHost;
    // The left button is still held as the pointer moves to (150, 80), outside the label's host
    // area of x 10..89 and y 10..22.
    WindowMouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {150, 80});
    // The release still reaches the label, which took the press. It clears Pressed and tracks to
    // the host, but a release outside the label's rectangle makes no click.
    WindowMouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {150, 80});
    EXPECT_FALSE(FLabel->Pressed());
    EXPECT_FALSE(FLabel->MouseInside());
    EXPECT_TRUE(Shows(LeaveLook()));
    EXPECT_TRUE(FRecorder.Opened.isEmpty());
}

// --- click and open -------------------------------------------------------

TEST_F(UrlLabelTest, ALeftClickRaisesClickedThenOpensTheCompletedAddress) {
    const std::vector<UrlCase> cases = {
        {"example.com", "http://example.com"},
        {"http://example.com/a b", "http://example.com/a%20b"},
        {"me@example.com", "mailto:me@example.com"},
        {"mailto:me@example.com", "mailto:me@example.com"},
        {"\xe8\xec\xff@example.com", "mailto:%E8%EC%FF@example.com"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        FRecorder.Opened.clear();
        std::vector<std::string> order;
        FLabel->SetURL(c.address);
        // Records whether an open has already reached FRecorder at the moment clicked is emitted.
        const auto connection = QObject::connect(FLabel, &TUrlLabel::clicked, [&] {
            order.push_back(FRecorder.Opened.isEmpty() ? "clicked first" : "opened first");
        });
        ClickOnLabel();
        // order lives only for this iteration and the handler holds it by reference, so the
        // connection is cut before the next case.
        QObject::disconnect(connection);
        EXPECT_EQ(order, std::vector<std::string>{"clicked first"});
        EXPECT_EQ(FRecorder.Opened, QList<QByteArray>{c.encoded});
    }
}

TEST_F(UrlLabelTest, AnEmptyAddressRaisesClickedAndOpensNothing) {
    int clicks = 0;
    QObject::connect(FLabel, &TUrlLabel::clicked, [&] { ++clicks; });
    // An empty address completes to empty, so clicked is emitted but nothing reaches the recorder.
    ClickOnLabel();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(FRecorder.Opened.isEmpty());
}

TEST_F(UrlLabelTest, TheAddressIsReadAfterTheClickedHandlers) {
    FLabel->SetURL("old.example.com");
    // The handler changes the address during clicked, and the new one is what gets opened.
    QObject::connect(FLabel, &TUrlLabel::clicked, [this] { FLabel->SetURL("new.example.com"); });
    ClickOnLabel();
    EXPECT_EQ(FRecorder.Opened, QList<QByteArray>{"http://new.example.com"});
}

TEST_F(UrlLabelTest, OnlyALeftPressAndReleaseOnTheLabelClick) {
    FLabel->SetURL("example.com");
    int clicks = 0;
    QObject::connect(FLabel, &TUrlLabel::clicked, [&] { ++clicks; });

    for (const auto button : {Qt::RightButton, Qt::MiddleButton}) {
        Press(button);
        Release(button);
    }
    Release(Qt::LeftButton);
    EXPECT_EQ(clicks, 0) << "a release without a press";

    Press(Qt::LeftButton);
    // x = 80 is one past the last column of the 80-pixel-wide label.
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {80, 5});
    EXPECT_EQ(clicks, 0) << "released just past the right edge";

    Press(Qt::LeftButton);
    // (79, 12) is the label's bottom-right pixel, so this is a click and clicks becomes 1.
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {79, 12});
    EXPECT_EQ(clicks, 1) << "released on the last pixel";

    // A double click: press, release, second press, release.
    Press(Qt::LeftButton);
    // Completes the first click of the pair, raising clicks to 2.
    Release(Qt::LeftButton);
    // The double-click event stands for the second press and sets Pressed again.
    Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton);
    EXPECT_TRUE(FLabel->Pressed());
    // The release after the double-click event adds no click, so clicks stays 2 and two opens are
    // recorded in all.
    Release(Qt::LeftButton);
    EXPECT_EQ(clicks, 2) << "a double click opens once";
    EXPECT_EQ(FRecorder.Opened.size(), 2);
}

} // namespace

#include "UrlLabelTest.moc"
