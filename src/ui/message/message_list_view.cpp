/*
 * Shows one conversation as a scrolling list that keeps to its newest row, or to the row being
 * read. MessageRowsView places the rows: it builds real layouts around the screen, lets the
 * delegate estimate the rest, and corrects the scroll position afterwards. MessageListView fills
 * the model either from the live chat, through scheduleSync() and sync(), or from lists handed to
 * it, and m_fed says which of the two holds. Changes of settings, theme or people meet in
 * refreshContext(), which sets the style on the delegate and the context on the model. Clicks
 * travel from the rows view to onRowClicked(), which acts on the target under the pointer.
 */
#include "ui/message/message_list_view.h"

#include "state/economy/level_curve.h"
#include "state/economy/season_stats.h"
#include "state/rooms/video_links.h"
#include "state/messages/message_media.h"
#include "ui/message/inline_media.h"

#include "base/log.h"
#include "services/irc/irc_service.h"
#include "state/messages/nick_color.h"
#include "state/app/app_state.h"
#include "state/avatars/avatar_state.h"
#include "state/avatars/nick_style_notifier.h"
#include "state/messages/auto_translation.h"
#include "state/messages/link_preview_store.h"
#include "state/messages/own_nick_history.h"
#include "state/people/people_state.h"
#include "state/people/robot_list_notifier.h"
#include "state/settings/appearance_state.h"
#include "state/settings/display_settings_notifier.h"
#include "state/settings/notification_settings_notifier.h"
#include "state/messages/message_visibility.h"
#include "ui/message/loading_spinner_ticker.h"
#include "ui/message/message_delegate.h"
#include "ui/message/message_link_opener.h"
#include "ui/message/message_model.h"
#include "ui/message/reaction_panel.h"
#include "ui/theme.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QToolTip>
#include <QUrl>

namespace {

constexpr qsizetype kMaxExtras = 200;

// An empty name matches nothing, not even another empty one, so a view without a conversation
// takes no events.
bool sameChat(const QString &a, const QString &b)
{
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// ---- MessageRowsView ----

MessageRowsView::MessageRowsView(QWidget *parent)
    : QListView(parent)
{
    setAccessibleName(QStringLiteral("Mensajes"));
    // The 4 px tolerance at the bottom and the scroll correction in doItemsLayout() both read the
    // bar's value as pixels.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    // All rows must be placed within one doItemsLayout() call: batches placed later would run
    // after estimating is switched off and build every layout.
    setLayoutMode(QListView::SinglePass);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::TabFocus); // rows are read one by one with the arrow keys
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(false);
    viewport()->setMouseTracking(true); // the pointing hand over links
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalScrollBar()->setSingleStep(24);
    setViewportMargins(0, kContentPadding, 0, kContentPadding);
    // Every move of the bar decides anew whether the list follows its end. With a maximum of 1000,
    // a value of 996 still sticks and 995 does not.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        m_stick = value >= verticalScrollBar()->maximum() - 4;
        rememberTopRow();
    });
    // A range that grows does not move the value, so m_stick still tells whether the list was at
    // its end before the new rows came.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        if (m_stick)
            verticalScrollBar()->setValue(max);
    });
}

bool MessageRowsView::isAtBottom() const
{
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum() - 4;
}

// The flag is set by hand because setValue() emits nothing when the bar is already at its maximum.
// Rows placed later raise that maximum, and the flag makes the list follow.
void MessageRowsView::stickToBottom()
{
    m_stick = true;
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

// Gives the row under a viewport point and, through inRow, the point relative to the row's top
// left corner, which is what targetAt() expects. inRow is left as it was when there is no row
// there.
QModelIndex MessageRowsView::rowAt(const QPoint &viewportPos, QPointF *inRow) const
{
    const QModelIndex index = indexAt(viewportPos);
    if (index.isValid() && inRow)
        *inRow = QPointF(viewportPos - visualRect(index).topLeft());
    return index;
}

void MessageRowsView::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    QPointF inRow;
    const QModelIndex index = rowAt(event->position().toPoint(), &inRow);
    if (index.isValid())
        Q_EMIT rowClicked(index, inRow);
}

void MessageRowsView::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    // The arrow keys start from the newest row on screen, not from one scrolled out of sight,
    // so the frame on the current row shows where the keyboard is.
    if (currentIndex().isValid() && viewport()->rect().intersects(visualRect(currentIndex())))
        return;
    // Probes upwards in steps of 4 px along the middle, so empty space below the last row is
    // passed over. NoUpdate moves the current row without touching the selection.
    for (int y = viewport()->height() - 1; y >= 0; y -= 4) {
        const QModelIndex index = indexAt(QPoint(viewport()->width() / 2, y));
        if (index.isValid()) {
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            return;
        }
    }
}

