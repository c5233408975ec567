/*
 * Shows one tic-tac-toe game, found by its id in the service, and lets the player move, resign or
 * ask for a rematch. A click on a cell only asks the service to move; the board is redrawn when
 * the service reports a change and refresh() reads the game again. refresh() works out a target
 * look for each cell, and a per-cell animation blends from the look on screen to that target
 * through showLook(). The cell arrays share one index, 0 to 8, row by row.
 */
#include "screens/games/tic_tac_toe_dialog.h"

#include "state/games/tic_tac_toe_service.h"
#include "ui/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// Mixes each channel in a straight line: 0.2 to 0.6 at t = 0.5 gives 0.4. Alpha is mixed too,
// which is what lets a symbol appear out of a transparent colour.
QColor blend(const QColor &from, const QColor &to, double t)
{
    auto mix = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

} // namespace

TicTacToeDialog::TicTacToeDialog(TicTacToeService &service, QString id, QWidget *parent)
    : QDialog(parent)
    , m_service(service)
    , m_id(std::move(id))
    , m_status(new QLabel(this))
    , m_resign(new QPushButton(QStringLiteral("Retirarse"), this))
    , m_close(new QPushButton(QStringLiteral("Cerrar"), this))
    , m_rematch(new QPushButton(QStringLiteral("Revancha"), this))
{
    setObjectName(QStringLiteral("ticTacToe"));
    setAccessibleName(QStringLiteral("Tres en raya"));
    m_status->setObjectName(QStringLiteral("tttStatus"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setAccessibleName(QStringLiteral("Estado de la partida"));
    QFont bold = m_status->font();
    bold.setBold(true);
    m_status->setFont(bold);
    auto *grid = new QGridLayout;
    grid->setSpacing(6);
    for (int i = 0; i < 9; ++i) {
        auto *b = new QPushButton(this);
        b->setObjectName(QStringLiteral("tttCell%1").arg(i));
        b->setAccessibleName(QStringLiteral("Casilla %1").arg(i + 1));
        b->setFixedSize(72, 72);
        QFont big = b->font();
        big.setBold(true);
        big.setPointSizeF(big.pointSizeF() * 2.4);
        b->setFont(big);
        connect(b, &QPushButton::clicked, this, [this, i] { m_service.move(m_id, i); });
        auto *fade = new QVariantAnimation(this);
        fade->setDuration(200);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        // Reads both ends of the blend at each step instead of capturing them, so refresh() can
        // reuse the same animation with new colours.
        connect(fade, &QVariantAnimation::valueChanged, this, [this, i](const QVariant &v) {
            const double t = v.toDouble();
            const size_t k = size_t(i);
            showLook(i, {blend(m_cellFrom[k].fill, m_cellTo[k].fill, t),
                         blend(m_cellFrom[k].text, m_cellTo[k].text, t)});
        });
        m_cellAnimations[size_t(i)] = fade;
        // Index 5 lands in row 1, column 2; the service's board uses the same numbering.
        grid->addWidget(b, i / 3, i % 3);
        m_cells << b;
    }
    m_resign->setAccessibleName(QStringLiteral("Retirarse de la partida"));
    m_close->setAccessibleName(QStringLiteral("Cerrar"));
    m_rematch->setAccessibleName(QStringLiteral("Revancha"));
    m_rematch->setDefault(true);
    QFont strong = m_rematch->font();
    strong.setBold(true);
    m_rematch->setFont(strong);
    connect(m_resign, &QPushButton::clicked, this, [this] {
        m_service.resign(m_id);
        accept();
    });
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_rematch, &QPushButton::clicked, this, [this] {
        // Takes the game before closing, so the opponent's name is at hand afterwards. If the
        // service no longer has the game, the dialog closes without a rematch signal.
        const std::optional<TicTacToeGame> g = m_service.game(m_id);
        accept();
        if (g)
            Q_EMIT rematchRequested(g->opponent);
    });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_resign);
    buttons->addWidget(m_close);
    buttons->addWidget(m_rematch);
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_status);
    column->addLayout(grid);
    column->addLayout(buttons);
    connect(&m_service, &TicTacToeService::changed, this, &TicTacToeDialog::refresh);
    // Must come last: it indexes all nine cells and animations and sets the visibility of the
    // buttons.
    refresh();
}

