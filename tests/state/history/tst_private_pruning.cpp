// Private conversations taken out of the message history: the filter as a table, and the nick
// service's clean-up on the stored history.
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/chat/messages_notifier.h"
#include "state/history/private_pruning.h"
#include "support/temp_home.h"

#include <QTest>

class TestPrivatePruning : public QObject
{
    Q_OBJECT

    TempHome m_home;

    // The date is the same for every message, so the list comparisons below rest on nick, channel
    // and text.
    static ChatMessage msg(const QString &nick, const QString &channel, const QString &text)
    {
        return ChatMessage(nick, channel, text,
                           Timestamp::fromDateTime(QDateTime(QDate(2025, 1, 1), QTime(10, 0))));
    }

private Q_SLOTS:
    void keep_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<bool>("kept");
        // The target is a channel, so the line stays although the service wrote it.
        QTest::newRow("channel line of the service") << "NickServ"
                                                     << "#sala" << true;
        // The user's own line to the service: the chat's name decides, not the writer's.
        QTest::newRow("the service's own chat") << "yo"
                                                << "nickserv" << false;
        QTest::newRow("chat named in capitals") << "yo"
                                                << "NICK" << false;
        // Here the chat carries the user's own nick, so the writer has to be checked as well as
        // the chat.
        QTest::newRow("service writing in the own chat") << "NickServ"
                                                         << "yo" << false;
        QTest::newRow("another private") << "Ana"
                                         << "ana" << true;
    }
    void keep()
    {
        QFETCH(QString, nick);
        QFETCH(QString, channel);
        QFETCH(bool, kept);
        // The names are given in lower case while the rows use "NickServ" and "NICK", so both
        // comparisons have to ignore case.
        const auto filter = PrivatePruning::keepUnlessPrivateWith(
            {QStringLiteral("nick"), QStringLiteral("nickserv")});
        QCOMPARE(filter(msg(nick, channel, QStringLiteral("x"))), kept);
    }

    void nickServiceCleanUp()
    {
        AppStateOptions o;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/p.json");
        // The options are moved into the app; o must not be read after this.
        AppState app(std::move(o));
        MessagesNotifier &messages = app.messages();
        const QList<ChatMessage> channel{
            msg(QStringLiteral("NickServ"), QStringLiteral("#sala"), QStringLiteral("aviso")),
            msg(QStringLiteral("Ana"), QStringLiteral("#sala"), QStringLiteral("hola"))};
        const ChatMessage ana =
            msg(QStringLiteral("Ana"), QStringLiteral("ana"), QStringLiteral("qué tal"));
        // The two private lines with the service stand at positions 1 and 4, between lines that
        // stay. Pruning has to return 2 and leave the other three in their order.
        messages.setMessages(
            {channel[0],
             msg(QStringLiteral("NickServ"), QStringLiteral("yo"), QStringLiteral("identifícate")),
             ana, channel[1],
             msg(QStringLiteral("yo"), QStringLiteral("nickserv"), QStringLiteral("help"))});
        QCOMPARE(PrivatePruning::pruneNickService(messages, QStringLiteral("NickServ")), 2);
        QCOMPARE(messages.messages(), (QList<ChatMessage>{channel[0], ana, channel[1]}));
        // Saved at once: the stored history no longer holds them.
        const QString stored = app.preferences().getString(QLatin1String(MessagesNotifier::kKey));
        QVERIFY(!stored.contains(QStringLiteral("identifícate")));
        // This check would fail on an empty stored history, so the one before it cannot pass
        // merely because nothing was saved.
        QVERIFY(stored.contains(QStringLiteral("qué tal")));
        // A second run finds nothing more to remove and reports 0.
        QCOMPARE(PrivatePruning::pruneNickService(messages, QStringLiteral("NickServ")), 0);
    }
};

QTEST_GUILESS_MAIN(TestPrivatePruning)
#include "tst_private_pruning.moc"