void MessageRowsView::keyPressEvent(QKeyEvent *event)
{
    const MessageRowItem *item = MessageModel::itemAt(currentIndex());
    // Enter acts only on rows with a card; on the others it goes to the list like any other key.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && item && item->card) {
        Q_EMIT rowEntered(currentIndex());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void MessageRowsView::mouseMoveEvent(QMouseEvent *event)
{
    QListView::mouseMoveEvent(event);
    const MessageRowLayout::Target *target = targetUnder(event->position().toPoint());
    if (target && (target->kind == MessageRowLayout::Target::link ||
                   target->kind == MessageRowLayout::Target::media ||
                   target->kind == MessageRowLayout::Target::cardAction))
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
}

// The target belongs to the row's cached layout, so use it at once and do not keep it. rowTopLeft
// means something only when a target comes back: without a row, inRow stays at zero and rowTopLeft
// is just the point asked about.
const MessageRowLayout::Target *MessageRowsView::targetUnder(const QPoint &viewportPos,
                                                             QPoint *rowTopLeft) const
{
    QPointF inRow;
    const QModelIndex index = rowAt(viewportPos, &inRow);
    if (rowTopLeft)
        *rowTopLeft = (viewportPos - inRow).toPoint();
    const auto *delegate = qobject_cast<const MessageDelegate *>(itemDelegate());
    const MessageRowLayout *layout =
        index.isValid() && delegate ? delegate->layoutFor(index) : nullptr;
    return layout ? layout->targetAt(inRow) : nullptr;
}

bool MessageRowsView::viewportEvent(QEvent *event)
{
    // Rows are laid out for one screenful: a taller viewport shows rows that only had an
    // estimate.
    if (event->type() == QEvent::Resize && viewport()->height() > m_laidOutHeight)
        scheduleDelayedItemsLayout();
    if (event->type() != QEvent::ToolTip)
        return QListView::viewportEvent(event);
    // The bar of a voice recording plays or pauses it: its tip says which.
    const auto *help = static_cast<QHelpEvent *>(event);
    QPoint row;
    const MessageRowLayout::Target *target = targetUnder(help->pos(), &row);
    if (!target || target->kind != MessageRowLayout::Target::media ||
        target->mediaKind != MessageMedia::audio)
        return QListView::viewportEvent(event);
    // It goes once the pointer leaves the bar.
    QToolTip::showText(help->globalPos(), InlineMedia::audioToolTip(target->value), viewport(),
                       target->rect.translated(row).toAlignedRect());
    return true;
}

void MessageRowsView::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = rowAt(event->pos());
    if (index.isValid())
        Q_EMIT rowMenuRequested(index, event->globalPos());
}

void MessageRowsView::relayout()
{
    scheduleDelayedItemsLayout();
}

// Places all rows while building only the layouts near the screen. The base class asks sizeHint()
// for every row, and with estimating on the rows not built here answer with an estimate. A call
// that arrives during the pass, or without this delegate or a model, goes straight to the base
// class.
void MessageRowsView::doItemsLayout()
{
    auto *rows = qobject_cast<MessageDelegate *>(itemDelegate());
    QAbstractItemModel *m = model();
    if (!rows || !m || m_inLayout) {
        QListView::doItemsLayout();
        return;
    }
    // Comes before any layout is built: rowWidth() depends on it, and a layout made at the old
    // width would count as missing.
    rows->updateScrollBarWidth();
    const int screen = std::max(1, viewport()->height());
    const int count = m->rowCount();
    // Builds layouts from one row in one direction until their heights use up the budget: with 600
    // px and rows of 40 px it stops after 15. Rows of height 0 use none of it, so hidden ones are
    // passed over.
    auto layOut = [&](int from, int step, int budget) {
        for (int r = from; r >= 0 && r < count && budget > 0; r += step) {
            if (const MessageRowLayout *l = rows->layoutFor(m->index(r, 0)))
                budget -= l->height();
        }
    };
    // Someone reading further up keeps their place. Two screens are built from the top row down
    // and one above it, so on a 600 px screen 1200 px below and 600 px above have real heights and
    // a short scroll meets no estimate.
    const bool keepTop = !m_stick && m_topRow.isValid();
    if (keepTop) {
        layOut(m_topRow.row(), 1, 2 * screen);
        layOut(m_topRow.row() - 1, -1, screen);
    } else {
        layOut(count - 1, -1, screen);
    }
    // viewportEvent() compares against this: a viewport that grows taller than what was laid out
    // here asks for another pass.
    m_laidOutHeight = screen;
    m_inLayout = true;
    rows->setEstimating(true);
    // The destructor resets both flags even if the base layout throws. The inner block ends before
    // the scroll correction, because rememberTopRow() does nothing while m_inLayout is set.
    struct Done
    {
        MessageRowsView *view;
        MessageDelegate *rows;
        ~Done()
        {
            rows->setEstimating(false);
            view->m_inLayout = false;
        }
    };
    {
        Done done{this, rows};
        QListView::doItemsLayout();
    }
    if (keepTop && m_topRow.isValid()) {
        // Real heights and estimates above the top row may have changed, so the bar moves by as
        // much as the row did. A row that was at -10 and now lies at 190 gives a shift of 200, and
        // adding that to the bar brings it back to -10.
        const int shift = visualRect(m_topRow).top() - m_topRowY;
        if (shift != 0)
            verticalScrollBar()->setValue(verticalScrollBar()->value() + shift);
    }
    rememberTopRow();
}

