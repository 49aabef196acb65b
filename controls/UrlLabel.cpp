#include "UrlLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QByteArray>
#include <QCursor>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPalette>

#include <string_view>
#include <utility>

namespace {

// True for the bytes that stand in a URL as they are: letters, digits,
// "-._~", the reserved characters and '%', which keep their meaning.
bool StandsInUrl(unsigned char byte) {
    constexpr std::string_view kMarks = "-._~!#$%&'()*+,/:;=?@[]";
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= '0' && byte <= '9') || kMarks.find(static_cast<char>(byte)) != kMarks.npos;
}

QPoint DesktopPointerPos() {
    return QCursor::pos();
}

// QApplication::widgetAt finds disabled widgets too, and passes over widgets that are
// transparent for the mouse as the pointer itself does.
QWidget* DesktopWidgetAt(const QPoint& point) {
    return QApplication::widgetAt(point);
}

TPointerPosProc& PointerPosProc() {
    static TPointerPosProc proc = DesktopPointerPos;
    return proc;
}

TWidgetAtProc& WidgetAtProc() {
    static TWidgetAtProc proc = DesktopWidgetAt;
    return proc;
}

// What screen readers see of a link: the link role, its caption as its name, the address
// it opens as its description, and a press that opens it as a click does.
class TUrlLabelAccessible : public QAccessibleWidget {
public:
    explicit TUrlLabelAccessible(TUrlLabel* label) : QAccessibleWidget(label, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            return label()->accessibleName().isEmpty() ? label()->text()
                                                       : label()->accessibleName();
        case QAccessible::Description:
            return AddressUrl(CompleteAddress(label()->URL())).toString();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.linked = true;
        return state;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& actionName) override {
        if (actionName == pressAction() && label()->isEnabled()) {
            label()->Click();
        }
    }

private:
    TUrlLabel* label() const { return static_cast<TUrlLabel*>(widget()); }
};

QAccessibleInterface* UrlLabelAccessibleFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("TUrlLabel") || object == nullptr) {
        return nullptr;
    }
    return new TUrlLabelAccessible(static_cast<TUrlLabel*>(object));
}

} // namespace

std::string CompleteAddress(const std::string& url) {
    if (url.empty()) {
        return {};
    }
    if (url.find('@') != std::string::npos) {
        return url.find("mailto:") != std::string::npos ? url : "mailto:" + url;
    }
    return url.find("http://") != std::string::npos ? url : "http://" + url;
}

QUrl AddressUrl(const std::string& address) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray encoded;
    encoded.reserve(static_cast<qsizetype>(address.size()));
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        if (StandsInUrl(byte)) {
            encoded.append(c);
        } else {
            encoded.append('%');
            encoded.append(kHex[byte >> 4]);
            encoded.append(kHex[byte & 0x0F]);
        }
    }
    // Tolerant: a '%' that starts no escape stands for itself.
    return QUrl::fromEncoded(encoded, QUrl::TolerantMode);
}

TPointerPosProc SetPointerPosProc(TPointerPosProc proc) {
    TPointerPosProc previous = std::move(PointerPosProc());
    PointerPosProc() = proc ? std::move(proc) : DesktopPointerPos;
    return previous;
}

TWidgetAtProc SetWidgetAtProc(TWidgetAtProc proc) {
    TWidgetAtProc previous = std::move(WidgetAtProc());
    WidgetAtProc() = proc ? std::move(proc) : DesktopWidgetAt;
    return previous;
}

TUrlLabel::TUrlLabel(QWidget* parent) : QLabel(parent) {
    static const bool accessible = (QAccessible::installFactory(UrlLabelAccessibleFactory), true);
    (void)accessible;
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    // Moves over the label count even without a pressed button.
    setMouseTracking(true);
    // Qt may have made and cached a plain label's interface while the base label was being
    // built; dropped, the link's own takes its place.
    if (QAccessibleInterface* cached = QAccessible::queryAccessibleInterface(this);
        cached != nullptr && dynamic_cast<TUrlLabelAccessible*>(cached) == nullptr) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cached));
    }
}

