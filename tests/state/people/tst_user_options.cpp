// The user sheet's entries in their order, which are disabled and why, the stored custom
// actions and the notice after an action.
#include "state/people/user_options.h"

#include <QTest>

using namespace UserOptions;

// Reads the option list for a channel and for a private chat, the fixed actions, and the custom
// ones parsed from stored JSON. The expected entries are written out in full, so adding, moving or
// disabling one shows up here. Actions from both sources then go through the notice text, where a
// built-in is named by its key and a custom one by its label. There is no shared state, and the
// tests need no service or store.
class TestUserOptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entriesInOrder_data()
    {
        QTest::addColumn<bool>("inChannel");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("working");
        // Titles and keys are two lists in the same order, so a new entry goes at the same
        // position in both.
        QTest::newRow("channel") << true << QStringList{"Mensaje privado",
                                                        "Susurrar",
                                                        "Tres en raya",
                                                        "Ver perfil",
                                                        "Borrar Historial del Privado",
                                                        "Whois",
                                                        "Acciones",
                                                        "Enviar Regalo",
                                                        "Ignorar",
                                                        "Designorar"}
                                 << QStringList{"private", "whisper",      "game",
                                                "profile", "clearHistory", "whois",
                                                "actions", "gift",         "ignore",
                                                "unignore"};
        // A private chat differs by one entry: "Susurrar", with its key "whisper", is missing,
        // which leaves nine of the ten.
        QTest::newRow("private chat")
            << false << QStringList{"Mensaje privado", "Tres en raya",
                                    "Ver perfil",      "Borrar Historial del Privado",
                                    "Whois",           "Acciones",
                                    "Enviar Regalo",   "Ignorar",
                                    "Designorar"}
            << QStringList{"private", "game",    "profile", "clearHistory",
                           "whois",   "actions", "gift",    "ignore",  "unignore"};
    }
    void entriesInOrder()
    {
        QFETCH(bool, inChannel);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, working);
        QStringList got;
        QStringList enabled;
        for (const Entry &e : entries(inChannel)) {
            got.append(e.title);
            // An empty reason means the entry works. One with a reason must say "aún no" and drops
            // out of the enabled keys; as the tables now name a key for each title, a disabled
            // entry would fail the last comparison.
            if (e.unavailable.isEmpty())
                enabled.append(e.key);
            else
                QVERIFY2(e.unavailable.contains(u"aún no"), qPrintable(e.unavailable));
        }
        QCOMPARE(got, titles);
        QCOMPARE(enabled, working);
    }

    void builtInsStartWithKissPokeSlap()
    {
        const QList<Action> &a = builtInActions();
        // Position matters as well as number: the notice test takes the first action and expects
        // the kiss.
        QCOMPARE(a.size(), 10);
        QCOMPARE(a[0], (Action{"kiss", "💋", "Te ha dado un beso"}));
        QCOMPARE(a[1], (Action{"poke", "👊", "Te ha dado un zumbido"}));
        QCOMPARE(a[2].key, QStringLiteral("slap"));
    }

    void customActionsFromTheStore_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("two") << R"([{"emoji":"🌹","label":"rosa"},{"emoji":"🎂","label":"tarta"}])"
                             << QStringList{"🌹 rosa", "🎂 tarta"};
        // One bad entry does not cost the others. The first has no label, the second is a number,
        // the third has a line break in its label; "café" is what remains.
        QTest::newRow("damaged entries skipped")
            << R"([{"emoji":"🌹"},7,{"emoji":"🎂","label":"tar\nta"},{"emoji":"☕","label":"café"}])"
            << QStringList{"☕ café"};
        // Text that cannot be parsed gives an empty list, just as an empty store does in the next
        // row.
        QTest::newRow("not json") << "{{" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void customActionsFromTheStore()
    {
        QFETCH(QString, json);
        QFETCH(QStringList, labels);
        QStringList got;
        for (const Action &a : customActions(json)) {
            // A custom action has no key, and this is what makes the notice fall back on its
            // label.
            QVERIFY(a.key.isEmpty());
            // Emoji and label are joined with a blank, so one text per action checks both: 🌹 and
            // rosa become "🌹 rosa".
            got.append(a.emoji + u' ' + a.title);
        }
        QCOMPARE(got, labels);
    }

    void notices()
    {
        // The built-in is named by its key, "kiss", and not by its title "Te ha dado un beso",
        // which is the text of the action itself.
        QCOMPARE(sentNotice(builtInActions().first(), QStringLiteral("Ana")),
                 QStringLiteral("kiss enviado a Ana 💋"));
        // With the key empty the title takes its place, so the notice reads "rosa enviado a Ana
        // 🌹".
        QCOMPARE(sentNotice({QString(), QStringLiteral("🌹"), QStringLiteral("rosa")},
                            QStringLiteral("Ana")),
                 QStringLiteral("rosa enviado a Ana 🌹"));
    }
};

QTEST_GUILESS_MAIN(TestUserOptions)
#include "tst_user_options.moc"
