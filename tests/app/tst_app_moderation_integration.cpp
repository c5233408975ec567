// A channel operator moderating from the wired window against the local network, with a second
// client as the member: the moderation commands typed in the composer, as the member sees them
// arrive, their notices and audit entries, and the operator login that keeps its password.
#include "app/app_root.h"
#include "platform/credential_contract.h"
#include "screens/chat/chat_screen.h"
#include "screens/composer/composer_area.h"
#include "screens/composer/composer_input_field.h"
#include "screens/moderation/server_reply_dialog.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/chat/chat_screen_state.h"
#include "state/moderation/staff_audit_log.h"
#include "state/moderation/staff_status.h"
#include "support/local_http_peer.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/test_kit.h"
#include "support/widget_test_kit.h"
#include "ui/toast_notice.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <memory>

// Types commands into the operator's composer and follows each to its ends: the line the second
// client receives, the toast, the newest audit entry and the emptied input. initTestCase connects
// both clients and lets the app found the channel before bob joins. The table rows hold
// placeholders that filled() replaces, and bobSaw() then searches the lines collected since the
// last clear. All slots share one channel and one audit log, so a row can leave bob outside or add
// an entry; bobIn() and newestAudit() bring each row back to a known start.
class TestAppModerationIntegration : public QObject
{
    Q_OBJECT

    TempHome m_home;
    // Declared before m_app, so it is destroyed after the app that sends requests to it.
    LocalHttpPeer m_web;
    NetworkConfig m_network;
    std::unique_ptr<AppState> m_app;
    std::unique_ptr<AppRoot> m_root;
    std::unique_ptr<IRCService> m_bob;
    QString m_me, m_bobNick, m_channel;
    QStringList m_bobLines; // every line bob received

    ChatScreen *chat() const { return qobject_cast<ChatScreen *>(m_root->currentScreen()); }
    ComposerArea *composer() const { return chat()->findChild<ComposerArea *>(); }
    // The normalised name, used for lookups and for what the server sends; m_channel keeps the
    // capitals it was opened with.
    QString key() const { return IRCService::normalizeChannel(m_channel); }

