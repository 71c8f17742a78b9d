/*
 * Runs the print export in one guarded pass: it checks that a book is loaded, asks for the paper
 * and then the file, and hands all three to WritePrintBook. Cancelling either question ends the
 * command before anything is written. The problems that come back are joined into one warning box,
 * a line each; with no problems the command ends without a message.
 */
#include "app/PrintCommand.h"

#include <QStringList>
#include <string>

#include "app/MainForm.h"
#include "app/TwineCommands.h"
#include "model/ChapterIds.h"
#include "model/ProjectRules.h"
#include "platform/Encoding.h"
#include "publish/PrintBook.h"
#include "ui/Handlers.h"
#include "ui/Prompts.h"
#include "ui/Text.h"

using namespace xq;
using namespace xq::ui;

namespace {

const char* const kPdfFileFilter = "PDF documents|*.pdf|All files|*.*";

// The paper the author picks; false when the form is cancelled.
bool AskPaper(TForm1& window, PaperSize& paper) {
    TInputForm form{QStringLiteral("Print (PDF)"),
                    {{QStringLiteral("Paper size:"),
                      QStringLiteral("A5"),
                      {QStringLiteral("A5"), QStringLiteral("A4"), QStringLiteral("Letter")}}}};
    if (!Prompts().InputForm(&window, form)) return false;
    // A name PaperSizeNamed does not know becomes A5, the size the caller starts with too.
    paper = PaperSizeNamed(form.Fields[0].Text.toStdString()).value_or(PaperSize::A5);
    return true;
}

}  // namespace

void ExportPrintCommand(TForm1& window) {
    // Kept between uses, as the other export dialogs are.
    static TFileDialog dialog(TFileDialog::Kind::Save, QString::fromLatin1(kPdfFileFilter));
    Guarded([&window] {
        const TBook& book = window.Book();
        if (!HoldsBook(book)) {
            ShowMessageBox(&window, MessageKind::Error, QString::fromLatin1(kNothingToExport));
            return;
        }
        PaperSize paper = PaperSize::A5;
        // The paper comes first: a cancelled form short-circuits, so the file dialog does not
        // open.
        if (!AskPaper(window, paper) || !dialog.Execute(&window)) return;
        const PrintedBook printed =
            WritePrintBook(book, PrintBookFileName(ToNativeFileName(dialog.FileName)), paper);
        if (printed.Problems.empty()) return;
        QStringList lines;
        // Each line reads id: message: target. A file target is converted to CP1251 first, so that
        // ToQString gets the whole line in one encoding.
        for (const Problem& problem : printed.Problems)
            lines << ToQString(
                WrittenId(problem.ChapterId) + ": " + problem.Message + ": " +
                (problem.TargetIsFile ? Utf8ToCp1251(problem.Target) : problem.Target));
        ShowMessageBox(&window, MessageKind::Warning,
                       QStringLiteral("The book was printed; %1 thing(s) in it could not be "
                                      "shown on paper as the reader shows them.")
                           .arg(printed.Problems.size()),
                       lines.join(QLatin1Char('\n')));
    });
}
