#include "ui/dialog_fit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMargins>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <algorithm>
#include <cmath>

namespace {

// Where a dialog was last placed here: shown again from there, it is placed again, as Qt
// would; moved elsewhere by its own code, it stays where that code put it.
constexpr char kPlacedAt[] = "dialogFitPlacedAt";
// Set while a dialog is being shown: one that sizes itself in its own show handling (a
// message box fits its text, a list takes a share of its window) is placed again at its
// final size.
constexpr char kShowing[] = "dialogFitShowing";
constexpr char kAlignment[] = "dialogFitVerticalAlignment";

// The window a dialog belongs to: the one it was opened from, or, for a dialog opened from
// another dialog (a picker from an edit dialog, a file chooser from a small sheet), the main
// window behind them.
QWidget *boundingWindow(const QWidget *dialog)
{
    QWidget *owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    while (owner && qobject_cast<const QDialog *>(owner) && owner->parentWidget())
        owner = owner->parentWidget()->window();
    return owner;
}

QMargins frameMargins(const QWidget *w)
{
    const QRect outer = w->frameGeometry();
    const QRect inner = w->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// The title bar and borders, once the window manager has given the dialog any; before its
// first show it has none yet, and it will get what its window got, unless it is frameless.
QMargins expectedFrame(const QWidget *dialog, const QWidget *owner)
{
    const QMargins own = frameMargins(dialog);
    if (!owner || dialog->windowFlags().testFlag(Qt::FramelessWindowHint) || !own.isNull())
        return own;
    return frameMargins(owner);
}

// `outer` moved as little as it takes to lie inside `room`; where it cannot, it keeps to the
// room's left and top edges.
QPoint keptInside(const QRect &outer, const QRect &room)
{
    return {
        std::clamp(outer.x(), room.left(), std::max(room.left(), room.right() + 1 - outer.width())),
        std::clamp(outer.y(), room.top(),
                   std::max(room.top(), room.bottom() + 1 - outer.height()))};
}

void fitSize(QWidget *dialog)
{
    QSize room(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QWidget *owner = boundingWindow(dialog);
    // The window it belongs to, or the screen's free area for a dialog without one: a viewer
    // that covers its window keeps the window's size.
    if (owner && owner->isVisible())
        room = owner->size();
    else if (QScreen *screen = owner ? owner->screen() : dialog->screen())
        room = screen->availableGeometry().size();
    const QMargins frame = expectedFrame(dialog, owner);
    room -= QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize now = dialog->size();
    const QSize fitted(std::max(dialog->minimumWidth(), std::min(now.width(), room.width())),
                       std::max(dialog->minimumHeight(), std::min(now.height(), room.height())));
    if (fitted != now)
        dialog->resize(fitted);
}

// Centred over the window it was opened from (or at the height its alignment asks for), its
// title bar inside the window it belongs to and on the screen. Qt's own placing guesses the
// title bar's height and can put a tall dialog's title bar above the window's top edge.
void place(QWidget *dialog)
{
    const QWidget *owner = boundingWindow(dialog);
    if (!owner || !owner->isVisible())
        return;
    // Over the dialog it came from while that one is open, else over the window.
    const QWidget *from = dialog->parentWidget()->window();
    if (!from->isVisible())
        from = owner;
    const QVariant placedAt = dialog->property(kPlacedAt);
    if (dialog->testAttribute(Qt::WA_Moved) &&
        !(placedAt.isValid() && placedAt.toPoint() == dialog->geometry().topLeft()))
        return;
    const QMargins frame = expectedFrame(dialog, owner);
    QRect outer = QRect(QPoint(), dialog->size()).marginsAdded(frame);
    const QRect over = from->frameGeometry();
    outer.moveCenter(over.center());
    const double alignment = std::clamp(dialog->property(kAlignment).toDouble(), -1.0, 1.0);
    outer.moveTop(over.top() +
                  int(std::lround((over.height() - outer.height()) * (1 + alignment) / 2)));
    outer.moveTopLeft(keptInside(outer, owner->frameGeometry()));
    if (const QScreen *screen = owner->screen())
        outer.moveTopLeft(keptInside(outer, screen->availableGeometry()));
    // The inner rectangle, which Qt places the same way whether or not the window manager has
    // told it the frame yet.
    const QRect inner = outer.marginsRemoved(frame);
    dialog->setGeometry(inner);
    dialog->setProperty(kPlacedAt, inner.topLeft());
}

class DialogFitFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The type first: the filter sees every object's events, some sent while the object
        // is still being built or torn down, which must not be touched.
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Resize) || event->spontaneous() ||
            !watched->isWidgetType())
            return false;
        // Before the dialog's own show handling, which then keeps the place given here.
        if (type == QEvent::Show) {
            auto *dialog = qobject_cast<QDialog *>(watched);
            if (dialog && dialog->isWindow()) {
                fitSize(dialog);
                place(dialog);
                dialog->setProperty(kShowing, true);
                QTimer::singleShot(0, dialog, [dialog] { dialog->setProperty(kShowing, {}); });
            }
        } else if (static_cast<QWidget *>(watched)->isWindow()) {
            auto *dialog = qobject_cast<QDialog *>(watched);
            if (dialog && dialog->property(kShowing).isValid()) {
                fitSize(dialog);
                place(dialog);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void DialogFit::install()
{
    static DialogFitFilter *filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new DialogFitFilter(qApp);
    qApp->installEventFilter(filter);
}

void DialogFit::fit(QWidget *dialog)
{
    fitSize(dialog);
    const QWidget *owner = boundingWindow(dialog);
    if (!owner || !owner->isVisible() || !dialog->isVisible())
        return;
    // Grown past the window's edge, it is moved back inside.
    const QRect outer = dialog->frameGeometry();
    const QPoint inside = keptInside(outer, owner->frameGeometry());
    if (inside != outer.topLeft())
        dialog->move(dialog->pos() + (inside - outer.topLeft()));
}

void DialogFit::setVerticalAlignment(QWidget *dialog, double alignment)
{
    dialog->setProperty(kAlignment, alignment);
}
