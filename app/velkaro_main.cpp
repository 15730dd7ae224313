#include "shell/globals.h"
#include "shell/stdshellwindow.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velkaro"));
    // Until the start-up reads the INI file: the shell's toolbar with icons and text.
    glShellToolbar = true;
    gnShellToolbarModus = 2;
    STDSHELLWINDOW shell;
    shell.setWindowTitle(QStringLiteral("Velkaro"));
    shell.resize(1024, 700);
    shell.show();
    return app.exec();
}
