/*
 * Shows the pinned messages of one conversation as a sideways strip of cards and keeps the strip's
 * height in step with them. A change in PinnedMessages or of the conversation key runs rebuild(),
 * which replaces the cards and stores nick and text as properties of their labels. fitCards() then
 * writes those properties out, cut to the card's width, and does so again whenever the viewport is
 * resized. The height it fixes on the scroll area is what sizeHint() reports and what
 * resizeEvent() compares with to show or hide the cards.
 */
#include "screens/chat/pinned_messages_panel.h"

#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/messages/pinned_messages.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The text cut with "…" to what word-wraps onto `lines` lines of `width`.
QString inLines(const QString &text, const QFont &font, int width, int lines)
{
    const QFontMetrics fm(font);
    // The rectangle is almost endlessly high, so only the width makes the text wrap. WrapAnywhere
    // breaks a long word, such as a link, that would otherwise stick out. The width is at least 1
    // because a narrow card can leave no room at all.
    const auto fits = [&](const QString &t) {
        const QRect r = fm.boundingRect(QRect(0, 0, std::max(width, 1), 1 << 20),
                                        Qt::TextWordWrap | Qt::TextWrapAnywhere, t);
        return r.height() <= lines * fm.lineSpacing();
    };
    if (fits(text))
        return text;
    // Binary search for the longest prefix that fits together with its "…". The middle is rounded
    // up so that the loop ends: with low 4 and high 5 it tries 5, while rounding down would try 4
    // again for ever. If nothing fits, low stays 0 and only "…" is returned.
    qsizetype low = 0;
    qsizetype high = text.size();
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (fits(text.left(mid).trimmed() + u'…'))
            low = mid;
        else
            high = mid - 1;
    }
    return text.left(low).trimmed() + u'…';
}

} // namespace

PinnedMessagesPanel::PinnedMessagesPanel(AppState &state, QWidget *parent)
    : QFrame(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("pinnedMessagesPanel"));
    setAccessibleName(QStringLiteral("Mensajes fijados"));
    setFrameShape(QFrame::StyledPanel);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(12, 6, 12, 6);
    col->setSpacing(4);
    auto *head = new QLabel(QStringLiteral("📌 <b>Mensajes fijados</b>"), this);
    m_title = head;
    col->addWidget(head);
    auto *scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The cards are measured against the viewport's width, so its resizes are watched here and
    // handled in eventFilter().
    scroll->viewport()->installEventFilter(this);
    scroll->setAccessibleName(QStringLiteral("Lista de mensajes fijados"));
    m_cards = new QWidget(scroll);
    m_row = new QHBoxLayout(m_cards);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(8);
    scroll->setWidget(m_cards);
    col->addWidget(scroll);
    connect(&PinnedMessages::of(state), &StateNotifier::changed, this,
            &PinnedMessagesPanel::rebuild);
    rebuild();
}

void PinnedMessagesPanel::setConversation(const QString &key)
{
    if (key == m_key)
        return;
    m_key = key;
    rebuild();
}

QStringList PinnedMessagesPanel::cards() const
{
    QStringList out;
    // Reads the stored property, not the label's text, which fitCards() may have cut and has
    // turned into HTML.
    for (QLabel *l : m_cards->findChildren<QLabel *>(QStringLiteral("pinnedCardText")))
        out.append(l->property("entry").toString());
    return out;
}

