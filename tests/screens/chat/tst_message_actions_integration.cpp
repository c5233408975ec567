// Acting on messages against the local network of tests/network: the app's own client with its
// message list, menus and dialogs, and a second raw client that reads what arrives. Replies
// (also in private), the thread kept up to date, reactions, edits, pins, temporary lines and
// a delayed line withdrawn before it goes.
#include "screens/chat/message_action_controller.h"
#include "screens/chat/message_dialogs.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/messages_notifier.h"
#include "state/history/message_history_store.h"
#include "support/temp_home.h"
#include "support/test_kit.h"
#include "ui/message/message_action_bar.h"
#include "ui/message/message_list_view.h"
#include "ui/message/message_model.h"
#include "ui/message/message_delegate.h"
#include "ui/message/message_row_layout.h"
#include "ui/message/reaction_panel.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpSocket>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// Performs message actions in the app's own client and checks what a second client reads from the
// server, and the reverse. initTestCase() connects both and builds the window once; the tests then
// share the channel, the list, the raw client's lines and the notices, which pile up over the run.
// That is why each test uses texts of its own. Incoming lines go through fromRaw() and are looked
// up with shown(); outgoing ones go through a dialog, menu or panel and are looked for in m_raw.
// Actions refer to messages by the server's id, so tests wait for it before acting.
constexpr int kWait = 10000;

// A bare IRC client: registers with message-tags, answers PING, keeps every line it reads.
class RawClient : public QObject
{
public:
    QTcpSocket socket;
    // Never cleared, so a search can hit a line from an earlier test; has() and lineWith() need a
    // text that is unique in the run.
    QStringList lines;
    // Holds the unfinished end of the stream between reads.
    QByteArray buffer;
    QString nick;

    // Gives false when the connection fails or no welcome arrives within kWait; the caller has to
    // check it.
    bool start(const QString &host, int port, const QString &n)
    {
        nick = n;
        // Connected before the socket is opened, so the server's first lines are read as well.
        connect(&socket, &QTcpSocket::readyRead, this, [this] {
            buffer += socket.readAll();
            qsizetype end;
            // One read may bring several lines or part of one. From "PING :a\r\nPI" the loop takes
            // "PING :a", answers "PONG :a" and leaves "PI" for the next read. Decoding whole lines
            // also keeps a UTF-8 character split between two reads intact.
            while ((end = buffer.indexOf("\r\n")) >= 0) {
                const QString l = QString::fromUtf8(buffer.left(end));
                buffer.remove(0, end + 2);
                if (l.startsWith(QLatin1String("PING ")))
                    send(QStringLiteral("PONG ") + l.mid(5));
                lines.append(l);
            }
        });
        socket.connectToHost(host, quint16(port));
        if (!socket.waitForConnected(kWait))
            return false;
        // A capability request sent before NICK and USER holds registration open until CAP END, so
        // tags are agreed before the welcome. Without message-tags the server would not pass on
        // the reply, reaction, edit and pin tags the tests look for.
        send(QStringLiteral("CAP REQ :message-tags server-time"));
        send(QStringLiteral("NICK ") + nick);
        send(QStringLiteral("USER %1 0 * :%1").arg(nick));
        send(QStringLiteral("CAP END"));
        // 001 is the IRC welcome numeric; the spaces around it keep digits inside other words from
        // matching.
        return QTest::qWaitFor([this] { return has(QStringLiteral(" 001 ")); }, kWait);
    }
    // Adds the line ending itself. The socket writes when the event loop runs, so a caller has to
    // wait for the effect.
    void send(const QString &line) { socket.write((line + QStringLiteral("\r\n")).toUtf8()); }
    bool has(const QString &part) const
    {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const QString &l) { return l.contains(part); });
    }
    // The earliest match, or an empty string, which then fails the tag checks that use it.
    QString lineWith(const QString &part) const
    {
        for (const QString &l : lines)
            if (l.contains(part))
                return l;
        return {};
    }
};

// Lets a load that returns a list be driven by run(), with the result left in *out. The strings
// are taken by value because a coroutine can outlive its caller's temporaries; the store and the
// list must outlive the task.
QCoro::Task<> load(MessageHistoryStore &store, QString host, QString chat, QList<ChatMessage> *out)
{
    QCoro::Task<QList<ChatMessage>> loading = store.loadMessages(host, chat, 500);
    *out = co_await std::move(loading);
}

} // namespace

