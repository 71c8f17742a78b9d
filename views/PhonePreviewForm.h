#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "model/Book.h"
#include "preview/PhoneScreen.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace xq::ui {

class TPhoneScreenView;

// The phone preview: a chapter as the phone reader shows it, on a phone
// screen of its real size, and played by clicking as on the phone.  It
// reads the chapter table as it is, or the editor's fields before they are
// applied.
class TPhonePreviewForm : public QWidget {
    Q_OBJECT
public:
    explicit TPhonePreviewForm(const TBook& book, QWidget* parent = nullptr);
    ~TPhonePreviewForm() override;

    // Where "Play from here" starts: the chapter chosen in the other windows.
    void SetChosenChapter(std::function<int()> chosen) { chosen_ = std::move(chosen); }

    // Starts afresh at the chapter (the book's first when 0) and shows the window.
    void ShowPreview(int chapter);
    // Shows a chapter with the fields the editor holds, not yet applied.
    void ShowEdited(int chapter, const TMyTag& fields);
    // The table changed by an edit: the screen shown is read again.
    void BookChanged();
    // Another book was loaded: its first chapter, with no way back.
    void Restart();

    void PlayFromHere();
    void Back();
    // "Далее" (choice < 0) or a choice of the screen shown.
    void Press(int choice);

    const PhoneScreen& Screen() const { return current_; }
    int ScreensLong() const;
    QString AlertText() const;
    // The phone drawn, for clicks and pictures of it.
    QWidget* PhoneWidget() const;

    QComboBox* PhoneBox;  // screen sizes
    QComboBox* ZoomBox;
    QComboBox* FontBox;
    QPushButton* BackButton;
    QPushButton* PlayButton;
    QLabel* LengthLabel;
    TPhoneScreenView* View;

private:
    void Show(PhoneScreen screen);
    void Refresh();

    const TBook& book_;
    std::unique_ptr<PhoneReader> reader_;
    PhoneScreen current_;
    std::vector<PhoneScreen> history_;
    std::function<int()> chosen_;
    QString alert_;  // over the screen until the next press
};

}  // namespace xq::ui