    // Pasted (the key simulator takes no accents), then Enter.
    void type(const QString &text)
    {
        composer()->input()->setFocus();
        // Inserts at the cursor without clearing, so the field must be empty beforehand; a sent
        // command is expected to leave it so.
        composer()->input()->insertPlainText(text);
        QTest::keyClick(composer()->input(), Qt::Key_Return);
    }
    // %1 the channel as the server writes it, %2 bob, %3 the app's nick.
    QString filled(QString text) const
    {
        // Plain replacement accepts rows that lack a placeholder or use one twice. With "#cmd7"
        // and "abob3", " MODE %1 +v :%2" becomes " MODE #cmd7 +v :abob3".
        return text.replace(QLatin1String("%1"), key())
            .replace(QLatin1String("%2"), m_bobNick)
            .replace(QLatin1String("%3"), m_me);
    }
    // Keeps the event loop running while it waits, since the listener that fills m_bobLines needs
    // it. Lines from earlier commands count as well, so clear the list before typing one whose
    // echo may look the same.
    bool bobSaw(const QString &fragment)
    {
        return QTest::qWaitFor(
            [&] {
                for (const QString &l : std::as_const(m_bobLines)) {
                    if (l.contains(fragment))
                        return true;
                }
                return false;
            },
            10000);
    }
    // Joins only when bob is out, as after a kick, then waits for both views: bob's own and the
    // app's member list. With only the first, a command could name a member the app does not list
    // yet.
    bool bobIn()
    {
        if (!m_bob->isJoined(key()))
            m_bob->joinChannel(m_channel);
        return QTest::qWaitFor(
            [&] {
                const ChatChannel *c = m_app->irc().chat(key());
                return m_bob->isJoined(key()) && c && c->listedNick(m_bobNick);
            },
            10000);
    }
    // Empty when there is no toast, so a retried comparison can simply keep waiting for one.
    QString toastText() const
    {
        ToastNotice *t = ToastNotice::current(m_root.get());
        return t ? t->text() : QString();
    }
    // The newest audit entry as "action target[ detail]".
    QString newestAudit() const
    {
        // The newest entry comes first in the list.
        // {"action":"kick","target":"abob3","detail":"spam"} reads "kick abob3 spam"; without a
        // detail the text ends at the target, and an empty log gives an empty string.
        const QStringList list =
            m_app->preferences().getStringList(QLatin1String(StaffAuditLog::kKey));
        if (list.isEmpty())
            return {};
        const QJsonObject o = QJsonDocument::fromJson(list.first().toUtf8()).object();
        QString e = o.value(QStringLiteral("action")).toString() + u' ' +
                    o.value(QStringLiteral("target")).toString();
        if (o.contains(QStringLiteral("detail")))
            e += u' ' + o.value(QStringLiteral("detail")).toString();
        return e;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        if (env("TERTULIX_NETWORK_CONFIG").isEmpty() || env("TERTULIX_OPER_NAME").isEmpty())
            QFAIL("The local network is not running: start tests/network/start.sh and source its "
                  "env file (scripts/test does both).");
        // Must listen before baseUrl() is read below, because the address includes the port it
        // got.
        QVERIFY(m_web.listen());
        // This answer is what makes the app's user staff, which operLoginShowsThePasswordNowhere
        // waits for.
        m_web.setResponse(QStringLiteral("/staff_check.php"), {200, R"({"isStaff": true})"});
        m_network = NetworkConfig::load();
        m_network.webApiBase = m_web.baseUrl().toString();
        AppStateOptions o;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/tertulix/preferences.json");
        o.history.chatHistoryDirectory = m_home.dataPath() + QStringLiteral("/chat_history");
        o.irc.network = m_network;
        o.platform.credentials = new MemoryCredentialStore;
        m_app = std::make_unique<AppState>(std::move(o));
        m_app->irc().autoJoinDefaultChannel = false;

        m_me = uniqueNick("amod");
        m_bobNick = uniqueNick("abob");
        // Capitals: the lines still go out under the channel's normalised name.
        m_channel = QStringLiteral("#Cmd") + uniqueNick("s").mid(1);
        // The app connects through its service before there is a window, so showChat() below can
        // go straight to the chat without the login form.
        QCOMPARE(run(m_app->irc().connect(m_network.mainHost, m_me, m_network.plainPort, false)),
                 QString());
        QCOMPARE(run(m_app->irc().waitForRegistration()), QString());
        AppRoot::Options ro;
        ro.firstEntry = LoginEntry::AfterLogout;
        ro.login.probeServers = false;
        m_root = std::make_unique<AppRoot>(*m_app, ro);
        m_root->resize(1280, 800);
        m_root->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_root.get()));
        m_root->showChat();
        QVERIFY(chat());

        IRCService::Options bo;
        bo.network = m_network;
        m_bob = std::make_unique<IRCService>(bo);
        m_bob->autoJoinDefaultChannel = false;
        QCOMPARE(run(m_bob->connect(m_network.mainHost, m_bobNick, m_network.plainPort, false)),
                 QString());
        QCOMPARE(run(m_bob->waitForRegistration()), QString());
        m_bob->rawDataListeners.add(this, [this](const QString &data) {
            // One delivery may hold several lines: "A\r\nB\r\n" gives A and B, and the empty piece
            // after the last break is dropped.
            m_bobLines += data.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        });
        // The app founds the channel, so it is its operator.
        chat()->screenState().openChannel(m_channel);
        // Bob may join only after this. Whoever enters the empty channel first becomes its
        // operator, and the commands need that to be the app. The chat is null until the join is
        // through.
        QTRY_VERIFY_WITH_TIMEOUT(m_app->irc().chat(key()) &&
                                     m_app->irc().chat(key())->userRole(m_me) == QLatin1String("@"),
                                 10000);
        QVERIFY(bobIn());
    }

    // Copes with a setup that failed partway. The window is destroyed before the state it refers
    // to, and both clients disconnect first.
    void cleanupTestCase()
    {
        closeOpenDialogs();
        if (m_app && m_app->irc().isConnected())
            run(m_app->irc().disconnect(QStringLiteral("fin")));
        if (m_bob)
            run(m_bob->disconnect(QStringLiteral("fin")));
        m_root.reset();
        m_bob.reset();
        m_app.reset();
    }

    // The rows depend on their order: -v removes the voice the first row gave, "mode" takes back
    // the op, and "unban" lifts the ban before the kicks, after which bob has to be able to join
    // again.
    void commandsReachTheMember_data()
    {
        // %1 the channel as the server writes it, %2 bob, %3 the app's nick.
        QTest::addColumn<QString>("typed");
        // The fragments start with a space because the server puts the sender's prefix in front of
        // the command.
        QTest::addColumn<QString>("seen");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("audit"); // the newest entry afterwards
        // An empty audit column means that no entry may be added, so the newest one must be the
        // same as before the command.
        QTest::newRow("voice") << "/voice %2"
                               << " MODE %1 +v :%2"
                               << "Dando voz a %2..."
                               << "";
        QTest::newRow("devoice") << "/-v %2"
                                 << " MODE %1 -v :%2"
                                 << "Quitando voz a %2..."
                                 << "";
        QTest::newRow("halfop") << "/h %2"
                                << " MODE %1 +h :%2"
                                << "Dando halfop a %2..."
                                << "";
        QTest::newRow("dehalfop") << "/dehalfop %2"
                                  << " MODE %1 -h :%2"
                                  << "Quitando halfop a %2..."
                                  << "";
        QTest::newRow("op") << "/op %2"
                            << " MODE %1 +o :%2"
                            << "Dando op a %2 en %1..."
                            << "op %2 %1";
        // The audit entry turns the arguments round: the nick is the target and the mode change
        // the detail.
        QTest::newRow("mode") << "/mode -o %2"
                              << " MODE %1 -o :%2"
                              << "Cambiando modo: -o %2..."
                              << "mode %2 -o";
        // The server widens the bare nick to a mask.
        QTest::newRow("ban") << "/ban %2"
                             << " MODE %1 +b :%2!*@*"
                             << "Baneando %2..."
                             << "ban %2 %1";
        // Bob hears this because a ban alone does not remove him from the channel. The mask is the
        // full one the server made of the bare nick.
        QTest::newRow("unban") << "/unban %2!*@*"
                               << " MODE %1 -b :%2!*@*"
                               << "Desbaneando %2!*@*..."
                               << "unban %2!*@* %1";
        QTest::newRow("kick with a reason") << "/kick %2 fuera de aquí"
                                            << " KICK %1 %2 :fuera de aquí"
                                            << "Expulsando %2 (razón: fuera de aquí)..."
                                            << "kick %2 fuera de aquí";
        // No reason on the wire: the server puts the kicker's nick; the entry logs the channel.
        QTest::newRow("kick without a reason") << "/kick %2"
                                               << " KICK %1 %2 :%3"
                                               << "Expulsando %2..."
                                               << "kick %2 %1";
    }
    void commandsReachTheMember()
    {
        QFETCH(QString, typed);
        QFETCH(QString, seen);
        QFETCH(QString, notice);
        QFETCH(QString, audit);
        // Comes before the lines are cleared, so that the traffic of a rejoin is not searched
        // along with the command's.
        QVERIFY(bobIn());
        const QString before = newestAudit();
        m_bobLines.clear();
        type(filled(typed));
        const QString wanted = filled(seen);
        QVERIFY2(bobSaw(wanted), qPrintable(wanted + QStringLiteral(" not in ") +
                                            m_bobLines.join(QStringLiteral(" | "))));
        QTRY_COMPARE(toastText(), filled(notice));
        // Not retried: once bob has the line and the toast is up, the entry must already be
        // written.
        QCOMPARE(newestAudit(), audit.isEmpty() ? before : filled(audit));
        QVERIFY(composer()->input()->toPlainText().isEmpty());
    }

    // A first word that is no mode change (a nick, a channel: user-mode or channel-first habits)
    // answers with the usage text; it never reaches the server, which would refuse it letter by
    // letter in a burst of errors.
    void wordsThatAreNoModesStayHome_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("a nick first") << "/mode %2 +i";
        QTest::newRow("the channel first") << "/mode %1 +m";
        QTest::newRow("letters without a sign") << "/mode ov %2 %2";
    }
    void wordsThatAreNoModesStayHome()
    {
        QFETCH(QString, typed);
        QVERIFY(bobIn());
        const QString before = newestAudit();
        QStringList refusals;
        // Collects the refusals, which reach the app as system messages starting with the warning
        // sign.
        m_app->irc().messageListeners.add(this, [&](const ChatMessage &m) {
            if (m.isSystem && m.message.startsWith(u'⚠'))
                refusals.append(m.message);
        });
        type(filled(typed));
        QTRY_COMPARE(toastText(), QStringLiteral("Uso: /mode <modos> [target]\n"
                                                 "Ejemplo: /mode +o nick (dar op)"));
        QCOMPARE(newestAudit(), before);
        // A real change after it: the server answers in order, so any refusal of the first line
        // has arrived once bob sees the second.
        m_bobLines.clear();
        // With no nick after it the mode is itself the last parameter, so it arrives as ":+m",
        // unlike "+v :abob3".
        type(QStringLiteral("/mode +m"));
        QVERIFY(bobSaw(filled(QStringLiteral(" MODE %1 :+m"))));
        // Takes the mode off again, so that in the next row +m is once more a change the server
        // announces.
        type(QStringLiteral("/mode -m"));
        QVERIFY(bobSaw(filled(QStringLiteral(" MODE %1 :-m"))));
        // The listener writes to the local list, so it must be gone before the slot returns.
        m_app->irc().messageListeners.removeAll(this);
        QCOMPARE(refusals, QStringList());
    }

    void informationRequestOpensItsDialog()
    {
        type(QStringLiteral("/motd"));
        ServerReplyDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = visibleDialog<ServerReplyDialog>()), 15000);
        QCOMPARE(dialog->title(), QStringLiteral("Mensaje del Día"));
        // Closed so that it does not stay over the window in the next slot.
        dialog->close();
    }

    // Staff logs in as an IRC operator; the password reaches the server and nothing else.
    void operLoginShowsThePasswordNowhere()
    {
        // The staff answer arrives over HTTP some time after the start, so the command waits until
        // it is in.
        QTRY_VERIFY_WITH_TIMEOUT(StaffStatus::of(*m_app).isStaff(), 10000);
        const QString name = env("TERTULIX_OPER_NAME");
        const QString password = env("TERTULIX_OPER_PASSWORD");
        // Starts before the command is typed, so whatever is logged while it is handled gets
        // searched too.
        LogCapture log;
        QStringList shown;
        m_app->irc().messageListeners.add(this,
                                          [&shown](const ChatMessage &m) { shown += m.message; });
        // Both values go in with one call, so a "%1" or "%2" inside the name or password would not
        // be replaced in turn.
        type(QStringLiteral("/oper %1 %2").arg(name, password));
        // Shown at once; the server's welcome takes its place.
        QCOMPARE(toastText(), QStringLiteral("Intentando autenticarse como operador IRC..."));
        QTRY_VERIFY_WITH_TIMEOUT(m_app->irc().isOperator(), 10000);
        // newestAudit() adds a detail whenever the entry has one, so equality here also shows that
        // nothing was stored beside the name.
        QCOMPARE(newestAudit(), QStringLiteral("oper ") + name);
        // The check below reads the file itself, so pending changes have to be on disk first.
        QVERIFY(m_app->preferences().flush());
        QFile prefs(m_home.configPath() + QStringLiteral("/tertulix/preferences.json"));
        QVERIFY(prefs.open(QIODevice::ReadOnly));
        QVERIFY(!prefs.readAll().contains(password.toUtf8()));
        // Lines typed earlier can be recalled from this history, so the command must not be kept
        // there with its password.
        QVERIFY(!composer()->inputHistory().entries(key()).join(u' ').contains(password));
        QVERIFY(!log.lines().join(u' ').contains(password));
        QVERIFY(!shown.join(u' ').contains(password));
        // Looks at the messages stored in every conversation, besides those the listener above was
        // told about.
        for (const ChatChannel &c : m_app->irc().channels()) {
            for (const ChatMessage &m : c.messages)
                QVERIFY2(!m.message.contains(password), qPrintable(m.message));
        }
        saveSnapshot(m_root.get(), QStringLiteral("oper_command"));
    }
};

QTEST_MAIN(TestAppModerationIntegration)
#include "tst_app_moderation_integration.moc"
