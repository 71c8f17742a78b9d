#include "dialogs/ChapterEditorForm.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStringListModel>
#include <unordered_set>

#include "check/LinkTargets.h"
#include "check/Spelling.h"
#include "check/Statistics.h"
#include "dialogs/ChapterHighlighter.h"
#include "dialogs/ChapterTextEdit.h"
#include "edit/ChapterApply.h"
#include "edit/ChapterOps.h"
#include "model/ChapterIds.h"
#include "packager/PackagePaths.h"
#include "packager/PackagingRun.h"
#include "platform/Encoding.h"
#include "project/Editing.h"
#include "publish/SectionNumbers.h"
#include "ui/FormStyle.h"
#include "ui/Handlers.h"
#include "ui/PopupClicks.h"
#include "ui/Text.h"

using namespace xq;
using namespace xq::ui;

namespace {

constexpr int kMemoTop = 56;
constexpr int kStatusHeight = 20;
// The top row ends with Cancel at 680 + 89; below it the text keeps a few
// lines however small the window is made.
constexpr int kMinimumWidth = 773;
constexpr int kMinimumHeight = kMemoTop + 120 + kStatusHeight;

const char* const kPictureFilter =
    "All "
    "(*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf,*.png,*.gif)|*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf;*.gif;"
    "*.png|"
    "JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|Icons "
    "(*.ico)|*.ico|"
    "Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf|Png file (*.png)|*.png|Gif file "
    "(*.gif)|*.gif|"
    "All files|*.*";

const char* const kNoNextChapter =
    "A text chapter needs a next chapter: type its id, or $$$END$$$ where the book ends.";

QString CreateNextQuestion(const std::string& next) {
    return QStringLiteral("There is no chapter %1. Create it?\n\nNo goes back to editing.")
        .arg(ToQString(next));
}

}  // namespace

TForm2::TForm2(TBook& book, EditSession& session, QWidget* parent)
    : QWidget(parent, Qt::Window),
      OpenPictureDialog1(TFileDialog::Kind::Open, QString::fromLatin1(kPictureFilter)),
      book_(book),
      session_(session) {
    setWindowTitle(QStringLiteral("Редактировать главу"));
    setFont(FormFont());
    setAttribute(Qt::WA_QuitOnClose, false);

    Text = new ChapterTextEdit(this);
    Memo1 = Text;
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setTabChangesFocus(true);
    Place(Memo1, 0, kMemoTop, 773, 518 - kStatusHeight);
    Status = new QLabel(this);
    Status->setContentsMargins(4, 0, 4, 0);
    Place(Status, 0, 574 - kStatusHeight, 773, kStatusHeight);
    connect(Text, &ChapterTextEdit::spellingFailed, this,
            [this](const QString& message, const QString& details) {
                ShowMessageBox(this, MessageKind::Error, message, details);
            });

    Button1 = new QPushButton(QStringLiteral("Отмена"), this);
    Place(Button1, 680, 0, 89, 25);
    Button2 = new QPushButton(QStringLiteral("Применить"), this);
    Place(Button2, 600, 0, 75, 25);

    Label1 = new QLabel(QStringLiteral("Глава: "), this);
    Label1->setFont(FormFont(16, true));
    PlaceLabel(Label1, 0, 8, 62, 20);
    Edit3 = new QLineEdit(this);
    Place(Edit3, 56, 8, 233, 21);

    Label2 = new QLabel(QStringLiteral("Картинка:"), this);
    PlaceLabel(Label2, 0, 40, 51, 13);
    Edit1 = new QLineEdit(this);
    Place(Edit1, 56, 32, 121, 21);
    Button3 = new QPushButton(QStringLiteral("..."), this);
    Place(Button3, 176, 32, 25, 21);

    Label3 = new QLabel(QStringLiteral("Следующая глава:"), this);
    PlaceLabel(Label3, 208, 40, 94, 13);
    Edit2 = new QLineEdit(this);
    Place(Edit2, 304, 32, 145, 21);
    // The book's ids as the next chapter is typed: any part, any case.
    nextIds_ = new QStringListModel(this);
    auto* completer = new QCompleter(nextIds_, this);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    Edit2->setCompleter(completer);
    PassClicksThrough(completer);

    Label4 = new QLabel(QStringLiteral("Вопрос это или текст:"), this);
    PlaceLabel(Label4, 456, 40, 112, 13);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems({ToQString(QuestionCaption()), ToQString(TextCaption())});
    ComboBox1->setMaxVisibleItems(2);
    Place(ComboBox1, 576, 32, 145, 21);

    // Tab order: Memo1, Cancel, Apply, picture, picker, next, type, id.
    QWidget* tabOrder[] = {Memo1, Button1, Button2, Edit1, Button3, Edit2, ComboBox1, Edit3};
    for (size_t i = 0; i + 1 < std::size(tabOrder); ++i) setTabOrder(tabOrder[i], tabOrder[i + 1]);

    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(773, 574);
    move(195, 157);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    // F2 saves in the main window; here it saves the chapter with the book.
    auto* save = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(save, &QShortcut::activated, this, [this] { SaveChapterAndBook(); });
    // Every keystroke, so that what follows the fields (the phone preview)
    // keeps up with the author before Apply.
    auto edited = [this] {
        ++fieldChanges_;
        if (TagIndex > 0) emit chapterEdited();
    };
    connect(Memo1, &QPlainTextEdit::textChanged, this, edited);
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { ShowCounts(); });
    ShowCounts();
    connect(Edit1, &QLineEdit::textChanged, this, edited);
    connect(Edit2, &QLineEdit::textChanged, this, edited);
    connect(Edit3, &QLineEdit::textChanged, this, edited);
    connect(ComboBox1, &QComboBox::editTextChanged, this, edited);
}