QString TicTacToeDialog::statusText() const
{
    return m_status->text();
}

void TicTacToeDialog::refresh()
{
    const std::optional<TicTacToeGame> g = m_service.game(m_id);
    // With the game gone only the status is cleared; the cells and buttons stay as last drawn.
    if (!g) {
        m_status->clear();
        return;
    }
    setWindowTitle(QStringLiteral("❌⭕ Tres en raya contra ") + g->opponent);
    m_status->setText(TicTacToeService::statusText(*g));
    // Fixed hues rather than the theme's: a monochrome theme would draw X and O alike.
    const QColor x = UiTheme::readableOn(QColor(0x1e, 0x88, 0xe5), UiTheme::surface(), 3.0);
    const QColor o = UiTheme::readableOn(QColor(0xe5, 0x39, 0x35), UiTheme::surface(), 3.0);
    const QColor tint = UiTheme::withAlpha(QColor(0x2e, 0x7d, 0x32), 0.45);
    const QColor plain = UiTheme::withAlpha(UiTheme::textPrimary(), 0.06);
    const QColor open = UiTheme::withAlpha(UiTheme::primary(), 0.24);
    for (int i = 0; i < 9; ++i) {
        QPushButton *b = m_cells.at(i);
        const size_t k = size_t(i);
        const QChar c = g->board[k];
        b->setText(c.isNull() ? QString() : QString(c));
        const bool free = c.isNull() && g->myTurn();
        b->setEnabled(free || !c.isNull());
        b->setToolTip(free || !c.isNull() ? QString()
                      : g->finished()     ? QStringLiteral("La partida ha terminado")
                                          : QStringLiteral("No es tu turno"));
        // A filled cell shows its symbol but takes no tap.
        b->setAttribute(Qt::WA_TransparentForMouseEvents, !c.isNull());
        // The winning line's tint goes before the open and plain fills. An empty cell's text is
        // X's hue at zero alpha, so a new X fades in without changing hue, while an O shifts from
        // blue to red as it appears.
        const CellLook target{g->winLine.contains(i) ? tint : free ? open : plain,
                              c.isNull() ? UiTheme::withAlpha(x, 0.0) : c == u'X' ? x : o};
        // A change that leaves this cell alone must not restart its fade. The validity test still
        // lets the first pass through, when nothing has been shown yet.
        if (target == m_cellTo[k] && m_cellLooks[k].fill.isValid())
            continue;
        m_cellTo[k] = target;
        QVariantAnimation *fade = m_cellAnimations[k];
        fade->stop();
        // On the first pass there is no earlier look to blend from, so the target is applied at
        // once, as it is with reduced motion.
        if (m_reduceMotion || !m_cellLooks[k].fill.isValid()) {
            showLook(i, target);
            continue;
        }
        // Starts from the look on screen, which may be halfway through a stopped fade, so the
        // colours do not jump. Both ends must be set before start(), whose first value already
        // uses them.
        m_cellFrom[k] = m_cellLooks[k];
        fade->start();
    }
    const bool live = !g->finished();
    m_resign->setVisible(live);
    m_close->setVisible(!live);
    m_rematch->setVisible(!live);
}

// Records the look as well as applying it, since refresh() takes m_cellLooks as the starting point
// of the next fade. Colours set on a cell by another route would be missed there.
void TicTacToeDialog::showLook(int index, const CellLook &look)
{
    m_cellLooks[size_t(index)] = look;
    m_cells.at(index)->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; border-radius: %3px; }")
            .arg(UiTheme::css(look.text), UiTheme::css(look.fill))
            .arg(UiTheme::cornerRadius()));
}