// The fixture for all the tests below. Qt Test runs them in the order they are declared, on one
// connection and in one channel.
class TestMessageActionsIntegration : public QObject
{
    Q_OBJECT

    TempHome m_home;
    std::unique_ptr<AppState> m_app;
    // Owns the list, and is declared after m_app so that it is destroyed first; the list is built
    // on a reference to the app state.
    std::unique_ptr<QWidget> m_window;
    MessageListView *m_list = nullptr;
    MessageActionController *m_actions = nullptr;
    RawClient m_raw;
    QString m_nick;
    QString m_channel;
    // Collects the notices of the whole run. Tests compare last() right after an action, or the
    // size before and after it.
    QStringList m_notices;

    IRCService &irc() { return m_app->irc(); }

    // Searches only the conversation the list shows now, for the exact text. The result is a copy,
    // so a later id, pin or reaction is seen by calling it again.
    std::optional<ChatMessage> shown(const QString &text) const
    {
        for (const ChatMessage &m : m_list->model()->messages())
            if (m.message == text)
                return m;
        return std::nullopt;
    }

    // The raw client says it in the channel; the app holds it under the server's id.
    ChatMessage fromRaw(const QString &target, const QString &text, const QString &tags = {})
    {
        // With tags "+a=b", target "#c" and text "hi" this sends "@+a=b PRIVMSG #c :hi"; without
        // tags the line starts at PRIVMSG.
        m_raw.send((tags.isEmpty() ? QString() : u'@' + tags + u' ') + QStringLiteral("PRIVMSG ") +
                   target + QStringLiteral(" :") + text);
        // The line has to come back from the server into the list, so the target must be the
        // conversation on show.
        std::optional<ChatMessage> m;
        (void)QTest::qWaitFor([&] { return (m = shown(text)).has_value(); }, kWait);
        // A timeout yields an empty message instead of a failure, so a test has to check the
        // messageId before using it.
        return m.value_or(ChatMessage({}, {}, {}, {}));
    }

    // Tag part of a line as the other client got it, and the rest.
    static bool hasTag(const QString &line, const QString &tag)
    {
        if (!line.startsWith(u'@'))
            return false;
        // In "@a=1;b=2 :x PRIVMSG" the first space is at 8, so mid(1, 7) gives "a=1;b=2", which
        // splits into two entries. Whole entries are compared, so an id that merely begins like
        // the wanted one does not match.
        const QStringList tags = line.mid(1, line.indexOf(u' ') - 1).split(u';');
        return tags.contains(tag);
    }

private Q_SLOTS:
    // A failed check leaves its test at once, skipping any reset at its end. This puts the list
    // back on the channel for the next test.
    void init()
    {
        if (m_list)
            m_list->setConversation(m_channel);
    }

    void initTestCase()
    {
        const QString host = env("TERTULIX_IRC_HOST");
        // toInt() gives 0 for a missing or malformed port, which is then treated as no network.
        const int tls = env("TERTULIX_IRC_TLS_PORT").toInt();
        const int plain = env("TERTULIX_IRC_PLAIN_PORT").toInt();
        if (host.isEmpty() || tls == 0 || env("TERTULIX_NETWORK_CONFIG").isEmpty())
            QFAIL("The local network is not running: start tests/network/start.sh and source its "
                  "env file (scripts/test does both).");
        AppStateOptions o;
        o.irc.network = NetworkConfig::load();
        o.irc.timings.throttleIntervalMs = 100;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/prefs.json");
        m_app = std::make_unique<AppState>(std::move(o));
        // Has to be off before connect() below, so that the run stays in its own channel.
        irc().autoJoinDefaultChannel = false;
        m_app->history(); // stores what arrives from the start, as the app does
        m_nick = uniqueNick("ma");
        QCOMPARE(run(irc().connect(host, m_nick, tls, true)), QString());
        QCOMPARE(run(irc().waitForRegistration()), QString());
        QVERIFY(irc().supportsMessageTags());
        // Lower case, because the name also serves as the key for chats, the list and the stored
        // history.
        m_channel = (QStringLiteral("#acc") + uniqueNick("c")).toLower();
        // The app must join before the raw client: whoever creates a channel is its operator, and
        // the tests need that to pin another user's line.
        irc().joinChannel(m_channel);
        QTRY_VERIFY_WITH_TIMEOUT(irc().isJoined(m_channel), kWait);
        QVERIFY(m_raw.start(host, plain, uniqueNick("rb")));
        m_raw.send(QStringLiteral("JOIN ") + m_channel);
        // Waits for the app's own list of users, not just for the raw client's JOIN to be sent.
        QTRY_VERIFY_WITH_TIMEOUT(
            irc().chat(m_channel) && irc().chat(m_channel)->listedNick(m_raw.nick), kWait);

        m_window = std::make_unique<QWidget>();
        m_list = new MessageListView(*m_app, m_window.get());
        m_list->resize(700, 500);
        m_actions = new MessageActionController(*m_app, m_list, m_window.get());
        // The two integers the signal carries are ignored; the tests look at the text alone.
        connect(m_actions, &MessageActionController::notice, this,
                [this](const QString &text, int, int) { m_notices.append(text); });
        m_list->setConversation(m_channel);
        m_window->resize(700, 500);
        m_window->show();
    }

