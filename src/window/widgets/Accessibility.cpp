#include "Accessibility.h"

#include "TSpinEdit.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QFrame>
#include <QLocale>

#include <cmath>

namespace frostelle {
namespace {

    class SpinEditAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
    public:
        explicit SpinEditAccessible(TSpinEdit* spinEdit)
            : QAccessibleWidget(spinEdit, QAccessible::SpinBox)
        {
        }

        void* interface_cast(QAccessible::InterfaceType type) override
        {
            if (type == QAccessible::ValueInterface)
                return static_cast<QAccessibleValueInterface*>(this);
            return QAccessibleWidget::interface_cast(type);
        }

        QString text(QAccessible::Text t) const override
        {
            // Announced by its label, as it reads on the screen; its stored accessible name
            // stays with the editor inside it.
            if (t == QAccessible::Name) {
                const auto labels = relations(QAccessible::Label);
                if (!labels.isEmpty())
                    return labels.first().first->text(QAccessible::Name);
            }
            if (t == QAccessible::Value)
                return spinEdit()->text();
            return QAccessibleWidget::text(t);
        }

        QVariant currentValue() const override { return spinEdit()->Value(); }
        QVariant maximumValue() const override { return spinEdit()->MaxValue(); }
        QVariant minimumValue() const override { return spinEdit()->MinValue(); }
        QVariant minimumStepSize() const override { return 1; }

        // A value set by an assistive tool is typed in: the text changes at once, and the range
        // rule applies when the focus leaves, as it would after the user typed the number.
        void setCurrentValue(const QVariant& value) override
        {
            bool isNumber = false;
            const double number = value.toDouble(&isNumber);
            if (!isNumber) {
                spinEdit()->typeText(value.toString());
                return;
            }
            if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e18) {
                spinEdit()->typeText(QString::number(static_cast<qint64>(number)));
                return;
            }
            QLocale locale;
            locale.setNumberOptions(QLocale::OmitGroupSeparator);
            spinEdit()->typeText(locale.toString(number, 'f', QLocale::FloatingPointShortest));
        }

    private:
        TSpinEdit* spinEdit() const { return static_cast<TSpinEdit*>(widget()); }
    };

} // namespace

QAccessibleInterface* accessibleInterface(const QString& className, QObject* object)
{
    if (className == QLatin1String("frostelle::TSpinEdit"))
        return new SpinEditAccessible(static_cast<TSpinEdit*>(object));
    // Our forms are the program's windows; Qt tells a plain widget as a filler.
    if (className == QLatin1String("frostelle::TForm"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    // The widget library's panel is a frame drawn as a panel; Qt tells any frame as a border.
    if (className == QLatin1String("QFrame")) {
        auto* frame = static_cast<QFrame*>(object);
        if (frame->frameShape() == QFrame::Panel)
            return new QAccessibleWidget(frame, QAccessible::Pane);
    }
    return nullptr;
}

} // namespace frostelle
