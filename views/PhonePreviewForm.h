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
// screen of its real size, and played as on the phone: by clicks, or by
// the arrows and Enter on the left soft key.  It reads the chapter table
// as it is, or the editor's fields before they are applied.  Its zoom is
// the one chosen, or the largest below it at which the window fits its
// screen, so that the soft keys stay in reach.
class TPhonePreviewForm : public QWidget {
    Q_OBJECT
public:
    explicit TPhonePreviewForm(const TBook& book, QWidget* parent = nullptr);
    ~TPhonePreviewForm() override;

    // Where "Play from here" starts: the chapter chosen in the other windows.
    void SetChosenChapter(std::function<int()> chosen) { chosen_ = std::move(chosen); }

    // Starts afresh at the chapter (the book's first when 0).
    void PlayFrom(int chapter);
    // Shows a chapter with the fields the editor holds, not yet applied.
    void ShowEdited(int chapter, const TMyTag& fields);
    // The table changed by an edit: the screen shown is read again.
    void BookChanged();
    // Another book was loaded: its first chapter, with no way back.
    void Restart();

    // Plays a run the playtest kept: its first chapter now, and each press
    // of Next step the choice that leads to its next chapter, until the end.
    void PlayRun(std::vector<int> chapters);
    void NextStep();

    void PlayFromHere();
    void Back();
    // The left soft key (choice < 0) or a click on a choice of the screen shown.
    void Press(int choice);
    // The phone's arrows on a question: the selection moves up or down the list.
    void MoveSelection(int by);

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
    QPushButton* NextStepButton;  // shown while a run plays
    QLabel* LengthLabel;
    QLabel* ChapterLabel;  // the chapter shown, by its id
    TPhoneScreenView* View;

private:
    void SetUpPhone();
    // The zooms above the largest that fits the screen are offered no more,
    // and say why.
    void OfferFittingZooms(int largest);
    void Refresh();

    const TBook& book_;
    std::unique_ptr<PhoneReader> reader_;
    PhoneScreen current_;
    std::vector<PhoneScreen> history_;
    std::function<int()> chosen_;
    QString alert_;  // over the screen until the next press
    std::vector<int> run_;  // the run being played, if any
    size_t runStep_ = 0;    // the place in it of the chapter shown
};

}  // namespace xq::ui