// Notes the row at the upper edge and where it starts: one that begins 10 px above the edge gives
// -10. During a layout pass nothing is noted, since the bar can move while rows are being placed
// and that would overwrite the position doItemsLayout() is about to restore.
void MessageRowsView::rememberTopRow()
{
    if (m_inLayout)
        return;
    const QModelIndex top = indexAt(QPoint(viewport()->width() / 2, 0));
    m_topRow = top;
    m_topRowY = top.isValid() ? visualRect(top).top() : 0;
}

// The base class works out the scroll range first, then the margins are fitted to the content, and
// only then is the bar set to the maximum that results. Earlier, it would go to an outdated end.
void MessageRowsView::updateGeometries()
{
    QListView::updateGeometries();
    updateBottomAnchor();
    if (m_stick)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void MessageRowsView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // The list places its rows again only for a change of height; wrapped rows change height
    // with the width.
    if (event->size().width() != event->oldSize().width())
        scheduleDelayedItemsLayout();
    // Needed for a change of height alone too: the gap above a short chat depends on the height of
    // the whole widget.
    updateBottomAnchor();
}

void MessageRowsView::setBottomReserve(int pixels)
{
    if (pixels == m_bottomReserve)
        return;
    m_bottomReserve = pixels;
    // Forces the margins to be set again. With more content than fits, the gap is 0 before and
    // after, and the test in updateBottomAnchor() would keep the old bottom margin; a real gap is
    // never negative, so -1 matches none.
    m_gap = -1;
    updateBottomAnchor();
}

// Pushes a short chat down to the bottom edge by widening the top margin: with 500 px available
// and 120 px of rows, the gap is 380. Content taller than the space gives 0.
void MessageRowsView::updateBottomAnchor()
{
    // Measured from the whole widget, not from the viewport, which the gap itself shrinks.
    const int available =
        height() - 2 * frameWidth() - 2 * kContentPadding - m_bottomReserve;
    const int content = contentsSize().height();
    const int gap = std::max(0, available - content);
    // Setting the margins resizes the viewport, and that resize leads back here; an unchanged gap
    // ends the round.
    if (gap == m_gap)
        return;
    m_gap = gap;
    setViewportMargins(0, kContentPadding + gap, 0, kContentPadding + m_bottomReserve);
}

// ---- MessageListView ----

MessageListView::MessageListView(AppState &state, QWidget *parent)
    : MessageListView(state, QString(), parent)
{}

