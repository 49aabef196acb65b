#pragma once

#include "uRandom.h"

#include <QApplication>
#include <QPoint>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QComboBox;
class QImage;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TUrlLabel;

// A colour as the layout stores it: 0x00BBGGRR, red in the lowest byte.
using TColor = std::uint32_t;

// Cyan, the colour the background picture uses for the holes in the window.
inline constexpr TColor clKeyColor = 0x00FFFF00;

class TfrmMain : public QWidget {
public:
    explicit TfrmMain(QWidget* parent = nullptr);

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

    // Closes the window and ends the program, also when it comes before the
    // window was ever shown.
    void Close();

    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayout();

    bool FShown = false;
    bool FClosed = false;
    // Where a drag by pointer deltas started, for platforms that refuse a
    // system move; inactive while FDragging is false.
    bool FDragging = false;
    QPoint FDragPointer;
    QPoint FDragWindow;
};

// The application object: title, the one main form, and the standard exception
// display for whatever escapes a handler.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // Creates the form and runs the loop; returns 0 on every path.
    int Run();

    bool notify(QObject* receiver, QEvent* event) override;

private:
    std::unique_ptr<TfrmMain> FMainForm;
};

// Module-level state shared by the handlers.
extern TfrmMain* frmMain;
extern std::string AppPath;
extern std::string BaseFile;
extern std::int32_t KindCount;
extern TRandomSource RandomSource;

// How modal boxes reach the user; tests replace it to answer boxes themselves,
// and an empty one brings back the real box.
using TMessageBoxProc = std::function<void(const QString& text, const QString& caption)>;
void SetMessageBoxProc(TMessageBoxProc proc);

// The error box: caption "Ошибка", error icon, one OK button.
void ErrorBox(const QString& text);

// The standard exception display: the message, a full stop appended when its
// last byte sorts after '.', the application title as caption.
void ShowException(const std::string& message);
std::string ExceptionText(const std::string& message);

// The executable's full path; tests may put another one in its place.
std::string ExeName();
void SetExeName(std::string name);

// The directory part of a path, up to and including its last '/'.
std::string ExtractFilePath(const std::string& path);

// The picture's rectangle less every pixel of the key colour, subtracted one
// horizontal run at a time.
QRegion CreateRegionFromBitmap(const QImage& bitmap, TColor keyColor);

// Sizes the form to the picture and cuts the key-coloured pixels out of the
// window. Never throws: a window that cannot be shaped stays rectangular.
void ShapeForm(QLabel* image, TColor keyColor, QWidget* form);
