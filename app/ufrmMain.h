#pragma once

#include <QPoint>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

class QComboBox;
class QImage;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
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
    // The kind list's tooltip tells how many different phrases the selected kind makes,
    // counted when it is first asked for after each selection.
    void cmbOpisanieChange();

    // Closes the window and ends the program, also when it comes before the
    // window was ever shown.
    void Close();

    // The base for this run, named on the command line (its bytes): read in place of the one
    // the search finds. Set before the form is shown.
    void UseBase(std::string file);

    // The phrase list's context menu: "Копировать", for the selected phrases.
    std::unique_ptr<QMenu> CreatePhraseListMenu();
    // The phrase field's context menu: the toolkit's own, but its "Копировать" takes the
    // whole phrase when none of it is selected.
    std::unique_ptr<QMenu> CreatePhraseFieldMenu();
    // Puts the selected phrases on the clipboard, one a line; nothing when none is selected.
    void CopySelectedPhrases();
    // Puts the phrase field's selection on the clipboard, or its whole phrase when nothing of
    // it is selected.
    void CopyPhraseField();

    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayout();
    // What the box says when the base is missing: it names the base the run looks for.
    QString NoBaseText() const;
    // The keys the form handles for its controls and their context menus; true when the
    // event is taken.
    bool ControlEvent(QObject* watched, QEvent* event);
    // Shows the phrase field's whole text as a tooltip when the field is too narrow for it.
    void ShowWholePhrase(QPoint globalPos);
    // Sets the kind list's tooltip for the selected kind from a fresh store over the base.
    void ShowKindPhrases();

    // The base named on the command line; empty when the search finds it.
    std::string FGivenBase;
    bool FShown = false;
    // The kind list's tooltip holds the selected kind's count.
    bool FKindPhrasesCounted = false;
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