MessageListView::MessageListView(AppState &state, const QString &conversation, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    m_model = new MessageModel(this);
    // Reads m_key each time it is called, so it need not be set again when the conversation
    // changes. A key that does not start with '#' gives no record.
    m_model->setRecordSource([this]() -> const ChatChannel * {
        return m_key.startsWith(u'#') ? m_state.irc().chat(m_key) : nullptr;
    });
    m_view = new MessageRowsView(this);
    m_view->setObjectName(QStringLiteral("messageRows"));
    m_delegate = new MessageDelegate(m_view);
    m_view->setItemDelegate(m_delegate);
    m_view->setModel(m_model);
    connect(m_model, &MessageModel::rowsChangedSize, m_view, &MessageRowsView::relayout);
    // Whatever the user was reading, what they just sent is what they look for.
    connect(m_model, &MessageModel::ownRowAppended, m_view, &MessageRowsView::stickToBottom);
    // The signal comes from inside paint(). relayout() only schedules a pass, so no row moves
    // while the view is painting, and several misses in one paint lead to a single pass.
    connect(m_delegate, &MessageDelegate::estimateMissed, m_view, &MessageRowsView::relayout);
    connect(m_view, &MessageRowsView::rowClicked, this, &MessageListView::onRowClicked);
    connect(m_view, &MessageRowsView::rowEntered, this, [this](const QModelIndex &index) {
        if (const MessageRowItem *item = MessageModel::itemAt(index))
            runCardAction(*item);
    });
    connect(m_view, &MessageRowsView::rowMenuRequested, this,
            [this](const QModelIndex &index, const QPoint &globalPos) {
                if (const MessageRowItem *item = MessageModel::itemAt(index))
                    Q_EMIT messageMenuRequested(item->message, globalPos);
            });

    // Reported once the loop turns, so a reset followed by the jump to the bottom reads as
    // where the list ends up, not as a trip to the oldest end.
    auto reportScroll = [this] {
        if (m_scrollReportPending)
            return;
        m_scrollReportPending = true;
        QTimer::singleShot(0, this, [this] {
            m_scrollReportPending = false;
            const QScrollBar *bar = m_view->verticalScrollBar();
            // The first value is the distance from the bottom: with a maximum of 1000 and the bar
            // at 900 it reports 100 and 1000. Both are read when the timer fires, not when the bar
            // moved.
            Q_EMIT scrolled(double(bar->maximum() - bar->value()), double(bar->maximum()));
        });
    };
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, reportScroll);
    connect(m_view->verticalScrollBar(), &QScrollBar::rangeChanged, this, reportScroll);

    m_error = new QLabel(QStringLiteral("Error cargando mensajes"), this);
    m_error->setAlignment(Qt::AlignCenter);
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_view);
    m_stack->addWidget(m_error);

    // refreshContext() reads m_settings, so they are filled first. The conversation comes last,
    // when the sources are connected and the style is set.
    m_settings = readSettings();
    connectSources();
    refreshContext(true);
    setConversation(conversation);
}

MessageListView::~MessageListView() = default;

