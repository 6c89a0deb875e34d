// The leak check checks itself. Run with --plant-leak=image or --plant-leak=text, this program
// leaks one Qt object of its own from a handler that Qt's event loop calls, as the program's
// handlers are called, and the leak report must name the function that allocated it. Run
// without, it frees both and must end clean, so that the planted leak is the only one.

#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <QTimer>

#include <cstdlib>
#include <new>
#include <string_view>

namespace {

// Kept out of line so that the report names these functions as the ones that allocated.

// An image held by a raw pointer that is never deleted: the object is ours, its pixels Qt's.
[[gnu::noinline]] void paintScratchImage(bool plantLeak)
{
    auto* image = new QImage(64, 64, QImage::Format_RGB32);
    image->fill(Qt::white);
    if (!plantLeak)
        delete image;
}

// A text whose destructor never runs, as when an object's storage is released without it: all
// that leaks is the buffer Qt allocated for the characters.
[[gnu::noinline]] void composeCaption(bool plantLeak)
{
    void* storage = std::malloc(sizeof(QString));
    if (!storage)
        std::abort();
    auto* caption = new (storage) QString(64, QLatin1Char('x'));
    if (!plantLeak)
        caption->~QString();
    std::free(storage);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string_view plant = argc > 1 ? std::string_view(argv[1]) : std::string_view();
    QGuiApplication application(argc, argv);
    QTimer::singleShot(0, &application, [&] {
        paintScratchImage(plant == "--plant-leak=image");
        composeCaption(plant == "--plant-leak=text");
        application.quit();
    });
    return application.exec();
}
