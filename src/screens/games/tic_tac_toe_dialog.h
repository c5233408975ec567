#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class TicTacToeService;

// The board of one tic-tac-toe game; it follows the service and sends our moves.
class TicTacToeDialog : public QDialog
{
    Q_OBJECT

public:
    TicTacToeDialog(TicTacToeService &service, QString id, QWidget *parent = nullptr);

    const QString &gameId() const { return m_id; }
    QPushButton *cell(int index) const { return m_cells.at(index); }
    QString statusText() const;

Q_SIGNALS:
    void rematchRequested(const QString &nick);

private:
    void refresh();

    TicTacToeService &m_service;
    QString m_id;
    QLabel *m_status;
    QList<QPushButton *> m_cells;
    QPushButton *m_resign;
    QPushButton *m_close;
    QPushButton *m_rematch;
};
