/*
 * Scrolls a message list to the row of a wanted key and lays a tinted widget over it for a while.
 * jumpTo resets the state, looks once from the event loop and lets a timer repeat the look; the
 * first hit starts a second timer that clears everything. Scroll bar moves call place, which finds
 * the row again from the key, so no stored index can go stale.
 */
#include "ui/message/jump_highlight.h"

#include "state/messages/message_actions.h"
#include "ui/message/message_list_view.h"
#include "ui/message/message_model.h"

#include <QScrollBar>
#include <QTimer>

namespace {

// Searches from the last row up, so the lowest row wins when two share a key; an invalid index
// means no match.
QModelIndex rowFor(MessageListView *list, const QString &key)
{
    MessageModel *model = list->model();
    for (int r = model->rowCount() - 1; r >= 0; --r) {
        const MessageRowItem *item = model->item(r);
        if (!item)
            continue;
        if (item->message.messageId == key || MessageActions::messageKey(item->message) == key)
            return model->index(r, 0);
    }
    return {};
}

} // namespace

JumpHighlight::JumpHighlight(MessageListView *list)
    : QObject(list)
    , m_list(list)
{
    m_shade = new QWidget(list->rowsView()->viewport());
    m_shade->setObjectName(QStringLiteral("jumpHighlight"));
    m_shade->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_shade->setStyleSheet(QStringLiteral("background: rgba(255, 193, 7, 46);"));
    m_shade->hide();
    m_retry = new QTimer(this);
    m_retry->setInterval(kRetryMs);
    connect(m_retry, &QTimer::timeout, this, [this] {
        // From 8, the eighth tick reaches 0 and stops the timer, yet still makes its own look.
        if (--m_attemptsLeft <= 0)
            m_retry->stop();
        attempt();
    });
    m_end = new QTimer(this);
    m_end->setSingleShot(true);
    connect(m_end, &QTimer::timeout, this, &JumpHighlight::clear);
    connect(list->rowsView()->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &JumpHighlight::place);
}

void JumpHighlight::jumpTo(const QString &key)
{
    clear();
    m_target = key;
    m_attemptsLeft = kAttempts;
    // The conversation may be opening now: the first look comes once the loop turns.
    QTimer::singleShot(0, this, [this] { attempt(); });
    m_retry->start();
}

bool JumpHighlight::highlightShown() const
{
    return m_shown && m_shade->isVisible();
}

void JumpHighlight::clear()
{
    m_retry->stop();
    m_end->stop();
    m_target.clear();
    m_shown = false;
    m_shade->hide();
}

bool JumpHighlight::attempt()
{
    if (m_target.isEmpty() || !m_list)
        return false;
    const QModelIndex index = rowFor(m_list, m_target);
    if (!index.isValid())
        return false;
    m_list->rowsView()->scrollTo(index, QAbstractItemView::PositionAtCenter);
    // Later hits centre the row again but must not restart the end timer, or the shade would
    // outlast its time.
    if (!m_shown) {
        m_shown = true;
        m_end->start(kShowMs);
    }
    place();
    return true;
}

void JumpHighlight::place()
{
    if (!m_shown || !m_list)
        return;
    const QModelIndex index = rowFor(m_list, m_target);
    // m_shown stays set, so a later call can bring the shade back if the row returns.
    if (!index.isValid()) {
        m_shade->hide();
        return;
    }
    m_shade->setGeometry(m_list->rowsView()->visualRect(index));
    m_shade->show();
    m_shade->raise();
}
