// A member row's gender badge, aura and kiss/buzz buttons, as tables.
#include "state/people/member_row_values.h"

#include <QTest>

using namespace MemberRowValues;

// Calls the MemberRowValues functions with plain values, so no store or window is needed. The
// tables write "-" for a missing value where an empty text is a case of its own, and the test
// bodies turn it into nullopt.
class TestMemberRowValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void genderBadges_data()
    {
        QTest::addColumn<QString>("rowNick");
        QTest::addColumn<QString>("ownGender"); // "-" for none
        QTest::addColumn<QString>("profile");   // "-" for no profile
        QTest::addColumn<QString>("symbol");    // "" for no badge
        QTest::addColumn<quint32>("colour");
        // The row is the user's own in spite of the different case, and the own gender "♂" counts
        // while the profile "F" is ignored.
        QTest::newRow("own, symbol") << "NACHO"
                                     << "♂"
                                     << "F"
                                     << "♂" << 0xFF4FC3F7u;
        // Blanks around the value are dropped and a small letter is accepted, so " f " gives "♀".
        QTest::newRow("own, letter with blanks") << "nacho"
                                                 << " f "
                                                 << "-"
                                                 << "♀" << 0xFFF06292u;
        // An own value that isn't recognised gives no badge; it does not fall back to the
        // profile's "M".
        QTest::newRow("own, unknown value") << "Nacho"
                                            << "x"
                                            << "M"
                                            << "" << 0u;
        QTest::newRow("own, none") << "Nacho"
                                   << "-"
                                   << "M"
                                   << "" << 0u;
        // For someone else only the profile counts: "m" gives "♂" although the own gender is "F".
        QTest::newRow("other, profile M") << "Ana"
                                          << "F"
                                          << "m"
                                          << "♂" << 0xFF4FC3F7u;
        // A symbol is accepted as well as a letter; the next row reaches the same badge from "O".
        QTest::newRow("other, profile other") << "Ana"
                                              << "-"
                                              << "⚧"
                                              << "⚧" << 0xFFBA68C8u;
        QTest::newRow("other, letter O") << "Ana"
                                         << "-"
                                         << "O"
                                         << "⚧" << 0xFFBA68C8u;
        // A profile that exists but holds no text gives no badge, the same outcome as having no
        // profile.
        QTest::newRow("other, empty text") << "Ana"
                                           << "M"
                                           << ""
                                           << "" << 0u;
        QTest::newRow("other, no profile") << "Ana"
                                           << "M"
                                           << "-"
                                           << "" << 0u;
    }
    void genderBadges()
    {
        QFETCH(QString, rowNick);
        QFETCH(QString, ownGender);
        QFETCH(QString, profile);
        QFETCH(QString, symbol);
        QFETCH(quint32, colour);
        // Records each nick the function looks up, so the test can check the lookups as well as
        // the badge.
        QStringList asked;
        // The return type has to be spelled out, because nullopt and a QString would otherwise
        // give the lambda two different types.
        const auto profiles = [&](const QString &lower) -> std::optional<QString> {
            asked.append(lower);
            if (profile == QLatin1String("-"))
                return std::nullopt;
            return profile;
        };
        const std::optional<GenderBadge> badge = genderBadge(
            rowNick, QStringLiteral("Nacho"),
            ownGender == QLatin1String("-") ? std::nullopt : std::optional<QString>(ownGender),
            profiles);
        // The colour is compared only when a badge is expected, so the 0 in the other rows is just
        // a filler.
        if (symbol.isEmpty()) {
            QVERIFY(!badge);
        } else {
            QVERIFY(badge);
            QCOMPARE(badge->symbol, symbol);
            QCOMPARE(badge->colour, colour);
        }
        // Profiles are looked up by the lower-cased nick, never for the own row.
        if (rowNick.compare(QStringLiteral("nacho"), Qt::CaseInsensitive) == 0)
            QVERIFY(asked.isEmpty());
        else
            QCOMPARE(asked, QStringList{rowNick.toLower()});
    }

    void auras_data()
    {
        QTest::addColumn<bool>("isSelf");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("style"); // "-" for no style
        QTest::addColumn<QString>("aura");  // member name, "" for none
        // On the own row a set option comes before the style: "storm" beats "heart".
        QTest::newRow("own option wins") << true << "storm"
                                         << "heart"
                                         << "storm";
        // "none" doesn't switch the aura off on the own row; it hands over to the style, just as
        // an empty option does in the next row.
        QTest::newRow("own none, own style") << true << "none"
                                             << "heart"
                                             << "heart";
        QTest::newRow("own unset, own style") << true << ""
                                              << "kiss"
                                              << "kiss";
        // Unlike "none", an unknown name ends the search: the result is no aura, and "heart" isn't
        // used.
        QTest::newRow("own unknown name, no fall back") << true << "nada"
                                                        << "heart"
                                                        << "";
        // The option belongs to the user, so "storm" must not colour other people's rows; their
        // own style decides.
        QTest::newRow("other ignores the option") << false << "storm"
                                                  << "stars"
                                                  << "stars";
        QTest::newRow("other unknown style") << false << "none"
                                             << "nada"
                                             << "";
        QTest::newRow("other style none") << false << "none"
                                          << "none"
                                          << "";
        QTest::newRow("no style") << false << "none"
                                  << "-"
                                  << "";
    }
    void auras()
    {
        QFETCH(bool, isSelf);
        QFETCH(QString, option);
        QFETCH(QString, style);
        QFETCH(QString, aura);
        const std::optional<NickAura> got = auraForNick(
            isSelf, option, style == QLatin1String("-") ? std::nullopt : std::optional(style));
        // The table holds names, which nickAuraByName turns into the expected value; an empty name
        // stands for no aura.
        if (aura.isEmpty())
            QVERIFY(!got);
        else
            QCOMPARE(got, std::optional(nickAuraByName(aura)));
    }

    void kissAndBuzzButtons()
    {
        // The own row has no buttons, and the own nick is recognised in any case.
        QVERIFY(!showsKissAndBuzz(QStringLiteral("NACHO"), QStringLiteral("Nacho")));
        QVERIFY(showsKissAndBuzz(QStringLiteral("Ana"), QStringLiteral("Nacho")));
        // With no own nick known, no row counts as the user's own, so the buttons appear even for
        // "Nacho".
        QVERIFY(showsKissAndBuzz(QStringLiteral("Nacho"), QString()));
        QCOMPARE(buzzNotice(QStringLiteral("Ana")), QStringLiteral("Zumbido enviado a Ana"));
    }

    // The conference marker from the media presence, in the user list of the open channel.
    void conferenceMarker_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("room"); // Ana's room in the presence; "" for none
        QTest::addColumn<bool>("marked");
        // The case differs twice, "ana" against the key "Ana" and "#Sala" against "sala" in the
        // room name, and neither may prevent the match.
        QTest::newRow("in the channel's conference") << "ana"
                                                     << "#Sala"
                                                     << "channel_sala_1700000000" << true;
        QTest::newRow("another channel's") << "Ana"
                                           << "#sala"
                                           << "channel_otra_1700000000" << false;
        // The channel name may contain underscores itself, so it runs up to the last one:
        // "mi_sala". Stopping at the first would leave "mi" and miss the match.
        QTest::newRow("underscore in the channel") << "Ana"
                                                   << "#mi_sala"
                                                   << "channel_mi_sala_1700000000" << true;
        // "#" without its sign is empty, and so is the part between the two underscores; two empty
        // names must not count as a match.
        QTest::newRow("empty channel part") << "Ana"
                                            << "#"
                                            << "channel__1700000000" << false;
        // Being in some conference isn't enough: a private room names no channel, so it marks
        // nobody in a channel's list.
        QTest::newRow("a private call") << "Ana"
                                        << "#sala"
                                        << "parlanet-private-1700000000-abc" << false;
        QTest::newRow("no conversation open") << "Ana"
                                              << ""
                                              << "channel_sala_1700000000" << false;
        // The room matches the open channel, but it is Ana's; Luis has no entry and stays
        // unmarked.
        QTest::newRow("not in the presence") << "Luis"
                                             << "#sala"
                                             << "channel_sala_1700000000" << false;
    }
    void conferenceMarker()
    {
        QFETCH(QString, nick);
        QFETCH(QString, open);
        QFETCH(QString, room);
        QFETCH(bool, marked);
        QHash<QString, QString> presence;
        // The key goes in as "Ana" and not in lower case, so inConference itself has to bridge the
        // difference in case. An empty room leaves the presence empty.
        if (!room.isEmpty())
            presence.insert(QStringLiteral("Ana"), room);
        QCOMPARE(inConference(nick, open, presence), marked);
    }
};

QTEST_GUILESS_MAIN(TestMemberRowValues)
#include "tst_member_row_values.moc"
