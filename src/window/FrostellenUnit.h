#pragma once

#include "PressKeeper.h"
#include "PressPicture.h"
#include "TForm.h"
#include "TVector.h"
#include "WindowGeometry.h"

#include <memory>

class QTimer;

namespace Ui {
class TFrostellenForm;
}

namespace frostelle {

class PictureMenu;

// The main window: the depth control and the draw button on a panel at the left, the snowflake
// in the rest. Its layout, captions and the binding of the button to ZeichnenButtonClick come
// from FrostellenUnit.ui.
class TFrostellenForm : public TForm {
    Q_OBJECT

public:
    explicit TFrostellenForm(QWidget* parent = nullptr);
    ~TFrostellenForm() override;

public slots:
    // Clears the drawing area and draws the snowflake of the chosen depth.
    void ZeichnenButtonClick();

public:
    // One Koch segment from the current point along Step.
    void Move(int Depth, TVector Step);

    // What a press reads of the window: its sizes and the panel's width, in device pixels.
    WindowGeometry windowGeometry() const;
    // The depth control's value, held to its range.
    int depth() const;

    // The last press as drawn, for saving and copying; empty before the first one.
    const PressPicture& lastPress() const { return lastPress_; }
    PictureMenu* pictureMenu() const { return pictureMenu_; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Where the menu opens from the keyboard: the middle of the drawing area.
    QPoint keyboardMenuPoint() const;

    std::unique_ptr<Ui::TFrostellenForm> ui_;
    PressPicture lastPress_;
    PressKeeper keeper_;
    PictureMenu* pictureMenu_ = nullptr;
    QTimer* prepareTimer_ = nullptr;
};

// The one main form, owned by the application object.
extern TFrostellenForm* FrostellenForm;

} // namespace frostelle
