#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantAnimation>
#include <functional>

// The start sequence of a chat effect overlay: the animations it creates (each 0 → 1) and the
// order in which they run, with their pauses and haptic pulses:
//   kick/ban: entry 500 → emphasis 700 + flash 300, pulse A, 300 ms, pulse A, then a 1 s
//             countdown (from 10) to 0 → exit 600 → finished
//   buzz:     entry 400 → shake 600 + glow 800, pulse A, 800 ms → exit 500 → finished
//   kiss:     float 1200 with entry 500 → 800 ms → exit 600 → finished
//   custom:   float 1200 with entry 500 → shake 600 and pulse B when it shakes, 800 ms →
//             exit 600 → finished
// Each sequence opens with its pulse (A for kick/ban and buzz, B for the others). Under reduced
// motion the animations jump to their end; the pauses stay, so the overlay can be
// read. Every wait belongs to the runner and ends with it; stop() ends the sequence early.
//
//   auto *runner = new EffectRunner(EffectRunner::Kind::buzz, true, overlay);
//   connect(runner->animation("shake"), &QVariantAnimation::valueChanged, overlay, ...);
//   connect(runner, &EffectRunner::finished, overlay, &QObject::deleteLater);
//   runner->start();
class EffectRunner : public QObject
{
    Q_OBJECT
public:
    enum class Kind { kickBan, buzz, kiss, custom };

    EffectRunner(Kind kind, bool shakes, QObject *parent);
    Kind kind() const { return m_kind; }
    // "entry", "exit", "emphasis", "flash", "shake", "glow", "float"; none when this kind has
    // no such animation.
    QVariantAnimation *animation(const QString &name) const { return m_animations.value(name); }
    QStringList animationNames() const { return m_animations.keys(); }
    void setCountdownFrom(int seconds) { m_countdown = seconds; }
    int countdown() const { return m_countdown; }
    // The platform's haptic feedback: 1 is pulse A, 2 pulse B. None here by default.
    void setHaptics(std::function<void(int)> pulse) { m_haptics = std::move(pulse); }

    void start();
    void stop();
    // Ends early with the exit animation, then finished; once (also once the count ended).
    void close();
    bool isClosing() const { return m_closing; }
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    // Each step as it happens ("entry", "pulse A", "wait 800", "exit", ...), for the log.
    void stepped(const QString &step);
    void countdownChanged(int remaining);
    void finished();

private:
    QVariantAnimation *make(const QString &name, int ms);
    void run(const QString &name, std::function<void()> then);
    void play(const QString &name);
    void wait(int ms, std::function<void()> then);
    void pulse(int strength);
    void finish();

    Kind m_kind;
    QHash<QString, QVariantAnimation *> m_animations;
    std::function<void(int)> m_haptics;
    QTimer m_countdownTimer;
    int m_countdown = 10;
    bool m_running = false;
    bool m_closing = false;
    int m_run = 0; // a stop makes the steps of the run before it harmless
};
