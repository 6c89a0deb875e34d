#pragma once

#include <QFileIconProvider>
#include <QMimeDatabase>

namespace frostelle {

// Icons and type names for Qt's file lists and completers, told by a file's name alone. Qt's own
// provider reads a file's first bytes when its name does not decide the type, and a read of
// /proc/kmsg as root never returns: the dialog's file list would wait on it for good, and with
// it the window. A file without a known extension gets the plain file's icon instead.
// The icons come from the desktop's theme, or else from the widget style's own: without a theme
// (no "folder" in it, as under a bare X server) Qt's plain provider gives none, and the dialog's
// side bar warns of each null icon it scales.
class NameOnlyIcons : public QFileIconProvider {
public:
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

private:
    QMimeDatabase types_;
};

} // namespace frostelle
