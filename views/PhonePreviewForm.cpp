/*
 * Shows a chapter as a phone would and lets the author play on from it. The form keeps the screen
 * being shown in current_ and gets the next one from a PhoneReader; Refresh hands current_ and
 * alert_ to the drawing widget, which keeps its own copy, wraps the text and paints it. Clicks and
 * keys come back from the widget through the Pressed and Moved callbacks. history_ holds the
 * screens that Back returns to, and run_ the chapters of a run that NextStep walks through.
 */
#include "views/PhonePreviewForm.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "model/ChapterIds.h"
#include "preview/ScreenLayout.h"
#include "ui/FormStyle.h"

namespace xq::ui {

namespace {

QString Q(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size()));
}

// Phone fonts are small bitmap fonts: pixel sizes close to theirs.
constexpr int kFontPixels[] = {11, 13, 16};
constexpr int kPad = 2;
constexpr int kRadio = 9;  // a radio button's diameter

}  // namespace

// The phone's screen: title bar, the form (picture, text, choices) from its
// top down to where the screen ends, and the soft-key bar.  Laid out once
// per screen or setting, so that a keystroke in the editor costs one
// wrapping of the text.
class TPhoneScreenView : public QWidget {
public:
    explicit TPhoneScreenView(QWidget* parent) : QWidget(parent) {
        setFocusPolicy(Qt::StrongFocus);
        // The view needs a size and a layout from the start, because SetUpPhone measures the
        // window around the phone before it sets the phone's real size.
        SetPhone(240, 320, 1, 1);
    }

    std::function<void(int)> Pressed;  // -1 for the left soft key, else a choice
    std::function<void(int)> Moved;    // the arrows: -1 up, +1 down

    // The phone's screen, without the bezel around it.
    QSize PhonePixels() const { return {width_ * zoom_, height_ * zoom_}; }

    void SetPhone(int width, int height, int zoom, int fontSize) {
        width_ = width;
        height_ = height;
        zoom_ = zoom;
        font_ = QFont(QStringLiteral("DejaVu Sans"));
        font_.setPixelSize(kFontPixels[std::clamp(fontSize, 0, 2)]);
        bold_ = font_;
        bold_.setBold(true);
        // Only the phone itself is zoomed, not the bezel: 240 by 320 at zoom 2 makes a widget of
        // 480 + 32 = 512 by 640 + 32 + 24 = 696.
        setFixedSize(width_ * zoom_ + 2 * kBezel, height_ * zoom_ + 2 * kBezel + kChin);
        Relayout();
    }

    void SetScreen(const PhoneScreen& screen, const QString& alert) {
        screen_ = screen;
        alert_ = alert;
        // Refresh brings a screen here for each edit or step, so the image is loaded only when its
        // path differs from the last one.
        if (screen_.Picture != picturePath_) {
            picturePath_ = screen_.Picture;
            picture_ = picturePath_.empty() ? QImage() : QImage(Q(picturePath_));
        }
        // A screen set here starts at its top; the arrow keys go through Select instead, which
        // keeps the scroll.
        scroll_ = 0;
        Relayout();
    }

    // The qualified name is needed, since the plain one would find this method and not the
    // function.
    int ScreensLong() const { return xq::ScreensLong(contentHeight_, FormHeight()); }

