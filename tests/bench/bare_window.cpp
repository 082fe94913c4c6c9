// The yardstick of bench_startup: a bare Qt Widgets program that shows one
// empty main window, lets the first paint happen and quits. Built with the
// same compiler and linker flags as klvset, linked against Qt Widgets only.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.show();
    QCoreApplication::processEvents(); // the first paint of what was shown
    return 0;
}
