/*
 * Shows a player's season in a dialog that opens on a busy bar and swaps to the full page once the
 * network's ranking has arrived. The constructor builds the frame and starts load(), which reads
 * the local figures, awaits the ranking and hands everything to present(). That method builds the
 * page, makes it the current one in the stack and then emits loaded(). The text accessors read the
 * labels and lists that present() fills, so before it they give empty results.
 */
#include "screens/settings/season_screen.h"

#include "state/economy/level_curve.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace {

constexpr int kRankingShown = 10;
// QProgressBar takes whole numbers, so a fraction is shown in thousandths: 0.425 becomes 425, and
// progressShown() divides it back.
constexpr int kProgressSteps = 1000;

QFrame *card(QWidget *parent, const ColorTheme &theme)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QStringLiteral("seasonCard"));
    // The selector names the frame, so the background and the rounding don't spread to the labels
    // inside it. HexArgb keeps the surface colour's transparency.
    f->setStyleSheet(QStringLiteral("#seasonCard { background: %1; border-radius: 12px; }")
                         .arg(UiTheme::color(theme.surface).name(QColor::HexArgb)));
    return f;
}

QLabel *label(const QString &text, int px, QWidget *parent, QFont::Weight weight = QFont::Normal)
{
    auto *l = new QLabel(text, parent);
    // Nicks and other outside texts pass through here; as plain text, a "<" in them is shown and
    // not read as markup.
    l->setTextFormat(Qt::PlainText);
    l->setFont(UiTheme::fontPx(px, weight));
    return l;
}

// The index counts from zero: 0 to 2 give a medal and 3 gives "4.".
QString place(int index)
{
    static const QStringList medals{QStringLiteral("🥇"), QStringLiteral("🥈"),
                                    QStringLiteral("🥉")};
    return index < medals.size() ? medals[index] : QString::number(index + 1) + u'.';
}

} // namespace

