/*
 * Sets the main form's look: Liberation Sans fonts, a fixed light palette, 13-pixel list rows with
 * tooltips for rows too wide, and two proxy styles. TFocusStyle takes focused fields, frames,
 * buttons and drop-down lists, lets the base style draw them with the focus flag cleared, then
 * paints its own ring in the highlight colour over them. TListFrameStyle lets the base style draw
 * every primitive, then redraws a frame's border on whole device pixels when the scale is
 * fractional.
 */
#include "uFormLook.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionFrame>
#include <QToolTip>
#include <cmath>

namespace {

// A label's font shrinks down to this size, and no further, to keep its text in the window.
constexpr int kSmallestPixelSize = 9;

// Shared by LinkFont and the palette's Link role, so links and palette agree.
const QColor kLinkGrey(102, 102, 102);

// The focus frame inside a button's bevel keeps this far from the button's edges.
constexpr int kButtonFocusInset = 3;
// How strongly the second, inner line of a field's focus frame shows the highlight colour.
constexpr int kInnerFocusAlpha = 110;

// A one-pixel line along the inside of `rect`, square at the corners.
void DrawRing(QPainter* painter, const QRect& rect, const QColor& colour) {
    // save and restore hand the painter back as the caller left it, antialiasing included.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    // The four one-pixel fills cover the rectangle's edges, the corners twice: for QRect(0, 0, 10,
    // 5) the rows are y 0 and 4 and the columns x 0 and 9.
    painter->fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), colour);
    painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), colour);
    painter->fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), colour);
    painter->fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), colour);
    painter->restore();
}

// A field's focus frame: its outermost line in the highlight colour, a fainter one inside.
void DrawFieldFocus(QPainter* painter, const QStyleOption& option) {
    QColor colour = option.palette.color(QPalette::Highlight);
    DrawRing(painter, option.rect, colour);
    // The inner ring, one pixel further in, carries the highlight at alpha 110 of 255, so it shows
    // fainter over what the style drew.
    colour.setAlpha(kInnerFocusAlpha);
    DrawRing(painter, option.rect.adjusted(1, 1, -1, -1), colour);
}

// The option as the style draws it: without the focus, which the frame of DrawFieldFocus or
// a button's inner frame shows in its place.
template <class Option> Option WithoutFocus(const Option& option) {
    Option copy = option;
    copy.state &= ~QStyle::State_HasFocus;
    return copy;
}

} // namespace

void TFocusStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const {
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    const bool field = element == PE_PanelLineEdit || element == PE_Frame;
    if (!field || frame == nullptr || !(option->state & State_HasFocus)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // The base style draws the field as unfocused first, so only this ring marks the focus.
    const QStyleOptionFrame plain = WithoutFocus(*frame);
    QProxyStyle::drawPrimitive(element, &plain, painter, widget);
    DrawFieldFocus(painter, *option);
}

void TFocusStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element != CE_PushButton || button == nullptr || !(option->state & State_HasFocus)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const QStyleOptionButton plain = WithoutFocus(*button);
    QProxyStyle::drawControl(element, &plain, painter, widget);
    // On a 75 by 23 button the inset of 3 puts the ring from (3, 3) to (71, 19).
    const int inset = kButtonFocusInset;
    DrawRing(painter, option->rect.adjusted(inset, inset, -inset, -inset),
             option->palette.color(QPalette::Highlight));
}

void TFocusStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     QPainter* painter, const QWidget* widget) const {
    const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    if (control != CC_ComboBox || combo == nullptr || !(option->state & State_HasFocus)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QStyleOptionComboBox plain = WithoutFocus(*combo);
    QProxyStyle::drawComplexControl(control, &plain, painter, widget);
    DrawFieldFocus(painter, *option);
}

QFont FormFont(int pixelSize) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}

QFont BoldFont(int pixelSize) {
    QFont font = FormFont(pixelSize);
    font.setBold(true);
    return font;
}

