// The built-in command table, the operator names, and the composer's command suggestions.
#include "state/composer/command_table.h"

#include <QTest>

namespace {

// Row order and duplicates are kept, so comparing the result with a list also checks the order of
// the rows.
QStringList words(const QList<CommandEntry> &entries)
{
    QStringList out;
    for (const CommandEntry &e : entries)
        out.append(e.command);
    return out;
}

} // namespace

class TestCommandTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The counts depend on each other: 49 rows less the 6 hidden ones gives the 43 of the
    // non-staff list. A row added to the table changes the first figure, and the last one too
    // unless the row is hidden from non-staff.
    void tableAndOperatorNames()
    {
        const QList<CommandEntry> &table = CommandTable::builtInCommands();
        QCOMPARE(table.size(), 49);
        QCOMPARE(table.first().command, QStringLiteral("juego"));
        QCOMPARE(table.first().usage,
                 QStringLiteral("/juego <trivial [n]|ahorcado|dados [n]|parar>"));
        QCOMPARE(table.last().command, QStringLiteral("help"));
        // The operator name list is not the list of hidden rows: it has 20 names, while just six
        // rows disappear for users who are not staff.
        QCOMPARE(CommandTable::operatorCommandNames().size(), 20);
        // The lookup ignores surrounding spaces and letter case.
        QVERIFY(CommandTable::isOperatorCommand(QStringLiteral(" KILL ")));
        // "admin" does not count as an operator command, which fits the check below that its row
        // stays visible to everyone.
        QVERIFY(!CommandTable::isOperatorCommand(QStringLiteral("admin")));
        // Staff see every row; the others lose oper, links, stats, trace, map and rehash.
        QCOMPARE(CommandTable::visibleCommands(true).size(), 49);
        const QList<CommandEntry> visible = CommandTable::visibleCommands(false);
        QCOMPARE(visible.size(), 43);
        QVERIFY(words(visible).contains(QStringLiteral("admin")));
        for (const char *hidden : {"oper", "links", "stats", "trace", "map", "rehash"})
            QVERIFY(!words(visible).contains(QLatin1String(hidden)));
    }

    void suggestionPrefix_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("suggests");
        QTest::addColumn<QString>("prefix");
        // A lone slash gives a prefix that is present but empty, which is different from no prefix
        // at all: it still asks for suggestions.
        QTest::newRow("slash alone") << QStringLiteral("/") << true << QString();
        // The slash is dropped and the word lowered, so "/Jo" gives "jo".
        QTest::newRow("word") << QStringLiteral("/Jo") << true << QStringLiteral("jo");
        // The space ends the command word, so suggestions stop here even before an argument is
        // typed.
        QTest::newRow("space after the word") << QStringLiteral("/join ") << false << QString();
        QTest::newRow("arguments") << QStringLiteral("/join #a") << false << QString();
        QTest::newRow("no slash") << QStringLiteral("hola") << false << QString();
    }

    void suggestionPrefix()
    {
        QFETCH(QString, text);
        QFETCH(bool, suggests);
        QFETCH(QString, prefix);
        const auto p = CommandTable::suggestionPrefix(text);
        // This comparison has to come before the dereference: on a mismatch QCOMPARE leaves the
        // function, so an empty optional is not read.
        QCOMPARE(p.has_value(), suggests);
        if (suggests)
            QCOMPARE(*p, prefix);
    }

    void suggestions()
    {
        // The order is neither alphabetical nor exact match first: "v" itself comes second, after
        // "voice".
        QCOMPARE(
            words(CommandTable::suggestions(QStringLiteral("v"), false)),
            (QStringList{QStringLiteral("voice"), QStringLiteral("v"), QStringLiteral("version")}));
        const QList<CommandEntry> first = CommandTable::suggestions(QString(), false);
        // An empty prefix matches without filtering, so the 43 visible rows are cut to the limit
        // of 10.
        QCOMPARE(first.size(), 10);
        QCOMPARE(words(first).mid(0, 3),
                 (QStringList{QStringLiteral("juego"), QStringLiteral("tresenraya"),
                              QStringLiteral("susurro")}));
        // Aliases come after the built-in rows, only while there is room.
        const QList<std::pair<QString, QString>> aliases{
            {QStringLiteral("vamos"), QStringLiteral("/join #vamos")}};
        const QList<CommandEntry> withAlias =
            CommandTable::suggestions(QStringLiteral("v"), false, aliases);
        // Three built-in matches plus the alias make 4, so the alias must be the last entry.
        QCOMPARE(withAlias.size(), 4);
        // An alias becomes an entry whose second field is its expansion after "Alias: " and whose
        // third stays empty.
        QCOMPARE(
            withAlias.last(),
            (CommandEntry{QStringLiteral("vamos"), QStringLiteral("Alias: /join #vamos"), {}}));
        // Ten built-in rows already fill the list, so the alias is left out and the size does not
        // grow to 11.
        QCOMPARE(CommandTable::suggestions(QString(), false, aliases).size(), 10);
        // Operator rows only for staff.
        QVERIFY(words(CommandTable::suggestions(QStringLiteral("op"), false))
                    .contains(QStringLiteral("op")));
        QVERIFY(!words(CommandTable::suggestions(QStringLiteral("ope"), false))
                     .contains(QStringLiteral("oper")));
        QVERIFY(words(CommandTable::suggestions(QStringLiteral("ope"), true))
                    .contains(QStringLiteral("oper")));
    }

    void applyingASuggestion()
    {
        // The trailing space lets the user go on with the arguments. It also ends the suggestions,
        // because suggestionPrefix gives nothing for "/join ".
        QCOMPARE(CommandTable::applySuggestion(QStringLiteral("/jo"), QStringLiteral("join")),
                 QStringLiteral("/join "));
        // The replacement starts at the last slash, so the one inside "a/b" and the text around it
        // survive.
        QCOMPARE(CommandTable::applySuggestion(QStringLiteral("a/b /w"), QStringLiteral("whois")),
                 QStringLiteral("a/b /whois "));
    }
};

// No application object is created, so tests added here cannot rely on an event loop.
QTEST_APPLESS_MAIN(TestCommandTable)
#include "tst_command_table.moc"
