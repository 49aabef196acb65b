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

// The design's character height, in pixels.
inline constexpr int kFontPixelSize = 11;

// The design font does not exist here; a metric-compatible sans stands in for it at the
// same character height. Where it is missing too, the desktop's sans takes its place and
// the labels fit themselves to the window.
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

// The links' look: grey, underlined while the pointer is away. The grey is darker than
// the design's (114, 114, 114) so that it reads on the picture's beige at 4.7 : 1.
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

// The phrase list's frame, made whole at fractional scales. There the list's inner part,
// rounded out to whole device pixels, covers the pixels the style draws the frame's right
// and bottom lines on; so the frame is drawn once more on the list's outermost device
// pixels, which the inner part never reaches.
class TListFrameStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
};
