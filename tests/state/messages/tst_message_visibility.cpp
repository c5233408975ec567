// Which messages of a conversation are drawn: ignored senders are not; the nick service's
// answers are.
#include "state/messages/message_visibility.h"

#include <QTest>

// Checks the rule for a single message and the filter over a list with the same data, so that the
// two cannot drift apart.
class TestMessageVisibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void visibility_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<QStringList>("ignored"); // lower case
        QTest::addColumn<bool>("visible");
        QTest::newRow("ordinary") << "Ana" << "#sala" << QStringList{} << true;
        QTest::newRow("nick service in private") << "NickServ" << "NickServ" << QStringList{} << true;
        // The conversation is the service's, in lower case, but the sender is ourselves; such a
        // line must stay visible as well.
        QTest::newRow("own line in the service's private chat") << "Yo" << "nickserv"
                                                                << QStringList{} << true;
        QTest::newRow("short service name") << "NICK" << "Nick" << QStringList{} << true;
        QTest::newRow("nick service in a channel") << "NickServ" << "#sala" << QStringList{}
                                                   << true;
        QTest::newRow("ignored in a channel") << "Pepe" << "#sala" << QStringList{"pepe"} << false;
        // The ignored set holds lower-case nicks, so the sender has to be lowered before the
        // lookup: "PEPE" becomes "pepe" and is found.
        QTest::newRow("ignored in private") << "PEPE" << "Pepe" << QStringList{"pepe"} << false;
        QTest::newRow("someone else's private") << "Ana" << "Ana" << QStringList{"pepe"} << true;
    }

    void visibility()
    {
        QFETCH(QString, nick);
        QFETCH(QString, conversation);
        QFETCH(QStringList, ignored);
        QFETCH(bool, visible);
        const QSet<QString> set(ignored.cbegin(), ignored.cend());
        // This message and the one below differ in nick, text and time, so contains() cannot
        // mistake one for the other.
        const ChatMessage m(nick, conversation, QStringLiteral("hola"), Timestamp::fromMillis(1));
        QCOMPARE(MessageVisibility::isMessageVisible(m, set), visible);
        // Luz is in none of the ignored lists, which gives the filter a message to keep beside the
        // one under test.
        const ChatMessage other(QStringLiteral("Luz"), conversation, QStringLiteral("otra"),
                                Timestamp::fromMillis(2));
        const QList<ChatMessage> shown = MessageVisibility::visibleOnly({m, other}, set);
        // Ties the list to the single answer: the message is in the filtered list exactly when the
        // row calls it visible.
        QCOMPARE(shown.contains(m), visible);
    }
};

QTEST_GUILESS_MAIN(TestMessageVisibility)
#include "tst_message_visibility.moc"