    // The selected choice, scrolled into view as the phone's form does.
    void Select(int choice) {
        screen_.Selected = choice;
        if (choice >= 0 && choice < static_cast<int>(choiceTops_.size())) {
            const int top = choiceTops_[static_cast<size_t>(choice)];
            const int bottom =
                top +
                static_cast<int>(choiceLines_[static_cast<size_t>(choice)].size()) * LineHeight();
            // The top is brought in first, then the bottom, so a choice taller than the form ends
            // with its last line in view. With a form 200 high and scroll_ at 0, a choice from 230
            // to 260 sets scroll_ to 60.
            if (top < scroll_) scroll_ = top;
            if (bottom > scroll_ + FormHeight()) scroll_ = bottom - FormHeight();
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(40, 40, 44));
        // From here on everything is drawn in phone pixels; the scale turns each into zoom_ widget
        // pixels.
        p.translate(kBezel, kBezel);
        p.scale(zoom_, zoom_);
        p.setClipRect(0, 0, width_, height_);
        p.fillRect(0, 0, width_, height_, Qt::white);
        const QFontMetrics fm(font_);
        const int bar = BarHeight();
        // The form, scrolled, between the bars.
        p.save();
        // The clip keeps scrolled content off both bars, and the translation lets the drawing
        // below use the offsets of Relayout, which count from the top of the unscrolled content.
        p.setClipRect(0, bar, width_, FormHeight());
        p.translate(0, bar - scroll_);
        if (!picture_.isNull()) {
            const PicturePlacement at =
                PlacePicture(width_, FormHeight(), 0, picture_.width(), picture_.height());
            p.drawImage(QRect(at.Target.X, at.Target.Y, at.Target.Width, at.Target.Height),
                        picture_,
                        QRect(at.Source.X, at.Source.Y, at.Source.Width, at.Source.Height));
        }
        p.setFont(font_);
        p.setPen(Qt::black);
        // drawText takes the baseline, so the ascent is added to the top of each line.
        for (size_t i = 0; i < lines_.size(); ++i)
            p.drawText(kPad, textTop_ + static_cast<int>(i) * fm.height() + fm.ascent(),
                       Q(lines_[i]));
        for (size_t i = 0; i < choiceTops_.size(); ++i) {
            const int top = choiceTops_[i];
            p.setPen(Qt::black);
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(kPad, top + (fm.height() - kRadio) / 2, kRadio, kRadio);
            if (static_cast<int>(i) == screen_.Selected) {
                // The dot lies 3 pixels inside the ring on each side, which leaves it 9 - 6 = 3
                // wide.
                p.setBrush(Qt::black);
                p.drawEllipse(kPad + 3, top + (fm.height() - kRadio) / 2 + 3, kRadio - 6,
                              kRadio - 6);
            }
            int line = 0;
            for (const std::string& text : choiceLines_[i])
                p.drawText(kPad + kRadio + 4, top + line++ * fm.height() + fm.ascent(), Q(text));
        }
        // The bars and the alert stay in place, so the form's clip and scroll must be undone
        // first.
        p.restore();
        // Title bar and soft keys.
        p.fillRect(0, 0, width_, bar, QColor(30, 60, 120));
        p.setPen(Qt::white);
        p.setFont(bold_);
        p.drawText(
            QRect(kPad, 0, width_ - 2 * kPad, bar), Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetrics(bold_).elidedText(Q(screen_.Title), Qt::ElideRight, width_ - 2 * kPad));
        const int keysTop = height_ - bar;
        p.fillRect(0, keysTop, width_, bar, QColor(220, 220, 224));
        p.setPen(Qt::black);
        p.setFont(font_);
        const QRect keys(kPad, keysTop, width_ - 2 * kPad, bar);
        p.drawText(keys, Qt::AlignVCenter | Qt::AlignLeft, LeftKey());
        p.drawText(keys, Qt::AlignVCenter | Qt::AlignRight, RightKey());
        // Drawn last, to lie over the form. On 240 by 320 the box is 224 by 106, with its corner
        // at 8, 106.
        if (!alert_.isEmpty()) {
            const QRect box(8, height_ / 3, width_ - 16, height_ / 3);
            p.fillRect(box, QColor(255, 250, 220));
            p.drawRect(box);
            p.setFont(font_);
            p.drawText(box.adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap, alert_);
        }
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (!Pressed) return;
        // Undoes the bezel and the zoom of paintEvent: at zoom 2 a click at 116, 216 becomes 50,
        // 100 on the phone.
        const QPointF at = (event->position() - QPointF(kBezel, kBezel)) / zoom_;
        const int bar = BarHeight();
        // Only the left half of the lower bar acts. A click on the right half goes on to the
        // choices, where the test against the bars turns it away.
        if (at.y() >= height_ - bar && at.y() < height_ && at.x() < width_ / 2) {
            Pressed(-1);
            return;
        }
        // Takes the point to the content's own offsets, the reverse of the translation in
        // paintEvent, to compare it with choiceTops_.
        const int y = static_cast<int>(at.y()) - bar + scroll_;
        for (size_t i = 0; i < choiceTops_.size(); ++i) {
            const int bottom =
                choiceTops_[i] + static_cast<int>(choiceLines_[i].size()) * LineHeight();
            // A choice can be scrolled partly under a bar, so the click itself must also lie
            // between the bars.
            if (y >= choiceTops_[i] && y < bottom && at.y() >= bar && at.y() < height_ - bar) {
                Pressed(static_cast<int>(i));
                return;
            }
        }
    }

    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
            case Qt::Key_Up:
                if (Moved) Moved(-1);
                break;
            case Qt::Key_Down:
                if (Moved) Moved(+1);
                break;
            case Qt::Key_Return:
            case Qt::Key_Enter:  // the left soft key, where the reader's command is
                if (Pressed) Pressed(-1);
                break;
            // Other keys go to the base class, which leaves them unaccepted for the parent to see.
            default:
                QWidget::keyPressEvent(event);
        }
    }

    void wheelEvent(QWheelEvent* event) override {
        // Zero when the content is no taller than the form, which then does not scroll.
        const int most = std::max(0, contentHeight_ - FormHeight());
        // A wheel notch reports 120 and moves two lines; turning away from the user is positive
        // and lowers scroll_.
        scroll_ = std::clamp(scroll_ - event->angleDelta().y() / 120 * LineHeight() * 2, 0, most);
        update();
    }

