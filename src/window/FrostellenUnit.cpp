#include "FrostellenUnit.h"

#include "FixedWindow.h"
#include "Press.h"
#include "TSpinEdit.h"
#include "ui_FrostellenUnit.h"

#include <algorithm>

namespace frostelle {

TFrostellenForm* FrostellenForm = nullptr;

TFrostellenForm::TFrostellenForm(QWidget* parent)
    : TForm(parent)
    , ui_(std::make_unique<Ui::TFrostellenForm>())
{
    ui_->setupUi(this);
    // A label sizes itself to its caption in the font the desktop gives it.
    ui_->Label1->adjustSize();
}

TFrostellenForm::~TFrostellenForm() = default;

WindowGeometry TFrostellenForm::windowGeometry() const
{
    return { { ClientWidth(), ClientHeight() }, { Width(), Height() },
        toDevice(ui_->Panel->width()) };
}

int TFrostellenForm::depth() const
{
    // The control's own rules keep the depth in range whenever the focus leaves it; a press that
    // arrives without a focus change (a screen reader's "press" action, say) must not start a
    // drawing of depth 25, so the depth is held to the range here too.
    const TSpinEdit& depth = *ui_->TiefenSpinEdit;
    return std::clamp(depth.Value(), depth.MinValue(), depth.MaxValue());
}

void TFrostellenForm::ZeichnenButtonClick()
{
    // The exact drawing of Move, less the LineTo calls that would repeat the pen's own pixel:
    // the same picture in milliseconds instead of seconds at depth 12.
    FixedWindow window(windowGeometry(), depth(), Canvas());
    drawPress(window, Drawing::collapsed);
}

void TFrostellenForm::Move(int Depth, TVector Step)
{
    FixedWindow window(windowGeometry(), depth(), Canvas());
    frostelle::Move(window, Depth, Step);
}

} // namespace frostelle
