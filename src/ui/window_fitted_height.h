#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Keeps a panel's fixed height at what its window can spare: the full height in a tall
// window, less in a short one (never below `least`), so the composer and the conversation
// under the panel keep their room and the panel's own list scrolls.
//
//   new WindowFittedHeight(panel, 300, 150, 330);
class WindowFittedHeight : public QObject
{
public:
    // `reserved`: the window height left for everything but the panel.
    WindowFittedHeight(QWidget *panel, int full, int least, int reserved);

    static int heightFor(int windowHeight, int full, int least, int reserved);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fit();

    QWidget *m_panel;
    QPointer<QWidget> m_window;
    int m_full;
    int m_least;
    int m_reserved;
};