// `season` is kept by reference and must outlive the dialog, while the theme is copied.
SeasonScreen::SeasonScreen(SeasonStats &season, const ColorTheme &theme, QWidget *parent)
    : QDialog(parent)
    , m_season(season)
    , m_theme(theme)
{
    setObjectName(QStringLiteral("seasonScreen"));
    setWindowTitle(QStringLiteral("Temporada y logros"));
    setAccessibleName(QStringLiteral("Temporada y logros"));
    resize(460, 640);
    auto *v = new QVBoxLayout(this);
    auto *title = label(QStringLiteral("Temporada y logros"), 20, this, QFont::Bold);
    v->addWidget(title);

    m_stack = new QStackedWidget(this);
    auto *busy = new QProgressBar(m_stack);
    busy->setObjectName(QStringLiteral("seasonLoading"));
    // An empty range makes the bar run without an end, as the length of the wait is unknown.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setAccessibleName(QStringLiteral("Cargando la temporada"));
    auto *busyPage = new QWidget(m_stack);
    auto *busyColumn = new QVBoxLayout(busyPage);
    busyColumn->addStretch(1);
    busyColumn->addWidget(busy);
    busyColumn->addStretch(1);
    m_stack->addWidget(busyPage);
    v->addWidget(m_stack, 1);

    auto *close = new QPushButton(QStringLiteral("Cerrar"), this);
    close->setAccessibleName(QStringLiteral("Cerrar"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    v->addWidget(close, 0, Qt::AlignRight);

    // Comes last because the task starts at once: if the ranking is ready without waiting,
    // present() runs inside this call and needs m_stack. In that case loaded() is emitted before a
    // caller can connect to it, so loading() should be checked too.
    QCoro::connect(load(), this, [] {});
}

// The local figures are read before the wait, so they all show the state at opening even if points
// or gifts change while the ranking is on its way.
QCoro::Task<> SeasonScreen::load()
{
    const QPointer<SeasonScreen> self(this);
    SeasonStats &season = m_season;
    const int points = season.seasonPoints();
    const int sent = season.giftCount(true);
    const int received = season.giftCount(false);
    const QStringList unlocked = season.achievements();
    const QList<LeaderboardEntry> ranking = co_await season.fetchLeaderboard();
    // The dialog may be destroyed during the wait; after that no member may be touched, and
    // present() would touch many.
    if (!self)
        co_return;
    present(points, sent, received, unlocked, ranking);
}

// Builds the whole page away from view and shows it only at the end. It adds a new page to the
// stack at each call, and load() calls it once.
void SeasonScreen::present(int points, int sent, int received, const QStringList &unlocked,
                        const QList<LeaderboardEntry> &ranking)
{
    auto *scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_content = new QWidget(scroll);
    m_column = new QVBoxLayout(m_content);
    m_column->setSpacing(12);

    // The level card.
    const int level = LevelCurve::levelFor(points);
    QFrame *top = card(m_content, m_theme);
    auto *topColumn = new QVBoxLayout(top);
    auto *row = new QHBoxLayout;
    auto *badge = label(QString::number(level), 18, top, QFont::Bold);
    badge->setAlignment(Qt::AlignCenter);
    // Half of the 48 pixel side is the 24 pixel radius below, which makes the badge a circle;
    // change both together.
    badge->setFixedSize(48, 48);
    badge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 24px;")
                             .arg(UiTheme::color(m_theme.primary).name()));
    badge->setAccessibleName(QStringLiteral("Nivel %1").arg(level));
    auto *names = new QVBoxLayout;
    m_level = label(QStringLiteral("Nivel %1").arg(level), 18, top, QFont::Bold);
    m_level->setObjectName(QStringLiteral("seasonLevel"));
    names->addWidget(m_level);
    names->addWidget(label(QStringLiteral("Temporada ") + m_season.season(), 13, top));
    auto *pointsColumn = new QVBoxLayout;
    auto *big = label(QString::number(points), 26, top, QFont::Bold);
    big->setObjectName(QStringLiteral("seasonPoints"));
    big->setAlignment(Qt::AlignRight);
    auto *unit = label(QStringLiteral("puntos"), 12, top);
    unit->setAlignment(Qt::AlignRight);
    pointsColumn->addWidget(big);
    pointsColumn->addWidget(unit);
    row->addWidget(badge);
    row->addLayout(names, 1);
    row->addLayout(pointsColumn);
    topColumn->addLayout(row);
    m_progress = new QProgressBar(top);
    m_progress->setObjectName(QStringLiteral("seasonProgress"));
    // Must come before setValue(): a bar ignores values outside its range, and the default one
    // ends at 100.
    m_progress->setRange(0, kProgressSteps);
    // The conversion cuts off and doesn't round, so 0.9996 gives 999 and the bar is full only at a
    // whole 1.0.
    m_progress->setValue(int(LevelCurve::progress(points) * kProgressSteps));
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(10);
    m_progress->setAccessibleName(QStringLiteral("Progreso del nivel"));
    topColumn->addWidget(m_progress);
    m_remaining = label(LevelCurve::remainingLine(points), 12, top);
    m_remaining->setObjectName(QStringLiteral("seasonRemaining"));
    // An empty line is hidden, so that it leaves no gap under the bar.
    m_remaining->setVisible(!m_remaining->text().isEmpty());
    topColumn->addWidget(m_remaining);
    m_column->addWidget(top);

    // Gifts sent and received.
    auto *gifts = new QHBoxLayout;
    // Holds `gifts` by reference, so it may only be used within this method. The card's accessible
    // name joins caption and number, as in "Regalos enviados: 3".
    auto giftCard = [this, &gifts](const QString &icon, int n, const QString &text,
                                   const QString &name) {
        QFrame *c = card(m_content, m_theme);
        auto *col = new QVBoxLayout(c);
        auto *count = label(icon + u' ' + QString::number(n), 20, c, QFont::Bold);
        count->setObjectName(name);
        count->setAlignment(Qt::AlignCenter);
        auto *caption = label(text, 12, c);
        caption->setAlignment(Qt::AlignCenter);
        col->addWidget(count);
        col->addWidget(caption);
        c->setAccessibleName(QStringLiteral("%1: %2").arg(text).arg(n));
        gifts->addWidget(c, 1);
    };
    giftCard(QStringLiteral("🎁"), sent, QStringLiteral("Regalos enviados"),
             QStringLiteral("seasonSent"));
    giftCard(QStringLiteral("🫶"), received, QStringLiteral("Regalos recibidos"),
             QStringLiteral("seasonReceived"));
    m_column->addLayout(gifts);

    // The network's ranking.
    m_column->addWidget(label(QStringLiteral("Ranking online"), 16, m_content, QFont::Bold));
    m_rankingLines.clear();
    // The place is the position in the list as received; nothing is sorted here. Entries from the
    // eleventh on are left out.
    for (int i = 0; i < ranking.size() && i < kRankingShown; ++i) {
        const LeaderboardEntry &e = ranking[i];
        // The first entry with nick "ana", level 4 and 320 points reads "🥇 ana  N4 · 320 pts".
        const QString line =
            QStringLiteral("%1 %2  N%3 · %4 pts").arg(place(i), e.nick).arg(e.level).arg(e.points);
        m_rankingLines.append(line);
        auto *l = label(line, 13, m_content);
        l->setAccessibleName(line);
        m_column->addWidget(l);
    }
    // Without entries the heading would stand over nothing, so a line explains the gap;
    // rankingLines() stays empty.
    if (m_rankingLines.isEmpty()) {
        auto *none =
            label(QStringLiteral("Sin datos online aún — se actualiza al ganar puntos"), 12,
                  m_content);
        none->setObjectName(QStringLiteral("seasonRankingEmpty"));
        m_column->addWidget(none);
    }

    // The achievements, unlocked or not.
    m_column->addWidget(label(QStringLiteral("Logros"), 16, m_content, QFont::Bold));
    m_achievementLines.clear();
    // The rows follow the table and not the unlocked list, so locked achievements appear too and
    // an unlocked id absent from the table gets no row.
    for (const SeasonAchievement &a : SeasonStats::achievementTable()) {
        const bool done = unlocked.contains(a.id);
        auto *r = new QWidget(m_content);
        auto *h = new QHBoxLayout(r);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(label(a.icon, 20, r));
        auto *texts = new QVBoxLayout;
        texts->addWidget(label(a.name, 13, r, QFont::Bold));
        texts->addWidget(label(a.description, 11, r));
        h->addLayout(texts, 1);
        auto *mark = label(done ? QStringLiteral("✔") : QStringLiteral("🔒"), 16, r);
        if (done)
            mark->setStyleSheet(QStringLiteral("color: #4CAF50;"));
        h->addWidget(mark);
        r->setEnabled(done); // a locked one is dimmed
        // One arg() call puts in all three texts, so a "%" followed by a digit inside a name is
        // not taken for a marker.
        const QString line = QStringLiteral("%1 %2: %3").arg(
            a.icon, a.name, done ? QStringLiteral("conseguido") : QStringLiteral("bloqueado"));
        r->setAccessibleName(line);
        r->setToolTip(done ? a.description : QStringLiteral("Aún bloqueado: ") + a.description);
        m_achievementLines.append(line);
        m_column->addWidget(r);
    }
    m_column->addStretch(1);

    // Set only after the layout is filled; the scroll area then owns the content.
    scroll->setWidget(m_content);
    m_stack->addWidget(scroll);
    m_stack->setCurrentWidget(scroll);
    // Cleared before the signal, so whoever handles loaded() finds loading() false and the texts
    // ready.
    m_loading = false;
    Q_EMIT loaded();
}

QString SeasonScreen::levelText() const
{
    return m_level ? m_level->text() : QString();
}

QString SeasonScreen::remainingText() const
{
    return m_remaining ? m_remaining->text() : QString();
}

// Gives what the bar shows, in steps of a thousandth, and 0.0 until the page is built.
double SeasonScreen::progressShown() const
{
    return m_progress ? double(m_progress->value()) / kProgressSteps : 0.0;
}

QStringList SeasonScreen::rankingLines() const
{
    return m_rankingLines;
}

QStringList SeasonScreen::achievementLines() const
{
    return m_achievementLines;
}