TUrlLabel::~TUrlLabel() = default;

void TUrlLabel::SetFontEnter(const TLinkFont& font) {
    FFontEnter = font;
}

void TUrlLabel::SetFontLeave(const TLinkFont& font) {
    SetFont(font);
    FFontLeave = font;
}

void TUrlLabel::SetFontEnabled(const TLinkFont& font) {
    FFontEnabled = font;
}

void TUrlLabel::SetURL(const std::string& url) {
    FURL = url;
}

TLinkFont TUrlLabel::Font() const {
    return {font(), palette().color(QPalette::WindowText)};
}

void TUrlLabel::SetFont(const TLinkFont& font) {
    setFont(font);
    QPalette colors = palette();
    // One colour for every colour group: the disabled look brings its own.
    colors.setColor(QPalette::WindowText, font.color().isValid()
                                              ? font.color()
                                              : QApplication::palette(this).color(
                                                    QPalette::Active, QPalette::WindowText));
    setPalette(colors);
    // Qt skips the repaint when nothing differs; a copied font always repaints.
    update();
}

bool TUrlLabel::event(QEvent* event) {
    return Dispatch(event);
}

bool TUrlLabel::Dispatch(QEvent* event) {
    // These three are consumed: the base's own handling of them does not run.
    switch (event->type()) {
    case QEvent::EnabledChange:
        CMEnabledChanged();
        return true;
    case QEvent::Enter:
        CMMouseEnter();
        return true;
    case QEvent::Leave:
        CMMouseLeave();
        return true;
    default:
        return QLabel::event(event);
    }
}

void TUrlLabel::CMMouseEnter() {
    if (!FMouseInside && isEnabled()) {
        FMouseInside = true;
        SetFont(FFontEnter);
    }
}

void TUrlLabel::CMMouseLeave() {
    if (FMouseInside && isEnabled()) {
        FMouseInside = false;
        SetFont(FFontLeave);
    }
}

void TUrlLabel::CMEnabledChanged() {
    if (!isEnabled()) {
        SetFont(FFontEnabled);
    }
    UpdateTracking();
}

void TUrlLabel::UpdateTracking() {
    if (!isEnabled()) {
        return;
    }
    const QPoint pointer = PointerPosProc()();
    // The opposite of the truth, so that the handler below passes its guard
    // and sets the flag and the look to match the pointer.
    FMouseInside = WidgetAtProc()(pointer) != this;
    if (FMouseInside) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(this, &leave);
    } else {
        QEnterEvent enter(QPointF(0, 0), QPointF(0, 0), QPointF(0, 0));
        QCoreApplication::sendEvent(this, &enter);
    }
}

void TUrlLabel::Click() {
    emit clicked();
    // Read only now: a clicked() handler may have changed the address.
    const std::string address = CompleteAddress(FURL);
    if (address.empty()) {
        return;
    }
    QDesktopServices::openUrl(AddressUrl(address));
}

void TUrlLabel::mousePressEvent(QMouseEvent* event) {
    QLabel::mousePressEvent(event);
    // Taken, not passed on to the parent: the label keeps Qt's implicit grab, so
    // the release comes back here even when it happens off the label.
    event->accept();
    if (event->button() == Qt::LeftButton) {
        FClickPending = true;
        FPressed = true;
    }
}

void TUrlLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click is a press that arms no click, so a
    // double click opens the address once.
    event->accept();
    if (event->button() == Qt::LeftButton) {
        FPressed = true;
    }
}

void TUrlLabel::mouseMoveEvent(QMouseEvent* event) {
    QLabel::mouseMoveEvent(event);
    event->accept();
    // While a left press lasts the look stays as it is; the release settles it.
    if (!FPressed && !FMouseInside) {
        UpdateTracking();
    }
}

void TUrlLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    event->accept();
    if (event->button() == Qt::LeftButton && std::exchange(FClickPending, false) &&
        rect().contains(event->position().toPoint())) {
        Click();
    }
    if (FPressed) {
        FPressed = false;
        UpdateTracking();
    }
}
