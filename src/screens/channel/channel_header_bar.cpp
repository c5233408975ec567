/*
 * Draws the bar above a conversation: topic, badges and tool buttons on a gradient chosen by the
 * kind of conversation. Content enters through setFacts(), which stores the facts and then shows,
 * hides and relabels the child widgets; paintEvent() and showManageMenu() later read that stored
 * copy. Clicks leave as signals and do not touch the stored facts, so a changed state shows once
 * setFacts() brings it back. The ticker keeps its own state: updateTicking() weighs visibility,
 * widths and the motion setting to join or leave the shared beat, and the clock advanced by that
 * beat gives paintEvent() its offset.
 */
#include "screens/channel/channel_header_bar.h"

#include "ui/motion.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

namespace {

QToolButton *barButton(const QString &glyph, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setText(glyph);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumSize(32, 32);
    return b;
}

// The tip doubles as the accessible name because the button's own text is a bare emoji. Buttons
// whose meaning changes with the facts must come through here again, as setFacts() does, or the
// two would disagree with the icon.
void setTip(QToolButton *b, const QString &tip)
{
    b->setToolTip(tip);
    b->setAccessibleName(tip);
}

QLabel *badge(const QString &text, const QString &style, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(style);
    l->setAccessibleName(text);
    return l;
}

} // namespace

// ---- TopicTicker ----

TopicTicker::TopicTicker(QWidget *parent)
    : QWidget(parent)
    , m_slot(SharedTicker::indicators(), this, [this] {
        // The clock stands still while the widget is hidden, so scrolling time counts shown beats
        // and not wall time.
        if (!isVisible())
            return;
        m_clockMs += m_slot.periodMs();
        update();
    })
{
    setObjectName(QStringLiteral("topicMarquee"));
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(QFont::Medium);
    // A text face before the emoji ones: the first face found draws the spaces and letters too,
    // and an emoji face spreads a topic's words far apart. The emoji faces before the other
    // text faces, whose drawings of emoji are black and white.
    f.setFamilies({QStringLiteral("SF Pro Display"), QStringLiteral("SF Pro Text"),
                   QStringLiteral("Helvetica Neue"), QStringLiteral("Arial Unicode MS"),
                   QStringLiteral("Noto Sans"), QStringLiteral("Apple Color Emoji"),
                   QStringLiteral("Segoe UI Emoji"), QStringLiteral("Noto Color Emoji"),
                   QStringLiteral("DejaVu Sans"), QStringLiteral("sans-serif")});
    setFont(f);
    setMinimumWidth(40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The motion setting is one of the inputs of updateTicking(), so a change has to be weighed
    // again at once. The repaint is needed because the still and the scrolling drawings differ.
    connect(&UiMotion::changes(), &UiMotionSignal::changed, this, [this] {
        updateTicking();
        update();
    });
}

void TopicTicker::setText(const QString &text)
{
    // Setting the same topic again must not reach the clock reset below, or a scrolling topic
    // would jump back to its start.
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(QStringLiteral("Tema del canal: ") + text);
    setToolTip(QStringLiteral("Tema del canal: ") + text);
    // Measured once per topic, not on every beat.
    m_textWidth = fontMetrics().horizontalAdvance(text);
    // The width and the clock are set before updateTicking(), which reads the new width to decide
    // whether this topic scrolls.
    m_clockMs = 0;
    updateTicking();
    update();
}

void TopicTicker::setColour(const QColor &c)
{
    m_colour = c;
    update();
}

double TopicTicker::offset() const
{
    // The 32 is the 16 px margin on both sides of the text, and it has to match the width used in
    // updateTicking() and paintEvent(). A text of 300 px counts as 332 in all three.
    return TopicScroll::offset(m_clockMs, m_textWidth + 32);
}

// Decides afresh whether the ticker belongs on the beat. It must run after each change to an
// input: text, width, visibility or the motion setting. Calling it more often is harmless, since
// it works from the current state alone.
void TopicTicker::updateTicking()
{
    const bool on = isVisible() &&
                    TopicScroll::scrolls(m_textWidth + 32, width(), UiMotion::animationsOff());
    // The clock is cleared only when setActive() returns true for a switch to off, so the next
    // scroll begins at the start of the topic.
    if (m_slot.setActive(on) && !on)
        m_clockMs = 0;
}

void TopicTicker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setClipRect(rect());
    p.setPen(m_colour);
    const QRect r = rect().adjusted(16, 0, -16, 0);
    // Still drawing: the text is cut to the width inside the margins, so a 200 px wide ticker
    // leaves 168 px for it.
    if (!m_slot.isActive()) {
        const QString shown = fontMetrics().elidedText(m_text, Qt::ElideRight, r.width());
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, shown);
        return;
    }
    const int w = m_textWidth + 32;
    const double x = offset();
    // The second copy follows the first at a distance of w plus the gap, so text enters on the
    // right as the first copy leaves. With a 300 px text and an offset of -50, the first starts at
    // -50 + 16 = -34 and the second at -50 + 332 + 16 = 298 plus kGap. The clip set above cuts off
    // what lies outside the widget.
    for (int copy = 0; copy < 2; ++copy) {
        const int left = int(x) + copy * (w + TopicScroll::kGap) + 16;
        p.drawText(QRect(left, 0, w, height()), Qt::AlignVCenter | Qt::TextSingleLine, m_text);
    }
}

