/*
 * Pins down how a private chat's avatar is built: which spelling a nick gets, and which colours
 * and icon a person or a robot receives. One test fills a NickCaseIndex from channels and messages
 * and queries it in other cases. The other runs a table of nicks through buildPrivateAvatar with
 * an empty index and a fixed colour function, so the expected ARGB values can be constants.
 */
#include "state/avatars/private_avatar.h"

#include <QTest>

class TestPrivateAvatar : public QObject
{
    Q_OBJECT

    static quint32 colour(const QString &) { return 0xFF2196F3; }

private Q_SLOTS:
    void nickCase()
    {
        QMap<QString, ChatChannel> channels;
        ChatChannel a(QStringLiteral("#a"));
        a.users.append(QStringLiteral("Marta"));
        ChatChannel b(QStringLiteral("#b"));
        b.users.append(QStringLiteral("MARTA"));
        channels.insert(a.name, a);
        channels.insert(b.name, b);
        QList<ChatMessage> messages{
            ChatMessage(QStringLiteral("luis"), QStringLiteral("#a"), QStringLiteral("x"), Timestamp::now()),
            ChatMessage(QStringLiteral("LuisM"), QStringLiteral("luism"), QStringLiteral("hola"), Timestamp::now()),
            ChatMessage(QStringLiteral("luism"), QStringLiteral("luism"), QStringLiteral("otra"), Timestamp::now())};
        NickCaseIndex index;
        index.rebuild(channels, messages);
        // The spelling met first is expected: QMap walks "#a" before "#b", so "Marta" beats
        // "MARTA", and "LuisM" precedes "luism" in the messages. A nick found nowhere comes back
        // as typed.
        QCOMPARE(index.resolveNickCase(QStringLiteral("marta")), QStringLiteral("Marta"));
        QCOMPARE(index.resolveNickCase(QStringLiteral("LUISM")), QStringLiteral("LuisM"));
        QCOMPARE(index.resolveNickCase(QStringLiteral("nadie")), QStringLiteral("nadie"));
    }

    void robots_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<bool>("robot");
        QTest::addColumn<QString>("icon");
        QTest::newRow("radio any case") << "RadioMix" << true << "🤖";
        QTest::newRow("ends in bot") << "chatbot" << true << "🤖";
        QTest::newRow("bot inside") << "botella" << false << "";
        // The list holds "vigia" in lower case, so matching ignores case, and the entry's own icon
        // replaces the default one.
        QTest::newRow("listed") << "Vigia" << true << "🦉";
        QTest::newRow("person") << "Ana" << false << "";
    }
    void robots()
    {
        QFETCH(QString, nick);
        QFETCH(bool, robot);
        QFETCH(QString, icon);
        NickCaseIndex index;
        RobotEntry vigia;
        vigia.nick = QStringLiteral("vigia");
        vigia.icon = QStringLiteral("🦉");
        const PrivateAvatar a =
            buildPrivateAvatar(nick, index, {vigia}, QStringLiteral("🤖"), &TestPrivateAvatar::colour);
        QCOMPARE(a.robot, robot);
        QCOMPARE(a.robotIcon.value_or(QString()), icon);
        QCOMPARE(a.size, 40.0);
        if (robot) {
            QCOMPARE(a.from, 0xFFFFD700u);
            QCOMPARE(a.to, 0xFFFFA500u);
            QCOMPARE(a.border, std::optional<quint32>(0x99FFD700u));
            QCOMPARE(a.shadow, 0x80FFD700u);
        } else {
            // A person keeps the RGB of the colour function and varies the alpha: 0xB3 is 179,
            // about 0.7 of 255, and 0x66 is 102, 0.4 of it.
            QCOMPARE(a.from, 0xFF2196F3u);
            QCOMPARE(a.to, 0xB32196F3u);
            QCOMPARE(a.shadow, 0x662196F3u);
            QVERIFY(!a.border);
        }
    }
};

QTEST_MAIN(TestPrivateAvatar)
#include "tst_private_avatar.moc"
