// The chat effects' start sequences, the overlay (one at a time, closed by a click, still with
// motion reduced), the particle burst's timing and the poll option row's share text.
#include "state/effects/chat_effects.h"
#include "ui/effects/chat_effect_overlay.h"
#include "ui/effects/effect_runner.h"
#include "ui/motion.h"
#include "ui/poll_option_row.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

class TestChatEffects : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after every test function and data row, failed ones included. The switch
    // is static, so without the reset stillWithMotionReduced would leave the later tests without
    // animations.
    void cleanup() { UiMotion::setAnimationsOff(false); }

    // Each row gives a kind, its shake flag and the full list of step names that sequences()
    // expects, in order. Repeats matter: the shaking custom effect pulses once before its float
    // and once more after the shake.
    void sequences_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("shakes");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("buzz") << int(EffectRunner::Kind::buzz) << true
                              << QStringList{"pulse A", "entry", "shake", "glow", "pulse A",
                                             "wait 800", "exit", "finished"};
        QTest::newRow("kiss") << int(EffectRunner::Kind::kiss) << false
                              << QStringList{"pulse B", "float", "entry", "wait 800", "exit",
                                             "finished"};
        QTest::newRow("custom that shakes")
            << int(EffectRunner::Kind::custom) << true
            << QStringList{"pulse B", "float", "entry", "shake", "pulse B", "wait 800", "exit",
                           "finished"};
        // The pause before the exit is shorter here, 300 against 800, and there are three pulses,
        // so the test expects three haptic calls for this row.
        QTest::newRow("kick, counting from 2")
            << int(EffectRunner::Kind::kickBan) << false
            << QStringList{"pulse A", "entry", "emphasis", "flash", "pulse A", "wait 300",
                           "pulse A", "exit", "finished"};
    }

    // Runs one whole sequence in real time and records what the runner announces. Every row gets a
    // countdown start of 2, but only the kick row checks the numbers it produces.
    void sequences()
    {
        QFETCH(int, kind);
        QFETCH(bool, shakes);
        QFETCH(QStringList, steps);
        QObject owner;
        QStringList seen;
        QList<int> pulses;
        // The runner is a child of owner, which frees it when the function returns.
        auto *runner = new EffectRunner(EffectRunner::Kind(kind), shakes, &owner);
        runner->setHaptics([&](int s) { pulses << s; });
        runner->setCountdownFrom(2);
        // Connected before start(), as are both spies, so that a step announced inside that call
        // is recorded too.
        connect(runner, &EffectRunner::stepped, &owner, [&](const QString &s) { seen << s; });
        QSignalSpy counted(runner, &EffectRunner::countdownChanged);
        QSignalSpy done(runner, &EffectRunner::finished);
        runner->start();
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 5000);
        // Comparing the whole list catches a missing, repeated or misplaced step, not just a wrong
        // name.
        QCOMPARE(seen, steps);
        if (kind == int(EffectRunner::Kind::kickBan)) {
            QCOMPARE(counted.size(), 3); // 2, 1, 0
            // The last emission is taken and then its first argument, so the countdown has to end
            // at 0 and not at 1.
            QCOMPARE(counted.last().first().toInt(), 0);
        }
        // filter() keeps each step containing "pulse", so every announced pulse must have made one
        // haptic call: two for the buzz, one for the kiss, three for the kick.
        QCOMPARE(pulses.size(), int(steps.filter(QStringLiteral("pulse")).size()));
    }

    // Deletes the owner while the buzz is still under way. The QPointer turns null only if the
    // runner was destroyed with it.
    void aRunnerEndsWithItsOwner()
    {
        auto *owner = new QObject;
        auto *runner = new EffectRunner(EffectRunner::Kind::buzz, true, owner);
        QPointer<EffectRunner> guard(runner);
        runner->start();
        delete owner;
        QVERIFY(!guard);
        QTest::qWait(50); // no wait of the runner reaches it now
    }

    void overlayOneAtATimeClosedByAClick()
    {
        QWidget screen;
        screen.resize(800, 600);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // Held in QPointers because the overlays delete themselves; a plain pointer could not show
        // that they are gone.
        QPointer<ChatEffectOverlay> first =
            ChatEffectOverlay::show(&screen, *ChatEffects::effectFor("poke"), "Ana");
        QCOMPARE(first->line(), QStringLiteral("Ana te ha dado un zumbido"));
        QCOMPARE(first->geometry(), screen.rect());
        QPointer<ChatEffectOverlay> second =
            ChatEffectOverlay::show(&screen, *ChatEffects::effectFor("kiss"), "Bea");
        // The second overlay is the current one as soon as show() returns, while the first may
        // need some turns of the event loop to go, hence the waiting check that follows.
        QCOMPARE(ChatEffectOverlay::current(&screen), second.data());
        QTRY_VERIFY(!first);
        // No event loop turn lies between the resize and the check, so the overlay has to follow
        // its parent's size at once.
        screen.resize(900, 700);
        QCOMPARE(second->geometry(), screen.rect());
        QTest::mouseClick(second, Qt::LeftButton);
        QTRY_VERIFY(!second);
        QVERIFY(!ChatEffectOverlay::current(&screen));
        // Ended by itself: the kiss is over in about 2 s.
        QPointer<ChatEffectOverlay> third =
            ChatEffectOverlay::show(&screen, *ChatEffects::effectFor("kiss"), "Bea");
        QTRY_VERIFY_WITH_TIMEOUT(!third, 4000);
    }

    void stillWithMotionReduced()
    {
        // Has to come before show(), so that the overlay is built with motion already reduced.
        UiMotion::setAnimationsOff(true);
        QWidget screen;
        screen.resize(400, 300);
        screen.show();
        ChatEffectOverlay *o = ChatEffectOverlay::show(&screen, *ChatEffects::effectFor("hug"), "Ana");
        // findChild() searches the whole tree below screen, so a burst placed inside the overlay
        // would be found as well.
        QVERIFY(!screen.findChild<ParticleBurst *>());
        QCOMPARE(o->runner().animation(QStringLiteral("entry"))->duration(), 0);
        // With motion reduced the float must still arrive at its end value, so the picture rests
        // in its final state and not in its first one.
        QTRY_COMPARE(o->runner().animation(QStringLiteral("float"))->currentValue().toDouble(), 1.0);
    }

    void effectsTable()
    {
        QCOMPARE(ChatEffects::effectFor("slap")->text, QStringLiteral("te ha dado una bofetada"));
        QCOMPARE(ChatEffects::effectFor("wave")->text, QStringLiteral("te ha saludado"));
        QCOMPARE(ChatEffects::effectFor("fire")->text, QStringLiteral("te ha lanzado fuego"));
        // Keys without an effect give an empty result. The other tests dereference the result
        // directly, so they may use only keys that exist.
        QVERIFY(!ChatEffects::effectFor("money"));
        QVERIFY(!ChatEffects::effectFor("nada"));
    }

    void burstFadesAndEnds()
    {
        QCOMPARE(ParticleBurst::fade(0.5), 1.0);
        QCOMPARE(ParticleBurst::fade(0.85), 1.0);
        // 0.925 lies midway between 0.85, where the burst is still opaque, and 1.0, where it is
        // gone, so 0.5 is expected. The tolerance allows for rounding in the division.
        QVERIFY(qAbs(ParticleBurst::fade(0.925) - 0.5) < 1e-9);
        QCOMPARE(ParticleBurst::fade(1.0), 0.0);
        QWidget screen;
        screen.resize(400, 300);
        screen.show();
        QPointer<ParticleBurst> burst = ParticleBurst::start(&screen, QStringLiteral("✨"));
        QCOMPARE(burst->particles().size(), 24);
        for (const ParticleBurst::Particle &p : burst->particles()) {
            QVERIFY(p.speed >= 0.3 && p.speed <= 1.0);
            QVERIFY(p.size >= 18 && p.size <= 36);
        }
        // Clicks must go through the burst to whatever lies beneath it.
        QVERIFY(burst->testAttribute(Qt::WA_TransparentForMouseEvents));
        QTest::qWait(3000);
        // Still there after 3 s, which catches a burst that ends too early; the next check allows
        // 3 s more for the end.
        QVERIFY(burst);
        QTRY_VERIFY_WITH_TIMEOUT(!burst, 3000); // gone once its 4 s are over
    }

    void pollShare_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<int>("votes");
        QTest::addColumn<QString>("text");
        // 66.6 percent has to round up to 67; cutting off the decimals would give 66.
        QTest::newRow("two thirds") << 0.666 << 4 << "67% (4)";
        QTest::newRow("none") << 0.0 << 0 << "0% (0)";
        QTest::newRow("all") << 1.0 << 9 << "100% (9)";
    }

    void pollShare()
    {
        QFETCH(double, fraction);
        QFETCH(int, votes);
        QFETCH(QString, text);
        QCOMPARE(PollOptionRow::shareText(fraction, votes), text);
        PollOptionRow row;
        int taps = 0;
        row.setOption(QStringLiteral("Rock"), votes, fraction, true, false);
        row.setOnTap([&] { ++taps; });
        row.resize(240, 32);
        row.show();
        QTest::mouseClick(&row, Qt::LeftButton);
        // Read straight after the click, so the tap callback must run within the click's own event
        // handling.
        QCOMPARE(taps, 1);
        // The accessible name joins the option and its share, as in "Rock, 67% (4)", so a screen
        // reader gets both.
        QCOMPARE(row.accessibleName(), QStringLiteral("Rock, ") + text);
    }
};

QTEST_MAIN(TestChatEffects)
#include "tst_chat_effects.moc"
