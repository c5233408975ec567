#include "screens/games/tic_tac_toe_dialog.h"

#include "state/games/tic_tac_toe_service.h"
#include "ui/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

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
        grid->addWidget(b, i / 3, i % 3);
        m_cells << b;
    }
    m_resign->setAccessibleName(QStringLiteral("Retirarse de la partida"));
    m_close->setAccessibleName(QStringLiteral("Cerrar"));
    m_rematch->setAccessibleName(QStringLiteral("Revancha"));
    m_rematch->setDefault(true);
    connect(m_resign, &QPushButton::clicked, this, [this] {
        m_service.resign(m_id);
        accept();
    });
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_rematch, &QPushButton::clicked, this, [this] {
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
    refresh();
}

QString TicTacToeDialog::statusText() const
{
    return m_status->text();
}

void TicTacToeDialog::refresh()
{
    const std::optional<TicTacToeGame> g = m_service.game(m_id);
    if (!g) {
        m_status->clear();
        return;
    }
    setWindowTitle(QStringLiteral("❌⭕ Tres en raya contra ") + g->opponent);
    m_status->setText(TicTacToeService::statusText(*g));
    const QColor x = UiTheme::primary();
    const QColor o = UiTheme::accent();
    const QColor tint = UiTheme::withAlpha(QColor(0x2e, 0x7d, 0x32), 0.45);
    for (int i = 0; i < 9; ++i) {
        QPushButton *b = m_cells.at(i);
        const QChar c = g->board[size_t(i)];
        b->setText(c.isNull() ? QString() : QString(c));
        const bool free = c.isNull() && g->myTurn();
        b->setEnabled(free || !c.isNull());
        b->setToolTip(free || !c.isNull() ? QString()
                      : g->finished()     ? QStringLiteral("La partida ha terminado")
                                          : QStringLiteral("No es tu turno"));
        QString css = QStringLiteral("QPushButton { color: %1;").arg((c == u'X' ? x : o).name());
        if (g->winLine.contains(i))
            css += QStringLiteral(" background: %1;").arg(UiTheme::css(tint));
        b->setStyleSheet(css + u'}');
        // A filled cell shows its symbol but takes no tap.
        b->setAttribute(Qt::WA_TransparentForMouseEvents, !c.isNull());
    }
    const bool live = !g->finished();
    m_resign->setVisible(live);
    m_close->setVisible(!live);
    m_rematch->setVisible(!live);
}