// While m_fed is set, arriving and removed messages are ignored here, because whoever feeds the
// rows decides their content. What only changes how rows look is followed in both modes.
void MessageListView::connectSources()
{
    IRCService &irc = m_state.irc();
    // The own name's level badge follows the season's points.
    connect(&SeasonStats::of(m_state), &StateNotifier::changed, this, [this] {
        // Points that leave the level as it was change nothing in the rows, so they cause no
        // refresh.
        if (LevelCurve::levelFor(SeasonStats::of(m_state).seasonPoints()) != m_shownLevel)
            refreshContext();
    });
    irc.messageListeners.add(this, [this](const ChatMessage &m) {
        if (m_fed || m_key.isEmpty())
            return;
        // The name on the message may differ from the key its chat is kept under, so the resolved
        // key is tried before the message is passed over.
        if (!sameChat(m.channel, m_key) &&
            !sameChat(m_state.irc().resolveChatKey(m.channel), m_key))
            return;
        const ChatChannel *chat = m_state.irc().chat(m_key);
        bool kept = false;
        if (chat) {
            // Mostly the newest message: look from the end.
            for (qsizetype i = chat->messages.size() - 1; i >= 0 && i >= chat->messages.size() - 50;
                 --i) {
                const ChatMessage &c = chat->messages[i];
                // An id counts only when the message has one: two messages that both lack it would
                // otherwise match. Without ids, the whole messages are compared.
                if ((m.messageId && c.messageId == m.messageId) ||
                    (m.pendingId && c.pendingId == m.pendingId) || c == m) {
                    kept = true;
                    break;
                }
            }
        }
        // A message the chat does not hold is kept here, since sync() reads the chat again and
        // would not find it. Past 200 such lines the oldest goes.
        if (!kept) {
            m_extras.append(m);
            if (m_extras.size() > kMaxExtras)
                m_extras.removeFirst();
        }
        scheduleSync();
    });
    irc.messageRemovedListeners.add(this, [this](const QString &chat, const QString &id) {
        if (m_fed || !sameChat(chat, m_key))
            return;
        m_extras.removeIf(
            [&](const ChatMessage &m) { return m.messageId == id || m.pendingId == id; });
        scheduleSync();
    });
    irc.channelListeners.add(this, [this](const QString &chat) {
        // Member prefixes colour the rows, whoever feeds the messages: once a turn, for the
        // senders whose sign or robot mark changed (a NAMES reply is many changes).
        if (!sameChat(chat, m_key))
            return;
        if (!m_fed)
            scheduleSync();
        if (m_sendersPending)
            return;
        m_sendersPending = true;
        QTimer::singleShot(0, this, [this] {
            m_sendersPending = false;
            if (m_model->refreshSenders())
                m_view->viewport()->update();
        });
    });
    irc.ownNickListeners.add(this, [this](const QString &) { refreshContext(); });
    connect(&m_state.ownNicks(), &StateNotifier::changed, this, [this] { refreshContext(); });
    connect(&m_state.preferences(), &PreferenceStore::changed, this, [this](const QString &key) {
        if (MessageListSettings::isMessageListKey(key))
            rereadSettings();
    });
    AppearanceState &appearance = AppearanceState::of(m_state);
    connect(&appearance.display(), &StateNotifier::changed, this, [this] { rereadSettings(); });
    connect(&appearance.desktopTextScale(), &StateNotifier::changed, this,
            [this] { rereadSettings(); });
    connect(&m_state.theme(), &StateNotifier::changed, this, [this] { refreshContext(); });
    connect(&m_state.notificationSettings(), &StateNotifier::changed, this,
            [this] { refreshContext(); });
    // Other users' published colours show once their styles arrive.
    connect(&m_state.avatars().styles(), &StateNotifier::changed, this,
            [this] { refreshContext(); });
    // A new role icon or robot shows in the rows at once.
    for (StateNotifier *people : std::initializer_list<StateNotifier *>{
             &PeopleState::of(m_state).roleIcons(), &PeopleState::of(m_state).robots()})
        connect(people, &StateNotifier::changed, this, [this] { refreshContext(); });
    // A preview that arrived (or failed) changes the rows that show its link.
    new LoadingSpinnerTicker(m_state, m_view->viewport(), this);
    // Forced, because the comparison in refreshContext() does not look into previews or
    // translations: an unforced call would find nothing changed and return. The same goes for the
    // two connections below.
    connect(&m_state.linkPreviews(), &LinkPreviewStore::changed, this,
            [this] { refreshContext(true); });
    connect(&m_state.autoTranslation(), &AutoTranslation::changed, this,
            [this] { refreshContext(true); });
    connect(&m_state.autoTranslateChannels(), &StateNotifier::changed, this,
            [this] { refreshContext(true); });
}

// Goes back to following the live chat. The key is set before refreshContext(), which picks font,
// text size and format by it, and the extra lines go because they belong to the previous chat.
// Rows are not rebuilt by the refresh, as resetMessages() replaces them right after.
void MessageListView::setConversation(const QString &key)
{
    m_key = key;
    m_fed = false;
    m_extras.clear();
    refreshContext(true, false);
    try {
        m_model->resetMessages(
            MessageVisibility::visibleOnly(sourceMessages(), m_state.irc().ignoredNicks()));
        showError(false);
    } catch (const std::exception &e) {
        TLOG(QStringLiteral("❌ [MessageList] Error cargando mensajes: %1")
                 .arg(QString::fromUtf8(e.what())));
        showError(true);
    }
    m_view->stickToBottom();
}

// Takes the conversation from the first message; an empty list keeps the current key. It goes
// through feed() even for the same conversation, so the list jumps to its end.
void MessageListView::showMessages(const QList<ChatMessage> &messages)
{
    feed(messages.isEmpty() ? m_key : messages.first().channel, messages);
}

// Only a new key, or the first list after following the live chat, resets the rows and jumps to
// the end. The same conversation is updated in place and does not call stickToBottom().
void MessageListView::showConversation(const QString &key, const QList<ChatMessage> &messages)
{
    if (!m_fed || key != m_key)
        feed(key, messages);
    else
        applyMessages(messages);
}

// Drops the oldest rows and adds new ones without passing the whole list again. False means
// nothing was appended: the view shows something else, or the model refused to drop those rows.
bool MessageListView::appendToConversation(const QString &key, const QList<ChatMessage> &messages,
                                           const QList<ChatMessage> &droppedFirst)
{
    if (!m_fed || key != m_key)
        return false;
    // Filtered like the messages that are shown, because a message hidden for its ignored sender
    // has no row to drop.
    if (!droppedFirst.isEmpty() && !m_model->dropRows(MessageVisibility::visibleOnly(
                                       droppedFirst, m_state.irc().ignoredNicks())))
        return false;
    if (!messages.isEmpty())
        applyMessages(messages, true);
    return true;
}

