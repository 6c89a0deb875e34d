/*
 * Ties the program to its desktop entry and window icon, both found under the one applicationId.
 */
#include "ApplicationIcon.h"

#include <QDir>
#include <QGuiApplication>

namespace frostelle {

QIcon applicationIcon()
{
    // The resource mirrors the theme's layout: one folder per size.
    QIcon builtIn;
    const QDir theme(QStringLiteral(":/icons/hicolor"));
    for (const QString& size : theme.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        builtIn.addFile(theme.filePath(
            size + QStringLiteral("/apps/") + applicationId + QStringLiteral(".png")));
    // The embedded images serve only when the desktop's icon theme has no icon of that name.
    return QIcon::fromTheme(applicationId, builtIn);
}

void identifyApplication()
{
    QGuiApplication::setDesktopFileName(applicationId);
    QGuiApplication::setWindowIcon(applicationIcon());
}

} // namespace frostelle
