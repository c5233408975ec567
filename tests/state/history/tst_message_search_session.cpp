// The search over every conversation: the in-memory filter at once, stored matches added once
// and newest first, late answers dropped, the moves through the results and the highlights.
#include "state/app/preference_store.h"
#include "state/history/message_history_store.h"
#include "state/history/message_search_session.h"
#include "support/temp_home.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// init() saves under this host and session() searches it by default, so both have to use the same
// one.
const QString kHost = QStringLiteral("irc.test");

// Without an id a message can be recognised as a copy by its other fields alone, as "hola sin id"
// has to be.
ChatMessage msg(const QString &chat, const QString &nick, const QString &text, qint64 ms,
                std::optional<QString> id = std::nullopt)
{
    ChatMessage m(nick, chat, text, Timestamp::fromMillis(ms));
    m.messageId = id;
    return m;
}

QStringList texts(const QList<ChatMessage> &list)
{
    QStringList out;
    for (const ChatMessage &m : list)
        out.append(m.message);
    return out;
}

} // namespace

// The columns of highlights_data() travel through Qt's meta-type system, which has to know this
// nested type.
Q_DECLARE_METATYPE(MessageSearchSession::Span)

class TestMessageSearchSession : public QObject
{
    Q_OBJECT

    TempHome m_home;
    // The store is built on *prefs. Members are destroyed in reverse order, so keep prefs declared
    // before store.
    std::unique_ptr<PreferenceStore> prefs;
    std::unique_ptr<MessageHistoryStore> store;
    QList<ChatMessage> memory;

    // The callback reads the memory member through this and hands out a copy. The store goes in as
    // a raw pointer, so a session has to be gone before cleanup() resets the store; the tests hold
    // theirs in locals. An empty host leaves the search with the memory list alone.
    std::unique_ptr<MessageSearchSession> session(const QString &host = kHost)
    {
        return std::make_unique<MessageSearchSession>([this] { return memory; }, store.get(), host);
    }

private Q_SLOTS:
    void init()
    {
        prefs = std::make_unique<PreferenceStore>(m_home.configPath() + QStringLiteral("/s.json"));
        prefs->load();
        MessageHistoryOptions o;
        o.chatHistoryDirectory = m_home.dataPath() + QStringLiteral("/chat_history");
        store = std::make_unique<MessageHistoryStore>(*prefs, o);
        store->start();
        // Stored: an old line memory no longer holds, and a copy of one it holds.
        store->saveMessage(kHost, msg("#sala", "bea", "hola vieja", 1000, QStringLiteral("m1")));
        store->saveMessage(kHost, msg("#sala", "ana", "Hola HOLA", 5000, QStringLiteral("m5")));
        store->saveMessage(kHost, msg("ana", "ana", "hola sin id", 3000));
        // Flushed before a test starts searching, so that the stored lines are there to be found.
        store->flush();
        // The times run 5000, 3000, 4000, so memory's own order differs from newest first and a
        // test can tell the two apart.
        memory = {msg("#sala", "ana", "Hola HOLA", 5000, QStringLiteral("m5")),
                  msg("ana", "ana", "hola sin id", 3000),
                  msg("#otra", "carla", "adiós", 4000, QStringLiteral("m4"))};
    }
    void cleanup()
    {
        // The reverse of the order in init(): the store goes while the preferences it was built on
        // still exist.
        store.reset();
        prefs.reset();
    }

    void memoryFirstThenStoredOnceNewestFirst()
    {
        auto s = session();
        // Opening shows everything in memory, in its order.
        QCOMPARE(texts(s->results()), (QStringList{"Hola HOLA", "hola sin id", "adiós"}));
        QCOMPARE(s->countText(), QStringLiteral("3 resultados"));
        QCOMPARE(s->selected(), 0);

        QSignalSpy changed(s.get(), &MessageSearchSession::changed);
        s->setQuery(QStringLiteral("hola"));
        // In memory at once, in memory's order.
        QCOMPARE(texts(s->results()), (QStringList{"Hola HOLA", "hola sin id"}));
        // Then the stored line memory lacks; the copies are not shown twice.
        QTRY_COMPARE(s->savedCount(), 1);
        // By time this is 5000, 3000, 1000. The copy of "Hola HOLA" shares the id m5 with
        // memory's, while "hola sin id" has no id on either side and still appears once.
        QCOMPARE(texts(s->results()), (QStringList{"Hola HOLA", "hola sin id", "hola vieja"}));
        QCOMPARE(s->countText(), QStringLiteral("3 resultados (1 guardados)"));
    }