private:
    static constexpr int kBezel = 16;
    static constexpr int kChin = 24;

    int LineHeight() const { return QFontMetrics(font_).height(); }
    int BarHeight() const { return LineHeight() + 2 * kPad; }
    int FormHeight() const { return height_ - 2 * BarHeight(); }

    QString LeftKey() const { return Q(PlaceCommands(screen_.Commands).Left); }
    QString RightKey() const {
        QStringList right;
        for (const std::string& c : PlaceCommands(screen_.Commands).Right) right << Q(c);
        return right.join(QStringLiteral(" | "));
    }

    // Wraps the text and the choices and stacks them under the picture, noting where each begins.
    // Painting, clicks, Select and the wheel all read these results, so a change of font, size,
    // picture or screen has to end here before they run.
    void Relayout() {
        const QFontMetrics fm(font_);
        const TextWidth measure = [&fm](std::string_view s) {
            return fm.horizontalAdvance(QString::fromUtf8(s.data(), static_cast<int>(s.size())));
        };
        int y = 0;
        // The picture takes at most one form's height, and the text starts right below it.
        if (!picture_.isNull()) y += std::min(picture_.height(), FormHeight());
        textTop_ = y;
        lines_ = WrapText(screen_.Text, width_ - 2 * kPad, measure);
        y += static_cast<int>(lines_.size()) * fm.height();
        choiceTops_.clear();
        choiceLines_.clear();
        for (const std::string& choice : screen_.Choices) {
            choiceTops_.push_back(y);
            // The width left beside the radio button and its gap: on a phone 240 wide, 240 - 4 - 9
            // - 4 = 223.
            choiceLines_.push_back(WrapText(choice, width_ - 2 * kPad - kRadio - 4, measure));
            // An empty choice still gets one line, so that its button has a row to be drawn in and
            // clicked on.
            if (choiceLines_.back().empty()) choiceLines_.back().emplace_back();
            y += static_cast<int>(choiceLines_.back().size()) * fm.height();
        }
        contentHeight_ = y;
        update();
    }

    int width_ = 240, height_ = 320, zoom_ = 1;
    QFont font_, bold_;
    PhoneScreen screen_;
    QString alert_;
    // The path picture_ was loaded from, compared in SetScreen.
    std::string picturePath_;
    QImage picture_;
    std::vector<std::string> lines_;
    // Tops in content pixels, before scrolling; one entry per choice, in step with choiceLines_.
    std::vector<int> choiceTops_;
    std::vector<std::vector<std::string>> choiceLines_;
    int textTop_ = 0;
    int contentHeight_ = 0;
    int scroll_ = 0;
};

