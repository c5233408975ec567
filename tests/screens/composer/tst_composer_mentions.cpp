// Nick suggestions in the composer like a user meets them: typed in a channel, walked with the
// arrows, taken with Enter or a click; none in a private chat.
#include "screens/composer/composer_area.h"
#include "screens/composer/composer_test_base.h"
#include "screens/composer/composer_input_field.h"
#include "screens/composer/composer_suggestions.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "support/scripted_irc_peer.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/test_kit.h"
#include "ui/theme.h"

#include <QRandomGenerator>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

// Drives the composer's nick suggestions with real key presses and clicks against a scripted peer
// that fills a channel with members. Tests that need nicks first wait for the member list to
// arrive, then type, read the offered rows and check what lands in the field or goes out to the
// peer. The recurring question is what Enter does: it completes a partly typed nick, but sends or
// runs the text when the nick is already complete and no other row was picked with the arrows.
class TestComposerMentions : public ComposerTestBase
{
    Q_OBJECT


    QStringList shown() const
    {
        // Keeps the list's order, so comparisons check the ranking as well as the content. Nick
        // rows and command rows use the same entry type, and both come through here.
        QStringList out;
        for (const CommandEntry &e : m_composer->suggestions()->entries())
            out << e.command;
        return out;
    }

private Q_SLOTS:
    void init()
    {
        // The scripted join gives the channel four members: the own nick, Ana, andres and Bea. The
        // "@" before Ana is the operator mark of a names reply, not part of the nick.
        startComposer({QStringLiteral(":{nick}!u@peer.test JOIN \\1"),
                      QStringLiteral(":peer.test 353 {nick} = \\1 :{nick} @Ana andres Bea"),
                      QStringLiteral(":peer.test 366 {nick} \\1 :End of /NAMES list.")});
    }

    void cleanup() { stopComposer(); }

    void membersAreOfferedAndEnterCompletes()
    {
        // The names come in through the event loop, so typing earlier could find nobody to offer.
        // The first half guards the pointer until the channel exists.
        QTRY_VERIFY(m_state->irc().chat(QStringLiteral("#sala")) &&
                    m_state->irc().chat(QStringLiteral("#sala"))->users.size() == 4);
        QTest::keyClicks(m_composer->input(), QStringLiteral("hola @An"));
        ComposerSuggestionList *list = m_composer->suggestions();
        QVERIFY(list->isVisible());
        // "An" matches without regard to case, which is why lower-case andres is offered as well.
        QCOMPARE(shown(), (QStringList{QStringLiteral("Ana"), QStringLiteral("andres")}));
        QCOMPARE(list->accessibleName(), QStringLiteral("Sugerencias de nicks"));
        saveSnapshot(m_window.get(), QStringLiteral("composer_mentions"));
        QTest::keyClick(m_composer->input(), Qt::Key_Return);
        // The typed "@An" is replaced as a whole, the "@" stays, and a space is added so that
        // typing can go on.
        QCOMPARE(m_composer->input()->text(), QStringLiteral("hola @Ana "));
        QVERIFY(list->isHidden());
        // Nothing went out: Enter took the nick.
        QVERIFY(!m_peer->waitForLine(QStringLiteral("PRIVMSG #sala"), 200));

        // Down picks the second; without "@" the nick goes in bare.
        QTest::keyClicks(m_composer->input(), QStringLiteral("y an"));
        QTest::keyClick(m_composer->input(), Qt::Key_Down);
        QTest::keyClick(m_composer->input(), Qt::Key_Down);
        // Index 1 is andres, counting from 0; checking it here separates a wrong selection from a
        // wrong completion.
        QCOMPARE(list->selected(), 1);
        QTest::keyClick(m_composer->input(), Qt::Key_Return);
        QCOMPARE(m_composer->input()->text(), QStringLiteral("hola @Ana y andres "));
        // With the nick completed there is nothing left to accept, so this second Enter sends. The
        // expected line ends without the space that follows the nick in the field.
        QTest::keyClick(m_composer->input(), Qt::Key_Return);
        QCOMPARE(m_peer->waitForLine(QStringLiteral("PRIVMSG #sala :hola @Ana y andres"), 5000)
                     .value_or(QString()),
                 QStringLiteral("PRIVMSG #sala :hola @Ana y andres"));
    }

