// The rows of the /names and /who dialogs: badge colours by prefix, members in the channel's
// order, the conversation found ignoring case, WHO texts made plain.
#include "models/chat_channel.h"
#include "services/irc/irc_service.h"
#include "state/people/people_lists.h"

#include <QTest>

using namespace PeopleLists;

// Builds a channel, an IRC service and WHO entries by hand, turns them into dialog rows and
// compares the rows whole. Prefix colours are checked twice, in their own table and inside the
// member rows, so a changed colour has to be changed in both. The service is never connected, and
// no state passes from one test to the next.
class TestPeopleLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void badgeColours_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("colour");
        QTest::newRow("op") << "@"
                            << "#F44336";
        // The op colour wins over the other prefix on either side of it: "@+" and "~@" both give
        // #F44336, though a lone "~" gives #2196F3.
        QTest::newRow("op and voice") << "@+"
                                      << "#F44336";
        QTest::newRow("owner and op") << "~@"
                                      << "#F44336";
        QTest::newRow("admin") << "&"
                               << "#9C27B0";
        QTest::newRow("half-op") << "%"
                                 << "#FF9800";
        QTest::newRow("voice") << "+"
                               << "#4CAF50";
        QTest::newRow("owner") << "~"
                               << "#2196F3";
    }
    void badgeColours()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, colour);
        QCOMPARE(roleColour(prefix), colour);
    }

    void membersInChannelOrder()
    {
        ChatChannel c(QStringLiteral("#sala"));
        c.addUser(QStringLiteral("Zoe"), std::nullopt, QStringLiteral("~"));
        // A later spelling of a listed nick updates the listed one.
        c.addUser(QStringLiteral("ana"));
        c.addUser(QStringLiteral("Bea"), std::nullopt, QStringLiteral("@+"));
        c.addOrUpdateUser(QStringLiteral("ANA"), std::nullopt, QStringLiteral("+"));
        c.addUser(QStringLiteral("Dani"));
        // Four rows, not five: "ana" stays second and has gained "+". Dani, with no prefix, gets
        // an empty colour.
        QCOMPARE(memberRows(c), (QList<MemberRow>{{"Zoe", "~", "#2196F3"},
                                                  {"ana", "+", "#4CAF50"},
                                                  {"Bea", "@+", "#F44336"},
                                                  {"Dani", "", ""}}));
    }

    void conversationFoundIgnoringCase()
    {
        IRCService irc;
        irc.ensureChat(QStringLiteral("#Sala"));
        const ChatChannel *found = findConversation(irc, QStringLiteral("#SALA"));
        QVERIFY(found);
        QVERIFY(!findConversation(irc, QStringLiteral("#otra")));
    }

    void whoTextsArePlain()
    {
        WhoEntry e;
        e.nick = QStringLiteral("Ana");
        e.username = QStringLiteral("au");
        e.host = QStringLiteral("ah");
        e.status = QStringLiteral("G@");
        // The literal is split because a hex escape swallows the hex digits after it, so "\x0304A"
        // would be one character. Colour code, reset and trailing blanks must go, leaving "Ana".
        e.realname = QStringLiteral("\x03"
                                    "04Ana\x0f  ");
        WhoEntry blank = e;
        blank.realname = QStringLiteral("   ");
        QCOMPARE(whoRows({e, blank}),
                 (QList<WhoRow>{{"Ana", "au@ah", "Ana", "G@"}, {"Ana", "au@ah", "", "G@"}}));
    }
};

QTEST_GUILESS_MAIN(TestPeopleLists)
#include "tst_people_lists.moc"