void MessageListView::feed(const QString &key, const QList<ChatMessage> &messages)
{
    // Also stops a sync that is already queued: sync() tests the flag when its timer fires.
    m_fed = true;
    m_extras.clear();
    m_key = key;
    refreshContext(true, false);
    m_model->resetMessages(MessageVisibility::visibleOnly(messages, m_state.irc().ignoredNicks()));
    showError(false);
    m_view->stickToBottom();
}

// An exception while filtering or filling the model puts the error label in place of the rows; the
// next call that succeeds brings them back.
void MessageListView::applyMessages(const QList<ChatMessage> &messages, bool append)
{
    try {
        const QList<ChatMessage> visible =
            MessageVisibility::visibleOnly(messages, m_state.irc().ignoredNicks());
        if (append)
            m_model->appendMessages(visible);
        else
            m_model->setMessages(visible);
        showError(false);
    } catch (const std::exception &e) {
        TLOG(QStringLiteral("❌ [MessageList] Error cargando mensajes: %1")
                 .arg(QString::fromUtf8(e.what())));
        showError(true);
    }
}

bool MessageListView::showsError() const
{
    return m_stack->currentWidget() == m_error;
}

void MessageListView::showError(bool on)
{
    m_stack->setCurrentWidget(on ? static_cast<QWidget *>(m_error) : m_view);
}

QList<ChatMessage> MessageListView::sourceMessages() const
{
    if (m_key.isEmpty())
        return {};
    const ChatChannel *chat = m_state.irc().chat(m_key);
    QList<ChatMessage> messages = chat ? chat->messages : QList<ChatMessage>();
    if (m_extras.isEmpty())
        return messages;
    // The extra lines go where their time puts them; equal times keep the chat's order first.
    QList<ChatMessage> merged;
    merged.reserve(messages.size() + m_extras.size());
    qsizetype e = 0;
    // Chat times 10, 20, 30 with extra lines at 20 and 25 give 10, 20, the extra 20, 25, 30: the
    // strict comparison puts the chat's own line first. Extra lines are taken in the order they
    // arrived.
    for (const ChatMessage &m : messages) {
        while (e < m_extras.size() && m_extras[e].timestamp < m.timestamp)
            merged.append(m_extras[e++]);
        merged.append(m);
    }
    while (e < m_extras.size())
        merged.append(m_extras[e++]);
    return merged;
}

void MessageListView::scheduleSync()
{
    if (m_syncPending)
        return;
    m_syncPending = true;
    // Coalesces a burst of events into one pass; the guard ends with this widget.
    QTimer::singleShot(0, this, [this] { sync(); });
}

void MessageListView::sync()
{
    // Cleared before the test of m_fed: a pass skipped while fed would otherwise leave the flag
    // set and block every later one.
    m_syncPending = false;
    if (m_fed)
        return;
    applyMessages(sourceMessages());
}

MessageListSettings MessageListView::readSettings()
{
    AppearanceState &appearance = AppearanceState::of(m_state);
    MessageListSettings s =
        MessageListSettings::read(appearance.display().value(), m_state.preferences());
    // The desktop's text scale is not among the values read() is given, so it is added here and
    // takes part in the comparison in rereadSettings().
    s.desktopTextScale = appearance.desktopTextScale().value();
    return s;
}

void MessageListView::rereadSettings()
{
    MessageListSettings next = readSettings();
    if (next == m_settings)
        return;
    m_settings = std::move(next);
    refreshContext();
}