void PinnedMessagesPanel::rebuild()
{
    // takeAt() hands the item over, so both it and its widget are deleted here; for the closing
    // stretch widget() is null and deleting that does nothing. The cards go at once rather than
    // through deleteLater(), so that fitCards() finds only the new ones.
    while (QLayoutItem *item = m_row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<ChatMessage> pins =
        m_key.isEmpty() ? QList<ChatMessage>() : PinnedMessages::of(m_state).pinnedIn(m_key);
    setVisible(!pins.isEmpty());
    for (const ChatMessage &m : pins) {
        auto *card = new QFrame(m_cards);
        card->setObjectName(QStringLiteral("pinnedCard"));
        card->setFrameShape(QFrame::StyledPanel);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(10, 6, 4, 6);
        const QString text = IRCService::stripFormatting(m.message);
        auto *label = new QLabel(card);
        label->setObjectName(QStringLiteral("pinnedCardText"));
        // The uncut parts stay on the label because fitCards() runs again at other widths and must
        // start from them, not from a text already shortened.
        label->setProperty("entry", m.nick + QStringLiteral(": ") + text);
        label->setProperty("pinnedNick", m.nick);
        // Caps what has to be measured: a message of 200 characters is kept as its first 90 plus
        // "…", one of exactly 90 stays whole. The tooltip still has the full text.
        label->setProperty("pinnedText", text.size() > 90 ? text.left(90) + u'…' : text);
        label->setToolTip(text);
        label->setWordWrap(true);
        row->addWidget(label, 1);
        auto *remove = new QPushButton(QStringLiteral("✕"), card);
        remove->setFlat(true);
        remove->setToolTip(QStringLiteral("Quitar mensaje fijado"));
        remove->setAccessibleName(QStringLiteral("Quitar mensaje fijado"));
        // A copy for the lambda, since the list that m refers into is gone by the time of a click.
        const ChatMessage pinned = m;
        // Queued: the card goes with the rebuild the removal causes.
        connect(
            remove, &QPushButton::clicked, this,
            [this, pinned] { PinnedMessages::of(m_state).toggle(pinned); }, Qt::QueuedConnection);
        row->addWidget(remove, 0, Qt::AlignTop);
        m_row->addWidget(card);
    }
    m_row->addStretch();
    fitCards();
}

QSize PinnedMessagesPanel::sizeHint() const
{
    // Added up by hand because a layout leaves hidden widgets out of its hint. Once the cards were
    // hidden the hint would shrink to the title, and resizeEvent() would lose the height it
    // compares with.
    const QMargins m = layout()->contentsMargins();
    const int h = m.top() + m.bottom() + m_title->sizeHint().height() + layout()->spacing() +
                  m_scroll->minimumHeight();
    return {QFrame::sizeHint().width(), h};
}

QSize PinnedMessagesPanel::minimumSizeHint() const
{
    // Leaves the cards out, which lets the column squeeze the panel below the height they need.
    const QMargins m = layout()->contentsMargins();
    return {QFrame::minimumSizeHint().width(),
            m.top() + m.bottom() + m_title->minimumSizeHint().height()};
}

void PinnedMessagesPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    m_scroll->setVisible(height() >= sizeHint().height());
}

bool PinnedMessagesPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        fitCards();
    return QFrame::eventFilter(watched, event);
}

void PinnedMessagesPanel::fitCards()
{
    constexpr int kCardWidth = 260;
    constexpr int kNarrowestCard = 120;
    // A viewport of 400 gives cards of 260, one of 200 gives 200, and one of 90 gives 120, which
    // then scrolls.
    const int width = std::clamp(m_scroll->viewport()->width(), kNarrowestCard, kCardWidth);
    int tallest = 0;
    const QList<QFrame *> cards =
        m_cards->findChildren<QFrame *>(QStringLiteral("pinnedCard"), Qt::FindDirectChildrenOnly);
    for (QFrame *card : cards) {
        if (card->width() != width || card->minimumWidth() != width)
            card->setFixedWidth(width);
        // Two lines of the message at most, so the strip keeps its height in a short window.
        auto *label = card->findChild<QLabel *>(QStringLiteral("pinnedCardText"));
        auto *remove = card->findChild<QPushButton *>();
        const QMargins m = card->layout()->contentsMargins();
        // What the button, margins, spacing and frame leave for the text. A card of 260 has 246
        // after its side margins of 10 and 4, before the rest is taken off.
        const int room = width - m.left() - m.right() - card->layout()->spacing() -
                         (remove ? remove->sizeHint().width() : 0) - 2 * card->frameWidth();
        // Escaped after the cut, so that "<" in a message shows as typed and the cut can't fall
        // inside an entity such as "&lt;".
        label->setText(
            QStringLiteral("<b>%1</b><br>%2")
                .arg(label->property("pinnedNick").toString().toHtmlEscaped(),
                     inLines(label->property("pinnedText").toString(), label->font(), room, 2)
                         .toHtmlEscaped()));
        tallest = std::max(tallest, card->heightForWidth(width) > 0 ? card->heightForWidth(width)
                                                                    : card->sizeHint().height());
    }
    // Several cards scroll sideways; the bar goes under them, not over their last line.
    const int total = int(cards.size()) * width + std::max<int>(0, int(cards.size()) - 1) * 8;
    // The 8 in the total is the spacing set on m_row and must change with it: three cards of 260
    // need 3 * 260 + 2 * 8 = 796.
    const bool scrolls = total > m_scroll->viewport()->width();
    const int bar = scrolls ? m_scroll->horizontalScrollBar()->sizeHint().height() : 0;
    const int height = std::max(tallest, 40) + bar;
    // Setting the height can resize the viewport, which calls this method again; doing nothing
    // when the height already holds ends that round. The minimum is compared too, since the layout
    // may have given the same height without its being fixed.
    if (m_scroll->height() != height || m_scroll->minimumHeight() != height) {
        m_scroll->setFixedHeight(height);
        updateGeometry();
    }
}
