#pragma once

class TForm1;

// File, Export for translation...: the loaded book's gettext template
// (interop/TranslatedBook.h) to a .pot file the author chooses.
void ExportForTranslationCommand(TForm1& window);

// File, New translated book...: asks for a translator's catalogue (.po)
// and the new book's file, writes the loaded book with the catalogue's
// translations there, opens it, and shows what was kept or refused in the
// Import report window.
void NewTranslatedBookCommand(TForm1& window);
