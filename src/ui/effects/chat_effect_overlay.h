#pragma once

#include "state/effects/chat_effects.h"
#include "ui/effects/effect_runner.h"

#include <QList>
#include <QPointF>
#include <QWidget>

// A full-screen chat effect over `screen`: the effect's emoji very large and
// "<sender> <text>" (plain text), played by its EffectRunner: the buzz shakes, the kiss sends
// hearts up, the others scatter their particles and set off a ParticleBurst. One at a time (a
// new one removes the one shown); a click closes it early; it never takes the focus; it goes
// when its sequence ends. With motion reduced it stands still.
//
//   ChatEffectOverlay::show(chatScreen, *ChatEffects::effectFor("kiss"), QStringLiteral("Ana"));
class ChatEffectOverlay : public QWidget
{
    Q_OBJECT
public:
    static ChatEffectOverlay *show(QWidget *screen, const ChatEffect &effect,
                                   const QString &sender);
    // The overlay shown over the screen now, if any.
    static ChatEffectOverlay *current(QWidget *screen);

    EffectRunner &runner() const { return *m_runner; }
    QString line() const { return m_line; }
    const ChatEffect &effect() const { return m_effect; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ChatEffectOverlay(QWidget *screen, const ChatEffect &effect, const QString &sender);
    double value(const QString &animation) const;

    ChatEffect m_effect;
    QString m_line;
    EffectRunner *m_runner;
    QList<QPointF> m_scatter; // where the particles stand, 0..1
};

// 24 particles of one text rising and fading over 4 s, then gone (the burst of a chat
// effect). It lets every click through.
class ParticleBurst : public QWidget
{
    Q_OBJECT
public:
    struct Particle
    {
        double x, y, speed, size, phase;
    };
    static ParticleBurst *start(QWidget *screen, const QString &text);
    static constexpr int kCount = 24;
    static constexpr int kDurationMs = 4000;
    const QList<Particle> &particles() const { return m_particles; }
    // 1 up to t = 0.85, then linearly to 0 at t = 1.
    static double fade(double t);
    void setProgress(double t);
    double progress() const { return m_t; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ParticleBurst(QWidget *screen, const QString &text);
    QString m_text;
    QList<Particle> m_particles;
    double m_t = 0;
};
