// What a message row decides before it is drawn: own or not, robot, role, the name colours
// of each format, system lines, action colours, emoji sizes, receipts and mentions.
#include "state/avatars/avatar_tile_values.h"
#include "state/messages/message_row_values.h"
#include "state/messages/nick_color.h"

#include <QTest>

namespace {

// Fixes the time at 09:05 on one day, which senderValues() relies on for its "09:05". The default
// channel is the one m_record describes, so the sender's signs and host can be looked up.
ChatMessage message(const QString &nick, const QString &text,
                    const QString &channel = QStringLiteral("#sala"))
{
    return ChatMessage(nick, channel, text,
                       Timestamp::fromDateTime(QDateTime(QDate(2025, 4, 10), QTime(9, 5))));
}

} // namespace

class TestMessageRowValues : public QObject
{
    Q_OBJECT

    ChatChannel m_record{QStringLiteral("#sala")};
    // Holds a plain pointer to m_record, so the record must stay at the same address while the
    // context is in use.
    MessageRowContext m_context;

private Q_SLOTS:
    // Qt Test calls this before every test function and again before each data row, so a test may
    // change the record or the context without affecting the next one.
    void init()
    {
        // Assigned in place: the member keeps its address, and users added by an earlier test are
        // gone.
        m_record = ChatChannel(QStringLiteral("#sala"));
        // The arguments are the nick, the host if known, and the channel signs. These four users
        // have one sign each and no known host, so their results come from nick and sign alone.
        m_record.addUser(QStringLiteral("Op"), std::nullopt, QStringLiteral("@"));
        m_record.addUser(QStringLiteral("Admin"), std::nullopt, QStringLiteral("&"));
        m_record.addUser(QStringLiteral("Half"), std::nullopt, QStringLiteral("%"));
        m_record.addUser(QStringLiteral("Voz"), std::nullopt, QStringLiteral("+"));
        // Two signs on purpose: senderValues() expects them to be reduced to "~".
        m_record.addUser(QStringLiteral("Owner"), std::nullopt, QStringLiteral("~@"));
        // The nick fits no robot rule, so whatever makes Nadie a robot has to come from the host.
        m_record.addUser(QStringLiteral("Nadie"), QStringLiteral("x@robot.parlanet.es"));
        // Also drops settings such as the own nick colour set by ownColourSettingInCompact(),
        // which would otherwise change the compact row of nameColours().
        m_context = MessageRowContext{};
        m_context.ownNick = QStringLiteral("Nacho");
        m_context.record = &m_record;
        // Needed for the robot host rule: "robot.parlanet.es" is recognised relative to this
        // domain.
        m_context.networkDomain = QStringLiteral("parlanet.es");
    }

