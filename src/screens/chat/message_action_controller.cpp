/*
 * Turns pointer, keyboard and menu input on the message list into actions on one message. Hovering
 * or selecting a row leads to showBarFor, which remembers the row and its message and fills the
 * floating bar from the current facts. Bar and menu choices arrive as string values; apart from
 * reactions and the bar's own "mas" they go to dispatch, which calls a service or store directly
 * or opens a dialog whose callback does the work later. Outcomes reach the screen through the
 * notice signal.
 */
#include "screens/chat/message_action_controller.h"

#include "base/log.h"
#include "screens/chat/message_dialogs.h"
#include "screens/chat/translation_dialog.h"
#include "services/irc/irc_service.h"
#include "state/app/app_start.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/history/message_history_store.h"
#include "state/messages/favourite_messages.h"
#include "state/messages/message_row_values.h"
#include "state/messages/message_tags.h"
#include "state/messages/pinned_messages.h"
#include "state/settings/history_settings.h"
#include "state/settings/theme_notifier.h"
#include "ui/message/message_action_bar.h"
#include "ui/message/message_list_view.h"
#include "ui/message/message_model.h"

#include <QClipboard>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

namespace {

// Tells whether two copies stand for the same line. Ids decide when both have one: "a1" and "a2"
// differ even with equal text. If either id is unset, or a's is empty, then nick, text and
// timestamp must all match, so a copy without an id can still pair with one that has it.
bool sameMessage(const ChatMessage &a, const ChatMessage &b)
{
    if (a.messageId && b.messageId && !a.messageId->isEmpty())
        return a.messageId == b.messageId;
    return a.nick == b.nick && a.message == b.message && a.timestamp == b.timestamp;
}

} // namespace

MessageActionController::MessageActionController(AppState &state, MessageListView *list,
                                                 QWidget *dialogParent)
    : QObject(dialogParent)
    , m_state(state)
    , m_list(list)
    , m_parent(dialogParent)
{
    // The list must exist at this point, since it is used at once; later methods allow for it
    // being gone.
    QWidget *viewport = list->rowsView()->viewport();
    // Beside the rows, not inside the list's viewport: a list's accessible children are its
    // rows only, so a bar in there would never reach a screen reader.
    m_bar = new MessageActionBar(list);
    m_bar->hide();
    // Grace time for the pointer to cross between rows and bar: leaving either starts it, while
    // entering the bar or moving over a row stops it. After 250 ms the bar still stays if the
    // pointer is on it or the rows have keyboard focus, so a bar reached by keyboard does not
    // vanish when the mouse leaves.
    m_hideTimer = new QTimer(this);
    m_hideTimer->setSingleShot(true);
    m_hideTimer->setInterval(250);
    connect(m_hideTimer, &QTimer::timeout, this, [this] {
        if (!m_bar->underMouse() && !m_list->rowsView()->hasFocus())
            showBarFor({});
    });
    // A waiting line's count goes down once a second while its bar shows.
    m_countdown = new QTimer(this);
    m_countdown->setInterval(1000);
    connect(m_countdown, &QTimer::timeout, this, &MessageActionController::updateCountdown);
    // Without tracking, move events arrive only while a mouse button is held, and plain hovering
    // would not reach eventFilter.
    viewport->setMouseTracking(true);
    viewport->installEventFilter(this);
    m_bar->installEventFilter(this);

    connect(m_bar, &MessageActionBar::triggered, this, [this](const QString &value) {
        if (!m_barMessage)
            return;
        // A copy, because the action may change m_barMessage while it runs: deleting a waiting
        // message calls showBarFor({}), which resets it while dispatch still holds a reference to
        // its message.
        const ChatMessage m = *m_barMessage;
        QToolButton *b = m_bar->button(value);
        // Menus open at the button's lower left corner; if the bar has no button for the value,
        // the cursor position stands in.
        const QPoint at = b ? b->mapToGlobal(QPoint(0, b->height())) : QCursor::pos();
        // These two values open a menu and need a position, which dispatch does not take, so they
        // are handled before it.
        if (value == QLatin1String("mas"))
            openMoreMenu(m, at);
        else if (value == QLatin1String("reaccionar"))
            openReactionMenu(m, at);
        else
            dispatch(value, m);
    });
    connect(list, &MessageListView::threadRequested, this,
            [this](const ChatMessage &m) { openThread(m); });
    connect(list, &MessageListView::quoteRequested, this,
            [this](const ChatMessage &m) { openRepliedMessage(m); });
    connect(list, &MessageListView::messageMenuRequested, this,
            [this](const ChatMessage &m, const QPoint &pos) { openContextMenu(m, pos); });
    // The bar follows the row it stands for; a list that changed under it hides it.
    connect(list->rowsView()->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { showBarFor(m_barRow); });
    // A reset invalidates the model's indexes, m_barRow included, so the bar is cleared rather
    // than placed again.
    connect(list->model(), &QAbstractItemModel::modelReset, this, [this] { showBarFor({}); });
    // Arrow keys change the current row without a pointer event; this brings the bar along.
    connect(list->rowsView()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { showBarFor(current); });
    // Rebuilds the entries once a favourite or pin has changed. Queued, so it runs from the event
    // loop and not inside the bar click that caused the change.
    connect(
        &FavouriteMessages::of(state), &StateNotifier::changed, this,
        [this] { showBarFor(m_barRow); }, Qt::QueuedConnection);
    connect(
        &PinnedMessages::of(state), &StateNotifier::changed, this, [this] { showBarFor(m_barRow); },
        Qt::QueuedConnection);
}

