#pragma once

#include "app/MainForm.h"
#include "dialogs/ChapterEditorForm.h"
#include "dialogs/NewProjectForm.h"
#include "dialogs/PropertiesForm.h"

// The four windows for a program that drives them as a user would (the
// tests, the benchmarks): start-up's main window and the three it makes.
inline TForm1* Form1 = nullptr;
inline TForm2* Form2 = nullptr;
inline TForm3* Form3 = nullptr;
inline TForm4* Form4 = nullptr;

// Start-up: the main window, which makes the other three, hidden.
inline void CreateForms() {
    Form1 = new TForm1;
    Form2 = Form1->Form2;
    Form3 = Form1->Form3;
    Form4 = Form1->Form4;
}

// Exit: the main window goes, and the others with it.
inline void DestroyForms() {
    delete Form1;
    Form1 = nullptr;
    Form2 = nullptr;
    Form3 = nullptr;
    Form4 = nullptr;
}
