// The floor of the start figure: a window with an empty table, set up as the program sets up its own (the same
// style and icon theme), started and watched the same way.
#include <QApplication>
#include <QIcon>
#include <QMainWindow>
#include <QStyleFactory>
#include <QTableView>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    if (QIcon::themeName().isEmpty()) {
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    }
    QMainWindow window;
    window.setCentralWidget(new QTableView);
    window.resize(1320, 760);
    window.show();
    return QApplication::exec();
}