MessageActionController::~MessageActionController() = default;

QString MessageActionController::conversation() const
{
    // An empty name also covers a list that is gone, so callers have to cope with it: dispatch
    // refuses a reply and, for waiting messages, falls back to the message's own channel.
    return m_list ? m_list->conversation() : QString();
}

// Gathers what the entry builders need to choose entries for this message. It is read afresh on
// each call, so bar and menus reflect the state at the moment they are filled.
MessageActions::Facts MessageActionController::factsFor(const ChatMessage &message) const
{
    MessageActions::Facts f;
    IRCService &irc = m_state.irc();
    f.isOwn = m_list ? MessageRows::isOwnMessage(message, m_list->model()->context())
                     : message.nick == irc.nick();
    f.reactionsOn = m_state.preferences().getBool(QStringLiteral("enable_reactions_v2"), true);
    f.isFavourite = FavouriteMessages::of(m_state).contains(message);
    f.mayPin = irc.canPin(message);
    f.ownNickKnown = !irc.nick().isEmpty();
    f.isLocallyPinned = PinnedMessages::of(m_state).isPinned(message);
    return f;
}

std::optional<ChatMessage> MessageActionController::barMessage() const
{
    // m_barMessage survives when scrolling hides the bar, so visibility has to be checked too.
    return m_bar->isVisible() ? m_barMessage : std::nullopt;
}

// Serves for placing and for refreshing: called with m_barRow, it rebuilds entries and position
// for the same row. An invalid index, or one without an item, hides the bar and forgets the row.
void MessageActionController::showBarFor(const QModelIndex &index)
{
    const MessageRowItem *item = index.isValid() ? MessageModel::itemAt(index) : nullptr;
    if (!item || !m_list) {
        m_bar->hide();
        m_barRow = QPersistentModelIndex();
        m_barMessage.reset();
        return;
    }
    // Held as a persistent index, which follows the row when others are inserted or removed before
    // it.
    m_barRow = index;
    m_barMessage = item->message;
    const MessageActions::Facts facts = factsFor(item->message);
    m_bar->setEntries(MessageActions::pendingControls(item->message) +
                      MessageActions::actionBar(item->message, facts) +
                      MessageActions::rowControls(item->message, facts));
    // Comes before adjustSize, so the bar is measured with its status text already set.
    updateCountdown();
    const QRect row = m_list->rowsView()->visualRect(index);
    const QWidget *viewport = m_list->rowsView()->viewport();
    // The row is scrolled out of view. m_barRow and m_barMessage are kept, so a later scroll
    // signal can bring the bar back with the row.
    if (!row.intersects(viewport->rect())) {
        m_bar->hide();
        return;
    }
    m_bar->adjustSize();
    // The bar sits 12 pixels in from the row's right edge, centred on its top edge. For a row with
    // top 100 and right 599 and a bar of 150 by 30, x is 437 and y is 85; a top of 5 would give
    // -10, clamped to 0. The inner max keeps the upper bound at 0 or more when the bar is taller
    // than the viewport, as std::clamp needs ordered bounds.
    const int x = std::max(0, row.right() - m_bar->width() - 12);
    const int y = std::clamp(row.top() - m_bar->height() / 2, 0,
                             std::max(0, viewport->height() - m_bar->height()));
    // The bar is a child of the list, not of the viewport, so the point must be translated.
    m_bar->move(viewport->mapTo(m_list, QPoint(x, y)));
    m_bar->show();
    m_bar->raise();
}