// Collects what the rows depend on from the live stores into a new style and applies it when it
// differs from the delegate's, or when forced. Callers that reset the messages right afterwards
// pass false for rebuildRows.
void MessageListView::refreshContext(bool force, bool rebuildRows)
{
    MessageRowContext context;
    context.ownNick = m_state.irc().nick();
    context.highlights = m_state.notificationSettings().highlights();
    context.nickServiceNick = m_state.irc().network().nickServNick;
    context.formerOwnNicks = m_state.ownNicks().former();
    context.networkDomain = m_state.irc().network().networkDomain;
    context.radioBots = {m_state.irc().network().radioBotNick,
                         m_state.irc().network().radioSongBotNick};
    for (const RobotEntry &r : PeopleState::of(m_state).robots().value())
        context.robots.append({r.nick, r.icon, r.host});
    context.badges = PeopleState::of(m_state).roleIcons().value();
    context.theme = MessageRowTheme::from(m_state.theme().value());
    context.settings = m_settings;
    context.previews = &m_state.linkPreviews();
    context.translations = &m_state.autoTranslation();
    const QHash<QString, NickStyle> &styles = m_state.avatars().styles().value();
    for (auto it = styles.cbegin(); it != styles.cend(); ++it) {
        // A palette index or an opaque colour; other values are no colour.
        if (const std::optional<quint32> colour = NickColors::styleColor(it->color))
            context.publishedColours.insert(it.key().toLower(), *colour);
        if (it->letters && !it->letters->isEmpty()) {
            QList<quint32> letters;
            letters.reserve(it->letters->size());
            // Keeps the low 32 bits and makes the colour opaque: 0x00FF8800 becomes 0xFFFF8800.
            for (qint64 c : *it->letters)
                letters.append(quint32(c) | 0xFF000000u);
            context.publishedLetters.insert(it.key().toLower(), std::move(letters));
        }
    }
    // With its port when it names one: voice recordings lie under "<host[:port]>/audio/".
    const QUrl web(m_state.irc().network().webChatBaseUrl);
    // QUrl::port() is -1 when the address names none; with port 8443 the result is the host
    // followed by ":8443".
    context.webHost = web.port() < 0 ? web.host()
                                     : web.host() + u':' + QString::number(web.port());
    context.mediaHost = m_state.irc().network().mediaHostingHost;
    context.conferenceHost = m_state.irc().network().conferenceHost;
    m_shownLevel = LevelCurve::levelFor(SeasonStats::of(m_state).seasonPoints());
    context.ownLevel = m_shownLevel;

    MessageRowStyle style;
    style.context = context;
    // The chosen family first; what it lacks (emoji, other scripts) falls back to the app's.
    style.baseFont = font();
    style.baseFont.setFamilies(
        UiTheme::fontFamilies(UiTheme::installedFamily(m_settings.fontFamilyFor(m_key))));
    style.textFactor = m_settings.textFactorFor(m_key);
    style.format = m_settings.formatFor(m_key);

    // Notifiers also tell about values that did not change: nothing to lay out again then.
    const MessageRowStyle &old = m_delegate->rowStyle();
    // A field left out of this comparison reaches the rows only by a forced call or together with
    // another change, so a new field that can change by itself belongs here.
    const bool same =
        old.context.ownNick == context.ownNick && old.context.highlights == context.highlights &&
        old.context.nickServiceNick == context.nickServiceNick &&
        old.context.formerOwnNicks == context.formerOwnNicks &&
        old.context.networkDomain == context.networkDomain &&
        old.context.robots == context.robots && old.context.badges == context.badges &&
        old.context.publishedColours == context.publishedColours &&
        old.context.publishedLetters == context.publishedLetters &&
        old.context.ownLevel == context.ownLevel && old.context.theme == context.theme &&
        old.context.settings == context.settings && old.baseFont == style.baseFont &&
        old.textFactor == style.textFactor && old.format == style.format;
    if (same && !force)
        return;
    // The delegate has the new style before anything asks it for a layout. setStyle() alone makes
    // no cached layout stale, since isLaidOut() checks the width and the model's generation.
    m_delegate->setStyle(style);
    m_model->setContext(context, rebuildRows);
    applyBackground();
    m_view->relayout();
    // Rows whose colours changed but not their height need painting too, which placing them again
    // does not promise.
    m_view->viewport()->update();
}

void MessageListView::applyBackground()
{
    const ColorTheme &theme = m_state.theme().value();
    // A style sheet change lays every row out again: only when the colour changes.
    if (m_background == theme.background)
        return;
    m_background = theme.background;
    QPalette pal = m_view->palette();
    pal.setColor(QPalette::Base, QColor::fromRgba(theme.background));
    pal.setColor(QPalette::Window, QColor::fromRgba(theme.background));
    m_view->setPalette(pal);
    m_view->setAutoFillBackground(true);
    m_view->viewport()->setAutoFillBackground(true);
    // Under the app's style sheet the margins above and below the rows follow it, not the palette.
    m_view->setStyleSheet(QStringLiteral("QListView { background: %1; border: none; }")
                              .arg(QColor::fromRgba(theme.background).name()));
    // This widget and the error label get the same background, so the colour stays whichever of
    // the two pages the stack shows.
    setPalette(pal);
    setAutoFillBackground(true);
    QPalette errorPal = m_error->palette();
    errorPal.setColor(QPalette::Window, QColor::fromRgba(theme.background));
    errorPal.setColor(QPalette::WindowText, QColor::fromRgba(theme.textSecondary));
    m_error->setPalette(errorPal);
    m_error->setAutoFillBackground(true);
}

