#pragma once

#include <QColor>
#include <QDialog>
#include <array>

class QLabel;
class QPushButton;
class QVariantAnimation;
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
    // The fill a cell shows now; it eases to a new colour in 200 ms unless motion is reduced.
    QColor cellFill(int index) const { return m_cellLooks.at(size_t(index)).fill; }
    QColor cellInk(int index) const { return m_cellLooks.at(size_t(index)).text; }
    void setReduceMotion(bool on) { m_reduceMotion = on; }

Q_SIGNALS:
    void rematchRequested(const QString &nick);

private:
    struct CellLook
    {
        QColor fill;
        QColor text;
        bool operator==(const CellLook &) const = default;
    };

    void refresh();
    void showLook(int index, const CellLook &look);

    TicTacToeService &m_service;
    QString m_id;
    QLabel *m_status;
    QList<QPushButton *> m_cells;
    QPushButton *m_resign;
    QPushButton *m_close;
    QPushButton *m_rematch;
    std::array<CellLook, 9> m_cellLooks{};
    std::array<CellLook, 9> m_cellFrom{};
    std::array<CellLook, 9> m_cellTo{};
    std::array<QVariantAnimation *, 9> m_cellAnimations{};
    bool m_reduceMotion = false;
};