// Sets the status text and decides whether the one-second timer goes on. Both showBarFor and each
// tick come here, so moving the bar to a message that is not waiting also stops the timer.
void MessageActionController::updateCountdown()
{
    if (!m_barMessage || !m_barMessage->isPending) {
        m_bar->setStatus({});
        m_countdown->stop();
        return;
    }
    const QString key = QStringLiteral("message_send_delay_seconds");
    std::optional<int> setting;
    // An unset preference is passed on as nullopt rather than as a number, which leaves that case
    // to remainingSeconds.
    if (m_state.preferences().contains(key))
        setting = m_state.preferences().getInt(key);
    const int left = MessageActions::remainingSeconds(*m_barMessage, setting, m_state.irc().now());
    m_bar->setStatus(MessageActions::pendingStatusText(left));
    // A running timer is left alone: scrolling also leads here through showBarFor, and a restart
    // each time would keep pushing the next tick back.
    if (left > 0 && !m_countdown->isActive())
        m_countdown->start();
    else if (left <= 0)
        m_countdown->stop();
}

bool MessageActionController::eventFilter(QObject *watched, QEvent *event)
{
    // Only pointer moves matter; the list is not touched for the events of its own teardown.
    const QEvent::Type type = event->type();
    // isNull() reads no pointer: during the list's teardown it is no longer a list.
    if (m_list.isNull())
        return false;
    if (watched == m_bar && type == QEvent::Wheel) {
        // The bar floats over the rows: turning the wheel on it scrolls them.
        QCoreApplication::sendEvent(m_list->rowsView()->verticalScrollBar(), event);
        return true;
    }
    if (type != QEvent::MouseMove && type != QEvent::Leave && type != QEvent::Enter)
        return false;
    // From here on events are observed and passed on, so the list's own handling of them is
    // unaffected.
    if (watched == m_list->rowsView()->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            const auto *e = static_cast<QMouseEvent *>(event);
            const QModelIndex index = m_list->rowsView()->indexAt(e->position().toPoint());
            if (index.isValid()) {
                m_hideTimer->stop();
                // Moves within one row change nothing, which avoids rebuilding the bar for each
                // pixel. Over empty space the bar stays where it is.
                if (index != QModelIndex(m_barRow))
                    showBarFor(index);
            }
        } else if (event->type() == QEvent::Leave) {
            // Moving onto the bar also counts as leaving the viewport, hence a timer and not an
            // immediate hide.
            m_hideTimer->start();
        }
    } else if (watched == m_bar && event->type() == QEvent::Enter) {
        m_hideTimer->stop();
    } else if (watched == m_bar && event->type() == QEvent::Leave) {
        m_hideTimer->start();
    }
    return false;
}

// popup returns at once and the choice comes later, so message and point are captured by value.
// The point is kept for the reaction menu, which opens where this one did.
QMenu *MessageActionController::openContextMenu(const ChatMessage &message, const QPoint &globalPos)
{
    QMenu *menu = MessageMenus::build(MessageActions::contextMenu(message, factsFor(message)),
                                      m_parent, {});
    menu->setAccessibleName(QStringLiteral("Acciones del mensaje"));
    connect(menu, &QMenu::triggered, this, [this, message, globalPos](QAction *a) {
        const QString value = a->data().toString();
        if (value == QLatin1String("reaccionar"))
            openReactionMenu(message, globalPos);
        else
            dispatch(value, message);
    });
    menu->popup(globalPos);
    return menu;
}

