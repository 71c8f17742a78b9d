// xml2quillet: the desktop tool.

#include "app/Startup.h"
#include "app/Unit1.h"

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    CreateForms();
    Form1->show();
    const int status = application.exec();
    DestroyForms();
    return status;
}
