#include <QApplication>

#include "shell.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    dunivo::ui::Shell shell;
    shell.start();
    return QApplication::exec();
}
