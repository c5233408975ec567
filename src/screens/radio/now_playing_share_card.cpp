/*
 * Keeps two pages in a stack, one for a silent radio and one with the song and a send button, and
 * shows the page that fits the radio state. refresh() makes that choice at construction and again
 * on radio changes. The button's text and enabled state date from the last refresh(), while a
 * click asks for the target and station afresh before it hands them to the share callback with the
 * song on display.
 */
#include "screens/radio/now_playing_share_card.h"

#include "screens/radio/radio_icons.h"
#include "state/radio/radio_provider.h"
#include "state/radio/radio_share.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Song and station names are shown through these labels too, so plain format keeps a character
// such as '<' in a title from being read as markup. The format, wrapping and font stay in force
// when refresh() later sets a new text.
QLabel *label(const QString &text, int pt, bool bold, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPointSize(pt);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

// The column must not belong to another layout yet, because addLayout() makes the row its owner.
// The labels already in it, created with the page as parent, are moved under the new widget by
// that call.
QWidget *iconRow(const QString &emoji, QVBoxLayout *column, QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *icon = label(emoji, 18, false, w);
    icon->setWordWrap(false);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addLayout(column, 1);
    return w;
}

} // namespace

NowPlayingShareCard::NowPlayingShareCard(RadioProvider &radio,
                                         std::function<QString()> currentTarget, Share share,
                                         QWidget *parent)
    : QFrame(parent)
    , m_radio(radio)
    , m_currentTarget(std::move(currentTarget))
    , m_share(std::move(share))
{
    setObjectName(QStringLiteral("nowPlayingShareCard"));
    // The selector names this one object because QLabel is itself a QFrame: a plain QFrame rule
    // would draw the border and gradient around the labels as well.
    setStyleSheet(QStringLiteral(
        "QFrame#nowPlayingShareCard { border-radius: 12px; border: 1px solid rgba(142,68,173,0.5);"
        " background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 rgba(142,68,173,0.12),"
        " stop:1 rgba(59,130,246,0.12)); }"));
    m_stack = new QStackedLayout(this);

    m_off = new QWidget(this);
    {
        auto *col = new QVBoxLayout;
        col->addWidget(label(QStringLiteral("Radio apagada"), 14, true, m_off));
        col->addWidget(label(QStringLiteral("Enciende la radio para compartir la canción que "
                                            "estás escuchando"),
                             11, false, m_off));
        auto *v = new QVBoxLayout(m_off);
        v->setContentsMargins(16, 16, 16, 16);
        v->addWidget(iconRow(QStringLiteral("📻"), col, m_off));
    }
    m_on = new QWidget(this);
    {
        auto *col = new QVBoxLayout;
        col->addWidget(label(QStringLiteral("Reproduciendo"), 11, false, m_on));
        // Song and station start empty; refresh() fills them before it brings this page to the
        // front.
        m_song = label(QString(), 15, true, m_on);
        m_song->setObjectName(QStringLiteral("shareSong"));
        m_station = label(QString(), 11, false, m_on);
        col->addWidget(m_song);
        col->addWidget(m_station);
        auto *v = new QVBoxLayout(m_on);
        v->setContentsMargins(16, 16, 16, 16);
        v->addWidget(iconRow(QStringLiteral("🎵"), col, m_on));
        v->addSpacing(16);
        m_send = new QPushButton(m_on);
        m_send->setObjectName(QStringLiteral("shareSongButton"));
        m_send->setIcon(RadioIcons::icon(RadioIcons::Glyph::play, Qt::white, 18));
        m_send->setStyleSheet(QStringLiteral(
            "QPushButton { background: #8E44AD; color: white; border: none; border-radius: 10px;"
            " padding: 8px; } QPushButton:disabled { background: rgba(142,68,173,0.4); }"));
        v->addWidget(m_send);
        connect(m_send, &QPushButton::clicked, this, [this] {
            // Calling an empty std::function throws, so a missing callback is treated like having
            // no target.
            const QString target = m_currentTarget ? m_currentTarget() : QString();
            const auto &station = m_radio.value().activeStation;
            // Checked again although refresh() may have disabled the button, since the target or
            // the station can have changed after that. A target of blanks counts as none.
            if (target.trimmed().isEmpty() || !station || !m_share)
                return;
            // Sends the label's text, so the conversation gets exactly the song the user saw when
            // clicking.
            m_share(target, station->name, m_song->text());
        });
    }
    m_stack->addWidget(m_off);
    m_stack->addWidget(m_on);
    connect(&m_radio, &StateNotifier::changed, this, &NowPlayingShareCard::refresh);
    // The stack starts on the page added first, the silent one, so a radio that is already playing
    // needs this call to show up.
    refresh();
}

bool NowPlayingShareCard::showsPlaying() const
{
    return m_stack->currentWidget() == m_on;
}

// The label keeps the last song after the radio stops, because refresh() then returns before
// touching it. Check showsPlaying() to know whether the text is current.
QString NowPlayingShareCard::songText() const
{
    return m_song->text();
}

void NowPlayingShareCard::refresh()
{
    const RadioState &s = m_radio.value();
    // Both conditions matter: the code below dereferences activeStation, and a station can be
    // chosen without playing.
    if (!s.isPlaying || !s.activeStation) {
        m_stack->setCurrentWidget(m_off);
        setAccessibleName(QStringLiteral("Radio apagada"));
        return;
    }
    m_song->setText(RadioShare::shownSong(s.activeStation->currentSong));
    m_station->setText(QStringLiteral("En ") + s.activeStation->name);
    const QString target = m_currentTarget ? m_currentTarget() : QString();
    const QString text = RadioShare::shareButtonText(target);
    m_send->setText(text);
    m_send->setAccessibleName(text);
    // This is the same test the click handler makes, so a target such as "  " leaves the button
    // disabled, with a tooltip that tells the user what to do.
    const bool can = !target.trimmed().isEmpty();
    m_send->setEnabled(can);
    m_send->setToolTip(can ? QString() : QStringLiteral("Abre un canal o una conversación para "
                                                        "enviar la canción"));
    setAccessibleName(QStringLiteral("Reproduciendo"));
    // The page is switched last, when its texts and button are already up to date.
    m_stack->setCurrentWidget(m_on);
}
