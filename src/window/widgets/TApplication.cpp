#include "TApplication.h"

#include "Accessibility.h"

#include <QAccessible>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>

#include <exception>

namespace frostelle {

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
    , title_(titleFromProgramPath(argc > 0 ? QString::fromLocal8Bit(argv[0]) : QString()))
{
    // The program speaks German, so the texts Qt itself shows (a field's context menu, the
    // buttons of a message box) are German too. Without Debian's translations they stay English.
    if (qtTranslator_.load(
            QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&qtTranslator_);
    // No Linux desktop has MS Sans Serif. Liberation Sans (Arial's metrics) sets "Tiefe:" at the
    // 27 pixels the stored layout gives it and "Zeichnen" inside its 51-pixel button; DejaVu
    // Sans, the usual default, is a tenth wider.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
        { QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial") });
    QAccessible::installFactory(accessibleInterface);
}

TApplication::~TApplication() { mainForm_.reset(); }

QString TApplication::titleFromProgramPath(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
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

bool TApplication::pressesFocusedButton(QObject* receiver, QEvent* event)
{
    // Qt's push buttons answer Enter only as the default button; the platform's answer it
    // whenever they have the focus, as they answer Space.
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto* button = qobject_cast<QPushButton*>(receiver);
    if (!button || !button->isEnabled() || button->isDefault() || button->autoDefault())
        return false;
    button->click();
    return true;
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        if (pressesFocusedButton(receiver, event))
            return true;
        return QApplication::notify(receiver, event);
    } catch (...) {
        showCurrentException();
    }
    return false;
}

void TApplication::showCurrentException()
{
    QString message;
    try {
        throw;
    } catch (const std::exception& error) {
        message = QString::fromUtf8(error.what());
    } catch (...) {
        message = tr("An unknown exception occurred.");
    }
    if (auto* application = qobject_cast<TApplication*>(QCoreApplication::instance())) {
        application->showException(message);
        return;
    }
    // A form on a plain QApplication, as in the benchmark.
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), message,
        QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

void TApplication::showException(const QString& message)
{
    QMessageBox box(QMessageBox::Critical, title_, message, QMessageBox::Ok, activeWindow());
    box.exec();
}

} // namespace frostelle
