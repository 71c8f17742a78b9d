#pragma once

class TForm1;

// File, Export to print (PDF)...: asks the paper size, then the file, and
// prints the loaded book there (publish/PrintBook.h); what the paper cannot
// show as the reader does is listed in a warning box afterwards.
void ExportPrintCommand(TForm1& window);
