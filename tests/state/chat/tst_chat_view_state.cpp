// The small holders the chat screens share: counts, name sets, typing lines, the automatic
// translation list and the screen regions.
#include "state/app/preference_store.h"
#include "state/chat/chat_view_state.h"
#include "support/temp_home.h"

#include <QSignalSpy>
#include <QTest>

// Exercises the small notifier classes one at a time, without an AppState. Each test changes a
// holder, then compares its value and often the number of change signals, since a call that alters
// nothing must stay silent. Keys are matched without regard to case, except for screen regions,
// where the tests use one spelling. The typing tests wait on real timers, and the translation test
// goes through a preferences file to show that the list survives a reload.
class TestChatViewState : public QObject
{
    Q_OBJECT

    TempHome m_home;

private Q_SLOTS:
    void unseenCountsAreKeptPerLowerCasedTarget()
    {
        UnseenMessageCounts counts;
        QSignalSpy changed(&counts, &StateNotifier::changed);
        counts.increment(QStringLiteral("#Sala"));
        counts.increment(QStringLiteral("#sala"));
        counts.increment(QStringLiteral("Ana"));
        QCOMPARE(counts.count(QStringLiteral("#SALA")), 2);
        QCOMPARE(counts.count(QStringLiteral("ana")), 1);
        // "#Sala" and "#sala" share one entry, so three increments leave two keys but still give
        // three signals.
        QCOMPARE(counts.value(),
                 (QMap<QString, int>{{QStringLiteral("#sala"), 2}, {QStringLiteral("ana"), 1}}));
        QCOMPARE(changed.count(), 3);

        counts.clear(QStringLiteral("#SaLa"));
        QCOMPARE(counts.count(QStringLiteral("#sala")), 0);
        // Clearing removes the key and does not leave a zero behind; count() answers 0 for a
        // missing key.
        QVERIFY(!counts.value().contains(QStringLiteral("#sala")));
        QCOMPARE(changed.count(), 4);
        counts.clear(QStringLiteral("#nadie")); // nothing to clear: no change
        QCOMPARE(changed.count(), 4);
    }

    void flagAndSetNotifiers()
    {
        FlagNotifier privateAsNotice;
        QSignalSpy flagChanged(&privateAsNotice, &StateNotifier::changed);
        QVERIFY(!privateAsNotice.value());
        // The flag starts as false, so this sets the value it already has and must not signal.
        privateAsNotice.set(false);
        QCOMPARE(flagChanged.count(), 0);
        privateAsNotice.set(true);
        QVERIFY(privateAsNotice.value());
        QCOMPARE(flagChanged.count(), 1);

        TextSetNotifier loading;
        QSignalSpy setChanged(&loading, &StateNotifier::changed);
        loading.add(QStringLiteral("#Sala"));
        loading.add(QStringLiteral("#sala"));
        QVERIFY(loading.contains(QStringLiteral("#SALA")));
        QCOMPARE(loading.value().size(), 1);
        loading.remove(QStringLiteral("#SALA"));
        loading.remove(QStringLiteral("#otra"));
        QVERIFY(loading.value().isEmpty());
        // Four calls, two signals: the first add and the first remove. Adding the same name in
        // another case and removing an absent one are both silent.
        QCOMPARE(setChanged.count(), 2);
    }

    void typingLinesClearThemselves()
    {
        TypingByTarget typing;
        // The third argument asks for a timer that clears the line. Bob's line is set without it
        // and so stays until it is replaced.
        typing.setTyping(QStringLiteral("#Sala"), QStringLiteral("Ana está escribiendo…"), 50);
        typing.setTyping(QStringLiteral("bob"), QStringLiteral("Bob está escribiendo…"));
        QCOMPARE(typing.value().value(QStringLiteral("#sala")),
                 QStringLiteral("Ana está escribiendo…"));
        QVERIFY(typing.hasClearTimer(QStringLiteral("#SALA")));
        QVERIFY(!typing.hasClearTimer(QStringLiteral("bob")));

        // Set again before it clears: the new line gets a fresh timer.
        typing.setTyping(QStringLiteral("#sala"), QStringLiteral("Ana y Eva están escribiendo…"),
                         50);
        // Keeps the event loop running until the line is gone, which lets the timer fire; a plain
        // check here would run too early.
        QTRY_VERIFY(!typing.value().contains(QStringLiteral("#sala")));
        QVERIFY(!typing.hasClearTimer(QStringLiteral("#sala")));
        QCOMPARE(typing.value().value(QStringLiteral("bob")),
                 QStringLiteral("Bob está escribiendo…"));

        // An empty text removes the entry and does not store a blank line.
        typing.setTyping(QStringLiteral("bob"), QString());
        QVERIFY(typing.value().isEmpty());
    }