int FittingPixelSize(QFont font, const QString& text, int left, int right) {
    int size = font.pixelSize();
    // Sizes go down from the font's own until the text's bounding box ends before `right`; if none
    // above 9 fits, the loop stops at 9 unmeasured, and a font of 9 or less comes back as it is.
    for (; size > kSmallestPixelSize; --size) {
        font.setPixelSize(size);
        if (left + QFontMetrics(font).boundingRect(text).right() < right) {
            break;
        }
    }
    return size;
}

TLinkFont LinkFont(bool underline, int pixelSize) {
    QFont font = FormFont(pixelSize);
    font.setUnderline(underline);
    return {font, kLinkGrey};
}

bool TooWide(const QFont& font, const QString& text, int width) {
    return QFontMetrics(font).horizontalAdvance(text) > width;
}

int FieldTextWidth(const QLineEdit* field) {
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = field->rect();
    option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth,
                                                                       &option, field)
                                         : 0;
    const QRect room = field->style()
                           ->subElementRect(QStyle::SE_LineEditContents, &option, field)
                           .marginsRemoved(field->textMargins());
    // After the style's contents rectangle and the text margins, 2 pixels come off each side: a
    // room 120 wide leaves 116.
    return room.width() - 4;
}

QSize TItemHeightDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    // Only the height is fixed; the width stays the base delegate's, the same measure helpEvent
    // compares with the viewport.
    return {QStyledItemDelegate::sizeHint(option, index).width(), 13};
}

bool TItemHeightDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                    const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || !index.isValid()) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    // A row whose base size hint is 180 wide in a 150-pixel viewport shows its text as a tooltip;
    // at 120 any shown tooltip is hidden, and either way the event counts as handled.
    if (QStyledItemDelegate::sizeHint(option, index).width() > view->viewport()->width()) {
        QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
    } else {
        QToolTip::hideText();
    }
    return true;
}

void TListFrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                    QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    const QTransform toDevice = painter->deviceTransform();
    const qreal ratio = toDevice.m11();
    // m11 serves as the scale: at 1 or 2 the style's lines already fall on device pixels, and a
    // rotated painter is left alone.
    if (element != PE_Frame || toDevice.isRotating() || ratio == std::floor(ratio)) {
        return;
    }
    const QRectF device = toDevice.mapRect(QRectF(option->rect));
    // Edges round to the nearest device pixel and the far corner steps in by one: a rectangle 100
    // wide at 1.25 spans device x 0 to 125, so the ring takes pixels 0 to 124.
    const QRect pixels(QPoint(qRound(device.left()), qRound(device.top())),
                       QPoint(qRound(device.right()) - 1, qRound(device.bottom()) - 1));
    const QRect edges[] = {
        {pixels.left(), pixels.top(), pixels.width(), 1},
        {pixels.left(), pixels.bottom(), pixels.width(), 1},
        {pixels.left(), pixels.top(), 1, pixels.height()},
        {pixels.right(), pixels.top(), 1, pixels.height()},
    };
    // The device-pixel edges are mapped back through the inverse so the painter's transform lands
    // them on exactly those pixels.
    const QTransform toLogical = toDevice.inverted();
    const QColor colour = option->palette.color(
        (option->state & State_HasFocus) != 0 ? QPalette::Highlight : QPalette::Mid);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    for (const QRect& edge : edges) {
        painter->fillRect(toLogical.mapRect(QRectF(edge)), colour);
    }
    painter->restore();
}

QPalette FormPalette() {
    const QColor beige(236, 233, 216);
    const QColor text(0, 0, 0);
    const QColor grey(109, 109, 109);
    // The constructor takes the button colour, then the window colour, and derives the other
    // roles; the loops below then set the ones the form relies on.
    QPalette palette(QColor(244, 242, 234), beige);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::AlternateBase, QColor(247, 246, 240));
        palette.setColor(group, QPalette::Highlight, QColor(38, 90, 190));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::PlaceholderText, grey);
        palette.setColor(group, QPalette::Link, kLinkGrey);
    }
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, grey);
    }
    // Disabled fields take the window's beige rather than white, next to the grey disabled text
    // set above.
    palette.setColor(QPalette::Disabled, QPalette::Base, beige);
    return palette;
}
