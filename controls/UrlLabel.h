#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPoint>
#include <QUrl>

#include <functional>
#include <string>

class QEvent;
class QMouseEvent;
class QWidget;

// Puts "mailto:" or "http://" in front of a stored link address unless it
// already names that scheme somewhere; an empty result means "open nothing".
std::string CompleteAddress(const std::string& url);

// The URL that hands the address bytes to the desktop unchanged: every byte
// that cannot stand in a URL as it is (blanks, controls, bytes above 127) is
// percent-encoded on its own, so nothing is dropped or re-encoded as UTF-8.
QUrl AddressUrl(const std::string& address);

// One look of a link: a font together with the colour of its text, copied
// as a whole. An invalid colour stands for the desktop's window-text colour.
class TLinkFont : public QFont {
public:
    TLinkFont() = default;
    // Implicit so that a plain QFont can be given wherever a look is expected.
    TLinkFont(const QFont& font, const QColor& color = QColor()) : QFont(font), FColor(color) {}

    QColor color() const { return FColor; }
    void setColor(const QColor& color) { FColor = color; }

    bool operator==(const TLinkFont& other) const {
        return QFont::operator==(other) && FColor == other.FColor;
    }
    bool operator!=(const TLinkFont& other) const { return !(*this == other); }

private:
    QColor FColor;
};

// Where the pointer is, in screen coordinates.
using TPointerPosProc = std::function<QPoint()>;
// Which of this program's widgets lies under a screen point (disabled ones included), or null.
using TWidgetAtProc = std::function<QWidget*(const QPoint&)>;

// Replace how the links find the pointer and the widget under it, so that their looks can
// follow a pointer that only exists in a test; an empty proc brings back the desktop's.
// Each returns the proc it replaces.
TPointerPosProc SetPointerPosProc(TPointerPosProc proc);
TWidgetAtProc SetWidgetAtProc(TWidgetAtProc proc);

// A text label that looks and acts like a link: it shows the enter look while
// the pointer is over it, the leave look elsewhere and the disabled look while
// disabled, and a click opens its completed URL with the desktop's handler.
class TUrlLabel : public QLabel {
    Q_OBJECT

public:
    explicit TUrlLabel(QWidget* parent = nullptr);
    ~TUrlLabel() override;

    const TLinkFont& FontEnter() const { return FFontEnter; }
    const TLinkFont& FontLeave() const { return FFontLeave; }
    const TLinkFont& FontEnabled() const { return FFontEnabled; }
    const std::string& URL() const { return FURL; }

    void SetFontEnter(const TLinkFont& font);
    void SetFontLeave(const TLinkFont& font);
    void SetFontEnabled(const TLinkFont& font);
    void SetURL(const std::string& url);

    // The present look: the label's own font and text colour.
    TLinkFont Font() const;
    void SetFont(const TLinkFont& font);

    void UpdateTracking();
    void Click();

    bool MouseInside() const { return FMouseInside; }
    bool Pressed() const { return FPressed; }

signals:
    void clicked();

protected:
    bool event(QEvent* event) override;
    bool Dispatch(QEvent* event);

    void CMMouseEnter();
    void CMMouseLeave();
    void CMEnabledChanged();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TLinkFont FFontEnter;
    TLinkFont FFontLeave;
    TLinkFont FFontEnabled;
    bool FMouseInside = false;
    bool FPressed = false;
    std::string FURL;

    // A left press on the label that a left release inside it turns into a click.
    bool FClickPending = false;
};