    void blanksDoNotAskTheStore()
    {
        auto s = session();
        // Blanks count as no criteria, yet the list is empty, unlike on opening, where all of
        // memory is shown.
        s->setQuery(QStringLiteral("  "));
        QVERIFY(!s->hasCriteria());
        QCOMPARE(texts(s->results()), QStringList{});
        QCOMPARE(s->emptyText(), QStringLiteral("Busca en todos los canales y privados"));
        // Long enough for a store answer to arrive if a search had been started by mistake.
        QTest::qWait(200);
        QCOMPARE(s->savedCount(), 0);
        s->setQuery(QStringLiteral("zzz"));
        QCOMPARE(s->emptyText(), QStringLiteral("No se encontraron resultados"));
    }

    // "vieja" is found in the store alone and "adiós" in memory alone, so a late answer taken by
    // mistake would show as an extra line and a savedCount() of 1.
    void lateAnswersAreDropped()
    {
        auto s = session();
        s->setQuery(QStringLiteral("vieja"));
        // Changed before the store answered: only the newest run counts.
        s->setQuery(QStringLiteral("adiós"));
        QTest::qWait(300);
        QCOMPARE(texts(s->results()), QStringList{QStringLiteral("adiós")});
        QCOMPARE(s->savedCount(), 0);
        // Gone before the answer: nothing reaches it.
        auto gone = session();
        gone->setQuery(QStringLiteral("vieja"));
        gone.reset();
        // The wait keeps the event loop running, so an answer for the destroyed session would be
        // delivered here.
        QTest::qWait(200);
    }

    void withoutAServerOnlyMemory()
    {
        auto s = session(QString());
        // bea wrote the stored line and nothing in memory. Any result would mean the store was
        // asked without a host.
        s->setUser(QStringLiteral("BEA"));
        QTest::qWait(200);
        QVERIFY(s->results().isEmpty());
        QCOMPARE(s->selected(), -1);
    }

    void datesIncludeTheWholeLastDay()
    {
        auto s = session(QString());
        // The bound is a moment, with 4000 itself included: the line at 5000 is left out although
        // it falls on the same day.
        s->setTo(Timestamp::fromMillis(4000));
        QCOMPARE(texts(s->results()), (QStringList{"hola sin id", "adiós"}));
        // 4500 lies past the end at 4000. With the end cleared, the line at 5000 is the one left.
        s->setFrom(Timestamp::fromMillis(4500));
        // A start after the end clears the end.
        QVERIFY(!s->filter().to);
        QCOMPARE(texts(s->results()), QStringList{QStringLiteral("Hola HOLA")});
        s->clearDates();
        QCOMPARE(s->results().size(), 3);
    }

    void movesWrap()
    {
        // Three results, positions 0 to 2, starting at 0: one step back gives 2, one forward 0
        // again, and three more forward go full circle.
        auto s = session(QString());
        s->previous();
        QCOMPARE(s->selected(), 2);
        s->next();
        QCOMPARE(s->selected(), 0);
        s->next();
        s->next();
        s->next();
        QCOMPARE(s->selected(), 0);
        // With no results the position is -1, and a move has to leave it there instead of wrapping
        // over a count of zero.
        s->setQuery(QStringLiteral("zzz"));
        s->next();
        QCOMPARE(s->selected(), -1);
    }

    void highlights_data()
    {
        using Spans = QList<MessageSearchSession::Span>;
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<Spans>("spans");
        // The flag marks a matched span. The pieces are cut from the text, not the query, so
        // "Hola" keeps its capital, and joined together they give the whole text again.
        QTest::newRow("twice, letters kept")
            << "Hola y hola"
            << "hola" << Spans{{"Hola", true}, {" y ", false}, {"hola", true}};
        // An empty query has to give one plain span; taken as a search it would match at every
        // position.
        QTest::newRow("no query") << "Hola"
                                  << "" << Spans{{"Hola", false}};
        QTest::newRow("no match") << "Hola"
                                  << "x" << Spans{{"Hola", false}};
        // The text ends with the match, so no empty span follows it.
        QTest::newRow("at the end") << "di hola"
                                    << "HOLA" << Spans{{"di ", false}, {"hola", true}};
    }
    void highlights()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(QList<MessageSearchSession::Span>, spans);
        QCOMPARE(MessageSearchSession::highlightSpans(text, query), spans);
    }
};

QTEST_GUILESS_MAIN(TestMessageSearchSession)
#include "tst_message_search_session.moc"