xq::TMyTag TForm2::EditedChapter() const {
    // As Apply would write them into the table.
    xq::TMyTag tag;
    tag.IsQuestion = IsQuestionCaption(ToCp1251(ComboBox1->currentText()));
    tag.Id = TypedId(ToCp1251(Edit3->text()));
    tag.Splash = TypedId(ToCp1251(Edit1->text()));
    tag.Next = StoredNext(TypedId(ToCp1251(Edit2->text())), tag.IsQuestion);
    tag.Text = StripCR(MemoText());
    return tag;
}

TForm2::~TForm2() = default;

void TForm2::ShowChapter(int k) {
    const TMyTag& tag = book_.Tags[k];
    TagIndex = k;
    OfferIds();
    UseSpelling();
    Memo1->clear();
    FillMemo(tag.Text);
    Edit1->setText(ToQString(tag.Splash));
    Edit2->setText(ToQString(tag.Next));
    Edit3->setText(ToQString(tag.Id));
    ComboBox1->setEditText(ToQString(TypeCaption(tag.IsQuestion)));
    shownFields_ = CurrentFields();
    emit chapterShown(k);
    show();
    raise();
    activateWindow();
}

void TForm2::OfferIds() {
    QStringList ids;
    ids.reserve(book_.TagCount + 1);
    for (int i = 1; i <= book_.TagCount; ++i) ids << ToQString(book_.Tags[i].Id);
    ids << QString::fromLatin1(EndMarker);
    nextIds_->setStringList(ids);

    // The text offers them as the book writes its targets.
    const char separator = BookTargetSeparator(book_);
    QStringList targets;
    targets.reserve(book_.TagCount + 1);
    std::unordered_set<std::string> storedIds;
    for (int i = 1; i <= book_.TagCount; ++i) {
        targets << ToQString(WrittenTarget(book_.Tags[i].Id, separator));
        storedIds.insert(book_.Tags[i].Id);
    }
    targets << QString::fromLatin1(EndMarker);
    Text->SetOfferedIds(targets);
    Text->Highlighter()->SetChapterIds(std::move(storedIds));
}

void TForm2::UseSpelling() {
    if (!spellingTried_) {
        spellingTried_ = true;
        try {
            spelling_ = std::make_unique<SpellChecker>();
        } catch (const std::exception&) {
            // Without dictionaries the text is simply not underlined.
            spelling_.reset();
        }
    }
    if (!spelling_) return;
    // Read again each time: another window may have added words to it.
    try {
        spelling_->UseBookWords(book_.ProjectFilePath.empty()
                                    ? std::string()
                                    : BookWordsPathFor(book_.ProjectFilePath));
    } catch (const std::exception&) {
        // An unreadable word list: the dictionaries alone, the list still
        // the book's, so adding a word to it tells why it can't be.
    }
    Text->Highlighter()->SetSpellChecker(spelling_.get());
}

void TForm2::ShowCounts() {
    // Counted as the book's figures count a chapter.
    QString text = Memo1->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    const std::string utf8 = text.toStdString();
    Status->setText(QStringLiteral("Words: %1, characters: %2")
                        .arg(CountWords(utf8))
                        .arg(CountCharacters(utf8)));
}

void TForm2::FillMemo(const std::string& text) {
    std::vector<std::string> lines = CurrentMemoLines();
    for (const std::string& line : FillMemoLines(text)) {
        // The widget starts a new line at every CR; Apply drops CRs anyway,
        // so the memo shows the line without them.
        lines.push_back(StripCR(line));
    }
    Memo1->setPlainText(ToQString(MemoPlainText(lines)));
}