    void menusFollowWhoWroteIt()
    {
        const ChatMessage theirs = fromRaw(m_channel, QStringLiteral("una línea de otro"));
        QVERIFY(theirs.messageId);
        QVERIFY(irc().sendMessage(m_channel, QStringLiteral("una línea mía")));
        // An own line shows at once under a local id. The copy is taken after the server's id has
        // replaced it, since the bar is worked out from that message.
        QTRY_VERIFY_WITH_TIMEOUT(
            shown("una línea mía") && !isLocalMessageId(shown("una línea mía")->messageId), kWait);
        const ChatMessage mine = *shown("una línea mía");
        // The user made the channel, so holds operator: another's line may be pinned.
        QCOMPARE(MessageActions::values(MessageActions::actionBar(mine, m_actions->factsFor(mine))),
                 (QStringList{"responder", "reaccionar", "editar", "fijar", "mas"}));
        QCOMPARE(
            MessageActions::values(MessageActions::actionBar(theirs, m_actions->factsFor(theirs))),
            (QStringList{"responder", "reaccionar", "fijar", "mas"}));
        // Returns with the menu still open, so its entries can be read. Each value is in the
        // action's data, and a separator adds an empty string that the checks ignore.
        QMenu *menu = m_actions->openContextMenu(theirs, QPoint(50, 50));
        QStringList values;
        for (QAction *a : menu->actions())
            values.append(a->data().toString());
        QVERIFY(!values.contains("editar"));
        QVERIFY(values.contains("fijar"));
        menu->close();
    }

    void replyThreadAndCounter()
    {
        // Longer than the quote allows: of 120 characters the dialog must show the first 100 and
        // "...", 103 in all.
        const QString longText = QString(120, u'x');
        const ChatMessage root = fromRaw(m_channel, longText);
        QVERIFY(root.messageId);
        m_actions->dispatch("responder", root);
        auto *reply = qobject_cast<ReplyDialog *>(m_actions->currentDialog());
        QVERIFY(reply);
        QCOMPARE(reply->windowTitle(), QStringLiteral("Responder a ") + root.nick);
        QCOMPARE(reply->quote()->text(), QString(100, u'x') + QStringLiteral("..."));
        reply->field()->setPlainText(QStringLiteral("   "));
        reply->sendButton()->click();
        QVERIFY(reply->isVisible()); // blanks: nothing sent
        reply->field()->setPlainText(QStringLiteral("mi respuesta"));
        reply->sendButton()->click();
        // A message's text follows " :" on the wire, so this matches a line whose text starts with
        // the reply.
        QTRY_VERIFY_WITH_TIMEOUT(m_raw.has(QStringLiteral(" :mi respuesta")), kWait);
        // The reply's link to the first message is the tag with that message's id, compared as a
        // whole entry.
        QVERIFY2(hasTag(m_raw.lineWith(QStringLiteral(" :mi respuesta")),
                        QStringLiteral("+draft/reply-msgid=") + *root.messageId),
                 qPrintable(m_raw.lineWith(QStringLiteral(" :mi respuesta"))));
        QCOMPARE(m_notices.last(), QStringLiteral("Respuesta enviada"));
        // Retried, since the reply counts once the app has recorded its own line, which need not
        // be when the raw client gets it.
        QTRY_COMPARE(m_actions->repliesTo(root).size(), 1);

        auto *thread = qobject_cast<ThreadSheet *>(m_actions->openThread(root));
        QVERIFY(thread);
        // Singular for one reply; the wait below expects the plural for two.
        QCOMPARE(thread->title(), QStringLiteral("Hilo · 1 respuesta"));
        // The other client's reply shows within the refresh.
        m_raw.send(QStringLiteral("@+draft/reply-msgid=%1 PRIVMSG %2 :yo también")
                       .arg(*root.messageId, m_channel));
        // Allows three refresh periods, so a reply that just misses one refresh still shows in
        // time.
        QTRY_COMPARE_WITH_TIMEOUT(thread->title(), QStringLiteral("Hilo · 2 respuestas"),
                                  ThreadSheet::kRefreshMs * 3);
        QVERIFY(thread->rows().last().contains(QStringLiteral("yo también")));
        // Answering in the thread.
        thread->field()->setText(QStringLiteral("desde el hilo"));
        thread->sendButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(m_raw.has(QStringLiteral(" :desde el hilo")), kWait);
        QVERIFY(m_raw.lineWith(QStringLiteral(" :desde el hilo")).contains(*root.messageId));
        // Unlike the reply dialog, the thread stays open after sending, so its field has to be
        // emptied.
        QVERIFY(thread->field()->text().isEmpty());
        thread->close();
    }

