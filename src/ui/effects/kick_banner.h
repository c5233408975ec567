#pragma once

#include <QRectF>
#include <QWidget>

class EffectRunner;

// The whole-window banner of our own kick: a falling boot, "KICKEADO", the channel and the
// reason, and a countdown from 10; it fades when the count ends or on a tap. It only shows:
// it sends and rejoins nothing. One at a time per screen.
class KickBanner : public QWidget
{
    Q_OBJECT
public:
    struct Style
    {
        QString word;
        QString emoji;
        QColor colour;
    };
    // "ban", "expulsion", anything else (a kick).
    static Style styleFor(const QString &kind);
    static KickBanner *show(QWidget *screen, const QString &channel, const QString &reason,
                            const QString &kind = QStringLiteral("kick"));
    static KickBanner *current(QWidget *screen);

    EffectRunner &runner() const { return *m_runner; }
    int countdown() const { return m_countdown; }
    QString channel() const { return m_channel; }
    QString reason() const { return m_reason; }
    const Style &style() const { return m_style; }
    // Where the pieces stand at rest (the card `rise` of the way up its fade), in the banner's
    // own coordinates, for its present size.
    struct Layout
    {
        QRectF stamp;
        double stampScale = 1;
        QRectF card;
        int reasonHeight = 0;
        QRectF countdown; // caption, circle and hint
        QRectF circle;
    };
    Layout layout(double rise = 0) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    KickBanner(QWidget *screen, const QString &channel, const QString &reason, const QString &kind);
    double value(const QString &animation) const;

    QString m_channel;
    QString m_reason;
    Style m_style;
    int m_countdown = 10;
    EffectRunner *m_runner;
};
