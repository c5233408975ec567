/*
 * Shows the open channel's welcome text in a strip with two ways to dismiss it. setChannel, a
 * change in the dismissal store and a matching metadata update all lead to refresh, which reads
 * the text again and works out whether the strip shows. The buttons pass the current channel and
 * text to the store, so both members must describe what is on screen. Nothing else keeps a
 * visibility flag: the widget's own hidden state is the answer.
 */
#include "screens/channel/channel_welcome_banner.h"

#include "services/irc/irc_service.h"
#include "state/channel/welcome_dismissals.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

ChannelWelcomeBanner::ChannelWelcomeBanner(IRCService &service, WelcomeDismissals &dismissals,
                                           QWidget *parent)
    : QWidget(parent)
    , m_service(service)
    , m_dismissals(dismissals)
    , m_icon(new QLabel(QStringLiteral("👋"), this))
    , m_label(new QLabel(this))
    , m_forever(new QPushButton(QStringLiteral("No volver a mostrar"), this))
    , m_close(new QToolButton(this))
{
    // The style sheet in setColours selects this object name, so the two must change together.
    setObjectName(QStringLiteral("welcomeBanner"));
    // Without this attribute a QWidget subclass would not paint the background and border given by
    // its style sheet.
    setAttribute(Qt::WA_StyledBackground);
    setAccessibleName(QStringLiteral("Bienvenida del canal"));
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(12, 6, 8, 6);
    h->setSpacing(8);
    h->addWidget(m_icon, 0, Qt::AlignTop);
    QFont f = m_label->font();
    f.setPointSizeF(9.5);
    m_label->setFont(f);
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::PlainText); // never a link that opens by itself
    // Room for four lines plus 2 px: with a line spacing of 15 the cap is 62. It is measured after
    // setFont, as the metrics must be those of the 9.5 pt font. The tooltip holds the full text
    // when the label cuts it.
    m_label->setMaximumHeight(m_label->fontMetrics().lineSpacing() * 4 + 2);
    h->addWidget(m_label, 1);
    m_forever->setAccessibleName(m_forever->text());
    m_forever->setFlat(true);
    m_forever->setCursor(Qt::PointingHandCursor);
    h->addWidget(m_forever, 0, Qt::AlignTop);
    m_close->setText(QStringLiteral("✕"));
    m_close->setToolTip(QStringLiteral("Cerrar"));
    m_close->setAccessibleName(QStringLiteral("Cerrar"));
    m_close->setAutoRaise(true);
    h->addWidget(m_close, 0, Qt::AlignTop);
    // Neither button hides the strip itself; it goes when the store's changed signal brings a
    // refresh.
    connect(m_close, &QToolButton::clicked, this,
            [this] { m_dismissals.hideForRun(m_channel, m_text); });
    connect(m_forever, &QPushButton::clicked, this,
            [this] { m_dismissals.dismissForever(m_channel, m_text); });
    connect(&dismissals, &WelcomeDismissals::changed, this, &ChannelWelcomeBanner::refresh);
    // The new value is ignored because refresh asks the service for the text. Case is ignored, so
    // an update for "#Musica" reaches an open "#musica".
    service.metadataKeyListeners.add(
        this, [this](const QString &target, const QString &key, const std::optional<QString> &) {
            if (key == QLatin1String("parlanet.welcome") &&
                target.compare(m_channel, Qt::CaseInsensitive) == 0)
                refresh();
        });
    hide();
}

void ChannelWelcomeBanner::setChannel(const QString &channel)
{
    m_channel = channel;
    refresh();
}

void ChannelWelcomeBanner::setColours(const ChatColours &c)
{
    // The two primary tints are written with HexArgb, since the plain colour name would drop their
    // alpha and paint them solid.
    setStyleSheet(QStringLiteral("#welcomeBanner { background: %1; border-bottom: 1px solid %2; }"
                                 "QLabel { color: %3; background: transparent; }"
                                 "QPushButton { color: %4; border: none; }")
                      .arg(ChatColours::withAlpha(c.primary, 0.10).name(QColor::HexArgb),
                           ChatColours::withAlpha(c.primary, 0.25).name(QColor::HexArgb),
                           c.text.name(), c.textSecondary.name()));
}

void ChannelWelcomeBanner::refresh()
{
    m_text = WelcomeDismissals::welcomeText(m_service, m_channel);
    const bool show = !m_text.isEmpty() && !m_dismissals.isHidden(m_channel, m_text);
    m_label->setText(m_text);
    m_label->setToolTip(m_text);
    m_label->setAccessibleName(m_text);
    setVisible(show);
}