TPhonePreviewForm::TPhonePreviewForm(const TBook& book, QWidget* parent)
    : QWidget(parent, Qt::Window), book_(book) {
    setWindowTitle(QStringLiteral("Phone preview"));
    PhoneBox = new QComboBox(this);
    for (const PhoneModel& m : kPhoneModels)
        PhoneBox->addItem(QStringLiteral("%1×%2").arg(m.Width).arg(m.Height));
    ZoomBox = new QComboBox(this);
    ZoomBox->addItems({QStringLiteral("1×"), QStringLiteral("2×"), QStringLiteral("3×")});
    FontBox = new QComboBox(this);
    FontBox->addItems({QStringLiteral("Small"), QStringLiteral("Medium"), QStringLiteral("Large")});
    FontBox->setCurrentIndex(1);
    BackButton = new QPushButton(QStringLiteral("Back"), this);
    PlayButton = new QPushButton(QStringLiteral("Play from here"), this);
    NextStepButton = new QPushButton(QStringLiteral("Next step"), this);
    NextStepButton->hide();
    LengthLabel = new QLabel(this);
    ChapterLabel = new QLabel(this);
    // A long id is cut rather than widen the window.
    ChapterLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    View = new TPhoneScreenView(this);
    View->Pressed = [this](int choice) { Press(choice); };
    View->Moved = [this](int by) { MoveSelection(by); };

    auto* bar = new QHBoxLayout;
    bar->addWidget(PhoneBox);
    bar->addWidget(ZoomBox);
    bar->addWidget(FontBox);
    bar->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BackButton);
    buttons->addWidget(PlayButton);
    buttons->addWidget(NextStepButton);
    buttons->addStretch();
    buttons->addWidget(LengthLabel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(ChapterLabel);
    layout->addWidget(View, 0, Qt::AlignHCenter);
    layout->addLayout(buttons);
    // Ties the window to its size hint, so that it grows and shrinks with the phone.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Connected only now: filling the boxes above changes their index, and SetUpPhone would run
    // before View and the layout exist.
    connect(PhoneBox, &QComboBox::currentIndexChanged, this, [this] { SetUpPhone(); });
    connect(ZoomBox, &QComboBox::currentIndexChanged, this, [this] { SetUpPhone(); });
    connect(FontBox, &QComboBox::currentIndexChanged, this, [this] { SetUpPhone(); });
    connect(BackButton, &QPushButton::clicked, this, [this] { Back(); });
    connect(PlayButton, &QPushButton::clicked, this, [this] { PlayFromHere(); });
    connect(NextStepButton, &QPushButton::clicked, this, [this] { NextStep(); });
    SetUpPhone();
}

TPhonePreviewForm::~TPhonePreviewForm() = default;

// Picks the zoom, sizes the phone and then settles the window around it. The order matters: the
// space around the phone is the size hint less the phone's present pixels, so it must be measured
// before View is resized. A hint of 560 by 800 with a phone of 480 by 640 leaves 80 by 160 around
// it.
void TPhonePreviewForm::SetUpPhone() {
    const PhoneModel& m = kPhoneModels[std::max(0, PhoneBox->currentIndex())];
    // What the window needs besides the phone's pixels, measured as it is now.
    layout()->invalidate();
    const QSize around = sizeHint() - View->PhonePixels();
    const QSize room = ClientRoom(this);
    const int wanted = ZoomBox->currentIndex() + 1;
    const int zoom =
        FittingZoom(wanted, m, {around.width(), around.height()}, {room.width(), room.height()});
    if (zoom != wanted) {
        // Without the blocker the box would call SetUpPhone again from inside this call.
        const QSignalBlocker quiet(ZoomBox);
        ZoomBox->setCurrentIndex(zoom - 1);
    }
    // Asked again from the largest zoom in the box, not the chosen one, so that zooms above the
    // present choice stay on offer where they fit.
    OfferFittingZooms(FittingZoom(ZoomBox->count(), m, {around.width(), around.height()},
                                  {room.width(), room.height()}));
    View->SetPhone(m.Width, m.Height, zoom, FontBox->currentIndex());
    Refresh();
    // The new size is worked out at once, so that the window has it before KeepOnScreen is called.
    layout()->invalidate();
    layout()->activate();
    if (isVisible()) KeepOnScreen(this);
}