// Finds the target under the click and acts on its kind. Whatever no branch takes is treated as a
// reaction chip and its value as the emoji, so a new kind of target needs its own branch before
// the end.
void MessageListView::onRowClicked(const QModelIndex &index, const QPointF &inRow)
{
    const MessageRowItem *item = MessageModel::itemAt(index);
    const MessageRowLayout *layout = m_delegate->layoutFor(index);
    if (!item || !layout)
        return;
    const MessageRowLayout::Target *target = layout->targetAt(inRow);
    if (!target)
        return;
    // The target lies in the cached layout, which a slot may cause to be replaced, so the branches
    // return right after their signal and read nothing more from it.
    if (target->kind == MessageRowLayout::Target::sender) {
        Q_EMIT userOptionsRequested(target->value);
        return;
    }
    if (target->kind == MessageRowLayout::Target::replies) {
        Q_EMIT threadRequested(item->message);
        return;
    }
    if (target->kind == MessageRowLayout::Target::quote) {
        Q_EMIT quoteRequested(item->message);
        return;
    }
    if (target->kind == MessageRowLayout::Target::link) {
        // A call's link opens its call, not a page.
        if (VideoLinks::roomFromVideoLink(target->value, m_state.irc().network().conferenceHost))
            Q_EMIT videoLinkRequested(target->value);
        else
            openMessageLink(target->value, this);
        return;
    }
    if (target->kind == MessageRowLayout::Target::media) {
        // A voice recording plays in its bar; the rest opens full screen.
        if (target->mediaKind == MessageMedia::audio)
            InlineMedia::toggleAudio(target->value);
        else
            Q_EMIT mediaRequested(target->value, target->mediaKind);
        return;
    }
    if (target->kind == MessageRowLayout::Target::addReaction) {
        openReactionPanel(index, target->rect);
        return;
    }
    if (target->kind == MessageRowLayout::Target::copy) {
        QGuiApplication::clipboard()->setText(target->value);
        return;
    }
    if (target->kind == MessageRowLayout::Target::cardAction) {
        runCardAction(*item);
        return;
    }
    // A reaction chip toggles our own reaction with that emoji.
    toggleReaction(item->message, target->value);
}

// Shared by a click on the card's control and by Enter on its row. A card with any other action
// does nothing.
void MessageListView::runCardAction(const MessageRowItem &item)
{
    if (!item.card)
        return;
    if (item.card->action == NickServiceReplies::Card::Action::identify)
        Q_EMIT nickIdentificationRequested();
    else if (item.card->action == NickServiceReplies::Card::Action::registerNick)
        Q_EMIT nickRegistrationRequested();
}

void MessageListView::toggleReaction(const ChatMessage &message, const QString &emoji)
{
    // By the message's own conversation and id: the screen feeds the rows it worked out, so
    // the open key alone does not say which of the service's lines this is.
    m_state.irc().reactToStoredMessage(message, emoji);
}

void MessageListView::openReactionPanel(const QModelIndex &index, const QRectF &controlRect)
{
    const MessageRowItem *item = MessageModel::itemAt(index);
    if (!item || !m_settings.reactionsEnabled)
        return;
    // One panel at a time: opening it from another row closes the earlier one.
    if (m_reactionPanel)
        m_reactionPanel->close();
    const QRect row = m_view->visualRect(index);
    // The control's rectangle is relative to its row: a row at (0, 300) with the control at (40,
    // 20) gives (40, 320) in the viewport, which is then turned into screen coordinates.
    const QPoint at = m_view->viewport()->mapToGlobal(
        row.topLeft() + controlRect.topLeft().toPoint());
    auto *panel = new ReactionPanel(this);
    // A copy, because the panel stays open after this method returns and the row may change or go
    // before an emoji is chosen.
    const ChatMessage message = item->message;
    connect(panel, &ReactionPanel::chosen, this,
            [this, message](const QString &emoji) { toggleReaction(message, emoji); });
    m_reactionPanel = panel;
    panel->openAt(at);
}

void MessageListView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The base font of the rows starts from font(). No force is needed, since refreshContext()
    // compares the base font.
    if (event->type() == QEvent::FontChange)
        refreshContext();
}