std::vector<std::string> TForm2::CurrentMemoLines() const {
    // toPlainText would turn no-break spaces into blanks; the raw text keeps
    // them and separates lines with paragraph or line separators.
    QString text = Memo1->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return MemoLines(ToCp1251(text));
}

std::string TForm2::MemoText() const { return MemoWholeText(CurrentMemoLines()); }

ChapterFields TForm2::CurrentFields() const {
    return {ToCp1251(Edit3->text()), ToCp1251(Edit1->text()), ToCp1251(Edit2->text()),
            ToCp1251(ComboBox1->currentText()), MemoText()};
}

bool TForm2::HasUnappliedChanges() const {
    if (TagIndex <= 0 || !isVisible()) return false;
    const ChapterFields now = CurrentFields();
    return now.Id != shownFields_.Id || now.Splash != shownFields_.Splash ||
           now.Next != shownFields_.Next || now.TypeText != shownFields_.TypeText ||
           now.MemoText != shownFields_.MemoText;
}

void TForm2::CloseForNewTable() {
    TagIndex = 0;
    hide();
}

void TForm2::Button1Click() {
    if (DropFields()) hide();
}

void TForm2::closeEvent(QCloseEvent* event) {
    if (DropFields())
        event->accept();
    else
        event->ignore();
}

bool TForm2::DropFields() {
    if (HasUnappliedChanges() &&
        AskQuestion(this, QStringLiteral("Discard the changes to this chapter?"),
                    QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    if (TagIndex > 0) emit chapterCancelled(TagIndex);
    return true;
}

void TForm2::Button2Click() { ApplyFields(); }

bool TForm2::ApplyFields() {
    bool done = false;
    Guarded([this, &done] {
        const int applying = TagIndex;
        const std::string oldId = book_.Tags[applying].Id;
        const ChapterFields fields = CurrentFields();
        const NextFieldCheck next = CheckNextField(book_, fields);
        if (next.Verdict == NextField::Empty) {
            ShowMessageBox(this, MessageKind::Error, QString::fromLatin1(kNoNextChapter));
            return;
        }
        if (next.Verdict == NextField::Unknown &&
            AskQuestion(this, CreateNextQuestion(next.Next), QMessageBox::Yes | QMessageBox::No) !=
                QMessageBox::Yes)
            return;  // back to the fields, nothing written

        ChapterOpResult applied = ApplyChapterFields(book_, TagIndex, fields, TemplateEntryNames());
        if (!applied.Done()) {
            ShowMessageBox(this, MessageKind::Error, ToQString(applied.Refusal));
            return;
        }
        int shown = TagIndex;
        if (next.Verdict == NextField::Unknown) {
            ChapterOpResult added =
                AddChapter(book_, TagIndex, next.Next, false, TemplateEntryNames());
            if (!added.Done()) {
                if (applied.Edit) applied.Edit->Undo(book_);
                ShowMessageBox(this, MessageKind::Error, ToQString(added.Refusal));
                return;
            }
            applied.Edit = Combined(std::move(applied.Edit), std::move(added.Edit));
            shown = added.Index;
        }
        session_.Record(std::move(applied.Edit));
        hide();
        emit chapterApplied(shown);
        // The chapter just made is the one to write next.
        if (shown != TagIndex) ShowChapter(shown);
        done = true;
        // A new id keeps the chapter's printed section number.
        if (book_.Tags[applying].Id != oldId)
            CarrySectionNumber(book_.ProjectFilePath, oldId, book_.Tags[applying].Id);
    });
    return done;
}

void TForm2::Button3Click() {
    Guarded([this] {
        // The folder the packager reads pictures from: a relative picture
        // folder lies beside the project file.
        const std::string folder = PictureFolderPath(book_);
        OpenPictureDialog1.InitialDir = FromNativeFileName(folder);
        if (!OpenPictureDialog1.Execute(this)) return;
        std::optional<std::string> field =
            PictureFieldFor(book_, ToNativeFileName(OpenPictureDialog1.FileName));
        if (!field) {
            ShowMessageBox(this, MessageKind::Error,
                           ToQString(PictureOutsideSplashDirMessage(Utf8ToCp1251(folder))));
            return;
        }
        Edit1->setText(ToQString(*field));
    });
}

void TForm2::SaveChapterAndBook() {
    if (TagIndex <= 0) return;
    // A refused Apply leaves the editor open with the fields to mend.
    if (ApplyFields()) emit saveRequested();
}

void TForm2::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The text takes all the room below the fields, above the status line.
    Place(Memo1, 0, kMemoTop, width(), height() - kMemoTop - kStatusHeight);
    Place(Status, 0, height() - kStatusHeight, width(), kStatusHeight);
}
