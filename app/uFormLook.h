#pragma once

#include "UrlLabel.h"

#include <QColor>
#include <QFont>
#include <QLineEdit>
#include <QPalette>
#include <QProxyStyle>
#include <QStyledItemDelegate>

// How the main form looks: its fonts, its colours and how its lists draw. The window's look
// is its picture, which is light whatever the desktop's colours, so these never follow the
// desktop's palette.

// The form's character height, in pixels: its texts are placed for it.
inline constexpr int kFontPixelSize = 11;

// The form's texts are laid out in Liberation Sans at kFontPixelSize. Where it is missing,
// the desktop's sans takes its place and the labels fit themselves to the window.
QFont FormFont(int pixelSize = kFontPixelSize);
QFont BoldFont(int pixelSize = kFontPixelSize);

// The largest pixel size, from the font's own down to 9, at which the text starting at
// `left` ends by `right`.
int FittingPixelSize(QFont font, const QString& text, int left, int right);

// True when the text, drawn in the font, is wider than `width`.
bool TooWide(const QFont& font, const QString& text, int width);

// The width a line field shows its text in: the room its style leaves inside the frame,
// less the two pixels the field keeps off each side of it.
int FieldTextWidth(const QLineEdit* field);

// The links' look: grey, underlined while the pointer is away. The grey is dark enough
// (darker than 114, 114, 114) to read on the picture's beige at 4.7 : 1.
TLinkFont LinkFont(bool underline, int pixelSize);

// Dark text on the picture, light fields with dark text, a selection in the title's blue.
QPalette FormPalette();

// Lists draw their rows 13 pixels high, as laid out; a row whose text is wider than the
// list shows the whole text as its tooltip.
class TItemHeightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

// The controls show that they have the focus, whatever the desktop's style does, in the
// window's own palette: a focused field, list or kind list is framed in the highlight colour,
// a focused button carries a frame of it inside its bevel. It shows as long as the control has
// the focus: styles that wait for a key press before showing it leave the opening focus
// unseen, and some never show it on a list.
class TFocusStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override;
};

// The phrase list's frame, made whole at fractional scales. There the list's inner part,
// rounded out to whole device pixels, covers the pixels the style draws the frame's right
// and bottom lines on; so the frame is drawn once more on the list's outermost device
// pixels, which the inner part never reaches (in the focus colour while the list has it).
class TListFrameStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
};
