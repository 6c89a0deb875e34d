#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace frostelle {

// What screen readers meet in place of Qt's generic widget: the form as a frame with its caption,
// a panel as a panel, the spin edit as a spin button with its value and range. Installed by the
// application object with QAccessible::installFactory.
QAccessibleInterface* accessibleInterface(const QString& className, QObject* object);

} // namespace frostelle