void TPhonePreviewForm::OfferFittingZooms(int largest) {
    // The cast holds while the box keeps the standard model a QComboBox starts with; another model
    // would make items null.
    auto* items = qobject_cast<QStandardItemModel*>(ZoomBox->model());
    for (int i = 0; i < ZoomBox->count(); ++i) {
        QStandardItem* item = items->item(i);
        // Entry i stands for zoom i + 1: with largest at 2, entries 0 and 1 stay enabled and entry
        // 2 is greyed.
        const bool fits = i + 1 <= largest;
        item->setEnabled(fits);
        item->setToolTip(
            fits ? QString()
                 : QStringLiteral("The phone at %1 does not fit this screen").arg(item->text()));
    }
    ZoomBox->setToolTip(largest < ZoomBox->count()
                            ? QStringLiteral("Larger zooms do not fit this screen")
                            : QString());
}

// A number outside 1 to TagCount, such as the 0 PlayFromHere passes when nothing is chosen, leaves
// the first screen that Restart has shown.
void TPhonePreviewForm::PlayFrom(int chapter) {
    Restart();
    if (chapter > 0 && chapter <= book_.TagCount) {
        current_ = reader_->Show(chapter);
        Refresh();
    }
}

void TPhonePreviewForm::ShowEdited(int chapter, const TMyTag& fields) {
    if (!reader_) reader_ = std::make_unique<PhoneReader>(book_);
    const bool same = current_.Chapter == chapter;
    // The screens behind Back led to the chapter shown before, not to this one.
    if (!same) history_.clear();
    const int selected = same ? current_.Selected : 0;
    current_ = reader_->Show(chapter, fields);
    current_.Select(selected);  // typing in the editor keeps the selection
    alert_.clear();
    Refresh();
}

// Makes a new reader for the changed book and shows the same chapter number again with its
// selection. If the book shrank, say from 5 chapters to 3 while chapter 5 was shown, play starts
// over. The end screen is let past the range test, as it is asked for by 0.
void TPhonePreviewForm::BookChanged() {
    reader_ = std::make_unique<PhoneReader>(book_);
    const bool end = current_.Type == PhoneScreen::Kind::End;
    if (!end && (current_.Chapter < 1 || current_.Chapter > book_.TagCount)) {
        Restart();
        return;
    }
    const int selected = current_.Selected;
    current_ = reader_->Show(end ? 0 : current_.Chapter);  // 0: the end screen
    current_.Select(selected);
    alert_.clear();
    Refresh();
}

// PlayFrom and PlayRun come through here before they show their own chapter, so nothing of the
// earlier play is left in history_, run_ or alert_.
void TPhonePreviewForm::Restart() {
    reader_ = std::make_unique<PhoneReader>(book_);
    history_.clear();
    run_.clear();
    current_ = reader_->Show(reader_->First());
    alert_.clear();
    Refresh();
}

void TPhonePreviewForm::PlayRun(std::vector<int> chapters) {
    Restart();
    if (chapters.empty() || chapters.front() < 1 || chapters.front() > book_.TagCount) return;
    // Set after Restart, which empties run_. Only the first number was checked against the book;
    // NextStep looks for the others among the choices' targets.
    run_ = std::move(chapters);
    runStep_ = 0;
    current_ = reader_->Show(run_.front());
    Refresh();
}

