#pragma once

#include <QIcon>
#include <QString>

namespace frostelle {

// The application id: it names the desktop entry, the AppStream entry and the icon.
inline const QString applicationId = QStringLiteral("org.frostelle.Frostelle");

// The installed theme's icon when the desktop has one, else the same pictures built into the
// program, so that a window started from the build tree or from an unthemed desktop shows it too.
QIcon applicationIcon();

// Gives the application its icon and tells the desktop which entry it belongs to.
void identifyApplication();

} // namespace frostelle
