#pragma once

#include <QWidget>

// The draggable strip between a side column and the chat area. A drag reports its horizontal
// movement; a double click asks for the computed width again.
class ColumnDivider : public QWidget
{
    Q_OBJECT
public:
    explicit ColumnDivider(QWidget *parent = nullptr);
    void setDark(bool dark);

Q_SIGNALS:
    void dragged(double dx);
    void resetRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool m_dark = true;
    double m_lastX = 0;
};
