#include "FrostellenUnit.h"

#include "FixedWindow.h"
#include "PictureMenu.h"
#include "Press.h"
#include "PathRecorder.h"
#include "TSpinEdit.h"
#include "ui_FrostellenUnit.h"

#include <QAction>
#include <QContextMenuEvent>

#include <algorithm>
#include <cstddef>

namespace frostelle {

TFrostellenForm* FrostellenForm = nullptr;

TFrostellenForm::TFrostellenForm(QWidget* parent)
    : TForm(parent)
    , ui_(std::make_unique<Ui::TFrostellenForm>())
{
    ui_->setupUi(this);
    // A label sizes itself to its caption in the font the desktop gives it.
    ui_->Label1->adjustSize();
    pictureMenu_ = new PictureMenu(this, lastPress_);
    connect(pictureMenu_->menuKeyAction(), &QAction::triggered, this,
        [this] { pictureMenu_->popup(mapToGlobal(keyboardMenuPoint())); });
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
    // The press is kept for saving: its path recorded on the way, its picture shared with the
    // surface. The old picture is let go of first, or painting the new one would copy it.
    lastPress_.client = QImage();
    lastPress_.geometry = windowGeometry();
    lastPress_.depth = depth();
    lastPress_.color = Color();
    // Most of the points a press keeps, so that the vector seldom grows mid-press.
    lastPress_.path.reserve((std::size_t(3) << (2 * std::min(lastPress_.depth, 7))) + 1);
    PathRecorder canvas(Canvas(), lastPress_.path);
    FixedWindow window(lastPress_.geometry, lastPress_.depth, canvas);
    drawPress(window, Drawing::collapsed);
    lastPress_.client = picture();
    pictureMenu_->pressChanged();
}

void TFrostellenForm::Move(int Depth, TVector Step)
{
    FixedWindow window(windowGeometry(), depth(), Canvas());
    frostelle::Move(window, Depth, Step);
}

void TFrostellenForm::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu belongs to the drawing area; the panel and its controls are not part of it.
    if (event->reason() == QContextMenuEvent::Mouse && childAt(event->pos())) {
        event->ignore();
        return;
    }
    const QPoint at = event->reason() == QContextMenuEvent::Mouse
        ? event->globalPos()
        : mapToGlobal(keyboardMenuPoint());
    pictureMenu_->popup(at);
}

QPoint TFrostellenForm::keyboardMenuPoint() const
{
    const int left = ui_->Panel->geometry().right() + 1;
    return QRect(left, 0, std::max(1, width() - left), std::max(1, height())).center();
}

} // namespace frostelle
