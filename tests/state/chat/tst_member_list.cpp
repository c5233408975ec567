// The members of the open channel by role, filtered, and how their names are drawn.
#include "models/chat_channel.h"
#include "state/chat/member_list.h"
#include "state/messages/nick_color.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// What a fresh index builds in one full read: the reference each incremental sync must equal.
QList<MemberListEntry> buildMemberList(const MemberListInput &in)
{
    // Nothing has been synced before, so this sync has no earlier state to lean on. The list is
    // returned by value, as the index ends with this call.
    MemberListIndex index;
    index.sync(in);
    return index.entries();
}

// Builds the record in the order given, so a test can pass members unsorted and see the list sort
// them. An empty prefix is passed as no sign at all, not as an empty one.
ChatChannel channelWith(const QList<std::pair<QString, QString>> &members)
{
    // The same name as the default conversation of build().
    ChatChannel c(QStringLiteral("#sala"));
    for (const auto &[nick, prefix] : members)
        c.addUser(nick, std::nullopt, prefix.isEmpty() ? std::nullopt : std::optional(prefix));
    return c;
}

// Headers as "[label]", members as their nick.
QStringList shown(const QList<MemberListEntry> &entries)
{
    // Brackets keep a header apart from a nick with the same text. Signs and other fields are
    // dropped here, so a test that cares about them compares the entries themselves.
    QStringList out;
    for (const MemberListEntry &e : entries)
        out.append(e.kind == MemberListEntry::Kind::header ? u'[' + e.text + u']' : e.text);
    return out;
}

// The input holds a bare pointer to the channel. It is used only until this call returns, so a
// temporary such as build(channelWith(...)) lives long enough.
QList<MemberListEntry> build(const ChatChannel &c, const QString &filter = {},
                             const QString &conversation = QStringLiteral("#sala"),
                             const QString &dj = {})
{
    MemberListInput in;
    in.channel = &c;
    in.conversation = conversation;
    in.filter = filter;
    in.radioDjNick = dj;
    // Here the nick alone decides, in any case, and the host is ignored: "opbot" is a robot,
    // "Zeta" is not.
    in.isRobot = [](const QString &nick, const std::optional<QString> &) {
        return nick.endsWith(QLatin1String("bot"), Qt::CaseInsensitive);
    };
    return buildMemberList(in);
}

} // namespace

