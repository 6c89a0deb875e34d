#include "TSpinEdit.h"

#include "IntegerText.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>

#include <algorithm>

namespace frostelle {
namespace {

    std::optional<std::int32_t> integerOf(const QString& text)
    {
        const QStringView view(text);
        return readInteger(
            std::u16string_view(view.utf16(), static_cast<std::size_t>(view.size())));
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
            QApplication::beep();
            emit spinEdit_->refused();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QLineEdit::focusInEvent(event);
        // Typing a digit after tabbing in replaces the depth; a click places the cursor instead.
        if (event->reason() != Qt::MouseFocusReason)
            selectAll();
    }

    void focusOutEvent(QFocusEvent* event) override
    {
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
        const QString typed = event->text();
        const QString separator = QLocale().decimalPoint();
        return std::all_of(typed.begin(), typed.end(), [&](QChar c) {
            return c.unicode() < 0x20 || c.unicode() == 0x7f || (c >= u'0' && c <= u'9')
                || c == u'+' || c == u'-' || separator.contains(c);
        });
    }

    TSpinEdit* spinEdit_;
};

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
    up_->setAccessibleName(tr("Up"));
    down_->setAccessibleName(tr("Down"));
    // A step on the press itself, as a spin control's arrows do, and one on each repeat of a held
    // button, which re-emits pressed; the release that ends a press adds none.
    connect(up_, &QToolButton::pressed, this, [this] { stepBy(1); });
    connect(down_, &QToolButton::pressed, this, [this] { stepBy(-1); });
}

QString TSpinEdit::text() const { return editor_->text(); }

int TSpinEdit::Value() const { return integerOf(editor_->text()).value_or(minValue_); }

void TSpinEdit::setValue(int value) { editor_->setText(QString::number(value)); }

void TSpinEdit::stepBy(int steps)
{
    // In 64 bits, so that stepping up from the largest 32-bit integer cannot overflow.
    const long long stepped = static_cast<long long>(Value()) + steps;
    setValue(static_cast<int>(std::clamp<long long>(stepped, minValue_, maxValue_)));
}

void TSpinEdit::holdInRange()
{
    const auto value = integerOf(editor_->text());
    if (value && (*value < minValue_ || *value > maxValue_))
        setValue(std::clamp(*value, minValue_, maxValue_));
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
