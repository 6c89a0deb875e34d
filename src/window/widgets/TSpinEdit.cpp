#include "TSpinEdit.h"

#include "IntegerText.h"

#include <QAccessible>
#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>

#include <algorithm>

namespace frostelle {
namespace {

    std::u16string_view viewOf(const QString& text)
    {
        const QStringView view(text);
        return std::u16string_view(view.utf16(), static_cast<std::size_t>(view.size()));
    }

    IntegerRange rangeOf(const TSpinEdit& spinEdit)
    {
        return { spinEdit.MinValue(), spinEdit.MaxValue() };
    }

} // namespace

class TSpinEdit::Editor : public QLineEdit {
public:
    explicit Editor(TSpinEdit* spinEdit)
        : QLineEdit(spinEdit)
        , spinEdit_(spinEdit)
    {
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
            spinEdit_->stepBy(event->key() == Qt::Key_Up ? 1 : -1);
            return;
        }
        if (!admits(event)) {
            spinEdit_->refuse();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

    // Dead keys, Compose and input methods deliver their text here rather than as key presses;
    // the same rule holds for it. What is still being composed is shown as usual.
    void inputMethodEvent(QInputMethodEvent* event) override
    {
        if (event->commitString().isEmpty() || admitsText(event->commitString())) {
            QLineEdit::inputMethodEvent(event);
            return;
        }
        spinEdit_->refuse();
        QInputMethodEvent withoutCommit(event->preeditString(), event->attributes());
        QLineEdit::inputMethodEvent(&withoutCommit);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // On X11 the click into an inactive window may be delivered before the activation that
        // it causes, and the focus then comes back for the activation, not for the mouse.
        if (!isActiveWindow())
            pressedWhileInactive_ = true;
        QLineEdit::mousePressEvent(event);
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QLineEdit::focusInEvent(event);
        const bool byMouse = event->reason() == Qt::MouseFocusReason
            || (event->reason() == Qt::ActiveWindowFocusReason
                && (pressedWhileInactive_ || QGuiApplication::mouseButtons() != Qt::NoButton));
        pressedWhileInactive_ = false;
        // Typing a digit after tabbing in replaces the depth; a click places the cursor instead.
        // The return from the control's own context menu is no new focus either.
        if (!byMouse && event->reason() != Qt::PopupFocusReason)
            selectAll();
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        // The context menu takes the focus only while it is open; the focus stays in the control.
        if (event->reason() != Qt::PopupFocusReason)
            spinEdit_->holdInRange();
        QLineEdit::focusOutEvent(event);
    }

private:
    // Digits, signs and the decimal separator may be typed, and any control key (editing keys,
    // shortcuts such as Ctrl+V) passes; Enter and every other character are refused.
    static bool admits(const QKeyEvent* event)
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            return false;
        if (event->modifiers() & Qt::ControlModifier)
            return true;
        return admitsText(event->text());
    }

    bool pressedWhileInactive_ = false;
    TSpinEdit* spinEdit_;
};

bool TSpinEdit::admitsText(const QString& typed)
{
    return admitsTyped(viewOf(typed), viewOf(QLocale().decimalPoint()));
}

void TSpinEdit::refuse()
{
    QApplication::beep();
    emit refused();
}

void TSpinEdit::typeText(const QString& text)
{
    editor_->selectAll();
    for (const QChar c : text) {
        if (admitsText(QString(c)))
            editor_->insert(QString(c));
        else
            refuse();
    }
}

TSpinEdit::TSpinEdit(QWidget* parent)
    : QWidget(parent)
    , editor_(new Editor(this))
    , up_(new QToolButton(this))
    , down_(new QToolButton(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(editor_);
    editor_->setText(QStringLiteral("0"));

    for (QToolButton* button : { up_, down_ }) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
        button->setAutoRepeatDelay(400);
        button->setAutoRepeatInterval(100);
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    // German, as every other word of the program.
    up_->setAccessibleName(QStringLiteral("Höher"));
    down_->setAccessibleName(QStringLiteral("Niedriger"));
    // A step on the press itself, as a spin control's arrows do, and one on each repeat of a held
    // button, which re-emits pressed; the release that ends a press adds none.
    connect(up_, &QToolButton::pressed, this, [this] { stepBy(1); });
    connect(down_, &QToolButton::pressed, this, [this] { stepBy(-1); });
    connect(editor_, &QLineEdit::textChanged, this, [this] {
        if (!QAccessible::isActive())
            return;
        QAccessibleValueChangeEvent event(this, Value());
        QAccessible::updateAccessibility(&event);
    });
}

QString TSpinEdit::text() const { return editor_->text(); }

int TSpinEdit::Value() const { return integerValue(viewOf(editor_->text()), rangeOf(*this)); }

void TSpinEdit::setValue(int value) { editor_->setText(QString::number(value)); }

void TSpinEdit::stepBy(int steps)
{
    setValue(steppedValue(viewOf(editor_->text()), steps, rangeOf(*this)));
}

void TSpinEdit::holdInRange()
{
    if (const auto held = frostelle::heldInRange(viewOf(editor_->text()), rangeOf(*this)))
        setValue(*held);
}

void TSpinEdit::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int editorWidth = std::max(0, width() - buttonWidth);
    const int upHeight = height() / 2;
    editor_->setGeometry(0, 0, editorWidth, height());
    up_->setGeometry(editorWidth, 0, buttonWidth, upHeight);
    down_->setGeometry(editorWidth, upHeight, buttonWidth, height() - upHeight);
}

bool TSpinEdit::event(QEvent* event)
{
    // Screen readers and test tools meet the editor, which holds the focus: give it our name.
    if (event->type() == QEvent::Polish)
        editor_->setAccessibleName(accessibleName());
    return QWidget::event(event);
}

} // namespace frostelle
