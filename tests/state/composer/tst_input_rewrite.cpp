// When the typed text is rewritten (emoticons into emoji) and where the caret lands.
#include "state/composer/input_rewrite.h"

#include <QRegularExpression>
#include <QTest>

// The converter belongs to the test: rewriteInput decides when to call it and on which text, and
// works out the caret afterwards.
class TestInputRewrite : public QObject
{
    Q_OBJECT

    static QString smileys(const QString &text)
    {
        QString out = text;
        // The lookarounds demand that no lower-case letter touches "xd", so "xddd" is left alone.
        static const QRegularExpression laugh(QStringLiteral("(?<![a-z])xd(?![a-z])"));
        out.replace(laugh, QStringLiteral("😂"));
        out.replace(QStringLiteral(":-)"), QStringLiteral("🙂"));
        return out.replace(QStringLiteral(":)"), QStringLiteral("🙂"));
    }

private Q_SLOTS:
    void caretAndSkips_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("newCursor");
        QTest::addColumn<bool>("changed");
        // "🙂" is two UTF-16 units in place of two characters.
        QTest::newRow("at the end") << "hola :)" << 7 << "hola 🙂" << 7 << true;
        QTest::newRow("before the rest") << ":) hola" << 2 << "🙂 hola" << 2 << true;
        // The caret is kept by its distance from the end: 5 of 7 leaves 2 characters after it, and
        // the result is 6 long, so it lands on 4.
        QTest::newRow("a shorter result keeps the distance from the end")
            << "a :-) b" << 5 << "a 🙂 b" << 4 << true;
        // A caret outside the text, whether -1 or 99, is taken as being at the end, which is 7
        // here.
        QTest::newRow("invalid caret goes to the end")
            << "hola :)" << -1 << "hola 🙂" << 7 << true;
        QTest::newRow("caret past the end") << "hola :)" << 99 << "hola 🙂" << 7 << true;
        QTest::newRow("nothing to convert") << "hola" << 2 << "hola" << 2 << false;
        // A line that starts with a slash is not converted.
        QTest::newRow("a command as typed") << "/me :)" << 6 << "/me :)" << 6 << false;
        QTest::newRow("empty") << "" << 0 << "" << 0 << false;
        // A word still being typed waits until it is finished; the rest converts meanwhile.
        QTest::newRow("laugh still being typed") << "jaja xd" << 7 << "jaja xd" << 7 << false;
        // The space moves the caret off the word, so "xd" can now convert. The emoji takes two
        // units like the word did, and the caret stays at 8.
        QTest::newRow("laugh finished") << "jaja xd " << 8 << "jaja 😂 " << 8 << true;
        QTest::newRow("longer word kept") << "xddd " << 5 << "xddd " << 5 << false;
        // The caret at 5 touches the end of "xd", so that word is held back while the emoticons on
        // both sides convert. An emoticon touching the caret does not wait, as the first row
        // shows.
        QTest::newRow("the rest converts around the word")
            << ":) xd :)" << 5 << "🙂 xd 🙂" << 5 << true;
    }
    void caretAndSkips()
    {
        QFETCH(QString, typed);
        QFETCH(int, cursor);
        QFETCH(QString, text);
        QFETCH(int, newCursor);
        QFETCH(bool, changed);
        const InputRewrite r = rewriteInput(typed, cursor, &TestInputRewrite::smileys);
        QCOMPARE(r.text, text);
        QCOMPARE(r.cursor, newCursor);
        QCOMPARE(r.changed, changed);
    }

    void shorterResultClamps()
    {
        // A converter that drops everything before the caret's distance: clamped to 0.
        const InputRewrite r = rewriteInput(QStringLiteral("!bcdef"), 1,
                                            [](const QString &) { return QStringLiteral("x"); });
        QCOMPARE(r.text, QStringLiteral("x"));
        // The caret had 5 characters after it and the result has just 1, so 1 - 5 would give -4.
        QCOMPARE(r.cursor, 0);
    }

    void noConverter()
    {
        // An empty converter is accepted and means that nothing is rewritten.
        const InputRewrite r = rewriteInput(QStringLiteral("hola :)"), 3, {});
        QVERIFY(!r.changed);
        QCOMPARE(r.text, QStringLiteral("hola :)"));
    }
};

QTEST_GUILESS_MAIN(TestInputRewrite)
#include "tst_input_rewrite.moc"
