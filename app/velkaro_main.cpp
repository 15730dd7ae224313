#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velkaro"));
    QMainWindow shell;
    shell.setWindowTitle(QStringLiteral("Velkaro"));
    shell.setCentralWidget(new QMdiArea(&shell));
    shell.resize(1024, 700);
    shell.show();
    return app.exec();
}