    void reactEditPin()
    {
        const ChatMessage theirs = fromRaw(m_channel, QStringLiteral("reacciona a esto"));
        QMenu *reactions = m_actions->openReactionMenu(theirs, QPoint(40, 40));
        reactions->actions().first()->trigger(); // 👍
        QTRY_VERIFY_WITH_TIMEOUT(m_raw.has(QStringLiteral("+reaction=👍")), kWait);
        const QString tagLine = m_raw.lineWith(QStringLiteral("+reaction=👍"));
        QVERIFY2(hasTag(tagLine, QStringLiteral("+draft/reply-msgid=") + *theirs.messageId),
                 qPrintable(tagLine));
        // TAGMSG carries tags and no text, so the line must end with the channel's name.
        QVERIFY2(tagLine.contains(QStringLiteral(" TAGMSG ")) &&
                     tagLine.endsWith(m_channel, Qt::CaseInsensitive),
                 qPrintable(tagLine));
        // The row is read again because theirs was copied before the reaction. With the fresh
        // message the same menu entry has to take the reaction back.
        m_actions->openReactionMenu(*shown("reacciona a esto"), QPoint(40, 40))
            ->actions()
            .first()
            ->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(m_raw.has(QStringLiteral("+draft/unreact=👍")), kWait);

        QVERIFY(irc().sendMessage(m_channel, QStringLiteral("texto con erata")));
        // The edit names the line by its id, and the other client knows only the server's one.
        QTRY_VERIFY_WITH_TIMEOUT(shown("texto con erata") &&
                                     !isLocalMessageId(shown("texto con erata")->messageId),
                                 kWait);
        const ChatMessage mine = *shown("texto con erata");
        m_actions->dispatch("editar", mine);
        auto *edit = qobject_cast<EditMessageDialog *>(m_actions->currentDialog());
        QVERIFY(edit);
        // Blanks must not be saved: the dialog stays open and can be used again.
        edit->field()->setPlainText(QStringLiteral("  "));
        edit->saveButton()->click();
        QVERIFY(edit->isVisible());
        edit->field()->setPlainText(QStringLiteral("texto sin errata"));
        edit->saveButton()->click();
        // The edit reaches the other client as a tag with the id of the first line, so it can tell
        // which message changes.
        QTRY_VERIFY_WITH_TIMEOUT(m_raw.has(QStringLiteral("+parlanet/edit=") + *mine.messageId),
                                 kWait);
        QCOMPARE(m_notices.last(), QStringLiteral("Mensaje editado"));

        m_actions->dispatch("fijar", theirs);
        QTRY_VERIFY_WITH_TIMEOUT(m_raw.has(QStringLiteral("+parlanet/pin=") + *theirs.messageId),
                                 kWait);
        // The pin shows on the app's copy of the message, so the row is looked up anew; theirs
        // would still hold the old value.
        QTRY_VERIFY(shown("reacciona a esto")->isPinned);
    }

