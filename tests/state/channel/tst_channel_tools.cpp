// What the channel tools decide below the screens: rights by prefix, the modes summary, the
// ban rows and their search, the typed keys, masks and limits, and the confirmations.
#include "services/irc/irc_service.h"
#include "state/channel/channel_tools.h"

#include <QTest>

// Slots with a "_data" twin run once per table row, and QFETCH reads the current row's columns by
// name, so a column and its QFETCH must agree in name and type.
class TestChannelTools : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Two thresholds are laid out here: managing starts at "%", while editing the topic already
    // starts at "+". IRC operator status grants both whatever the prefix, and a sign outside the
    // table counts as no prefix at all.
    void rightsByPrefix_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("ircOperator");
        QTest::addColumn<bool>("manage");
        QTest::addColumn<bool>("editTopic");
        QTest::newRow("owner") << "~" << false << true << true;
        QTest::newRow("admin &") << "&" << false << true << true;
        QTest::newRow("admin !") << "!" << false << true << true;
        QTest::newRow("operator") << "@" << false << true << true;
        QTest::newRow("half-operator") << "%" << false << true << true;
        QTest::newRow("voice") << "+" << false << false << true;
        QTest::newRow("member") << "" << false << false << false;
        QTest::newRow("unknown sign") << "*" << false << false << false;
        QTest::newRow("IRC operator without prefix") << "" << true << true << true;
        QTest::newRow("IRC operator with voice") << "+" << true << true << true;
    }
    void rightsByPrefix()
    {
        QFETCH(QString, role);
        QFETCH(bool, ircOperator);
        QFETCH(bool, manage);
        QFETCH(bool, editTopic);
        const ChannelRights r = channelRightsFor(role, ircOperator);
        QCOMPARE(r.manage, manage);
        QCOMPARE(r.editTopic, editTopic);
    }

    void rightsFollowTheServersPrefixes()
    {
        // A server without half-operators: "@" is the lowest manager.
        ChannelModeTable t = ChannelModeTable::defaults();
        // The string pairs letters with signs by position: q with "~", a with "&", o with "@", v
        // with "+". Since "%" is absent from it, that sign loses even the topic right it has under
        // the default table.
        QVERIFY(t.setPrefixes(u"(qaov)~&@+"));
        QVERIFY(channelRightsFor(QStringLiteral("~"), false, t).manage);
        QVERIFY(channelRightsFor(QStringLiteral("@"), false, t).manage);
        QVERIFY(!channelRightsFor(QStringLiteral("+"), false, t).manage);
        QVERIFY(!channelRightsFor(QStringLiteral("%"), false, t).editTopic);
    }

    void ownRightsUseTheHighestSign()
    {
        IRCService svc;
        QVERIFY(!ownChannelRights(svc, QStringLiteral("#sala")).manage); // no such channel
        // A plain nick in place of a channel name must give nothing, not even the topic right,
        // which is the weaker of the two because voice alone already grants it.
        QVERIFY(!ownChannelRights(svc, QStringLiteral("bob")).editTopic);
    }

    void summary_data()
    {
        QTest::addColumn<QStringList>("modes");
        QTest::addColumn<QString>("summary");
        QTest::newRow("none") << QStringList{} << "Sin modos especiales";
        QTest::newRow("sorted") << QStringList{"t", "s", "n"} << "+nst";
        QTest::newRow("with key and limit") << QStringList{"l", "k", "i"} << "+ikl";
    }
    void summary()
    {
        QFETCH(QStringList, modes);
        QFETCH(QString, summary);
        // A QSet has no order of its own, so the summary has to sort the letters to be stable: t,
        // s, n becomes "+nst". For k and l the letters appear without the key or the number.
        QCOMPARE(channelModeSummary(QSet<QString>(modes.cbegin(), modes.cend())), summary);
    }

    // The catalogue keeps a fixed order that is not alphabetical, unlike the summary above. Adding
    // or moving an entry changes this string.
    void catalogOrder()
    {
        QString letters;
        for (const ChannelModeInfo &m : channelModeCatalog())
            letters += m.letter;
        QCOMPARE(letters, QStringLiteral("imntskl"));
    }

    void banDetail_data()
    {
        QTest::addColumn<QString>("setBy");
        QTest::addColumn<qint64>("localMs"); // 0: no time
        QTest::addColumn<QString>("detail");
        // QDateTime built from a date and a time means local time, so the expected text holds in
        // whatever time zone the test runs. Day and month are written without padding (7/3), hours
        // and minutes with it (09:05).
        const qint64 t = QDateTime(QDate(2025, 3, 7), QTime(9, 5)).toMSecsSinceEpoch();
        QTest::newRow("setter and time") << "op" << t << "por op · 7/3/2025 09:05";
        QTest::newRow("time only") << "" << t << "7/3/2025 09:05";
        QTest::newRow("setter only") << "op" << qint64(0) << "por op";
        QTest::newRow("neither") << "" << qint64(0) << "";
    }
    void banDetail()
    {
        QFETCH(QString, setBy);
        QFETCH(qint64, localMs);
        QFETCH(QString, detail);
        // The time starts absent and is filled in just for a nonzero column value. The rows with 0
        // therefore exercise a ban without a time, not one set at the 1970 epoch.
        BanEntry e{QStringLiteral("a!*@h"), setBy, std::nullopt};
        if (localMs)
            e.setAt = Timestamp::fromMillis(localMs);
        QCOMPARE(banEntryDetail(e), detail);
    }

    void banSearch()
    {
        const QList<BanEntry> bans{{"Troll!*@*", "", {}}, {"*!*@spam.net", "", {}},
                                   {"otro!*@troll.org", "", {}}};
        // The search text is trimmed, case is ignored and the match may fall anywhere in the mask:
        // "TROLL" finds the nick in "Troll!*@*" and the host in "otro!*@troll.org". An empty
        // search keeps all three rows.
        QCOMPARE(filterBans(bans, QStringLiteral(" TROLL ")).size(), 2);
        QCOMPARE(filterBans(bans, QString()).size(), 3);
        QCOMPARE(filterBans(bans, QStringLiteral("nada")).size(), 0);
    }

    void typedInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("token"); // empty: refused
        // An accepted text has to travel as one parameter of an IRC command. There a space ends a
        // parameter, a leading colon makes the rest of the line one parameter, a comma separates
        // list items and a line break ends the command, hence the refusals below. Outer blanks are
        // trimmed before the check, so "  nick!*@host  " passes.
        QTest::newRow("plain") << "clave" << "clave";
        QTest::newRow("trimmed") << "  nick!*@host  " << "nick!*@host";
        QTest::newRow("inner space") << "dos palabras" << "";
        QTest::newRow("inner tab") << "a\tb" << "";
        QTest::newRow("line break") << "a\nb" << "";
        QTest::newRow("comma") << "a,b" << "";
        QTest::newRow("empty") << "   " << "";
        QTest::newRow("colon first") << ":x" << "";
    }
    void typedInput()
    {
        QFETCH(QString, text);
        QFETCH(QString, token);
        // A refusal arrives as nullopt and is mapped to the empty string that the table uses for
        // it.
        QCOMPARE(singleTokenInput(text).value_or(QString()), token);
    }

    void limits()
    {
        QCOMPARE(parseChannelLimit(QStringLiteral(" 25 ")), 25);
        // Zero is a valid answer and must stay distinct from nullopt, because setLimit reads 0 as
        // a request to remove the limit.
        QCOMPARE(parseChannelLimit(QStringLiteral("0")), 0);
        QCOMPARE(parseChannelLimit(QStringLiteral("diez")), std::nullopt);
        QCOMPARE(parseChannelLimit(QString()), std::nullopt);
    }

    // The actions return the confirmation text to show, or nullopt when the input is refused. A
    // caller can thus tell from the result alone whether the request was accepted.
    void confirmations()
    {
        IRCService svc; // not connected: the lines are dropped, the confirmations still show
        const QString ch = QStringLiteral("#sala");
        QCOMPARE(ChannelActions::changeTopic(svc, ch, QStringLiteral("  ")), std::nullopt);
        // The confirmation repeats the trimmed text, so " Hola " is announced as "Hola".
        QCOMPARE(ChannelActions::changeTopic(svc, ch, QStringLiteral(" Hola ")),
                 QStringLiteral("Cambiando topic a: Hola..."));
        QCOMPARE(ChannelActions::applyModeText(svc, ch, QStringLiteral(" ")), std::nullopt);
        QCOMPARE(ChannelActions::applyModeText(svc, ch, QStringLiteral(" +nt ")),
                 QStringLiteral("Aplicando modos: +nt..."));
        // Keys go by the single-word rule tested in typedInput: the inner space refuses "a b".
        QCOMPARE(ChannelActions::setKey(svc, ch, QStringLiteral("a b")), std::nullopt);
        QCOMPARE(ChannelActions::setKey(svc, ch, QStringLiteral("clave")),
                 QStringLiteral("Clave establecida"));
        QCOMPARE(ChannelActions::removeKey(svc, ch), QStringLiteral("Clave eliminada"));
        QCOMPARE(ChannelActions::setLimit(svc, ch, QStringLiteral("x")), std::nullopt);
        QCOMPARE(ChannelActions::setLimit(svc, ch, QStringLiteral("30")),
                 QStringLiteral("Límite fijado a 30"));
        // The digit 0 parses correctly but takes the removal branch, so the text says the limit is
        // gone instead of "fijado a 0".
        QCOMPARE(ChannelActions::setLimit(svc, ch, QStringLiteral("0")),
                 QStringLiteral("Límite eliminado"));
        // Without the refusal, the space would let "+o" through as a further parameter of the mode
        // command. A nick with outer blanks is merely trimmed.
        QCOMPARE(ChannelActions::addBan(svc, ch, QStringLiteral("Bob +o")), std::nullopt);
        QCOMPARE(ChannelActions::addBan(svc, ch, QStringLiteral(" Bob ")),
                 QStringLiteral("Ban enviado para: Bob"));
        QCOMPARE(ChannelActions::removeBan(svc, ch, QStringLiteral("x!*@h")),
                 QStringLiteral("Ban eliminado: x!*@h"));
    }

    void memberModeNotices_data()
    {
        // The enum crosses the table as an int and is cast back to MemberModeAction when the
        // action is applied.
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("notice");
        QTest::newRow("voice") << int(MemberModeAction::giveVoice) << "Dando voz a Bob...";
        QTest::newRow("no voice") << int(MemberModeAction::takeVoice) << "Quitando voz a Bob...";
        QTest::newRow("halfop") << int(MemberModeAction::giveHalfop) << "Dando halfop a Bob...";
        QTest::newRow("no halfop") << int(MemberModeAction::takeHalfop)
                                   << "Quitando halfop a Bob...";
        QTest::newRow("op") << int(MemberModeAction::giveOp) << "Dando op a Bob...";
        QTest::newRow("no op") << int(MemberModeAction::takeOp) << "Quitando op a Bob...";
        QTest::newRow("unban") << int(MemberModeAction::unban) << "Desbaneando Bob...";
    }
    void memberModeNotices()
    {
        QFETCH(int, action);
        QFETCH(QString, notice);
        IRCService svc;
        QCOMPARE(ChannelActions::applyMemberMode(svc, QStringLiteral("#sala"),
                                                 QStringLiteral("Bob"), MemberModeAction(action)),
                 notice);
    }

    void banConfirm()
    {
        IRCService svc;
        // A reason made of blanks counts as no reason and leaves the parenthesis out; otherwise
        // the trimmed reason is shown.
        QCOMPARE(ChannelActions::confirmBan(svc, "#sala", "Bob", QStringLiteral("  ")),
                 QStringLiteral("Baneando Bob..."));
        QCOMPARE(ChannelActions::confirmBan(svc, "#sala", "Bob", QStringLiteral(" spam ")),
                 QStringLiteral("Baneando Bob (razón: spam)..."));
    }

    void insights()
    {
        // A fixed instant stands in for the clock, so the 24-hour boundary can be tested to the
        // minute. A negative minutesAgo places a message after it.
        const Timestamp now = Timestamp::fromMillis(1'800'000'000'000);
        auto msg = [&](const char *nick, const char *channel, qint64 minutesAgo) {
            return ChatMessage(QString::fromLatin1(nick), QString::fromLatin1(channel),
                               QStringLiteral("hola"), now.addMillis(-minutesAgo * 60000));
        };
        const QList<ChatMessage> all{
            msg("Ana", "#sala", 5),        msg("ana", "#SALA", 24 * 60 - 1),
            msg("Bob", "#sala", 24 * 60),  msg("Eva", "#sala", -30),
            msg("c1", "#sala", 9000),      msg("c2", "#sala", 9000),
            msg("c3", "#sala", 9000),      msg("c4", "#sala", 9000),
            msg("Ana", "#otra", 1)};
        const ChannelInsights in = channelInsights(all, QStringLiteral("#Sala"), now);
        // Eight of the nine messages belong to the channel, "#SALA" included since names match in
        // any case; the one in "#otra" is left out. Within the last day fall those at 5 minutes,
        // at 1439 minutes and 30 minutes ahead. Bob's, at exactly 1440, is out.
        QCOMPARE(in.total, 8);
        QCOMPARE(in.lastDay, 3); // 24 whole hours is not "last 24 h"; the future is
        // "Ana" and "ana" are counted as one user under the lower-case nick, which gives 2 and the
        // first place.
        QCOMPARE(in.topUsers.first(), (std::pair<QString, int>{"ana", 2}));
        // The seven are ana, bob, eva and c1 to c4. The last four wrote 9000 minutes ago, over six
        // days, so the user ranking covers the whole list and not just the last day.
        QCOMPARE(in.topUsers.size(), 7);
        const ChannelInsights none = channelInsights(all, QStringLiteral("#vacio"), now);
        QCOMPARE(none.total, 0);
        QVERIFY(none.topUsers.isEmpty());
    }

    void ownerBadge()
    {
        QMap<QString, ChatChannel> channels;
        auto add = [&](const QString &name, const QString &prefix) {
            ChatChannel c(name);
            c.addUser(QStringLiteral("Ana"), std::nullopt, prefix);
            channels.insert(name, c);
        };
        add(QStringLiteral("#a"), QStringLiteral("~"));
        add(QStringLiteral("#b"), QStringLiteral("&@"));
        add(QStringLiteral("#c"), QStringLiteral("@"));
        add(QStringLiteral("#d"), QStringLiteral("+"));
        // Both "~" and "&" count as owner, also when further signs follow as in "&@", while "@"
        // and "+" do not. The nick is matched in any case, and the result has the channels in the
        // map's key order.
        QCOMPARE(ownedChannels(channels, QStringLiteral("ANA")), (QStringList{"#a", "#b"}));
        QVERIFY(ownedChannels(channels, QStringLiteral("Bob")).isEmpty());
        QCOMPARE(ownerBadgeTitle(1), QStringLiteral("Dueño del canal"));
        QCOMPARE(ownerBadgeTitle(4), QStringLiteral("Dueño de 4 canales"));
    }
};

QTEST_GUILESS_MAIN(TestChannelTools)
#include "tst_channel_tools.moc"
