#pragma once

#include <QImage>
#include <QLabel>
#include <QRegion>

// The picture as the window paints it on a screen of `ratio` device pixels per picture pixel:
// an image of the window's device size (the picture's size times the ratio, rounded as the
// platform rounds the window's size) whose pixels outside `shape`, scaled by the ratio as
// the platform scales the window's shape, are fully transparent and whose other pixels are
// fully opaque. So a compositor shows through exactly the holes that the window shape cuts,
// and a window shaped without one shows no pixel the picture leaves empty.
//
// `detailed`, the same picture drawn at twice the size, is the source on screens denser than
// the picture; a null or mis-sized one leaves `picture` the source at every ratio.
QImage WindowPicture(const QImage& picture, const QImage& detailed, const QRegion& shape,
                     qreal ratio);

// A picture of the program's resources that the build stored as pixels (RawPicture.h), such as
// ":/background.raw", read in place; a null image where there is none.
QImage ResourcePicture(const QString& path);

// The picture control: its pixmap is the layout's picture, key colour and all (the window's
// shape is cut from it), but it paints WindowPicture for the screen it is on and the shape
// its window has been given; a window without a shape shows the whole picture.
class TPictureLabel : public QLabel {
public:
    explicit TPictureLabel(QWidget* parent = nullptr);

    // The layout's picture, and the file of the same drawn at twice the size. That file is
    // read the first time the control paints on a screen denser than the picture: at four
    // times the pixels it would cost the start more than the rest of the window's pictures,
    // and most screens never ask for it.
    void SetPictures(const QImage& picture, const QString& detailedFile);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The detailed picture, read from its file on the first call.
    const QImage& Detailed();

    QImage FPicture;
    QString FDetailedFile;
    QImage FDetailed;
    // What was last painted and for which shape, kept while the shape and the screen's
    // density stay the same.
    QImage FPainted;
    QRegion FPaintedShape;
};