// Each slot makes its own channel, so the tests share nothing and can run in any order. Qt Test
// feeds the rows of a slot ending in _data to the slot named without that ending.
class TestMemberList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Voice comes before half-operators, so "Ana" with "+" stands above "bob" with "%". The signs
    // "~" and "&" share one header, and under it carl and dave go by name.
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
        // Each member appears once: "dos" with "@+" is listed under the operators and not again
        // under voice.
        const ChatChannel c = channelWith({{"uno", "~@"}, {"dos", "@+"}, {"tres", "+"}});
        const QList<MemberListEntry> entries = build(c);
        QCOMPARE(shown(entries),
                 (QStringList{"[👑 Dueños]", "uno", "[⚡ Ops]", "dos", "[🎙️ Voice]", "tres"}));
        // Index 0 is the header, so index 1 is "uno". The entry keeps both the sign that chose its
        // group and the whole prefix.
        QCOMPARE(entries.at(1).roleSign, QStringLiteral("~"));
        QCOMPARE(entries.at(1).allSigns, QStringLiteral("~@"));
    }

    // A robot is grouped as one whatever its sign, so "opbot" does not reach the operators despite
    // "@". The DJ's nick matches in any case and rises above the robots, but still under the
    // ordinary label, which is why that header shows twice.
    void robotsAndTheDj()
    {
        const ChatChannel c =
            channelWith({{"opbot", "@"}, {"Zeta", "%"}, {"Dj_Max", ""}, {"ana", ""}});
        QCOMPARE(shown(build(c, {}, QStringLiteral("#VexariaRadio"), QStringLiteral("dj_max"))),
                 (QStringList{"[🎵 Halfops]", "Zeta", "[👤 Usuarios]", "Dj_Max", "[🤖 Bots]",
                              "opbot", "[👤 Usuarios]", "ana"}));
        // The channel object is the same as above and only the conversation differs, so the DJ now
        // sorts as an ordinary member. "ana" before "Dj_Max" shows names ordered without regard to
        // case, since a capital "D" has a lower code than "a".
        QCOMPARE(shown(build(c, {}, QStringLiteral("#sala"), QStringLiteral("dj_max"))),
                 (QStringList{"[🎵 Halfops]", "Zeta", "[🤖 Bots]", "opbot", "[👤 Usuarios]", "ana",
                              "Dj_Max"}));
    }

    // At most one role word, never for a robot or the network's own nick; then Robot, then DJ.
    void badgesAfterTheNick_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("sign");
        QTest::addColumn<bool>("robot");
        QTest::addColumn<bool>("dj");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("owner ~") << "ana" << "~" << false << false << QStringList{"Dueño"};
        QTest::newRow("owner &") << "ana" << "&" << false << false << QStringList{"Dueño"};
        QTest::newRow("operator") << "ana" << "@" << false << false << QStringList{"Operador"};
        QTest::newRow("half-operator") << "ana" << "%" << false << false << QStringList{"Hop"};
        QTest::newRow("voice") << "ana" << "+" << false << false << QStringList{"Voz"};
        QTest::newRow("plain") << "ana" << "" << false << false << QStringList{};
        QTest::newRow("an operator robot") << "bot" << "@" << true << false
                                           << QStringList{"Robot"};
        // The "@" would give "Operador" to another nick, as in the row "operator"; this nick gets
        // no word.
        QTest::newRow("the network's nick") << "Parlanet" << "@" << false << false
                                            << QStringList{};
        QTest::newRow("a voiced DJ") << "dj" << "+" << false << true
                                     << QStringList{"Voz", "DJ"};
        // Both flags are set, and the robot one wins.
        QTest::newRow("a robot is no DJ") << "bot" << "" << true << true << QStringList{"Robot"};
    }
    void badgesAfterTheNick()
    {
        QFETCH(QString, nick);
        QFETCH(QString, sign);
        QFETCH(bool, robot);
        QFETCH(bool, dj);
        QFETCH(QStringList, words);
        // This local list hides the helper function of the same name inside the slot. Its order
        // counts in the comparison, so "Voz" must come before "DJ".
        QStringList shown;
        for (const MemberBadge &b : memberBadges(nick, sign, robot, dj))
            shown.append(b.word);
        QCOMPARE(shown, words);
    }

    // The text may stand anywhere in the nick and in any case: "AN" finds both "Ana" and "Juan". A
    // group left without members loses its header too, so "pe" shows no operators.
    void filter()
    {
        const ChatChannel c = channelWith({{"Ana", "@"}, {"Juan", ""}, {"pepe", ""}});
        QCOMPARE(shown(build(c, QStringLiteral("AN"))),
                 (QStringList{"[⚡ Ops]", "Ana", "[👤 Usuarios]", "Juan"}));
        QCOMPARE(shown(build(c, QStringLiteral("pe"))), (QStringList{"[👤 Usuarios]", "pepe"}));
    }

    // Kept across changes, the list is the one read whole from the record after each of them:
    // joins, parts, renames (also of the letter case only), signs, a host that makes a robot,
    // and search texts that narrow and widen; the widest row follows. Only the first sync, and
    // one after more changes than the record logs, read every member.
    void indexFollowsChanges()
    {
        ChatChannel c(QStringLiteral("#sala"));
        MemberListInput in;
        in.channel = &c;
        in.conversation = QStringLiteral("#sala");
        in.isRobot = [](const QString &nick, const std::optional<QString> &host) {
            return nick.endsWith(QLatin1String("bot")) || host == QLatin1String("bots.net");
        };
        // A simple sum replaces real text measuring, so the expected width can be worked out
        // exactly: "u1" with "~@" is 2 * 7 + 2 * 5 = 24.
        const MemberListIndex::Measure width = [](const QString &nick, const QString &signs) {
            return double(nick.size() * 7 + signs.size() * 5);
        };
        MemberListIndex index;
        // The fixed seed repeats the same changes on each run of a build, so a failing step can be
        // reproduced.
        QRandomGenerator random(30);
        // The repeated empty strings weight the draw: three picks in nine give no sign, and below
        // three in eight give no filter.
        const QStringList signs{"", "", "", "@", "+", "%", "~@", "@+", "!"};
        const QStringList filters{"", "", "", "a", "an", "ana", "1", "x"};
        // Only 60 names exist, so joins, parts and renames often hit a member already there. One
        // draw in four is in capitals, so "U7" also meets "u7".
        auto nick = [&random] {
            const QString n = QStringLiteral("u%1").arg(random.bounded(60));
            return random.bounded(4) ? n : n.toUpper();
        };
        for (int step = 0; step < 400; ++step) {
            switch (random.bounded(7)) {
            case 0:
            case 1:
                c.addOrUpdateUser(nick(), std::nullopt, signs.at(random.bounded(signs.size())));
                break;
            case 2:
                c.removeUser(nick());
                break;
            case 3:
                // Half of the renames go to another of the 60 names, which may be taken or be the
                // same nick in other letters. The rest give a name such as "ana12bot", which turns
                // the member into a robot and matches the filter "ana".
                c.renameUser(nick(), random.bounded(2) ? nick() : QStringLiteral("ana%1bot").arg(step));
                break;
            case 4:
                // Each mode letter takes one nick: "+ov" makes the first an operator and gives
                // voice to the second, "-o+v" takes operator from the first. A drawn nick need not
                // be in the channel.
                c.applyModes(random.bounded(2) ? QStringLiteral("+ov") : QStringLiteral("-o+v"),
                             {nick(), nick()});
                break;
            case 5:
                c.addUser(nick(), random.bounded(2) ? QStringLiteral("bots.net") : QStringLiteral("h"));
                break;
            default:
                // The search text belongs to the input and not to the channel, so the index has to
                // notice this change without any change of members.
                in.filter = filters.at(random.bounded(filters.size()));
            }
            // Syncs run at steps 0, 3, 6 and so on to 399, which makes 134. The steps between pile
            // up, so one sync may have to take in three changes together.
            if (step % 3)
                continue;
            index.sync(in, width);
            // The plain texts are compared first because a difference in them is easier to read;
            // the next line also covers signs and the remaining compared fields.
            QCOMPARE(shown(index.entries()), shown(buildMemberList(in)));
            QCOMPARE(index.entries(), buildMemberList(in));
            // The loop goes over all members and not the filtered ones, so the widest row must not
            // depend on the search text. The start value of -1 is below any width.
            double widest = -1;
            for (const QString &n : c.users)
                widest = std::max(widest, width(n, c.userPrefix(n).value_or(QString())));
            const auto held = index.widest();
            QCOMPARE(held.isEmpty(), c.users.isEmpty());
            // Widths are compared and not nicks, because members can tie: "u12" and "u34" without
            // signs both measure 21.
            if (!held.isEmpty())
                QCOMPARE(width(held.first().first, held.first().second), widest);
        }
        // Of the 134 syncs above, just the first one read the whole record.
        QCOMPARE(index.fullBuilds(), 1);
        // Each pair of turns adds and removes the same name: n0 at 0 and 1, n1 at 2 and 3, back to
        // n0 at 10. The members end as they began, yet the 1000 changes outgrow the log and force
        // the second full read.
        for (int i = 0; i < 1000; ++i) {
            const QString n = QStringLiteral("n%1").arg(i / 2 % 5);
            if (i % 2)
                c.removeUser(n);
            else
                c.addUser(n);
        }
        index.sync(in, width);
        QCOMPARE(index.entries(), buildMemberList(in));
        QCOMPARE(index.fullBuilds(), 2);
        // With nothing changed since the last call, sync reports false.
        QVERIFY(!index.sync(in, width));
    }

    void noRecordListsNothing()
    {
        // No channel is set in the input, and the result must lack headers as well as members.
        MemberListInput in;
        in.conversation = QStringLiteral("#sala");
        QVERIFY(buildMemberList(in).isEmpty());
        // With the first argument false, even "@" gets the ordinary label.
        QCOMPARE(roleGroupLabel(false, QStringLiteral("@"), false), QStringLiteral("👤 Usuarios"));
    }

    void roleColours()
    {
        // Colours group the signs differently from headers: "&" is listed with "~" but takes the
        // colour of "@", and "~" has no colour of its own.
        QCOMPARE(roleColour(QStringLiteral("@")), 0xFFFFD700u);
        QCOMPARE(roleColour(QStringLiteral("&")), 0xFFFFD700u);
        QCOMPARE(roleColour(QStringLiteral("+")), 0xFF87CEEBu);
        QCOMPARE(roleColour(QStringLiteral("%")), 0xFFFFA500u);
        QVERIFY(!roleColour(QStringLiteral("~")));
        QVERIFY(!roleColour(QString()));
    }

    void nameStyle_data()
    {
        // Each row is plain values, so -1, 0 and "" mark what is absent; nameStyle() turns the
        // first two columns with -1 into empty optionals.
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("roleSign");
        QTest::addColumn<int>("ownIndex"); // -1: none
        QTest::addColumn<QString>("ownAura");
        QTest::addColumn<qint64>("profileColour"); // -1: no profile
        QTest::addColumn<QString>("profileAura");
        QTest::addColumn<quint32>("colour"); // 0: the list's colour
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("aura");
        const quint32 list = 0;
        QTest::newRow("own index and aura, any case")
            << "LOLA" << "" << 3 << "heart" << qint64(-1) << "none" << nickPalette().at(3) << false
            << "❤️";
        QTest::newRow("own over a profile")
            << "lola" << "" << 3 << "fire" << qint64(7) << "heart" << nickPalette().at(3) << false
            << "🔥";
        // An index outside the palette counts as not set, and the own aura "none" gives way to the
        // profile's in the same manner.
        QTest::newRow("own index out of range: the profile's colour")
            << "lola" << "" << 45 << "none" << qint64(7) << "fire" << nickPalette().at(7) << false
            << "🔥";
        QTest::newRow("own index out of range, no profile")
            << "lola" << "" << 45 << "none" << qint64(-1) << "none" << list << false << "";
        // Profile value 0 is a real choice, the first palette entry, which is why absence is -1.
        // The own index and aura are filled in to show that they do not leak to another nick.
        QTest::newRow("other: profile palette index")
            << "ana" << "+" << 3 << "heart" << qint64(0) << "fire" << nickPalette().at(0) << true
            << "🔥";
        // 0xFFFF8000 does not fit a signed 32-bit number, so the column is 64 bits wide and the
        // value stays positive, apart from -1.
        QTest::newRow("other: profile full colour")
            << "ana" << "" << -1 << "none" << qint64(0xFFFF8000) << "none" << 0xFFFF8000u << false
            << "";
        // 40 is taken neither as a palette index nor as a full colour, so the list's colour stays;
        // an unknown aura name draws nothing.
        QTest::newRow("other: unknown aura and a value that is no colour")
            << "ana" << "" << -1 << "none" << qint64(40) << "sparkly" << list << false << "";
        QTest::newRow("other without profile: list colour, never the own aura")
            << "ana" << "@" << 3 << "heart" << qint64(-1) << "none" << list << true << "";
    }

    void nameStyle()
    {
        QFETCH(QString, nick);
        QFETCH(QString, roleSign);
        QFETCH(int, ownIndex);
        QFETCH(QString, ownAura);
        QFETCH(qint64, profileColour);
        QFETCH(QString, profileAura);
        QFETCH(quint32, colour);
        QFETCH(bool, bold);
        QFETCH(QString, aura);
        std::optional<MemberProfileLook> profile;
        if (profileColour >= 0)
            profile = MemberProfileLook{profileColour, profileAura};
        // The own nick is "lola" in every row, so the rows named "own" use that nick in some case
        // and the others use "ana".
        const MemberNameStyle s = memberNameStyle(
            nick, roleSign, false, false, QStringLiteral("lola"),
            ownIndex < 0 ? std::nullopt : std::optional<int>(ownIndex), ownAura, profile);
        QCOMPARE(s.colour.value_or(0), colour);
        QCOMPARE(s.bold, bold);
        QCOMPARE(s.auraEmoji, aura);
    }

    // The sizes are compared first because a failed check leaves the slot, and the loop must not
    // index past the end of the shorter list.
    void paletteAndDefaultColour()
    {
        // One palette for the settings' indexes, the member rows and the message rows.
        QCOMPARE(nickPalette().size(), NickColors::kPaletteSize);
        for (int i = 0; i < NickColors::kPaletteSize; ++i)
            QCOMPARE(nickPalette().at(i), NickColors::palette()[i]);
        // The nick is hashed in lower case, so one person keeps the same colour however the name
        // is typed. An empty nick takes the first colour.
        QCOMPARE(defaultNickColour(QStringLiteral("Ana")), NickColors::hashedNickColor(u"ana"));
        QCOMPARE(defaultNickColour(QStringLiteral("Ana")),
                 defaultNickColour(QStringLiteral("ana")));
        QCOMPARE(defaultNickColour(QString()), nickPalette().at(0));
    }
};

// This main starts no GUI, so the tests need neither a display nor fonts.
QTEST_GUILESS_MAIN(TestMemberList)
#include "tst_member_list.moc"
