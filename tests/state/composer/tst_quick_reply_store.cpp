// Quick-reply phrases under "quick_replies": trimmed, kept in order with duplicates, blank and
// out-of-range changes ignored, the list across a restart; and where a phrase goes in the text.
#include "state/app/preference_store.h"
#include "state/composer/quick_reply_store.h"
#include "support/temp_home.h"

#include <QSignalSpy>
#include <QTest>

// Checks the phrase list through QuickReplyStore and through the PreferenceStore beneath it, so
// both the value in use and the stored one are covered. insertPhrase() is tested apart, since it
// needs only a text, an anchor and a phrase.
class TestQuickReplyStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void changesAndTheStoredList()
    {
        TempHome home;
        {
            // The inner scope ends the first pair of stores before the second pair reads, while
            // the temporary home outlives both.
            PreferenceStore prefs;
            prefs.load();
            QuickReplyStore store(&prefs);
            QVERIFY(store.value().isEmpty());
            QSignalSpy changes(&store, &StateNotifier::changed);
            store.add(QStringLiteral("  ¡Hola a todos!  "));
            store.add(QStringLiteral("Ahora vuelvo"));
            store.add(QStringLiteral("¡Hola a todos!"));
            store.add(QStringLiteral("   "));
            store.removeAt(-1);
            store.removeAt(3);
            // Only the three phrases with text notify. The blank one and the removals at -1 and 3
            // do not, as the valid positions are 0 to 2.
            QCOMPARE(changes.count(), 3);
            QCOMPARE(store.value(),
                     (QStringList{QStringLiteral("¡Hola a todos!"), QStringLiteral("Ahora vuelvo"),
                                  QStringLiteral("¡Hola a todos!")}));
            // Removal goes by position, not by text, so the second copy of the greeting stays.
            store.removeAt(0);
            QCOMPARE(
                prefs.getStringList(QStringLiteral("quick_replies")),
                (QStringList{QStringLiteral("Ahora vuelvo"), QStringLiteral("¡Hola a todos!")}));
            // Written out here so that the load() below finds the list.
            QVERIFY(prefs.flush());
        }
        PreferenceStore prefs;
        QVERIFY(prefs.load());
        const QuickReplyStore restarted(&prefs);
        QCOMPARE(restarted.value(),
                 (QStringList{QStringLiteral("Ahora vuelvo"), QStringLiteral("¡Hola a todos!")}));
    }

    void blankStoredEntriesAreNotPhrases()
    {
        TempHome home;
        PreferenceStore prefs;
        prefs.load();
        // Set behind the store's back, so trimming and dropping blanks must also happen when the
        // list is read.
        prefs.setStringList(QStringLiteral("quick_replies"),
                            {QStringLiteral(" uno "), QStringLiteral("  "), QStringLiteral("dos")});
        const QuickReplyStore store(&prefs);
        QCOMPARE(store.value(), (QStringList{QStringLiteral("uno"), QStringLiteral("dos")}));
    }

    void insertingAtTheAnchor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("caret");
        // The phrase "¡ey! " has five characters, its own space included, so the caret goes from 5
        // to 10.
        QTest::newRow("between two words")
            << QStringLiteral("hola amigo") << 5 << QStringLiteral("hola ¡ey! amigo") << 10;
        QTest::newRow("no caret goes in front")
            << QStringLiteral("amigo") << -1 << QStringLiteral("¡ey! amigo") << 5;
        // Anchor 99 is brought back to 5, the length of "hola ", and the caret ends at 5 + 5 = 10.
        QTest::newRow("beyond the end is the end")
            << QStringLiteral("hola ") << 99 << QStringLiteral("hola ¡ey! ") << 10;
        QTest::newRow("empty text") << QString() << 0 << QStringLiteral("¡ey! ") << 5;
    }

    void insertingAtTheAnchor()
    {
        QFETCH(QString, text);
        QFETCH(int, anchor);
        QFETCH(QString, result);
        QFETCH(int, caret);
        const InsertedPhrase in = insertPhrase(text, anchor, QStringLiteral("¡ey! "));
        QCOMPARE(in.text, result);
        QCOMPARE(in.caret, caret);
    }
};

QTEST_GUILESS_MAIN(TestQuickReplyStore)
#include "tst_quick_reply_store.moc"