void TPhonePreviewForm::NextStep() {
    if (!reader_ || run_.empty()) return;
    // The reader's own step, by the choice a reader of this run took; after
    // the last chapter the one that ends the book.
    const bool last = runStep_ + 1 >= run_.size();
    const int to = last ? 0 : run_[runStep_ + 1];
    int choice = -1;
    // The first choice that leads to the run's next chapter wins: in a run of 4, 7 at step 0, that
    // is the first whose target is found as 7. After the last chapter a result of 0 is not enough,
    // and the target must be an end marker too. With no match choice stays -1, the same value the
    // left soft key gives.
    for (size_t k = 0; k < current_.Targets.size() && choice < 0; ++k) {
        const std::string id = StoredId(current_.Targets[k]);
        const int found = reader_->Find(id);
        if (last ? found == 0 && IsEndMarker(id) : found == to) choice = int(k);
    }
    if (choice >= 0) current_.Select(choice);  // Back shows the choice taken
    // Step still reads current_, so the screen moves into history_ only afterwards.
    PhoneScreen next = reader_->Step(current_, choice);
    history_.push_back(std::move(current_));
    current_ = std::move(next);
    alert_.clear();
    if (last)
        run_.clear();
    else
        ++runStep_;
    Refresh();
}

void TPhonePreviewForm::PlayFromHere() {
    const int chosen = chosen_ ? chosen_() : 0;
    PlayFrom(chosen);
}

void TPhonePreviewForm::Back() {
    if (history_.empty()) return;
    // The screen returns as it was left, with its selection, and is not built anew by the reader.
    current_ = std::move(history_.back());
    history_.pop_back();
    alert_.clear();
    run_.clear();  // the author leaves the run and plays on alone
    Refresh();
}

void TPhonePreviewForm::Press(int choice) {
    if (!reader_) return;
    if (!alert_.isEmpty()) {  // a press takes the alert away, as its timeout would
        alert_.clear();
        Refresh();
        return;
    }
    if (choice >= 0) current_.Select(choice);  // Back shows the choice taken
    PhoneScreen next = reader_->Step(current_, choice);
    // An alert is no screen of its own: current_ stays, nothing enters history_, and the next
    // press only takes the alert away.
    if (next.Type == PhoneScreen::Kind::Alert) {
        alert_ = QString::fromStdString(next.Alert);
        Refresh();
        return;
    }
    history_.push_back(std::move(current_));
    current_ = std::move(next);
    run_.clear();
    Refresh();
}

void TPhonePreviewForm::MoveSelection(int by) {
    if (!alert_.isEmpty()) return;  // the alert holds the phone until a press
    current_.Select(current_.Selected + by);
    // The view gets the selection current_ now holds, not the bare sum. Refresh is passed over
    // because SetScreen would scroll back to the top.
    View->Select(current_.Selected);
}

int TPhonePreviewForm::ScreensLong() const { return View->ScreensLong(); }

QString TPhonePreviewForm::AlertText() const { return alert_; }

QWidget* TPhonePreviewForm::PhoneWidget() const { return View; }

void TPhonePreviewForm::Refresh() {
    // Must come first, since ScreensLong counts from the layout made here.
    View->SetScreen(current_, alert_);
    const int screens = View->ScreensLong();
    LengthLabel->setText(screens == 1 ? QStringLiteral("1 screen long")
                                      : QStringLiteral("%1 screens long").arg(screens));
    const QString shown = current_.Type == PhoneScreen::Kind::End
                              ? QStringLiteral("End of the book")
                              : QStringLiteral("Chapter: ") + Q(current_.Id);
    ChapterLabel->setText(shown);
    ChapterLabel->setToolTip(shown);
    BackButton->setEnabled(!history_.empty());
    NextStepButton->setVisible(!run_.empty());
    // runStep_ counts from 0: at the second of 5 chapters the button reads 2 of 5.
    NextStepButton->setText(
        QStringLiteral("Next step (%1 of %2)").arg(runStep_ + 1).arg(run_.size()));
}

}  // namespace xq::ui
