#pragma once

#include <QTimer>
#include <QWidget>

class GameService;
class QLabel;
class QToolButton;

// The open channel's game above the messages. Only thrown dice are shown yet.
class GamePanel : public QWidget
{
    Q_OBJECT

public:
    explicit GamePanel(GameService &games, QWidget *parent = nullptr);

    void setChannel(const QString &channel);
    QString facesText() const;
    QString sumText() const;

private:
    void refresh();

    GameService &m_games;
    QString m_channel;
    QLabel *m_faces;
    QLabel *m_sum;
    QToolButton *m_close;
    QTimer m_expiry;
};

// The faces of a throw, one character per value (clamped to 1..6).
QString diceFaces(const QList<int> &values);
