#include "ApplicationIcon.h"

#include <QDir>
#include <QGuiApplication>

// The resource's initialiser sits in a static library, where nothing else would keep it.
static void initialisePictures() { Q_INIT_RESOURCE(frostelle_icon_pictures); }

namespace frostelle {

QIcon applicationIcon()
{
    initialisePictures();
    // The resource mirrors the theme's layout: one folder per size.
    QIcon builtIn;
    const QDir theme(QStringLiteral(":/icons/hicolor"));
    for (const QString& size : theme.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        builtIn.addFile(theme.filePath(
            size + QStringLiteral("/apps/") + applicationId + QStringLiteral(".png")));
    return QIcon::fromTheme(applicationId, builtIn);
}

void identifyApplication()
{
    QGuiApplication::setDesktopFileName(applicationId);
    QGuiApplication::setWindowIcon(applicationIcon());
}

} // namespace frostelle
