#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace frostelle {

// An integer entry with a pair of arrow buttons at its right end. Its value is whatever its text
// reads as (see readInteger), the minimum when the text is not an integer; the arrows and the
// Up and Down keys step from that value and stay inside the range; leaving the control pulls a
// number outside the range back to the nearest bound. Unlike QSpinBox it keeps any text the user
// pastes, and typing only admits what can be part of a number.
class TSpinEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int MinValue READ MinValue WRITE setMinValue)
    Q_PROPERTY(int MaxValue READ MaxValue WRITE setMaxValue)
    Q_PROPERTY(int Value READ Value WRITE setValue)

public:
    explicit TSpinEdit(QWidget* parent = nullptr);
    ~TSpinEdit() override;

    int MinValue() const { return minValue_; }
    int MaxValue() const { return maxValue_; }
    int Value() const;
    void setMinValue(int value) { minValue_ = value; }
    void setMaxValue(int value) { maxValue_ = value; }
    void setValue(int value);

    QString text() const;
    QLineEdit* editor() const { return editor_; }
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

    void stepBy(int steps);

    // Replaces the whole text as if the user had selected it and typed text: each character
    // meets the typing rule, and a refused one beeps.
    void typeText(const QString& text);

    static constexpr int buttonWidth = 15;

signals:
    // A key was refused with the system beep.
    void refused();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    class Editor;
    friend class Editor;

    static bool admitsText(const QString& typed);
    void refuse();
    void holdInRange();

    int minValue_ = 0;
    int maxValue_ = 0;
    QLineEdit* editor_;
    QToolButton* up_;
    QToolButton* down_;
};

} // namespace frostelle
