// xml2quillet: the desktop tool.

#include "app/Startup.h"
#include "app/Unit1.h"
#include "platform/Memory.h"

int main(int argc, char** argv) {
    xq::KeepFreedMemoryForReuse();
    TApplication application(argc, argv);
    CreateForms();
    Form1->show();
    const int status = application.exec();
    DestroyForms();
    return status;
}
