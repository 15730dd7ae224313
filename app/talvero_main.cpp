#include <QApplication>
#include <QDialog>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Talvero"));
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Talverona"));
    dialog.resize(640, 480);
    return dialog.exec() < 0 ? 1 : 0;
}
