#pragma once

#include <QPoint>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <string>

class QComboBox;
class QImage;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TCoolIni;
class TUrlLabel;

// A colour as the layout stores it: 0x00BBGGRR, red in the lowest byte.
using TColor = std::uint32_t;

// The colour the background picture uses for the holes in the window.
extern const TColor clKeyColor;

class TfrmMain : public QWidget {
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    // Clears frmMain when it names this form.
    ~TfrmMain() override;

    // Controls, created and owned by the form.
    QComboBox* cmbOpisanie;
    QLineEdit* editCurRugan;
    QListWidget* lstRugani;
    QLabel* lbl6;
    QLabel* lbl7;
    QLabel* lbl8;
    QLabel* imgMain;
    QPushButton* btnExit;
    QLabel* lbl1;
    QLabel* lbl4;
    QPushButton* btnNew;
    TUrlLabel* UrlWeb;
    TUrlLabel* UrlMail1;
    TUrlLabel* UrlMail2;
    QLabel* lbl2;
    QLabel* lbl3;
    QLabel* lbl5;
    QPushButton* btnSave;

    void FormShow();
    void imgMainMouseDown(QWidget* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                          QPoint pos);
    void btnExitClick();
    void btnNewClick();
    void btnSaveClick();
    // The kind list's tooltip tells how many different phrases the selected kind makes.
    void cmbOpisanieChange();

    // Closes the window and ends the program, also when it comes before the
    // window was ever shown.
    void Close();

    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayout();
    // Shows the phrase field's whole text as a tooltip when the field is too narrow for it.
    void ShowWholePhrase(QPoint globalPos);
    // Sets the kind list's tooltip for the selected kind from a store over the base.
    void ShowKindPhrases(TCoolIni& base);

    bool FShown = false;
    bool FClosed = false;
    // Where a drag by pointer deltas started, for platforms that refuse a
    // system move; inactive while FDragging is false.
    bool FDragging = false;
    QPoint FDragPointer;
    QPoint FDragWindow;
};

// Module-level state shared by the handlers.
extern TfrmMain* frmMain;
extern std::string AppPath;
extern std::string BaseFile;
extern std::int32_t KindCount;

// Where "Сохранить" writes: beside the executable (AppPath) when the base was found there,
// as a portable copy keeps everything together; otherwise "Narabotannoe.txt" in the user's
// documents folder (the home folder where the desktop names none). Bytes, like AppPath.
std::string PhraseFilePath();

// The picture's rectangle less every pixel of the key colour, subtracted one
// horizontal run at a time.
QRegion CreateRegionFromBitmap(const QImage& bitmap, TColor keyColor);

// Sizes the form to the picture and cuts the key-coloured pixels out of the
// window. Never throws: a window that cannot be shaped stays rectangular.
void ShapeForm(QLabel* image, TColor keyColor, QWidget* form);
