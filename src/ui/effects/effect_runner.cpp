/*
 * Plays the timed steps of an effect as a chain of callbacks: run() starts an animation and
 * continues when it ends, wait() continues after a pause, and play() starts one that nothing waits
 * for. Callbacks carry the number of the run they were made in and do nothing if m_run has moved
 * on or the runner is no longer running. start() builds the chain for the kind, close() cuts over
 * to the exit, and stop() drops everything without emitting finished.
 */
#include "ui/effects/effect_runner.h"

#include "ui/motion.h"

EffectRunner::EffectRunner(Kind kind, bool shakes, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
{
    switch (kind) {
    case Kind::kickBan:
        make(QStringLiteral("entry"), 500);
        make(QStringLiteral("emphasis"), 700);
        make(QStringLiteral("exit"), 600);
        make(QStringLiteral("flash"), 300);
        break;
    case Kind::buzz:
        make(QStringLiteral("entry"), 400);
        make(QStringLiteral("shake"), 600);
        make(QStringLiteral("exit"), 500);
        make(QStringLiteral("glow"), 800);
        break;
    case Kind::kiss:
        make(QStringLiteral("entry"), 500);
        make(QStringLiteral("exit"), 600);
        make(QStringLiteral("float"), 1200);
        break;
    case Kind::custom:
        make(QStringLiteral("entry"), 500);
        make(QStringLiteral("exit"), 600);
        make(QStringLiteral("float"), 1200);
        // The flag counts for this kind alone; start() later looks the animation up to learn
        // whether to shake.
        if (shakes)
            make(QStringLiteral("shake"), 600);
        break;
    }
    m_countdownTimer.setInterval(1000);
    connect(&m_countdownTimer, &QTimer::timeout, this, [this] {
        // From 10, ten ticks bring it to 0 and the exit starts. The max holds a count that began
        // at 0 there, so the exit then follows the first tick.
        m_countdown = std::max(0, m_countdown - 1);
        Q_EMIT countdownChanged(m_countdown);
        if (m_countdown > 0)
            return;
        m_countdownTimer.stop();
        // Set before the exit starts, so that a close() during it returns early and does not start
        // it again.
        m_closing = true;
        run(QStringLiteral("exit"), [this] { finish(); });
    });
}

QVariantAnimation *EffectRunner::make(const QString &name, int ms)
{
    auto *a = new QVariantAnimation(this);
    a->setStartValue(0.0);
    a->setEndValue(1.0);
    a->setDuration(ms);
    m_animations.insert(name, a);
    return a;
}

void EffectRunner::play(const QString &name)
{
    QVariantAnimation *a = animation(name);
    if (!a)
        return;
    Q_EMIT stepped(name);
    a->stop();
    // "ms" holds the planned length. The current duration may already be one shortened for reduced
    // motion, and taking it as the base would lose the original.
    a->setDuration(UiMotion::duration(a->property("ms").isValid() ? a->property("ms").toInt()
                                                                  : a->duration()));
    a->start();
}

void EffectRunner::run(const QString &name, std::function<void()> then)
{
    QVariantAnimation *a = animation(name);
    // A kind without this animation goes straight on, so the chain does not stall.
    if (!a) {
        then();
        return;
    }
    const int run = m_run;
    // Connected before play(), because an animation of zero length finishes inside start() and its
    // signal would otherwise be missed.
    connect(
        a, &QAbstractAnimation::finished, this,
        [this, run, then = std::move(then)] {
            if (run == m_run && m_running)
                then();
        },
        Qt::SingleShotConnection);
    // Keep the planned length for when motion comes back.
    if (!a->property("ms").isValid())
        a->setProperty("ms", a->duration());
    play(name);
}

void EffectRunner::wait(int ms, std::function<void()> then)
{
    Q_EMIT stepped(QStringLiteral("wait %1").arg(ms));
    const int run = m_run;
    // The runner is the timer's context object, so the callback is dropped if the runner is
    // destroyed first.
    QTimer::singleShot(ms, this, [this, run, then = std::move(then)] {
        if (run == m_run && m_running)
            then();
    });
}

void EffectRunner::pulse(int strength)
{
    Q_EMIT stepped(strength == 1 ? QStringLiteral("pulse A") : QStringLiteral("pulse B"));
    if (m_haptics)
        m_haptics(strength);
}

void EffectRunner::start()
{
    if (m_running)
        return;
    m_running = true;
    // The pulse of the overlay's appearance (it is made and started at once).
    pulse(m_kind == Kind::kiss || m_kind == Kind::custom ? 2 : 1);
    for (QVariantAnimation *a : std::as_const(m_animations)) {
        if (!a->property("ms").isValid())
            a->setProperty("ms", a->duration());
    }
    switch (m_kind) {
    case Kind::kickBan:
        // About 11.4 s if left alone: 500 entry, 300 pause, ten 1 s ticks, 600 exit. "emphasis"
        // lasts 700 ms, so it is still playing when the countdown begins.
        run(QStringLiteral("entry"), [this] {
            play(QStringLiteral("emphasis"));
            play(QStringLiteral("flash"));
            pulse(1);
            wait(300, [this] {
                pulse(1);
                // Announces the starting count at once; the timer's first signal comes a second
                // later with one less.
                Q_EMIT countdownChanged(m_countdown);
                m_countdownTimer.start();
            });
        });
        break;
    case Kind::buzz:
        run(QStringLiteral("entry"), [this] {
            play(QStringLiteral("shake"));
            play(QStringLiteral("glow"));
            pulse(1);
            wait(800, [this] { run(QStringLiteral("exit"), [this] { finish(); }); });
        });
        break;
    case Kind::kiss:
    case Kind::custom:
        // Started beside the entry and not waited for: its 1200 ms are over before the exit begins
        // at about 1300 ms (500 + 800).
        play(QStringLiteral("float"));
        run(QStringLiteral("entry"), [this] {
            if (animation(QStringLiteral("shake"))) {
                play(QStringLiteral("shake"));
                pulse(2);
            }
            wait(800, [this] { run(QStringLiteral("exit"), [this] { finish(); }); });
        });
        break;
    }
}

void EffectRunner::stop()
{
    // Clearing m_running alone would not do: after a new start() it is true again, and callbacks
    // left from the old run would act.
    ++m_run;
    m_running = false;
    m_countdownTimer.stop();
    for (QVariantAnimation *a : std::as_const(m_animations))
        a->stop();
}

void EffectRunner::close()
{
    if (!m_running || m_closing)
        return;
    m_closing = true;
    // Must come before run(), which captures the new number; raised afterwards, it would cancel
    // the exit's own callback and finished would not be emitted.
    ++m_run; // the steps still planned do nothing
    m_countdownTimer.stop();
    run(QStringLiteral("exit"), [this] { finish(); });
}

void EffectRunner::finish()
{
    m_running = false;
    Q_EMIT stepped(QStringLiteral("finished"));
    Q_EMIT finished();
}
