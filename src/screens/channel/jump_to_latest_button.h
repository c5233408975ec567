#pragma once

#include <QPointer>
#include <QToolButton>

// The round button over the message list that takes the user back to the newest message, with
// the count of messages that came meanwhile ("99+" above 99). Shown only with a count.
class JumpToLatestButton : public QToolButton
{
    Q_OBJECT
public:
    explicit JumpToLatestButton(QWidget *parent = nullptr);
    static QString badgeText(int count);

    // Floats over `list` (12 from its right edge, 8 from its bottom) and scrolls it.
    void attach(QWidget *list);
    void setCount(int count);
    int count() const { return m_count; }
    void setColour(const QColor &c);
    void setReduceMotion(bool on) { m_reduceMotion = on; }

Q_SIGNALS:
    // The list was sent to its newest end.
    void jumped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void place();
    void jump();
    QPointer<QWidget> m_list;
    int m_count = 0;
    QColor m_colour{0x21, 0x96, 0xF3};
    bool m_reduceMotion = false;
};