    void aClickCompletesAndCommandsStillComeFirst()
    {
        QTRY_VERIFY(m_state->irc().chat(QStringLiteral("#sala")) &&
                    !m_state->irc().chat(QStringLiteral("#sala"))->users.isEmpty());
        // One letter without "@" is enough to get an offer.
        QTest::keyClicks(m_composer->input(), QStringLiteral("b"));
        ComposerSuggestionList *list = m_composer->suggestions();
        QCOMPARE(shown(), QStringList{QStringLiteral("Bea")});
        // rowRect is taken in the list's own coordinates, matching the widget the click is sent
        // to.
        QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(0).center());
        QCOMPARE(m_composer->input()->text(), QStringLiteral("Bea "));
        // The field is emptied because the slash has to be the first character for the text to be
        // a command.
        m_composer->setInputText(QString());
        QTest::keyClicks(m_composer->input(), QStringLiteral("/an"));
        QCOMPARE(list->rowPrefix(), QStringLiteral("/"));
        // "an" would match Ana as a nick, so her absence shows that the command word is completed
        // from commands alone.
        QVERIFY(!shown().contains(QStringLiteral("Ana")));
    }

    // A nick typed in full is no question: Enter runs or sends the text as typed, unless the
    // arrows picked another row.
    void enterRunsAFullyTypedNick()
    {
        QTRY_VERIFY(m_state->irc().chat(QStringLiteral("#sala")) &&
                    m_state->irc().chat(QStringLiteral("#sala"))->users.size() == 4);
        // Anabel makes "ana" both a complete nick and the beginning of another, the case where
        // Enter could be read two ways.
        m_peer->send(QStringLiteral(":Anabel!u@peer.test JOIN #sala"));
        QTRY_COMPARE(m_state->irc().chat(QStringLiteral("#sala"))->users.size(), 5);
        ComposerSuggestionList *list = m_composer->suggestions();

        // After the command word, its argument does get nick suggestions. The single row equals
        // what was typed, so Enter runs the command at once instead of asking for a second press.
        QTest::keyClicks(m_composer->input(), QStringLiteral("/whois Bea"));
        QVERIFY(list->isVisible());
        QCOMPARE(shown(), QStringList{QStringLiteral("Bea")});
        QTest::keyClick(m_composer->input(), Qt::Key_Return);
        QVERIFY(m_peer->waitForLine(QStringLiteral("WHOIS Bea"), 5000));
        QVERIFY(m_composer->input()->text().isEmpty());

        QTest::keyClicks(m_composer->input(), QStringLiteral("hola ana"));
        QCOMPARE(shown(), (QStringList{QStringLiteral("Ana"), QStringLiteral("Anabel")}));
        QTest::keyClick(m_composer->input(), Qt::Key_Return);
        // "ana" counts as complete although the member is spelled Ana, and it goes out in the
        // user's own spelling.
        QVERIFY(m_peer->waitForLine(QStringLiteral("PRIVMSG #sala :hola ana"), 5000));

        QTest::keyClicks(m_composer->input(), QStringLiteral("@Ana"));
        QTest::keyClick(m_composer->input(), Qt::Key_Down);
        QTest::keyClick(m_composer->input(), Qt::Key_Down);
        QTest::keyClick(m_composer->input(), Qt::Key_Return);
        // Same complete nick as before, but the arrows moved to row 1, and that choice beats
        // sending.
        QCOMPARE(m_composer->input()->text(), QStringLiteral("@Anabel "));
    }

    void noNicksInAPrivateChat()
    {
        m_composer->setConversation(QStringLiteral("ana"));
        // The same text brings up two nicks in the channel test, so an empty list here comes from
        // the kind of conversation.
        QTest::keyClicks(m_composer->input(), QStringLiteral("hola @An"));
        QVERIFY(m_composer->suggestions()->isHidden());
        QVERIFY(m_composer->suggestions()->entries().isEmpty());
    }
};

QTEST_MAIN(TestComposerMentions)
#include "tst_composer_mentions.moc"