QMenu *MessageActionController::openMoreMenu(const ChatMessage &message, const QPoint &globalPos)
{
    QMenu *menu = MessageMenus::build(MessageActions::moreOptions(message, factsFor(message)),
                                      m_parent, {});
    menu->setAccessibleName(QStringLiteral("Más opciones"));
    connect(menu, &QMenu::triggered, this,
            [this, message](QAction *a) { dispatch(a->data().toString(), message); });
    menu->popup(globalPos);
    return menu;
}

QMenu *MessageActionController::openReactionMenu(const ChatMessage &message,
                                                 const QPoint &globalPos)
{
    QMenu *menu = MessageMenus::reactions(m_parent);
    // The action's data is the reaction itself, so it goes to react and not to dispatch.
    connect(menu, &QMenu::triggered, this,
            [this, message](QAction *a) { react(message, a->data().toString()); });
    menu->popup(globalPos);
    return menu;
}

void MessageActionController::react(const ChatMessage &message, const QString &emoji)
{
    if (!m_state.irc().reactToStoredMessage(message, emoji))
        Q_EMIT notice(QStringLiteral("No se pudo reaccionar a este mensaje"), 3000, 2);
}

void MessageActionController::copyText(const ChatMessage &message)
{
    QGuiApplication::clipboard()->setText(IRCService::stripFormatting(message.message));
    Q_EMIT notice(QStringLiteral("Mensaje copiado"), 1000, 1);
}

void MessageActionController::copyLink(const ChatMessage &message)
{
    QGuiApplication::clipboard()->setText(
        MessageActions::messageLink(m_state.irc().network().webChatBaseUrl, message));
    Q_EMIT notice(QStringLiteral("Enlace copiado"), 1000, 1);
}

// Each dialog constructed in this class passes through here. It deletes itself on closing, which
// turns the m_dialog pointer null. show does not block, so the callbacks run after the opening
// method has returned. A second dialog takes over m_dialog while the first stays open.
QDialog *MessageActionController::keep(QDialog *dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog = dialog;
    dialog->show();
    return dialog;
}

