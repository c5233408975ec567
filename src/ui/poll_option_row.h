#pragma once

#include <QAbstractButton>
#include <QString>
#include <functional>

// One option of a channel poll with its share of the votes: a bar over the fraction of the
// row's width (amber for the winner, white at 25 % otherwise; a stronger border for the own or
// the winning option), a trophy or a check, the label and "67% (<votes>)". A tap calls the
// callback when one is set. A button to screen readers, so its press votes too.
//
//   auto *row = new PollOptionRow(parent);
//   row->setOption(QStringLiteral("Rock"), 12, 0.4, /*isMine=*/true, /*isWinner=*/false);
//   row->setOnTap([] { ... });
class PollOptionRow : public QAbstractButton
{
    Q_OBJECT
public:
    explicit PollOptionRow(QWidget *parent = nullptr);
    void setOption(const QString &label, int votes, double fraction, bool isMine, bool isWinner);
    void setOnTap(std::function<void()> tap);
    // round(100 × fraction) + "% (" + votes + ")".
    static QString shareText(double fraction, int votes);
    QString label() const { return m_label; }
    QSize sizeHint() const override { return {240, 32}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_label;
    int m_votes = 0;
    double m_fraction = 0;
    bool m_mine = false;
    bool m_winner = false;
    std::function<void()> m_tap;
};
