// The window on a desktop without its own sans: fontconfig is given Debian's
// default sans alone (DejaVu Sans, wider than Liberation Sans), and every text still fits its
// place inside the window.

#include "ufrmMain.h"

#include "Picture.h"
#include "UrlLabel.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Before the application object exists, so before fontconfig reads its configuration.
const bool kDejaVuOnly = qputenv("FONTCONFIG_FILE", KVIRLAN_TEST_DATA "/app/dejavu-sans-only.conf");

TEST(FontFit, WithDejaVuSansAloneEveryTextFitsInsideTheWindow) {
    ASSERT_TRUE(kDejaVuOnly);
    TfrmMain form;
    if (QFontInfo(form.lbl4->font()).family() != QStringLiteral("DejaVu Sans")) {
        GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
    }
    // The labels end before the picture's frame, 3 pixels wide at the right edge, and are as
    // tall as their text.
    for (QLabel* label :
         {form.lbl1, form.lbl2, form.lbl3, form.lbl4, form.lbl5, form.lbl6, form.lbl7, form.lbl8,
          static_cast<QLabel*>(form.UrlWeb), static_cast<QLabel*>(form.UrlMail1),
          static_cast<QLabel*>(form.UrlMail2)}) {
        SCOPED_TRACE(label->text().toStdString());
        const QFontMetrics metrics(label->font());
        const QRect ink = metrics.boundingRect(label->text()).translated(label->pos());
        EXPECT_LE(ink.right(), Picture::kWidth - 4);
        EXPECT_LE(label->x() + label->sizeHint().width(), label->geometry().right() + 1);
        EXPECT_GE(label->height(), metrics.height());
        EXPECT_GE(label->font().pixelSize(), 9) << "shrunk a step at most";
    }
    // The captions keep clear of their buttons' sides.
    for (QPushButton* button : {form.btnNew, form.btnSave, form.btnExit}) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(button->text()),
                  button->width() - 8);
    }
}

} // namespace
