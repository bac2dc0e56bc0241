#include "window.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    WinDow window;
    window.show();
    return app.exec();
}