void TopicTicker::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // width() already gives the new size here, so a wider window can stop the scrolling and a
    // narrower one can start it.
    updateTicking();
}

void TopicTicker::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateTicking();
}

void TopicTicker::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Qt has already marked the widget as not visible when this event arrives, so this call takes
    // the ticker off the beat.
    updateTicking();
}

// ---- ChannelHeaderBar ----

ChannelHeaderBar::ChannelHeaderBar(QWidget *parent)
    : QWidget(parent)
    , m_marquee(new TopicTicker(this))
    , m_noTopic(new QLabel(QStringLiteral("Sin tema establecido"), this))
    , m_private(new QLabel(this))
    , m_official(badge(QStringLiteral("✔ Canal Oficial"),
                       QStringLiteral("color: white; font-weight: bold; font-size: 10px;"
                                      " letter-spacing: 0.5px; padding: 2px 6px;"
                                      " background: rgba(255,255,255,64);"
                                      " border: 1px solid rgba(255,255,255,128);"
                                      " border-radius: 4px;"),
                       this))
    , m_translation(badge(QStringLiteral("文 Traducción activada"),
                          QStringLiteral("color: white; font-weight: bold; font-size: 10px;"
                                         " padding: 2px 6px; background: rgba(76,175,80,102);"
                                         " border: 1px solid rgba(105,240,174,153);"
                                         " border-radius: 4px;"),
                          this))
    , m_key(barButton(QStringLiteral("🔑"), this))
    , m_manage(barButton(QStringLiteral("🛡"), this))
    , m_kiss(barButton(QStringLiteral("💋"), this))
    , m_whois(barButton(QStringLiteral("🔎"), this))
    , m_ignore(barButton(QStringLiteral("⛔"), this))
    , m_clear(barButton(QStringLiteral("🧹"), this))
{
    setObjectName(QStringLiteral("channelHeaderBar"));
    setFixedHeight(40);
    setAccessibleName(QStringLiteral("Barra del canal"));
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(8, 0, 8, 0);
    h->setSpacing(8);
    // The first three widgets share the stretch, but setFacts() shows at most one of them at a
    // time. That one takes all the free width and pushes the badges and buttons to the right.
    h->addWidget(m_marquee, 1);
    h->addWidget(m_noTopic, 1);
    h->addWidget(m_private, 1);
    h->addWidget(m_official);
    h->addWidget(m_translation);
    h->addWidget(m_key);
    h->addWidget(m_manage);
    h->addWidget(m_whois);
    h->addWidget(m_ignore);
    h->addWidget(m_kiss);
    h->addWidget(m_clear);

    QFont nf = m_noTopic->font();
    nf.setPixelSize(12);
    nf.setItalic(true);
    m_noTopic->setFont(nf);
    m_private->setTextFormat(Qt::RichText);

    setTip(m_key, QStringLiteral("Ver clave de la sala"));
    setTip(m_manage, QStringLiteral("Gestión del canal"));
    setTip(m_kiss, QStringLiteral("Enviar beso masivo"));
    setTip(m_whois, QStringLiteral("Whois (información de usuario)"));
    setTip(m_clear, QStringLiteral("Borrar historial del canal"));
    connect(m_key, &QToolButton::clicked, this, &ChannelHeaderBar::roomKeyRequested);
    connect(m_manage, &QToolButton::clicked, this, &ChannelHeaderBar::showManageMenu);
    connect(m_kiss, &QToolButton::clicked, this, &ChannelHeaderBar::massKissRequested);
    connect(m_whois, &QToolButton::clicked, this, &ChannelHeaderBar::whoisRequested);
    // Sends the state the user wants, the opposite of the one shown. The icon stays as it is until
    // new facts arrive.
    connect(m_ignore, &QToolButton::clicked, this,
            [this] { Q_EMIT ignoreToggled(!m_facts.ignored); });
    connect(m_clear, &QToolButton::clicked, this, &ChannelHeaderBar::clearHistoryRequested);
    // Puts the widgets in step with the default facts. m_factsShown is still false, so the call
    // gets past the equality test although m_facts already holds the same defaults.
    setFacts({});
}

