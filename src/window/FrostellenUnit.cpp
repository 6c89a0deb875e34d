#include "FrostellenUnit.h"

#include "FixedWindow.h"
#include "PictureMenu.h"
#include "PressKeeper.h"
#include "TApplication.h"
#include "TSpinEdit.h"
#include "ui_FrostellenUnit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>

namespace frostelle {

TFrostellenForm* FrostellenForm = nullptr;

TFrostellenForm::TFrostellenForm(QWidget* parent)
    : TForm(parent)
    , ui_(std::make_unique<Ui::TFrostellenForm>())
    , prepareTimer_(new QTimer(this)) // before the layout: a resize may come with it
{
    ui_->setupUi(this);
    // A label sizes itself to its caption in the font the desktop gives it.
    ui_->Label1->adjustSize();
    pictureMenu_ = new PictureMenu(this, lastPress_);
    // A deep press needs tables that a first press in a new window size or depth would have to
    // work out while the user waits; once the window has kept its size and depth for a moment
    // they are worked out on the drawing's own threads, so that the first press is as quick as
    // the ones after it.
    prepareTimer_->setSingleShot(true);
    prepareTimer_->setInterval(100);
    // A failure is shown here, since Qt cannot let it pass through the timer's signal.
    connect(prepareTimer_, &QTimer::timeout, this, [this] {
        try {
            keeper_.prepare(windowGeometry(), depth());
        } catch (...) {
            TApplication::showCurrentException();
        }
    });
    connect(ui_->TiefenSpinEdit->editor(), &QLineEdit::textChanged, prepareTimer_,
        qOverload<>(&QTimer::start));
    connect(pictureMenu_->menuKeyAction(), &QAction::triggered, this,
        [this] { pictureMenu_->popup(mapToGlobal(keyboardMenuPoint())); });
}

TFrostellenForm::~TFrostellenForm()
{
    // QWidget's destructor closes the window only after this class's members are gone. Closing
    // moves the focus out of the depth field, which may pull its text back into range, and
    // whoever hears of that reads the form: the window is closed while the form is whole. Hidden,
    // its children then go without a word.
    hide();
}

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
    // the same picture, quick enough at depth 12 to draw while the user waits
    // (docs/performance.md). The press is kept for saving: its path recorded on the way, its
    // picture shared with the surface.
    // A press that fails (out of memory, say) is shown here, not let through the button's signal,
    // and keeps nothing half drawn; the menu has to hear of that too.
    try {
        lastPress_.geometry = windowGeometry();
        lastPress_.depth = depth();
        lastPress_.background = Color();
        keeper_.press(lastPress_, Canvas(), [this] { return picture(); });
    } catch (...) {
        lastPress_.client = QImage();
        TApplication::showCurrentException();
    }
    pictureMenu_->pressChanged();
}

void TFrostellenForm::Move(int Depth, TVector Step)
{
    FixedWindow window(windowGeometry(), depth(), Canvas());
    frostelle::Move(window, Depth, Step);
}

void TFrostellenForm::resizeEvent(QResizeEvent* event)
{
    TForm::resizeEvent(event);
    prepareTimer_->start();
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
