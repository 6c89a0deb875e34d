#include "FrostellenUnit.h"

#include "CollapsedSnowflake.h"
#include "TSpinEdit.h"
#include "ui_FrostellenUnit.h"

#include <algorithm>

namespace frostelle {

TFrostellenForm* FrostellenForm = nullptr;

// The form as the drawing sees it: its sizes, the panel, the depth control and the canvas.
class TFrostellenForm::Window {
public:
    explicit Window(TFrostellenForm& form)
        : form_(form)
        , canvas_(form.Canvas())
    {
    }

    // The control's own rules keep the depth in range whenever the focus leaves it; a press that
    // arrives without a focus change (a screen reader's "press" action, say) must not start a
    // drawing of depth 25, so the depth is held to the range here too.
    std::int32_t Depth() const
    {
        const TSpinEdit& depth = *form_.ui_->TiefenSpinEdit;
        return std::clamp(depth.Value(), depth.MinValue(), depth.MaxValue());
    }
    std::int32_t ClientWidth() const { return form_.ClientWidth(); }
    std::int32_t ClientHeight() const { return form_.ClientHeight(); }
    std::int32_t Width() const { return form_.Width(); }
    std::int32_t Height() const { return form_.Height(); }
    std::int32_t PanelWidth() const { return form_.ui_->Panel->width(); }

    void Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
    {
        canvas_.Rectangle(x1, y1, x2, y2);
    }
    void MoveTo(std::int32_t x, std::int32_t y) { canvas_.MoveTo(x, y); }
    void LineTo(std::int32_t x, std::int32_t y) { canvas_.LineTo(x, y); }

private:
    TFrostellenForm& form_;
    TCanvas& canvas_;
};

TFrostellenForm::TFrostellenForm(QWidget* parent)
    : TForm(parent)
    , ui_(std::make_unique<Ui::TFrostellenForm>())
{
    ui_->setupUi(this);
    // A label sizes itself to its caption in the font the desktop gives it.
    ui_->Label1->adjustSize();
}

TFrostellenForm::~TFrostellenForm() = default;

void TFrostellenForm::ZeichnenButtonClick()
{
    // The exact drawing of Move, less the LineTo calls that would repeat the pen's own pixel:
    // the same picture in milliseconds instead of seconds at depth 12.
    Window window(*this);
    frostelle::ZeichnenButtonClickCollapsed(window);
}

void TFrostellenForm::Move(int Depth, TVector Step)
{
    Window window(*this);
    frostelle::Move(window, Depth, Step);
}

} // namespace frostelle
