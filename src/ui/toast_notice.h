#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;

// The short floating notice of the chat screen: a dark rounded strip that fades in, stays for
// its duration, fades out and goes, without taking the focus or the pointer (clicks reach what
// lies below). At most one is on a window at a time: a new one replaces the old at once.
class ToastNotice : public QWidget
{
    Q_OBJECT
public:
    enum class Placement {
        top,    // centred, 16 px below the top of the window (command answers)
        bottom, // centred near the bottom, as a snack bar
    };

    static constexpr int kFadeMs = 180;
    static constexpr int kDefaultDurationMs = 2000;
    // However the fades go, the notice is gone this long after its duration.
    static constexpr int kRemovalGraceMs = 800;

    // Shows the text over the window that holds `anchor` (its top-level widget).
    static ToastNotice *show(QWidget *anchor, const QString &text,
                             int durationMs = kDefaultDurationMs,
                             Placement placement = Placement::top);
    // Two lines, the first in bold; text() gives them joined by a line break.
    static ToastNotice *showTitled(QWidget *anchor, const QString &title, const QString &text,
                                   int durationMs = kDefaultDurationMs,
                                   Placement placement = Placement::top);
    // The notices on the window of `anchor` go at once (a newer word on the same matter, shown
    // another way, stands for them).
    static void dismissAll(QWidget *anchor);
    // The notice now on the window of `anchor`, or null.
    static ToastNotice *current(QWidget *anchor);
    // No notice ever covers `widget` (a text field): one that would is lifted above it.
    static void keepClear(QWidget *widget);

    QString text() const;
    int durationMs() const { return m_durationMs; }
    Placement placement() const { return m_placement; }
    bool hiding() const { return m_hiding; }
    qreal opacity() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ToastNotice(QWidget *window, const QString &text, int durationMs, Placement placement);
    void place();
    void startHiding();

    QLabel *m_label;
    QString m_text;
    QGraphicsOpacityEffect *m_effect;
    QPropertyAnimation *m_fade = nullptr;
    QTimer m_stay;
    QTimer m_removal;
    int m_durationMs;
    Placement m_placement;
    bool m_hiding = false;
};