// The dialog callbacks below outlive this call and therefore capture copies of the message. Their
// bool tells the dialog whether to close: false keeps it open with the user's input.
void MessageActionController::dispatch(const QString &value, const ChatMessage &message)
{
    IRCService &irc = m_state.irc();
    const bool hasId = message.messageId && !message.messageId->isEmpty();
    if (value == QLatin1String("responder")) {
        // Read when the dialog opens, so the reply goes to the conversation it was begun in even
        // if the list has switched to another by the time it is sent.
        const QString conv = conversation();
        keep(new ReplyDialog(
            message,
            [this, message, conv, hasId](const QString &text) {
                if (!hasId || conv.isEmpty())
                    return false;
                if (!m_state.irc().sendReply(conv, text, *message.messageId)) {
                    Q_EMIT notice(QStringLiteral("No se pudo enviar la respuesta"), 3000, 2);
                    return false;
                }
                Q_EMIT notice(QStringLiteral("Respuesta enviada"), 4000, 1);
                return true;
            },
            m_parent));
    } else if (value == QLatin1String("editar")) {
        keep(new EditMessageDialog(
            message,
            [this, message, hasId](const QString &text) {
                if (!hasId)
                    return false;
                if (!m_state.irc().editStoredMessage(message, text)) {
                    Q_EMIT notice(QStringLiteral("No se pudo editar el mensaje"), 3000, 2);
                    return false;
                }
                Q_EMIT notice(QStringLiteral("Mensaje editado"), 4000, 1);
                return true;
            },
            m_parent));
    } else if (value == QLatin1String("fijar")) {
        // This pin goes through the service, which can refuse it; "fijar_local" below changes the
        // local store and leaves system lines out.
        if (!irc.togglePin(message))
            Q_EMIT notice(QStringLiteral("No se pudo fijar el mensaje"), 3000, 2);
    } else if (value == QLatin1String("favorito")) {
        FavouriteMessages::of(m_state).toggle(message);
    } else if (value == QLatin1String("fijar_local")) {
        if (!message.isSystem)
            PinnedMessages::of(m_state).toggle(message);
    } else if (value == QLatin1String("traducir")) {
        TranslationDialog::start(m_parent, m_state.translator(),
                                 IRCService::stripFormatting(message.message));
    } else if (value == QLatin1String("copiar")) {
        copyText(message);
    } else if (value == QLatin1String("enlace")) {
        copyLink(message);
    } else if (value == QLatin1String("marcar_leido")) {
        if (hasId && !irc.nick().isEmpty())
            irc.markReadBy(message.channel, *message.messageId, irc.nick());
    } else if (value == QLatin1String("tag")) {
        if (message.channel.startsWith(u'#') && hasId)
            keep(new MessageTagDialog(message, MessageTagStore::of(m_state),
                                      m_state.theme().value().accent, m_parent));
    } else if (value == QLatin1String("temporal")) {
        if (!hasId)
            return;
        keep(new TemporaryMessageDialog(
            [this, message](int minutes) {
                // With the default minute of 60000 ms, a choice of 5 gives 300000; the longest
                // choice, 60, gives 3600000 and still fits an int. The id can be dereferenced
                // because the dialog opens only for a message that has one.
                if (!m_state.irc().makeMessageTemporary(message.channel, *message.messageId,
                                                        minutes * m_minuteMs)) {
                    Q_EMIT notice(QStringLiteral("No se pudo hacer temporal el mensaje"), 3000, 2);
                    return false;
                }
                Q_EMIT notice(QStringLiteral("Mensaje se eliminará en %1 minutos").arg(minutes),
                              4000, 1);
                return true;
            },
            m_parent));
    } else if (value == QLatin1String("enviar_ya")) {
        // The list's conversation wins over the message's channel. The key is lower-cased, so
        // "#Sala" becomes "#sala"; a leading # selects the channel call, and other keys the
        // private one.
        const QString key = (conversation().isEmpty() ? message.channel : conversation()).toLower();
        const bool sent =
            key.startsWith(u'#') ? irc.sendChannelPendingNow(key) : irc.sendPendingNow(key);
        if (sent)
            Q_EMIT notice(QStringLiteral("⚡ Mensaje enviado inmediatamente"), 2000, 1);
    } else if (value == QLatin1String("eliminar_pendiente")) {
        if (!message.pendingId || message.pendingId->isEmpty())
            return;
        const QString key = conversation().isEmpty() ? message.channel : conversation();
        if (irc.removePendingMessage(key, *message.pendingId)) {
            showBarFor({});
            Q_EMIT notice(QStringLiteral("Mensaje eliminado antes de enviar"), 2000, 1);
        }
    } else if (value == QLatin1String("hilo")) {
        openThread(message);
    }
}

// Merges two sources: the service's replies, then lines of the list that answer the same id and
// match none already taken. With A and B from the service and B and C in the list, the result is
// A, B and C, sorted by time. A root without an id gives an empty list.
QList<ChatMessage> MessageActionController::repliesTo(const ChatMessage &root) const
{
    if (!root.messageId || root.messageId->isEmpty())
        return {};
    QList<ChatMessage> out = m_state.irc().repliesTo(root.channel, *root.messageId);
    if (m_list) {
        // Stored lines the service no longer holds count too.
        for (const ChatMessage &m : m_list->model()->messages()) {
            // The root's id is known to be set here, so a line that answers nothing cannot match
            // through both ids being unset.
            if (m.replyToMessageId == root.messageId &&
                std::none_of(out.begin(), out.end(),
                             [&](const ChatMessage &o) { return sameMessage(o, m); }))
                out.append(m);
        }
    }
    sortByTime(out);
    return out;
}

QDialog *MessageActionController::openThread(const ChatMessage &message)
{
    if (!message.messageId || message.messageId->isEmpty())
        return nullptr;
    // The list's copy is preferred to the one passed in, which may have been captured when a menu
    // opened and have changed since.
    ChatMessage root = message;
    if (m_list) {
        for (const ChatMessage &m : m_list->model()->messages()) {
            if (m.messageId == message.messageId) {
                root = m;
                break;
            }
        }
    }
    // Replies go to the root's own channel, whatever conversation the list shows when they are
    // sent.
    const QString target = root.channel;
    const QString id = *root.messageId;
    // The sheet gets a function and not a fixed list, so it can ask for the replies again while it
    // is open.
    return keep(new ThreadSheet(
        root, [this, root] { return repliesTo(root); },
        [this, target, id](const QString &text) {
            return m_state.irc().sendReply(target, text, id);
        },
        m_parent));
}

