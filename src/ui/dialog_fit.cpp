#include "ui/dialog_fit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QScreen>
#include <algorithm>

namespace {

class DialogFitFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Before the dialog's own show handling, so it is centred at its fitted size.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *dialog = qobject_cast<QDialog *>(watched);
            if (dialog && dialog->isWindow() && !event->spontaneous())
                DialogFit::fit(dialog);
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
    QSize room(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QWidget *owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    // A dialog opened from another dialog (a picker from an edit dialog, a file chooser from a
    // small sheet) is bounded by the main window, not squeezed into the smaller dialog.
    while (owner && qobject_cast<const QDialog *>(owner) && owner->parentWidget())
        owner = owner->parentWidget()->window();
    // The window it belongs to, or the screen's free area for a dialog without one: a viewer
    // that covers its window keeps the window's size.
    if (owner && owner->isVisible())
        room = owner->size();
    else if (QScreen *screen = owner ? owner->screen() : dialog->screen())
        room = screen->availableGeometry().size();
    // The title bar and borders, once the window manager has given the dialog any; before its
    // first show it has none yet, and it will get what its window got, unless it is frameless.
    QSize frame = dialog->frameGeometry().size() - dialog->size();
    if (owner && !dialog->windowFlags().testFlag(Qt::FramelessWindowHint))
        frame = frame.expandedTo(owner->frameGeometry().size() - owner->size());
    room -= frame;
    const QSize now = dialog->size();
    const QSize fitted(std::max(dialog->minimumWidth(), std::min(now.width(), room.width())),
                       std::max(dialog->minimumHeight(), std::min(now.height(), room.height())));
    if (fitted != now)
        dialog->resize(fitted);
}
