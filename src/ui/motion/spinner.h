#pragma once

#include "ui/motion/shared_ticker.h"

#include <QColor>
#include <QWidget>

// A small turning ring, shown while something loads. It turns on the indicators' beat while
// shown and motion is allowed, and stands still otherwise.
class SpinnerWidget : public QWidget
{
    Q_OBJECT
public:
    explicit SpinnerWidget(int size, QWidget *parent = nullptr);
    void setColour(const QColor &colour);
    QColor colour() const { return m_colour; }
    bool isTurning() const { return m_slot.isActive(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void sync();

    QColor m_colour = Qt::white;
    TickerSlot m_slot;
    int m_angle = 0;
};
