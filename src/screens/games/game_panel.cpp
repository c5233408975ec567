#include "screens/games/game_panel.h"

#include "state/games/game_service.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QToolButton>

namespace {

constexpr qint64 kDiceShownMs = 10'000;

} // namespace

QString diceFaces(const QList<int> &values)
{
    static const QStringList faces{QStringLiteral("⚀"), QStringLiteral("⚁"), QStringLiteral("⚂"),
                                   QStringLiteral("⚃"), QStringLiteral("⚄"), QStringLiteral("⚅")};
    QStringList out;
    for (int v : values)
        out << faces.at(std::clamp(v, 1, 6) - 1);
    return out.join(u' ');
}

GamePanel::GamePanel(GameService &games, QWidget *parent)
    : QWidget(parent)
    , m_games(games)
    , m_faces(new QLabel(this))
    , m_sum(new QLabel(this))
    , m_close(new QToolButton(this))
{
    setAccessibleName(QStringLiteral("Partida del canal"));
    m_faces->setTextFormat(Qt::PlainText);
    m_faces->setAccessibleName(QStringLiteral("Dados"));
    QFont big = m_faces->font();
    big.setPointSizeF(big.pointSizeF() * 2.6);
    m_faces->setFont(big);
    m_sum->setTextFormat(Qt::PlainText);
    m_sum->setAccessibleName(QStringLiteral("Suma de los dados"));
    QFont bold = m_sum->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.6);
    m_sum->setFont(bold);
    m_close->setText(QStringLiteral("✕"));
    m_close->setToolTip(QStringLiteral("Cerrar"));
    m_close->setAccessibleName(QStringLiteral("Cerrar partida"));
    m_close->setAutoRaise(true);
    connect(m_close, &QToolButton::clicked, this, [this] { m_games.dismiss(m_channel); });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 8, 4);
    row->addStretch(1);
    row->addWidget(m_faces);
    row->addWidget(m_sum);
    row->addStretch(1);
    row->addWidget(m_close, 0, Qt::AlignTop);

    m_expiry.setSingleShot(true);
    connect(&m_expiry, &QTimer::timeout, this, &GamePanel::refresh);
    connect(&m_games, &GameService::changed, this, &GamePanel::refresh);
    hide();
}

void GamePanel::setChannel(const QString &channel)
{
    m_channel = channel;
    refresh();
}

QString GamePanel::facesText() const
{
    return isVisible() ? m_faces->text() : QString();
}

QString GamePanel::sumText() const
{
    return isVisible() && m_sum->isVisible() ? m_sum->text() : QString();
}

void GamePanel::refresh()
{
    m_expiry.stop();
    const std::optional<GameRecord> record =
        m_channel.startsWith(u'#') ? m_games.visibleGame(m_channel) : std::nullopt;
    const qint64 age = record ? record->receivedAt.msecsTo(m_games.now()) : 0;
    if (!record || record->kind != QLatin1String("dice") || age >= kDiceShownMs) {
        hide();
        return;
    }
    QList<int> values;
    int sum = 0;
    for (const QJsonValue &v : record->state.value(QStringLiteral("vals")).toArray()) {
        values << v.toInt();
        sum += std::clamp(v.toInt(), 1, 6);
    }
    m_faces->setText(diceFaces(values));
    m_sum->setText(QStringLiteral("= %1").arg(sum));
    m_sum->setVisible(values.size() >= 2);
    m_expiry.start(int(kDiceShownMs - age));
    show();
}
