// The members of the open channel by role, filtered, and how their names are drawn.
#include "models/chat_channel.h"
#include "state/chat/member_list.h"

#include <QTest>

namespace {

ChatChannel channelWith(const QList<std::pair<QString, QString>> &members)
{
    ChatChannel c(QStringLiteral("#sala"));
    for (const auto &[nick, prefix] : members)
        c.addUser(nick, std::nullopt, prefix.isEmpty() ? std::nullopt : std::optional(prefix));
    return c;
}

// Headers as "[label]", members as their nick.
QStringList shown(const QList<MemberListEntry> &entries)
{
    QStringList out;
    for (const MemberListEntry &e : entries)
        out.append(e.kind == MemberListEntry::Kind::header ? u'[' + e.text + u']' : e.text);
    return out;
}

QList<MemberListEntry> build(const ChatChannel &c, const QString &filter = {},
                             const QString &conversation = QStringLiteral("#sala"),
                             const QString &dj = {})
{
    MemberListInput in;
    in.channel = &c;
    in.conversation = conversation;
    in.filter = filter;
    in.radioDjNick = dj;
    in.isRobot = [](const QString &nick, const std::optional<QString> &) {
        return nick.endsWith(QLatin1String("bot"), Qt::CaseInsensitive);
    };
    return buildMemberList(in);
}

} // namespace

class TestMemberList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roleOrder()
    {
        const ChatChannel c =
            channelWith({{"zoe", "@"}, {"Ana", "+"}, {"bob", "%"}, {"carl", "~"}, {"dave", "&"}});
        QCOMPARE(shown(build(c)), (QStringList{"[👑 Dueños]", "carl", "dave", "[⚡ Ops]", "zoe",
                                               "[🎙️ Voice]", "Ana", "[🎵 Halfops]", "bob"}));
    }

    void namesIgnoreCaseAndAdminsInterleave()
    {
        QCOMPARE(shown(build(channelWith({{"beto", ""}, {"Ana", ""}}))),
                 (QStringList{"[👤 Usuarios]", "Ana", "beto"}));
        // Admins share the ordinary rank: a header each time the label changes.
        QCOMPARE(shown(build(channelWith({{"toni", ""}, {"mia", "!"}, {"alba", ""}}))),
                 (QStringList{"[👤 Usuarios]", "alba", "[🛡️ Admins]", "mia", "[👤 Usuarios]",
                              "toni"}));
    }

    // A member holding several signs counts with the highest, the owner's "~" included.
    void multiPrefixTakesTheHighestRole()
    {
        const ChatChannel c = channelWith({{"uno", "~@"}, {"dos", "@+"}, {"tres", "+"}});
        const QList<MemberListEntry> entries = build(c);
        QCOMPARE(shown(entries),
                 (QStringList{"[👑 Dueños]", "uno", "[⚡ Ops]", "dos", "[🎙️ Voice]", "tres"}));
        QCOMPARE(entries.at(1).roleSign, QStringLiteral("~"));
        QCOMPARE(entries.at(1).allSigns, QStringLiteral("~@"));
    }

    void robotsAndTheDj()
    {
        const ChatChannel c =
            channelWith({{"opbot", "@"}, {"Zeta", "%"}, {"Dj_Max", ""}, {"ana", ""}});
        QCOMPARE(shown(build(c, {}, QStringLiteral("#VexariaRadio"), QStringLiteral("dj_max"))),
                 (QStringList{"[🎵 Halfops]", "Zeta", "[👤 Usuarios]", "Dj_Max", "[🤖 Bots]",
                              "opbot", "[👤 Usuarios]", "ana"}));
        QCOMPARE(shown(build(c, {}, QStringLiteral("#sala"), QStringLiteral("dj_max"))),
                 (QStringList{"[🎵 Halfops]", "Zeta", "[🤖 Bots]", "opbot", "[👤 Usuarios]", "ana",
                              "Dj_Max"}));
    }

    void filter()
    {
        const ChatChannel c = channelWith({{"Ana", "@"}, {"Juan", ""}, {"pepe", ""}});
        QCOMPARE(shown(build(c, QStringLiteral("AN"))),
                 (QStringList{"[⚡ Ops]", "Ana", "[👤 Usuarios]", "Juan"}));
        QCOMPARE(shown(build(c, QStringLiteral("pe"))), (QStringList{"[👤 Usuarios]", "pepe"}));
    }

    void noRecordListsNothing()
    {
        MemberListInput in;
        in.conversation = QStringLiteral("#sala");
        QVERIFY(buildMemberList(in).isEmpty());
        QCOMPARE(roleGroupLabel(false, QStringLiteral("@"), false), QStringLiteral("👤 Usuarios"));
    }

    void roleColours()
    {
        QCOMPARE(roleColour(QStringLiteral("@")), 0xFFFFD700u);
        QCOMPARE(roleColour(QStringLiteral("&")), 0xFFFFD700u);
        QCOMPARE(roleColour(QStringLiteral("+")), 0xFF87CEEBu);
        QCOMPARE(roleColour(QStringLiteral("%")), 0xFFFFA500u);
        QVERIFY(!roleColour(QStringLiteral("~")));
        QVERIFY(!roleColour(QString()));
    }

    void nameStyle()
    {
        const MemberNameStyle own =
            memberNameStyle(QStringLiteral("LOLA"), QString(), false, false, QStringLiteral("lola"),
                            3, QStringLiteral("❤️"));
        QCOMPARE(own.colour, nickPalette().at(3));
        QVERIFY(!own.bold);
        QCOMPARE(own.auraEmoji, QStringLiteral("❤️"));
        // An index out of range falls back to the list's colour.
        QVERIFY(!memberNameStyle(QStringLiteral("lola"), QString(), false, false,
                                 QStringLiteral("lola"), 45, QString())
                     .colour);
        const MemberNameStyle other = memberNameStyle(QStringLiteral("ana"), QStringLiteral("+"),
                                                      false, false, QStringLiteral("lola"), 3, {});
        QVERIFY(other.bold);
        QVERIFY(!other.colour);
        QVERIFY(other.auraEmoji.isEmpty());
        QCOMPARE(nickPalette().size(), 40);
        QCOMPARE(defaultNickColour(QStringLiteral("Ana")),
                 defaultNickColour(QStringLiteral("ana")));
        QCOMPARE(defaultNickColour(QString()), nickPalette().at(0));
    }
};

QTEST_GUILESS_MAIN(TestMemberList)
#include "tst_member_list.moc"
