// Translation of messages against a local translation service: the automatic Spanish line
// under other people's lines in a channel with it on, and the "Traducir al español" dialogs.
#include "screens/chat/translation_dialog.h"
#include "services/irc/irc_service.h"
#include "services/web/message_translator.h"
#include "state/app/app_state.h"
#include "state/chat/chat_view_state.h"
#include "support/local_http_peer.h"
#include "support/temp_home.h"
#include "ui/message/message_delegate.h"
#include "ui/message/message_list_view.h"
#include "ui/message/message_model.h"
#include "ui/message/message_row_layout.h"
#include "ui/toast_notice.h"

#include <QApplication>
#include <QLabel>
#include <QRandomGenerator>
#include <QTest>

namespace {
// The channel shared by the view, the chat and the automatic translation switch; all three must
// name the same one.
const QString kChannel = QStringLiteral("#sala");
}

// Each test builds its own state with makeState(), pointing the translator either at the shared
// local peer or at an address where no answer is expected. The peer gives one fixed reply and
// records what it was asked, so tests can check both the text shown and the requests made.
class TestMessageTranslation : public QObject
{
    Q_OBJECT

    TempHome m_home;
    // Shared by all tests: it starts listening once in initTestCase() and only its request log is
    // cleared in between.
    LocalHttpPeer m_peer;

    // Gives a state with its own preference file and the given translation address; the rest of
    // the network settings keep their loaded values.
    std::unique_ptr<AppState> makeState(const QString &translationBase)
    {
        AppState::Options o;
        // The random number keeps channels switched on in one test from being read back in
        // another.
        o.preferencesPath =
            m_home.configPath() +
            QStringLiteral("/prefs-%1.json").arg(QRandomGenerator::global()->generate());
        o.history.chatHistoryDirectory = m_home.dataPath() + QStringLiteral("/chat_history");
        // Short, so that a request without an answer fails well within the default polling time of
        // the QTRY macros.
        o.translator.requestTimeoutMs = 500;
        NetworkConfig network = NetworkConfig::load();
        network.translationApiBase = translationBase;
        o.irc.network = network;
        auto state = std::make_unique<AppState>(std::move(o));
        // Keeps channels other than the one under test out of the state.
        state->irc().autoJoinDefaultChannel = false;
        state->theme();
        QCoreApplication::processEvents();
        return state;
    }

    // Texts laid out for a row, or an empty list when it has no layout yet, so callers can poll
    // without a null check.
    static QStringList texts(MessageListView &list, int row)
    {
        const MessageRowLayout *l = list.delegate()->layoutFor(list.model()->index(row));
        return l ? l->texts() : QStringList();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_peer.listen());
        LocalHttpPeer::Response r;
        // The same translation comes back whatever text is sent, so what was really asked must be
        // checked in the recorded request.
        r.body = R"({"responseData":{"translatedText":"buenos días"}})";
        m_peer.setResponse(QStringLiteral("/get"), r);
    }

    // Runs before each test, so a count of requests covers that test alone.
    void init() { m_peer.clearRequests(); }

    // Of three lines by the same person only one is worth translating; the test proves it by
    // counting requests as well as by reading the rows.
    void automaticLineUnderOthersLines()
    {
        auto state = makeState(m_peer.baseUrl().toString());
        state->autoTranslateChannels().setEnabled(kChannel, true);
        ChatChannel &chat = state->irc().ensureChat(kChannel);
        chat.addUser(QStringLiteral("Ana"), QStringLiteral("a@host"));
        const QDateTime t0(QDate::currentDate(), QTime(9, 0));
        int n = 0;
        // "ok" and "!hola" must not be sent to the service. The lines get the ids m0 to m2 and are
        // one minute apart from 9:00.
        for (const char *text : {"good morning", "ok", "!hola"}) {
            ChatMessage m(QStringLiteral("Ana"), kChannel, QString::fromUtf8(text),
                          Timestamp::fromDateTime(t0.addSecs(60 * n)));
            m.messageId = QStringLiteral("m%1").arg(n++);
            chat.addMessage(m);
        }
        MessageListView list(*state, kChannel);
        list.resize(800, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QString line = QStringLiteral("[Traducido de Ana]: buenos días");
        // Scans every row on each call, so it does not depend on where the list places the line,
        // and it serves for both appearing and disappearing.
        auto shown = [&] {
            for (int row = 0; row < list.model()->rowCount(); ++row) {
                if (texts(list, row).contains(line))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(shown(), 5000);
        // The absence of something cannot be polled for, so a fixed wait comes before the count.
        QTest::qWait(700); // room for requests that should not be made
        QCOMPARE(m_peer.requests().size(), 1);
        const LocalHttpPeer::Request r = m_peer.requests().first();
        QCOMPARE(r.path, QStringLiteral("/get"));
        QCOMPARE(r.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
                 QStringLiteral("good morning"));
        QCOMPARE(r.query.queryItemValue(QStringLiteral("langpair"), QUrl::FullyDecoded),
                 QStringLiteral("en|es"));
        // Switched off, the line goes.
        state->autoTranslateChannels().setEnabled(kChannel, false);
        QTRY_VERIFY(!shown());
    }

    // Follows the dialog from its waiting text to the result, which holds the original and the
    // translation.
    void dialogShowsTheResult()
    {
        auto state = makeState(m_peer.baseUrl().toString());
        QWidget window;
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TranslationDialog *dialog =
            TranslationDialog::start(&window, state->translator(), QStringLiteral("good morning"));
        QVERIFY(dialog->findChild<QLabel *>() &&
                dialog->findChild<QLabel *>()->text() == QStringLiteral("Traduciendo..."));
        QDialog *result = nullptr;
        // The comma operator repeats the search on each poll before testing it, since the first
        // dialog found may still be the waiting one. The null check comes before the title is
        // read.
        QTRY_VERIFY((result = window.findChild<QDialog *>(QString(), Qt::FindDirectChildrenOnly),
                     result && result->windowTitle() == QStringLiteral("Traducción") &&
                         result->isVisible()));
        QStringList labels;
        for (QLabel *l : result->findChildren<QLabel *>())
            labels << l->text();
        QVERIFY(labels.contains(QStringLiteral("Original:")));
        QVERIFY(labels.contains(QStringLiteral("good morning")));
        QVERIFY(labels.contains(QStringLiteral("Español:")));
        QVERIFY(labels.contains(QStringLiteral("buenos días")));
    }

    // A translation that fails must end in a toast over the window.
    void dialogWithoutAnAnswerSaysSo()
    {
        // A loopback port where no service is expected, so the request fails without leaving the
        // machine.
        auto state = makeState(QStringLiteral("http://127.0.0.1:9"));
        QWidget window;
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TranslationDialog::start(&window, state->translator(), QStringLiteral("good evening"));
        // Polls until the toast exists; only then may the lines below dereference it.
        QTRY_VERIFY(ToastNotice::current(&window));
        QCOMPARE(ToastNotice::current(&window)->text(), QStringLiteral("Error al traducir"));
        QCOMPARE(ToastNotice::current(&window)->durationMs(), 4000);
    }
};

QTEST_MAIN(TestMessageTranslation)
#include "tst_message_translation.moc"