    void typingNoticesNameWhoIsTyping()
    {
        TypingByTarget typing;
        typing.nickTyping(QStringLiteral("#Sala"), QStringLiteral("Ana"), true, 5000);
        QCOMPARE(typing.value().value(QStringLiteral("#sala")), QStringLiteral("Ana"));
        typing.nickTyping(QStringLiteral("#sala"), QStringLiteral("Luis"), true, 5000);
        // "ana" is already typing, so she is not listed twice and keeps both her first spelling
        // and her place ahead of Luis.
        typing.nickTyping(QStringLiteral("#sala"), QStringLiteral("ana"), true, 5000);
        // Bea's time is far shorter than the others', so she is the one who drops out during the
        // wait below.
        typing.nickTyping(QStringLiteral("#sala"), QStringLiteral("Bea"), true, 80);
        // Nicks appear in the order they began typing, with commas between them and " y " before
        // the last.
        QCOMPARE(typing.value().value(QStringLiteral("#sala")), QStringLiteral("Ana, Luis y Bea"));
        // "done" takes one nick out; silence forgets another.
        typing.nickTyping(QStringLiteral("#sala"), QStringLiteral("LUIS"), false);
        QCOMPARE(typing.value().value(QStringLiteral("#sala")), QStringLiteral("Ana y Bea"));
        QTRY_COMPARE(typing.value().value(QStringLiteral("#sala")), QStringLiteral("Ana"));
        // When the last nick leaves, the target's key goes too, so a screen can test for the key
        // alone.
        typing.nickTyping(QStringLiteral("#sala"), QStringLiteral("Ana"), false);
        QVERIFY(!typing.value().contains(QStringLiteral("#sala")));
        // A "done" from someone not typing changes nothing.
        typing.nickTyping(QStringLiteral("eva"), QStringLiteral("Eva"), false);
        QVERIFY(typing.value().isEmpty());
    }

    void autoTranslateChannelsAreStored()
    {
        const QString path = m_home.configPath() + QStringLiteral("/translate.json");
        {
            // This store lives only in the inner block, and the one after it has to get its list
            // from the file.
            PreferenceStore prefs(path);
            prefs.load();
            // Seeded before the holder is built, because that is when it reads the preference. The
            // mixed case shows that stored names are lower-cased on loading.
            prefs.setStringList(QString::fromLatin1(AutoTranslateChannels::kPreferenceKey),
                                {QStringLiteral("#English")});
            AutoTranslateChannels channels(prefs);
            QVERIFY(channels.isEnabled(QStringLiteral("#english")));
            // The set goes from {#english} to empty, then to {#intl}; disabling "#Otra", which was
            // never enabled, leaves it at that.
            channels.toggle(QStringLiteral("#English"));
            channels.setEnabled(QStringLiteral("#Intl"), true);
            channels.setEnabled(QStringLiteral("#Otra"), false);
            QCOMPARE(channels.value(), QSet<QString>{QStringLiteral("#intl")});
            // Forces the write now, so the file is complete before it is read again.
            QVERIFY(prefs.flush());
        }
        PreferenceStore reread(path);
        reread.load();
        QCOMPARE(reread.getStringList(QString::fromLatin1(AutoTranslateChannels::kPreferenceKey)),
                 QStringList{QStringLiteral("#intl")});
        AutoTranslateChannels again(reread);
        QVERIFY(again.isEnabled(QStringLiteral("#INTL")));
    }

    void regionsIgnoreMeasuringNoise_data()
    {
        QTest::addColumn<QRectF>("moved");
        QTest::addColumn<bool>("stored");
        // The rows are offsets from this rectangle, which the test repeats as its first report.
        // The two must stay equal or the expected results lose their meaning.
        const QRectF base(10, 20, 300, 40);
        QTest::newRow("same") << base << false;
        QTest::newRow("left by 0.3") << base.translated(0.3, 0) << false;
        // A negative shift, so the comparison has to use the size of the difference and not its
        // sign.
        QTest::newRow("top by 0.49") << base.translated(0, -0.49) << false;
        QTest::newRow("left by 0.6") << base.translated(0.6, 0) << true;
        // The limit itself counts as a move: 20 to 20.5 is stored, while a shift of 0.49 is not.
        // Both values are exact in binary, so rounding cannot tip the result.
        QTest::newRow("top by exactly 0.5") << base.translated(0, 0.5) << true;
        QTest::newRow("width by 0.3") << base.adjusted(0, 0, 0.3, 0) << false;
        QTest::newRow("height by 0.6") << base.adjusted(0, 0, 0, 0.6) << true;
        // The width differs by 300, far over the limit, but a rectangle with no width is refused
        // before that can matter.
        QTest::newRow("no size yet") << QRectF(10, 20, 0, 40) << false;
    }

    void regionsIgnoreMeasuringNoise()
    {
        QFETCH(QRectF, moved);
        QFETCH(bool, stored);
        ScreenRegions regions;
        const QRectF base(10, 20, 300, 40);
        // The first report for a name is stored whatever its position. It comes before the spy, so
        // only the second report is counted.
        QVERIFY(regions.report(QStringLiteral("input"), base));
        QSignalSpy changed(&regions, &StateNotifier::changed);
        QCOMPARE(regions.report(QStringLiteral("input"), moved), stored);
        // An ignored report leaves the old rectangle in place, so later ones are still measured
        // against the last stored position and small shifts can add up to a real move.
        QCOMPARE(regions.value().value(QStringLiteral("input")), stored ? moved : base);
        QCOMPARE(changed.count(), stored ? 1 : 0);
    }

    void regionWithoutSizeIsNotRecordedAndRenamesDropTheOldEntry()
    {
        ScreenRegions regions;
        // No height is refused just like no width, even for a name not yet known.
        QVERIFY(!regions.report(QStringLiteral("topbar"), QRectF(0, 0, 100, 0)));
        QVERIFY(regions.value().isEmpty());
        QVERIFY(regions.report(QStringLiteral("topbar"), QRectF(0, 0, 100, 30)));
        // Regions are kept by name, so a renamed one must be removed under its old name or both
        // would remain.
        regions.remove(QStringLiteral("topbar"));
        QVERIFY(regions.report(QStringLiteral("sidebar"), QRectF(0, 30, 80, 500)));
        QCOMPARE(regions.value().keys(), QStringList{QStringLiteral("sidebar")});
    }
};

QTEST_GUILESS_MAIN(TestChatViewState)
#include "tst_chat_view_state.moc"
