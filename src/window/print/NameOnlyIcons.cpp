/*
 * Looks up a regular file's icon and type by the MIME type of its extension, and leaves everything
 * else to Qt's base classes.
 */
#include "NameOnlyIcons.h"

#include <QFileInfo>
#include <QIcon>

namespace frostelle {

QIcon NameOnlyIcons::icon(const QFileInfo& info) const
{
    if (!info.isFile())
        return QFileIconProvider::icon(info); // folders and the like: no contents read
    const QMimeType mime = types_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    // The innermost fallback applies last: the type's own icon, then its generic one, then the
    // plain file's.
    return QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName(), icon(File)));
}

QString NameOnlyIcons::type(const QFileInfo& info) const
{
    if (!info.isFile())
        return QAbstractFileIconProvider::type(info);
    const QMimeType mime = types_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    // A type with no description shows its MIME name instead.
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
}

} // namespace frostelle