    // The add-reaction control under a row, with the rows handed in as the chat screen does:
    // 🎉 from its panel goes out as a reaction to that line, and again from the toggle after
    // the chip takes it back.
    void reactionPanelUnderTheRow()
    {
        const ChatMessage theirs = fromRaw(m_channel, QStringLiteral("reacciona desde el panel"));
        QVERIFY(theirs.messageId);
        // Hands the rows in again on each call, so the second click works on a row that already
        // has the 🎉 chip and its moved control. If no control is found nothing is clicked, and the
        // check on the returned panel is there to notice.
        auto clickControl = [&] {
            m_list->showConversation(m_channel, irc().chat(m_channel)->messages);
            for (int r = 0; r < m_list->model()->rowCount(); ++r) {
                const QModelIndex index = m_list->model()->index(r);
                if (MessageModel::itemAt(index)->message.message != theirs.message)
                    continue;
                // Must precede visualRect(), whose answer changes with scrolling; the click point
                // is the row's corner plus the target's centre.
                m_list->rowsView()->scrollTo(index);
                const MessageRowLayout *layout = m_list->delegate()->layoutFor(index);
                for (const MessageRowLayout::Target &t : layout->targets)
                    if (t.kind == MessageRowLayout::Target::addReaction)
                        QTest::mouseClick(m_list->rowsView()->viewport(), Qt::LeftButton, {},
                                          m_list->rowsView()->visualRect(index).topLeft() +
                                              t.rect.center().toPoint());
            }
            return m_list->reactionPanel();
        };
        // An emoji the panel lacks clicks nothing, and the wait that follows then times out.
        auto choose = [](ReactionPanel *panel, const QString &emoji) {
            for (QToolButton *b : panel->emojiButtons())
                if (b->text() == emoji)
                    b->click();
        };
        QPointer<ReactionPanel> panel = clickControl();
        QVERIFY(panel);
        choose(panel, QStringLiteral("🎉"));
        // Accepts a panel that was deleted as well as one that is hidden; the QPointer is null in
        // the first case.
        QVERIFY(!panel || !panel->isVisible()); // collapsed once chosen
        QTRY_VERIFY_WITH_TIMEOUT(m_raw.has(QStringLiteral("+reaction=🎉")), kWait);
        const QString tagLine = m_raw.lineWith(QStringLiteral("+reaction=🎉"));
        QVERIFY2(hasTag(tagLine, QStringLiteral("+draft/reply-msgid=") + *theirs.messageId),
                 qPrintable(tagLine));

        panel = clickControl(); // now the toggle after the 🎉 chip
        QVERIFY(panel);
        choose(panel, QStringLiteral("🎉"));
        QTRY_VERIFY_WITH_TIMEOUT(m_raw.has(QStringLiteral("+draft/unreact=🎉")), kWait);
        QVERIFY(m_raw.lineWith(QStringLiteral("+draft/unreact=🎉")).contains(*theirs.messageId));
        m_list->setConversation(m_channel);
    }

    void privateReplyGoesToTheNick()
    {
        m_raw.send(QStringLiteral("PRIVMSG %1 :hola en privado").arg(m_nick));
        // A private chat is kept under the other nick in lower case.
        const QString key = m_raw.nick.toLower();
        QTRY_VERIFY_WITH_TIMEOUT(irc().chat(key) && !irc().chat(key)->messages.isEmpty(), kWait);
        // shown() looks only at the conversation in the list, so the list has to move to the
        // private chat first.
        m_list->setConversation(key);
        QTRY_VERIFY(shown("hola en privado"));
        const ChatMessage m = *shown("hola en privado");
        QVERIFY(m.messageId);
        m_actions->dispatch("responder", m);
        auto *reply = qobject_cast<ReplyDialog *>(m_actions->currentDialog());
        QVERIFY(reply);
        reply->field()->setPlainText(QStringLiteral("respuesta privada"));
        reply->sendButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(m_raw.has(QStringLiteral(" :respuesta privada")), kWait);
        const QString got = m_raw.lineWith(QStringLiteral(" :respuesta privada"));
        QVERIFY2(hasTag(got, QStringLiteral("+draft/reply-msgid=") + *m.messageId),
                 qPrintable(got));
        // The target must be the bare nick, followed directly by the text.
        QVERIFY(got.contains(QStringLiteral(" PRIVMSG ") + m_raw.nick + QStringLiteral(" :")));
        // For a nick "rb1" this checks that answering has not created a channel "#rb1".
        QVERIFY(!irc().chat(u'#' + key));
        m_list->setConversation(m_channel);
    }