    // A line is own when its nick was ours at the time it was sent, so each nick is tried inside
    // and outside its period. Comparing with the present nick alone would disown old lines and
    // claim lines of people who took a nick later.
    void ownAcrossNickChanges_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<int>("minute"); // 9:<minute>; we were Ana until 9:10, Anita until 9:20
        QTest::addColumn<bool>("own");
        QTest::newRow("first nick, before the change") << "Ana" << 5 << true;
        QTest::newRow("first nick, taken by another later") << "Ana" << 15 << false;
        QTest::newRow("second nick while ours") << "Anita" << 15 << true;
        QTest::newRow("second nick before it was ours") << "Anita" << 5 << false;
        QTest::newRow("current nick now") << "Nacho" << 25 << true;
        // At 9:15 we were still Anita, so a line from Nacho belongs to someone else even though
        // the nick is ours now.
        QTest::newRow("current nick before it was ours") << "Nacho" << 15 << false;
        QTest::newRow("someone else") << "Bob" << 5 << false;
        // An earlier start's nick covers only its own period.
        QTest::newRow("earlier start's nick in its time") << "Invitado7" << 2 << true;
        // 9:00 lies before the start of that nick's period at 9:01, while the row above at 9:02
        // lies between 9:01 and its end at 9:03.
        QTest::newRow("earlier start's nick before it") << "Invitado7" << 0 << false;
    }
    void ownAcrossNickChanges()
    {
        QFETCH(QString, nick);
        QFETCH(int, minute);
        QFETCH(bool, own);
        const auto at = [](int m) {
            return Timestamp::fromDateTime(QDateTime(QDate(2025, 4, 10), QTime(9, m)));
        };
        // Each entry is a nick, the time we gave it up and, if given, the time we took it. Minute
        // 15 is after Ana's end at 9:10 and before Anita's at 9:20, so only Anita is own then;
        // Nacho becomes own after 9:20.
        m_context.formerOwnNicks = {{QStringLiteral("Invitado7"), at(3), at(1)},
                                    {QStringLiteral("Ana"), at(10)},
                                    {QStringLiteral("Anita"), at(20)}};
        // Built directly because message() would fix the time at 09:05 and leave the minute column
        // without effect.
        ChatMessage m(nick, QStringLiteral("#sala"), QStringLiteral("hola"), at(minute));
        QCOMPARE(MessageRows::computeValues(m, m_context).isOwn, own);
    }

    // An own line the server has not taken yet carries its mark in every format.
    void sendStatusOfPendingOwnLines_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QString>("status");
        QTest::newRow("own, waiting") << "Nacho" << true << "Enviando...";
        QTest::newRow("own, taken") << "Nacho" << false << "";
        // The pending flag alone is not enough: the mark also needs the line to be own.
        QTest::newRow("someone else's") << "Luis" << true << "";
    }
    void sendStatusOfPendingOwnLines()
    {
        QFETCH(QString, nick);
        QFETCH(bool, pending);
        QFETCH(QString, status);
        ChatMessage m = message(nick, QStringLiteral("hola"));
        // Set after construction, and before computeValues(), which reads it from the message.
        m.isPending = pending;
        QCOMPARE(MessageRows::computeValues(m, m_context).sendStatus, status);
    }

    // Follows one sender of each sort through computeValues(): ourselves, an operator, an owner
    // with two signs, a robot and a person missing from the record.
    void senderValues()
    {
        MessageRowValues own = MessageRows::computeValues(
            message(QStringLiteral("Nacho"), QStringLiteral("hola")), m_context);
        QVERIFY(own.isOwn);
        // Follows from the conversation name "#sala" that message() fills in.
        QVERIFY(own.isChannel);
        QCOMPARE(own.timeText, QStringLiteral("09:05"));
        // The own-message test is exact.
        QVERIFY(!MessageRows::computeValues(message(QStringLiteral("nacho"), QStringLiteral("x")),
                                            m_context)
                     .isOwn);
        // The record holds "Op" and the message comes from "op": signs are looked up without
        // regard to case, unlike the own-message test above.
        const MessageRowValues op = MessageRows::computeValues(
            message(QStringLiteral("op"), QStringLiteral("x")), m_context);
        QCOMPARE(op.rolePrefix, QStringLiteral("@"));
        QVERIFY(op.prominent());
        // Compared with a default RoleBadges, so a changed badge symbol needs no change here.
        QCOMPARE(op.roleBadge, RoleBadges{}.op);
        // Several signs count as the highest.
        QCOMPARE(MessageRows::computeValues(message(QStringLiteral("Owner"), QStringLiteral("x")),
                                            m_context)
                     .rolePrefix,
                 QStringLiteral("~"));
        const MessageRowValues robot = MessageRows::computeValues(
            message(QStringLiteral("Nadie"), QStringLiteral("x")), m_context);
        QVERIFY(robot.isRobot);
        // This is the colour kept in the values. nameColour() may still replace it for a format:
        // the robot row of nameColours() expects 0xFFB8860B in plain.
        QCOMPARE(robot.nickColour, 0xFFFFD700u);
        QCOMPARE(robot.roleBadge, RoleBadges{}.robot);
        const MessageRowValues plain = MessageRows::computeValues(
            message(QStringLiteral("Luis"), QStringLiteral("x")), m_context);
        // Luis is not in the record, so there is no sign or host to go by: the colour comes from
        // the nick's hash and the badge is the ordinary member's.
        QCOMPARE(plain.nickColour, NickColors::hashedNickColor(u"Luis"));
        QVERIFY(plain.rolePrefix.isEmpty());
        QCOMPARE(plain.roleBadge, RoleBadges{}.member);
    }

    void robotTests_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<bool>("robot");
        QTest::newRow("ends with bot") << QStringLiteral("RadioBot") << true;
        QTest::newRow("begins with radio") << QStringLiteral("radiolaser") << true;
        // The same nick without its host in m_record would not pass, since "Nadie" neither ends in
        // "bot" nor begins with "radio".
        QTest::newRow("robot host") << QStringLiteral("Nadie") << true;
        QTest::newRow("a person") << QStringLiteral("Luis") << false;
    }

    void robotTests()
    {
        QFETCH(QString, nick);
        QFETCH(bool, robot);
        // The list of known robots is empty here, so the answer rests on the nick and on the host
        // in m_record alone.
        QCOMPARE(MessageRows::isRobotInChannel(&m_record, nick, {}, QStringLiteral("parlanet.es")),
                 robot);
        // A known robot counts without a record.
        QVERIFY(MessageRows::isRobotInChannel(nullptr, QStringLiteral("Luis"),
                                              {KnownRobot{QStringLiteral("luis"), {}, {}}},
                                              QString()));
    }

    // The user's robot list, through the one robot rule set: an entry with a host part names
    // only members whose known host holds it; a staff host is never a robot host.
    void listEntriesWithAHostPart()
    {
        // A record of its own, because these members need particular hosts and one of them changes
        // during the test.
        ChatChannel record(QStringLiteral("#sala"));
        record.addUser(QStringLiteral("Marta"), QStringLiteral("m@casa.example"));
        record.addUser(QStringLiteral("Jefe"), QStringLiteral("j@admin.robot.parlanet.es"));
        // Nicks in the list are lower case. The last field is the host part; Marta and Luis share
        // it, but only Marta has a known host in the record.
        const QList<KnownRobot> robots{
            {QStringLiteral("marta"), QStringLiteral("🎲"), QStringLiteral("bots.example")},
            {QStringLiteral("luis"), {}, QStringLiteral("bots.example")}};
        const QString domain = QStringLiteral("parlanet.es");
        QVERIFY(!MessageRows::isRobotInChannel(&record, QStringLiteral("Marta"), robots, domain));
        // Host unknown: the nick decides.
        QVERIFY(MessageRows::isRobotInChannel(&record, QStringLiteral("Luis"), robots, domain));
        // The host contains "robot.parlanet.es" as well; the "admin." in front of it has to win.
        // The list is empty, so nothing but the host rule is tested.
        QVERIFY(!MessageRows::isRobotInChannel(&record, QStringLiteral("Jefe"), {}, domain));
        // The same member now gets a host that holds "bots.example", which turns the earlier
        // answer round. The key is the nick as it was added, while the question below asks for
        // "MARTA" to show that case does not matter there either.
        record.userHosts.insert(QStringLiteral("Marta"), QStringLiteral("m@x.bots.example"));
        QVERIFY(MessageRows::isRobotInChannel(&record, QStringLiteral("MARTA"), robots, domain));
    }

    // The colour depends on who the sender is and on the format together, so each row names both.
    // Values are 0xAARRGGBB.
    void nameColours_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<int>("format");
        QTest::addColumn<quint32>("colour");
        // Expected theme colours come from a default theme. They match only as long as init()
        // leaves the context with its default one.
        const MessageRowTheme theme;
        QTest::newRow("own bubble")
            << QStringLiteral("Nacho") << int(MessageFormat::bubble) << 0xFFFFFFFFu;
        QTest::newRow("own plain")
            << QStringLiteral("Nacho") << int(MessageFormat::plain) << theme.primary;
        // The fallback when no own colour is chosen; ownColourSettingInCompact() covers the case
        // where one is.
        QTest::newRow("own compact, no colour set")
            << QStringLiteral("Nacho") << int(MessageFormat::compact) << theme.primary;
        QTest::newRow("robot") << QStringLiteral("RadioBot") << int(MessageFormat::plain)
                               << 0xFFB8860Bu;
        QTest::newRow("op") << QStringLiteral("Op") << int(MessageFormat::bubble) << 0xFFFFD700u;
        QTest::newRow("admin") << QStringLiteral("Admin") << int(MessageFormat::compact)
                               << 0xFFFFD700u;
        QTest::newRow("half-op") << QStringLiteral("Half") << int(MessageFormat::plain)
                                 << 0xFFFFA500u;
        QTest::newRow("voice") << QStringLiteral("Voz") << int(MessageFormat::bubble)
                               << 0xFF87CEEBu;
        // The highest sign has no fixed colour: "~" falls through to the hashed nick colour,
        // although "@" and "&" below it get gold.
        QTest::newRow("owner gets the nick colour")
            << QStringLiteral("Owner") << int(MessageFormat::bubble)
            << NickColors::hashedNickColor(u"Owner");
        // The same person is drawn in the accent colour in plain and in the hashed colour in
        // compact, so the format has to be checked before the hash is used.
        QTest::newRow("others in plain: accent")
            << QStringLiteral("Luis") << int(MessageFormat::plain) << theme.accent;
        QTest::newRow("others in compact: nick colour")
            << QStringLiteral("Luis") << int(MessageFormat::compact)
            << NickColors::hashedNickColor(u"Luis");
    }

    void nameColours()
    {
        QFETCH(QString, nick);
        QFETCH(int, format);
        QFETCH(quint32, colour);
        // Two steps as in a real row: first the values of the message, which do not depend on the
        // format, then the colour for one format.
        const MessageRowValues v =
            MessageRows::computeValues(message(nick, QStringLiteral("x")), m_context);
        QCOMPARE(MessageRows::nameColour(MessageFormat(format), v, m_context), colour);
    }

    void ownColourSettingInCompact()
    {
        // A zero-based index into the palette, set before computeValues() so that both steps see
        // it.
        m_context.settings.ownNickColorIndex = 2;
        const MessageRowValues v = MessageRows::computeValues(
            message(QStringLiteral("Nacho"), QStringLiteral("x")), m_context);
        QCOMPARE(MessageRows::nameColour(MessageFormat::compact, v, m_context),
                 NickColors::palette()[2]);
        // The avatar has to follow the same setting, or name and avatar of one's own lines would
        // differ in colour.
        QCOMPARE(MessageRows::avatarColour(v, m_context), NickColors::palette()[2]);
    }

    // The kind and the icon are worked out from the message, and the shown text from the wording
    // and the number of joined lines. The two are independent, so each row states all three
    // results.
    void systemLines_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("shown");
        // count includes the person already named: 2 leaves 1 other, with "usuario" in the
        // singular. The next row has 4, which leaves 3 and takes the plural.
        QTest::newRow("two joins")
            << QStringLiteral("Ana") << QStringLiteral("se unió al canal") << 2
            << int(SystemCategory::join) << int(SystemLineIcon::personAdded)
            << QStringLiteral("y 1 usuario más se unieron al canal");
        QTest::newRow("four joins")
            << QStringLiteral("Ana") << QStringLiteral("se unió al canal") << 4
            << int(SystemCategory::join) << int(SystemLineIcon::personAdded)
            << QStringLiteral("y 3 usuarios más se unieron al canal");
        QTest::newRow("departures")
            << QStringLiteral("Ana") << QStringLiteral("ya no está conectado") << 3
            << int(SystemCategory::offline) << int(SystemLineIcon::personOff)
            << QStringLiteral("y 2 usuarios más ya no están conectados");
        // The wording is matched with its accent. "se unio" is therefore not a join: even with a
        // count of 3 the text stays unchanged and the kind is other.
        QTest::newRow("no accent: kept as it is")
            << QStringLiteral("Ana") << QStringLiteral("se unio al canal") << 3
            << int(SystemCategory::other) << int(SystemLineIcon::infoOutline)
            << QStringLiteral("se unio al canal");
        // Kind and icon do not go together one to one: a departure of this sort is of kind other,
        // yet it gets the personRemoved icon.
        QTest::newRow("left") << QStringLiteral("Ana") << QStringLiteral("← dejó el canal") << 1
                              << int(SystemCategory::other) << int(SystemLineIcon::personRemoved)
                              << QStringLiteral("← dejó el canal");
        QTest::newRow("kick") << QStringLiteral("Lola") << QStringLiteral("⊘ expulsó a Ana") << 1
                              << int(SystemCategory::other) << int(SystemLineIcon::personRemoved)
                              << QStringLiteral("⊘ expulsó a Ana");
        QTest::newRow("topic") << QStringLiteral("Lola") << QStringLiteral("Topic: Hola") << 1
                               << int(SystemCategory::other) << int(SystemLineIcon::infoOutline)
                               << QStringLiteral("Topic: Hola");
        QTest::newRow("mode") << QStringLiteral("Lola")
                              << QStringLiteral("🛡 establece el modo +m") << 1
                              << int(SystemCategory::other) << int(SystemLineIcon::infoOutline)
                              << QStringLiteral("🛡 establece el modo +m");
        // With a count of 1 there is nobody else to mention, so the sentence stays in the
        // singular.
        QTest::newRow("single") << QStringLiteral("Ana") << QStringLiteral("se unió al canal") << 1
                                << int(SystemCategory::join) << int(SystemLineIcon::personAdded)
                                << QStringLiteral("se unió al canal");
        QTest::newRow("system sender")
            << QStringLiteral("System") << QStringLiteral("Aviso") << 1
            << int(SystemCategory::other) << int(SystemLineIcon::infoOutline)
            << QStringLiteral("Aviso");
    }

    void systemLines()
    {
        QFETCH(QString, nick);
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(int, kind);
        QFETCH(int, icon);
        QFETCH(QString, shown);
        ChatMessage m = message(nick, text);
        // message() makes an ordinary line, so the flag is set by hand before the style is asked
        // for.
        m.isSystem = true;
        const SystemLineStyle s = MessageRows::systemLineStyle(m);
        QCOMPARE(int(s.kind), kind);
        QCOMPARE(int(s.icon), icon);
        // Works on the text and count alone and does not contain the nick, which is why the joined
        // forms begin with "y".
        QCOMPARE(MessageRows::systemLineText(text, count), shown);
    }

    // White counts as light and 0x121212 as dark. With the second flag true the action colours are
    // the darker pair, with false the brighter pair; the first flag picks one within the pair.
    void actionColours()
    {
        QVERIFY(MessageRows::isLightBackground(0xFFFFFFFF));
        QVERIFY(!MessageRows::isLightBackground(0xFF121212));
        QCOMPARE(MessageRows::actionLineColour(true, true), 0xFFB26A00u);
        QCOMPARE(MessageRows::actionLineColour(false, true), 0xFF8A5300u);
        QCOMPARE(MessageRows::actionLineColour(true, false), 0xFFFFB300u);
        QCOMPARE(MessageRows::actionLineColour(false, false), 0xFFFF8F00u);
    }

    // The size depends on how many emojis a message has and on whether it holds anything else.
    // Mixed or long messages get the usual text size.
    void compactEmojiSizes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("robot");
        QTest::addColumn<int>("size");
        QTest::newRow("three") << QStringLiteral("🎉🎸🔥") << false << 48;
        QTest::newRow("eight") << QStringLiteral("😀😀😀😀😀😀😀😀") << false << 32;
        // One more than the row above, and the size falls from 32 to 22: eight is the last number
        // that is still enlarged.
        QTest::newRow("nine") << QStringLiteral("😀😀😀😀😀😀😀😀😀") << false << 22;
        // The sender matters too: the same nine emojis give 24 instead of 22 when a robot sends
        // them.
        QTest::newRow("nine from a robot") << QStringLiteral("😀😀😀😀😀😀😀😀😀") << true << 24;
        QTest::newRow("word and emoji") << QStringLiteral("hola 😀") << false << 22;
        // Two visible emojis made of four code points: a flag is a pair of regional letters, and a
        // thumb carries its skin tone as a second one. Both have to be counted as one for the size
        // to be right.
        QTest::newRow("flag and skin tone") << QStringLiteral("🇪🇸 👍🏽") << false << 48;
        // 33 hearts followed by 33 variation selectors make 66 UTF-16 units. Text of that length
        // gets the ordinary size although it holds no letters.
        QTest::newRow("too long") << QString(33, QChar(0x2764)) + QString(33, QChar(0xFE0F))
                                  << false << 22;
    }

    void compactEmojiSizes()
    {
        QFETCH(QString, text);
        QFETCH(bool, robot);
        QFETCH(int, size);
        QCOMPARE(MessageRows::compactEmojiSize(text, robot), size);
    }

    void receiptsAndAvatarLetters()
    {
        // One reader needs the singular "persona"; the next line checks the plural from 2 on.
        QCOMPARE(MessageRows::readReceiptText(1), QStringLiteral("Leído por 1 persona"));
        QCOMPARE(MessageRows::readReceiptText(2), QStringLiteral("Leído por 2 personas"));
        QCOMPARE(AvatarTileValues::firstLetter(QStringLiteral("ana")), QStringLiteral("A"));
        // An empty nick has no first letter, so the tile shows "?" in its place.
        QCOMPARE(AvatarTileValues::firstLetter(QString()), QStringLiteral("?"));
    }

    void namesStayReadable()
    {
        // Gold on white is too faint; it is darkened until it reads, black text on white stays.
        const quint32 gold = MessageRows::readableOn(0xFFFFD700, 0xFFFFFFFF);
        // Checks the resulting contrast and not an exact colour, so the way of darkening may
        // change as long as the ratio reaches 3.0.
        QVERIFY(MessageRows::contrastRatio(gold, 0xFFFFFFFF) >= 3.0);
        QCOMPARE(MessageRows::readableOn(0xFF000000, 0xFFFFFFFF), 0xFF000000u);
        // The same gold on a dark background is readable already and has to come back unchanged:
        // colours are altered only when they need it.
        QCOMPARE(MessageRows::readableOn(0xFFFFD700, 0xFF121212), 0xFFFFD700u);
    }
};

// Runs without an application object, so nothing tested here may come to depend on one.
QTEST_APPLESS_MAIN(TestMessageRowValues)
#include "tst_message_row_values.moc"
