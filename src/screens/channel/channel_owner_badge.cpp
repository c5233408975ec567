/*
 * Shows a small badge naming the channels that ownedChannels() finds for one nick. The constructor
 * builds the labels, subscribes to the service's channel changes and runs refresh() once; after
 * that each change runs refresh() again, which recomputes the list from the service and hides the
 * badge when it is empty. Colours come separately through setColours() and do not affect the text.
 */
#include "screens/channel/channel_owner_badge.h"

#include "services/irc/irc_service.h"
#include "state/channel/channel_tools.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ChannelOwnerBadge::ChannelOwnerBadge(IRCService &service, const QString &nick, QWidget *parent)
    : QWidget(parent)
    , m_service(service)
    , m_nick(nick)
    , m_title(new QLabel(this))
    , m_channels(new QLabel(this))
{
    setObjectName(QStringLiteral("channelOwnerBadge"));
    // A plain QWidget subclass does not paint a style sheet's background and border without this
    // attribute.
    setAttribute(Qt::WA_StyledBackground);
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(12, 6, 12, 6);
    h->addWidget(new QLabel(QStringLiteral("🛠"), this));
    auto *v = new QVBoxLayout;
    QFont tf = m_title->font();
    tf.setBold(true);
    tf.setPixelSize(12);
    m_title->setFont(tf);
    QFont cf = m_channels->font();
    cf.setPixelSize(10);
    m_channels->setFont(cf);
    v->addWidget(m_title);
    v->addWidget(m_channels);
    h->addLayout(v, 1);
    // The channel name passed in is ignored: the whole list is rebuilt whichever channel changed.
    service.channelListeners.add(this, [this](const QString &) { refresh(); });
    setColours(ChatColours{});
    refresh();
}

void ChannelOwnerBadge::setColours(const ChatColours &colours)
{
    m_colours = colours;
    // Deep orange on a light primary, else the accent.
    const QColor badge = ChatColours::luminance(colours.primary) > 0.5
                             ? QColor(255, 87, 34)
                             : ChatColours::withAlpha(colours.accent, 0.8);
    // The selector must match the object name set in the constructor. Background and border keep
    // their alpha through HexArgb, while badge.name() drops it, so the text is opaque even when
    // the accent was thinned to 0.8.
    setStyleSheet(QStringLiteral("#channelOwnerBadge { background: %1; border: 1.5px solid %2;"
                                 " border-radius: 14px; } QLabel { color: %3; }")
                      .arg(ChatColours::withAlpha(badge, 0.25).name(QColor::HexArgb),
                           ChatColours::withAlpha(badge, 0.8).name(QColor::HexArgb),
                           badge.name()));
}

QString ChannelOwnerBadge::title() const
{
    return m_title->text();
}

QString ChannelOwnerBadge::channelsText() const
{
    return m_channels->text();
}

void ChannelOwnerBadge::refresh()
{
    const QStringList owned = ownedChannels(m_service.channels(), m_nick);
    setVisible(!owned.isEmpty());
    // The labels keep their last text while the badge is hidden, so title() and channelsText() can
    // still return it.
    if (owned.isEmpty())
        return;
    m_title->setText(ownerBadgeTitle(owned.size()));
    // Up to three channels are listed in full; from four on just the first two appear, so #a, #b,
    // #c and #d give "#a, #b...". The title gets the full count and the accessible name the full
    // list.
    m_channels->setText(owned.size() > 3 ? owned.mid(0, 2).join(QStringLiteral(", ")) +
                                               QStringLiteral("...")
                                         : owned.join(QStringLiteral("  ")));
    setAccessibleName(m_title->text() + QStringLiteral(": ") + owned.join(QStringLiteral(", ")));
}