    void temporaryLineGoesEverywhere()
    {
        QVERIFY(irc().sendMessage(m_channel, QStringLiteral("me borraré pronto")));
        QTRY_VERIFY_WITH_TIMEOUT(shown("me borraré pronto") &&
                                     !isLocalMessageId(shown("me borraré pronto")->messageId),
                                 kWait);
        const ChatMessage mine = *shown("me borraré pronto");
        // Compares ids, not texts, because the row's text is replaced when the line expires.
        auto inStore = [&] {
            const QList<ChatMessage> &all = m_app->messages().messages();
            return std::any_of(all.begin(), all.end(),
                               [&](const ChatMessage &m) { return m.messageId == mine.messageId; });
        };
        // Shows that the line was in the store, so that its absence later means it was removed.
        QTRY_VERIFY(inStore());

        // Stays in force for the tests that follow, as nothing sets it back.
        m_actions->setMinuteMs(5); // a short clock: 60 "minutes" are 300 ms
        m_actions->dispatch("temporal", mine);
        auto *temp = qobject_cast<TemporaryMessageDialog *>(m_actions->currentDialog());
        QVERIFY(temp);
        // Five minutes is the choice the dialog opens with; choose(60) then has to override it, as
        // the notice confirms.
        QCOMPARE(temp->chosenMinutes(), 5);
        temp->choose(60);
        temp->applyButton()->click();
        QCOMPARE(m_notices.last(), QStringLiteral("Mensaje se eliminará en 60 minutos"));
        QTRY_VERIFY_WITH_TIMEOUT(!shown("me borraré pronto"), kWait);
        // A placeholder text takes the place of the line in the conversation.
        QTRY_VERIFY(shown("Mensaje temporal eliminado"));
        QVERIFY(!inStore());
        // The saved history does not bring it back.
        m_app->history().flush();
        QList<ChatMessage> stored;
        // Read after the flush, so that changes still waiting to be written are in the result. The
        // load takes the same host and lower-case channel the messages were saved under.
        QCOMPARE(run(load(m_app->history(), irc().currentHost(), m_channel, &stored)), QString());
        QVERIFY(std::none_of(stored.begin(), stored.end(),
                             [&](const ChatMessage &m) { return m.messageId == mine.messageId; }));
    }

    void delayedLineWithdrawn()
    {
        // Only lines read after this point are searched at the end.
        const int before = int(m_raw.lines.size());
        QVERIFY(irc().scheduleDelayedSend(m_channel, QStringLiteral("no me envíes"), 7));
        QTRY_VERIFY(shown("no me envíes"));
        // This copy is kept on purpose: it is dispatched again once the line is gone.
        const ChatMessage pending = *shown("no me envíes");
        QVERIFY(pending.isPending && pending.pendingId);
        // Its bar counts down and offers to withdraw it.
        m_actions->showBarFor(m_list->model()->index(m_list->model()->rowCount() - 1, 0));
        // Only the start is compared, as the time left keeps changing.
        QVERIFY(m_actions->bar()->status().startsWith(QStringLiteral("Enviando en ")));
        QVERIFY(m_actions->bar()->button("eliminar_pendiente"));
        m_actions->bar()->button("eliminar_pendiente")->click();
        QCOMPARE(m_notices.last(), QStringLiteral("Mensaje eliminado antes de enviar"));
        QTRY_VERIFY(!shown("no me envíes"));
        // Withdrawn already: nothing more happens.
        const qsizetype notices = m_notices.size();
        // The copy still says pending, but its line is no longer scheduled, so the action must
        // pass without another notice.
        m_actions->dispatch("eliminar_pendiente", pending);
        QCOMPARE(m_notices.size(), notices);
        // Gives the event loop time to deliver anything sent by mistake before the raw client's
        // lines are searched.
        QTest::qWait(300);
        for (qsizetype i = before; i < m_raw.lines.size(); ++i)
            QVERIFY(!m_raw.lines[i].contains(QStringLiteral("no me envíes")));
    }
};

QTEST_MAIN(TestMessageActionsIntegration)
#include "tst_message_actions_integration.moc"
