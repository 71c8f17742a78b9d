/*
 * Carries a book out to a translator and back in. The export writes a template from the window's
 * book; the return trip reads a catalogue, applies it to a private copy, writes that copy to a new
 * file and only then opens the file in the window. A cancelled dialog or an exception stops either
 * sequence at that step, under Guarded.
 */
#include "app/TranslationCommands.h"

#include <QLabel>
#include <memory>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "app/TwineCommands.h"
#include "interop/TranslationFiles.h"
#include "model/ProjectRules.h"
#include "project/Loader.h"
#include "ui/Handlers.h"
#include "ui/Prompts.h"
#include "ui/Text.h"
#include "views/ImportReportForm.h"

using namespace xq;
using namespace xq::ui;

namespace {

const char* const kTemplateFilter = "Translation templates|*.pot|All files|*.*";
const char* const kCatalogueFilter = "Translations|*.po|All files|*.*";
const char* const kBookFilter = "XML files|*.xml|All files|*.*";

// The chosen name, with the extension added when it has none.
std::string WithExtension(const std::string& chosen, const char* extension) {
    const std::string::size_type slash = chosen.rfind('/');
    const std::string::size_type dot = chosen.rfind('.');
    // After a slash, the dot must lie past the first character of the last part. In "/a.b/book"
    // the dot is at 2 and the slash at 4, so the extension is added; in "/a/.notes" the dot at 3
    // is not above 2 + 1, so it is added too.
    const bool has = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return has ? chosen : chosen + extension;
}

// The loaded book, as it stands in the window, for a copy to translate.
class QuietView : public IMainView {
public:
    // Loading the copy reports through this view, so dropping every call keeps that second load
    // from showing boxes or touching the window's list and status.
    void ShowMessage(MessageKind, const std::string&, const std::string&) override {}
    void ShowWarnings(const std::vector<std::string>&) override {}
    void ClearList() override {}
    void AppendListLine(const std::string&) override {}
    void SetStatusText(const std::string&) override {}
};

bool AskForBook(TForm1& window) {
    if (HoldsBook(window.Book())) return true;
    ShowMessageBox(&window, MessageKind::Error, QString::fromLatin1(kNothingToExport));
    return false;
}

}  // namespace

void ExportForTranslationCommand(TForm1& window) {
    static TFileDialog dialog(TFileDialog::Kind::Save, QString::fromLatin1(kTemplateFilter));
    Guarded([&window] {
        if (!AskForBook(window) || !dialog.Execute(&window)) return;
        WriteTranslationTemplate(window.Book(),
                                 WithExtension(ToNativeFileName(dialog.FileName), ".pot"));
    });
}

void NewTranslatedBookCommand(TForm1& window) {
    static TFileDialog catalogueDialog(TFileDialog::Kind::Open, QString::fromLatin1(kCatalogueFilter));
    static TFileDialog bookDialog(TFileDialog::Kind::Save, QString::fromLatin1(kBookFilter));
    Guarded([&window] {
        if (!AskForBook(window) || !catalogueDialog.Execute(&window)) return;
        const std::string cataloguePath = ToNativeFileName(catalogueDialog.FileName);
        // Read before the output is asked for, so a catalogue that throws ends the command without
        // a second dialog.
        const Catalogue catalogue = ReadCatalogue(cataloguePath);
        if (!bookDialog.Execute(&window)) return;
        const std::string out = WithExtension(ToNativeFileName(bookDialog.FileName), ".xml");
        const TBook& book = window.Book();
        // The result is not a value to test: a refusal can only arrive as an exception, which here
        // comes before the copy is loaded and translated.
        CheckTranslatedBookOutput(out, book.ProjectFilePath, cataloguePath);
        // The book as the window holds it, unsaved changes included; the
        // window's own book is left as it is.
        auto copy = std::make_unique<TBook>();
        QuietView quiet;
        LoadProjectFromBytes(*copy, quiet, book.XMLDocument1.SaveToMemory(), book.ProjectFilePath);
        copy->ProjectFilePath = book.ProjectFilePath;
        const TranslationReport report = TranslateBook(*copy, catalogue);
        WriteTranslatedBook(*copy, out, book.ProjectFilePath, cataloguePath);

        window.OpenRecentFile(out);
        TImportReportForm* pane = window.ImportReportForm;
        const std::vector<std::string> lines = TranslationReportLines(report);
        pane->SetReport(FromNativeFileName(cataloguePath), book.TagCount, lines);
        // With 40 of 42 texts, language "de" and some report lines, this ends "40 of 42 texts
        // translated into de; kept in the source text or left out:"; with no lines it ends in a
        // full stop.
        pane->Summary->setText(
            QStringLiteral("%1: %2 of %3 texts translated%4%5")
                .arg(FromNativeFileName(cataloguePath))
                .arg(report.Translated)
                .arg(report.Units)
                .arg(report.Language.empty() ? QString()
                                             : QStringLiteral(" into %1")
                                                   .arg(QString::fromStdString(report.Language)))
                .arg(lines.empty() ? QStringLiteral(".")
                                   : QStringLiteral("; kept in the source text or left out:")));
        pane->show();
        pane->raise();
    });
}