QDialog *MessageActionController::openRepliedMessage(const ChatMessage &answer)
{
    if (!answer.replyToMessageId || !m_list)
        return nullptr;
    // The original is looked for among the list's lines; if it is not there, nothing opens and the
    // result is null.
    for (const ChatMessage &m : m_list->model()->messages()) {
        if (m.messageId == answer.replyToMessageId)
            return keep(new RepliedMessageDialog(m, int(repliesTo(m).size()), m_parent));
    }
    return nullptr;
}

QDialog *MessageActionController::confirmClearAllPrivateHistory()
{
    // An empty nick makes the dialog ask about all private conversations. Nothing is deleted until
    // it is accepted.
    auto *dialog = new ClearPrivateHistoryDialog(QString(), m_parent);
    connect(dialog, &QDialog::accepted, this, [this] {
        const QPointer<MessageActionController> alive(this);
        // The coroutine outlives this handler and the lambda object, so what it needs comes in as
        // parameters, which are kept in its frame; captures would dangle after the first
        // suspension. The app is passed by reference and must outlive the erasure.
        auto erase = [](AppState &app, QPointer<MessageActionController> self) -> QCoro::Task<> {
            QCoro::Task<QString> erasing = clearAllPrivateHistory(app);
            // Failure comes back as text, empty on success; the call for a single nick throws
            // instead.
            const QString error = co_await std::move(erasing);
            // The controller may be destroyed during the wait. The erasure has run by then, and
            // just the notice is dropped.
            if (!self)
                co_return;
            if (error.isEmpty())
                Q_EMIT self->notice(
                    QStringLiteral("Todo el historial de privados ha sido eliminado correctamente"),
                    3000, 1);
            else
                Q_EMIT self->notice(QStringLiteral("Error al borrar historial: ") + error, 3000, 2);
        };
        StartUp::runDetached(erase(m_state, alive), QStringLiteral("History"));
    });
    return keep(dialog);
}

QDialog *MessageActionController::confirmClearPrivateHistory(const QString &nick)
{
    auto *dialog = new ClearPrivateHistoryDialog(nick, m_parent);
    connect(dialog, &QDialog::accepted, this, [this, nick] {
        const QPointer<MessageActionController> alive(this);
        // The nick is taken by value: the handler's captured copy goes away with the dialog, which
        // deletes itself on closing.
        auto erase = [](AppState &app, QString nick,
                        QPointer<MessageActionController> self) -> QCoro::Task<> {
            QString error;
            // The exception becomes text here, so one check on the controller and one choice of
            // notice serve both outcomes.
            try {
                QCoro::Task<> clearing = app.history().clearPrivateHistory(nick);
                co_await std::move(clearing);
            } catch (const std::exception &e) {
                error = QString::fromUtf8(e.what());
            }
            if (!self)
                co_return;
            if (error.isEmpty())
                Q_EMIT self->notice(QStringLiteral("Historial de la conversación con %1 eliminado "
                                                   "correctamente")
                                        .arg(nick),
                                    3000, 1);
            else
                Q_EMIT self->notice(QStringLiteral("Error al borrar historial: ") + error, 3000, 2);
        };
        StartUp::runDetached(erase(m_state, nick, alive), QStringLiteral("History"));
    });
    return keep(dialog);
}

QDialog *MessageActionController::openFavourites()
{
    // Every line the list and the stored history know, newest copy last.
    QList<ChatMessage> known = m_state.messages().messages();
    for (const ChatChannel &c : m_state.irc().channels())
        known.append(c.messages);
    auto *dialog = new FavouritesDialog(FavouriteMessages::of(m_state).resolve(known), m_parent);
    connect(dialog, &FavouritesDialog::jumpRequested, this,
            &MessageActionController::jumpRequested);
    connect(dialog, &FavouritesDialog::removeRequested, this, [this](const ChatMessage &m) {
        FavouriteMessages &favourites = FavouriteMessages::of(m_state);
        // toggle would add the message back if it had been removed elsewhere while the dialog was
        // open, so membership is checked first.
        if (favourites.contains(m))
            favourites.toggle(m);
    });
    return keep(dialog);
}