void ChannelHeaderBar::setFacts(const ChannelHeaderFacts &f)
{
    // Asked again with every line of the open conversation: unchanged facts repaint nothing.
    if (m_factsShown && f == m_facts)
        return;
    m_factsShown = true;
    m_facts = f;
    setVisible(f.form != ChannelHeaderForm::none);
    const bool topic = f.form == ChannelHeaderForm::topic;
    // The user tools depend on this wider test, not on the form alone: a topic form with isChannel
    // false still offers whois and ignore, while the ticker shows its text.
    const bool privateChat = f.form == ChannelHeaderForm::privateChat ||
                             (topic && !f.isChannel);
    m_marquee->setVisible(topic);
    m_marquee->setText(f.topic);
    m_noTopic->setVisible(f.form == ChannelHeaderForm::noTopic);
    m_private->setVisible(f.form == ChannelHeaderForm::privateChat);
    // The label is rich text, so the name is escaped; a nick containing "<" would otherwise be
    // read as markup. The accessible name below is plain text and takes the name as it is.
    m_private->setText(QStringLiteral("👤 <i>Mensaje Privado con </i><b>%1</b>")
                           .arg(f.name.toHtmlEscaped()));
    m_private->setAccessibleName(QStringLiteral("Mensaje Privado con ") + f.name);
    m_official->setVisible(topic && f.official);
    m_translation->setVisible(f.translation);
    m_key->setVisible(f.isChannel && f.roomKey);
    m_manage->setVisible(f.isChannel && f.manage);
    m_kiss->setVisible(f.form != ChannelHeaderForm::privateChat);
    m_whois->setVisible(privateChat);
    m_ignore->setVisible(privateChat);
    m_ignore->setText(f.ignored ? QStringLiteral("✅") : QStringLiteral("⛔"));
    setTip(m_ignore, f.ignored ? QStringLiteral("Designorar usuario")
                               : QStringLiteral("Ignorar usuario"));
    setTip(m_clear, f.isChannel ? QStringLiteral("Borrar historial del canal")
                                : QStringLiteral("Borrar historial del privado"));
    update();
}

void ChannelHeaderBar::setColours(const ChatColours &colours)
{
    m_colours = colours;
    m_noTopic->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(colours.textSecondary.name()));
    m_private->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(colours.textSecondary.name()));
    update();
}

void ChannelHeaderBar::showManageMenu()
{
    // exec() runs its own event loop and returns null when the menu is dismissed, in which case
    // nothing is emitted. The signal carries the action's data and not its label, so labels can be
    // reworded, but the data strings must stay equal to those the receiver compares.
    QMenu menu(this);
    menu.setAccessibleName(QStringLiteral("Gestión del canal"));
    menu.addAction(QStringLiteral("🛡  Modos del canal"))->setData(QStringLiteral("modes"));
    menu.addAction(QStringLiteral("🔨  Lista de baneados"))->setData(QStringLiteral("bans"));
    if (m_facts.roomKey)
        menu.addAction(QStringLiteral("🔑  Ver clave de la sala"))->setData(QStringLiteral("key"));
    if (QAction *chosen = menu.exec(m_manage->mapToGlobal(QPoint(0, m_manage->height()))))
        Q_EMIT manageChosen(chosen->data().toString());
}

void ChannelHeaderBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient g(rect().topLeft(), rect().topRight());
    const ChatColours &c = m_colours;
    switch (m_facts.form) {
    case ChannelHeaderForm::topic:
        g.setColorAt(0, c.primary);
        g.setColorAt(1, c.secondary);
        break;
    case ChannelHeaderForm::noTopic:
        g.setColorAt(0, ChatColours::withAlpha(c.primary, 0.2));
        g.setColorAt(1, ChatColours::withAlpha(c.secondary, 0.2));
        break;
    // Private chats end up here, with an accent fade from 0.2 to 0.1 instead of the primary and
    // secondary pair.
    default:
        g.setColorAt(0, ChatColours::withAlpha(c.accent, 0.2));
        g.setColorAt(1, ChatColours::withAlpha(c.accent, 0.1));
        break;
    }
    p.fillRect(rect(), g);
}
