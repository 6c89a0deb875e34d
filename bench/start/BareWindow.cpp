// The yardstick of the start benchmark: a bare Qt Widgets window of Frostelle's size with what its
// panel holds, a label, a spin box and a button, and nothing else of the program.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Qt"));
    window.resize(735, 619);
    auto* label = new QLabel(QStringLiteral("Tiefe:"), &window);
    label->setGeometry(16, 56, 27, 13);
    auto* depth = new QSpinBox(&window);
    depth->setRange(0, 12);
    depth->setGeometry(8, 80, 49, 22);
    auto* draw = new QPushButton(QStringLiteral("Zeichnen"), &window);
    draw->setGeometry(8, 144, 51, 25);
    window.show();
    return application.exec();
}
