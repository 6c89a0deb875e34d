/*
 * Owns the main form, runs the event loop and turns exceptions thrown in event handlers into
 * message boxes, under a title taken from the program's file name.
 */
#include "TApplication.h"

#include <QFileInfo>
#include <QMessageBox>

#include <exception>

namespace frostelle {

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
    , title_(titleFromProgramPath(argc > 0 ? QString::fromLocal8Bit(argv[0]) : QString()))
{
}

// The form must go while the QApplication part still exists, since widgets cannot outlive it.
TApplication::~TApplication() { mainForm_.reset(); }

QString TApplication::titleFromProgramPath(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    // Without a dot indexOf() gives -1, and left(-1) is the whole name. KOCH.bin ends up as Koch,
    // while koch keeps its small k.
    const QString stem = name.left(name.indexOf(u'.'));
    if (stem.isEmpty())
        return stem;
    return stem.left(1) + stem.mid(1).toLower();
}

void TApplication::Initialize()
{
    setApplicationName(title_);
    // The last window closing ends the loop; nothing is saved.
    setQuitOnLastWindowClosed(true);
}

int TApplication::Run()
{
    if (mainForm_)
        mainForm_->show();
    return exec();
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showException(QString::fromUtf8(error.what()));
    } catch (...) {
        showException(tr("An unknown exception occurred."));
    }
    return false;
}

void TApplication::showException(const QString& message)
{
    QMessageBox box(QMessageBox::Critical, title_, message, QMessageBox::Ok, activeWindow());
    box.exec();
}

} // namespace frostelle
