// The wired window against the scripted server: what a user sees of their own lines while the
// connection is away, and after the app starts again under another nick.
#include "app/app_root.h"
#include "platform/credential_contract.h"
#include "screens/channel/channel_dialogs.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/chat_screen_dialogs.h"
#include "screens/chat/member_panel.h"
#include "screens/chat/sidebar_panel.h"
#include "screens/chat/top_bar.h"
#include "screens/composer/composer_area.h"
#include "screens/composer/composer_input_field.h"
#include "screens/composer/composer_suggestions.h"
#include "screens/login/login_screen.h"
#include "screens/login/session_dialogs.h"
#include "screens/moderation/moderation_templates_dialog.h"
#include "screens/people/channel_list_dialogs.h"
#include "screens/people/message_search_dialog.h"
#include "screens/settings/settings_widgets.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/chat/chat_screen_state.h"
#include "state/history/message_history_store.h"
#include "state/login/login_state.h"
#include "support/conversation_sheet.h"
#include "support/irc_test_kit.h"
#include "support/local_http_peer.h"
#include "support/scripted_chat_client.h"
#include "support/scripted_irc_peer.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/web_endpoints_at.h"
#include "support/widget_test_kit.h"
#include "ui/message/jump_highlight.h"
#include "ui/message/message_delegate.h"
#include "ui/message/message_list_view.h"
#include "ui/message/message_model.h"
#include "ui/message/message_row_layout.h"
#include "ui/toast_notice.h"

#include <QDirIterator>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>
#include <memory>

class TestAppRootWire : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<ScriptedIrcPeer> m_peer;
    ScriptedChatClient m_client;

    ChatScreen *chat() const { return m_client.chat(); }
    MessageListView *list() const { return chat()->findChild<MessageListView *>(); }
    ComposerArea *composer() const { return m_client.composer(); }

    // The app and its window on the login form, pointed at the scripted server.
    void makeApp(const QString &webBase = {})
    {
        AppStateOptions o = ScriptedChatClient::options(*m_peer, *m_home);
        if (!webBase.isEmpty())
            o.irc.network->pointWebEndpointsAt(webBase);
        // The same file after a restart.
        o.preferencesPath = m_home->configPath() + QStringLiteral("/tertulix/preferences.json");
        // The scripted server on the plain port only.
        o.irc.network->tlsPort = closedPort();
        o.irc.timings.reconnectFirstDelayMs = 100;
        o.irc.timings.reconnectMinDelayMs = 100;
        o.irc.timings.reconnectMaxDelayMs = 200;
        o.irc.timings.reconnectUnitMs = 50;
        o.platform.credentials = new MemoryCredentialStore;
        // The form's server probe stays on, as after a real logout.
        AppRoot::Options ro = ScriptedChatClient::loggedOut();
        ro.login.probeServers = true;
        QVERIFY(m_client.open(std::move(o), {1280, 800}, {}, ro));
    }

    // Logs in as `nick` through the service, shows the chat and opens #sala once joined.
    // `webBase`: where the state's web endpoints are, when not on a closed port.
    void start(const QString &nick, const QString &webBase = {})
    {
        makeApp(webBase);
        QCOMPARE(m_client.login(*m_peer, nick), QString());
        chat()->screenState().openChannel(QStringLiteral("#sala"));
        QTRY_VERIFY(m_client.app->irc().isJoined(QStringLiteral("#sala")));
    }

    void stop()
    {
        m_client.app->preferences().flush();
        m_client.app->history().flush();
        m_client.close();
    }

    const MessageRowItem *row(const QString &text) const
    {
        MessageModel *model = list()->model();
        for (int i = 0; i < model->rowCount(); ++i) {
            const MessageRowItem *item = MessageModel::itemAt(model->index(i, 0));
            if (item && item->message.message == text)
                return item;
        }
        return nullptr;
    }

    // The texts drawn in the row that shows `text` (empty while it is not laid out).
    QStringList drawn(const QString &text) const
    {
        MessageModel *model = list()->model();
        for (int i = 0; i < model->rowCount(); ++i) {
            const QModelIndex index = model->index(i, 0);
            const MessageRowItem *item = MessageModel::itemAt(index);
            if (item && item->message.message == text) {
                list()->rowsView()->scrollTo(index);
                QApplication::processEvents();
                const MessageRowLayout *layout = list()->delegate()->layoutFor(index);
                return layout ? layout->texts() : QStringList();
            }
        }
        return {};
    }

    // Right-click on the conversation's row in the sidebar: its sheet, then the named row.
    void openSheetRow(const QString &conversation, const QString &rowName)
    {
        QDialog *sheet = openConversationSheet(chat(), conversation);
        QVERIFY(sheet);
        SettingsNavRow *entry = nullptr;
        for (SettingsNavRow *r : sheet->findChildren<SettingsNavRow *>()) {
            if (r->accessibleName() == rowName)
                entry = r;
        }
        QVERIFY(entry && entry->isEnabled());
        QTest::mouseClick(entry, Qt::LeftButton);
        QTRY_VERIFY(!sheet->isVisible());
    }

    // Every file the app keeps under the data folder, one text.
    QString storedText() const
    {
        QString all;
        QDirIterator files(m_home->dataPath(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile f(files.next());
            if (f.open(QIODevice::ReadOnly))
                all += QString::fromUtf8(f.readAll());
        }
        return all;
    }

    // On the login form: the scripted server, the nick and the channel typed, then "Entrar".
    void enterFromTheForm(const QString &nick, const QString &channel)
    {
        LoginScreen *login = m_client.root->loginScreen();
        QVERIFY(login);
        QTRY_VERIFY(!login->state().connecting());
        login->state().setHost(QStringLiteral("127.0.0.1"));
        login->state().setPort(QString::number(m_peer->port()));
        typeInto(login->nickField(), nick);
        login->state().setChannel(channel);
        QTest::mouseClick(login->connectButton(), Qt::LeftButton);
    }

    void type(const QString &text)
    {
        composer()->input()->setFocus();
        QTest::keyClicks(composer()->input(), text);
        QTest::keyClick(composer()->input(), Qt::Key_Return);
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TempHome>();
        m_peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(m_peer->listen());
        m_peer->autoRegister();
        m_peer->onLine(QStringLiteral("JOIN "), [](ScriptedIrcPeer &peer, const QString &line) {
            peer.send(QStringLiteral(":%1!u@peer.test %2").arg(peer.lastNick(), line));
        });
    }

    void cleanup()
    {
        m_client.close();
        m_peer.reset();
        m_home.reset();
    }

    // A GIF avatar kept only here (its upload failed in an earlier run) goes up with the first
    // login of a fresh start, as it does with every later login.
    void keptGifGoesUpOnTheFirstLoginOfARun()
    {
        LocalHttpPeer web;
        QVERIFY(web.listen());
        LocalHttpPeer::Response ok;
        ok.status = 200;
        ok.body = R"({"success":true})";
        ok.contentType = "application/json";
        const QString upload = QStringLiteral("/api/avatar_upload_proxy.php");
        web.setResponse(upload, ok);
        const QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                             "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00"
                             "\x00\x02\x02D\x01\x00;",
                             43);
        {
            PreferenceStore earlier(m_home->configPath() +
                                    QStringLiteral("/tertulix/preferences.json"));
            earlier.load();
            earlier.setString(QStringLiteral("global_avatar_gif"),
                              QStringLiteral("data:image/gif;base64,") +
                                  QString::fromLatin1(gif.toBase64()));
            QVERIFY(earlier.flush());
        }
        start(QStringLiteral("Lola"), web.baseUrl().toString());
        auto uploaded = [&]() -> std::optional<LocalHttpPeer::Request> {
            for (const LocalHttpPeer::Request &r : web.requests()) {
                if (r.path == upload)
                    return r;
            }
            return std::nullopt;
        };
        QTRY_VERIFY_WITH_TIMEOUT(uploaded(), 10000);
        QCOMPARE(uploaded()->part("username").data, QByteArray("Lola"));
        QCOMPARE(uploaded()->part("avatar").data, gif);
        QTRY_VERIFY_WITH_TIMEOUT(m_client.app->preferences()
                                     .getString(QStringLiteral("global_avatar_gif"))
                                     .startsWith("http"),
                                 10000);
    }

    // A line typed while the connection is away says it waits, until the server has it.
    void offlineLineShowsItWaits()
    {
        start(QStringLiteral("Lola"));
        const quint16 port = m_peer->port();
        m_peer->close();
        QTRY_VERIFY(!m_client.app->irc().isConnectedNow());
        type(QStringLiteral("escrito sin red"));
        QTRY_VERIFY(row(QStringLiteral("escrito sin red")));
        QCOMPARE(row(QStringLiteral("escrito sin red"))->values.sendStatus,
                 QStringLiteral("Enviando..."));
        // Drawn in the channel's own (compact) format too, and read with the row.
        QTRY_VERIFY(
            drawn(QStringLiteral("escrito sin red")).contains(QStringLiteral("Enviando...")));

        // The server back: the line goes out, and its mark goes once it is written (this
        // server echoes nothing).
        QVERIFY(m_peer->listen(port));
        QVERIFY(m_peer->waitForLine(QStringLiteral("PRIVMSG #sala :escrito sin red"), 10000));
        QTRY_VERIFY(row(QStringLiteral("escrito sin red")) &&
                    row(QStringLiteral("escrito sin red"))->values.sendStatus.isEmpty());
        QVERIFY(!drawn(QStringLiteral("escrito sin red")).contains(QStringLiteral("Enviando...")));
        int copies = 0;
        for (const ChatMessage &m : chat()->shownMessages())
            copies += m.message == QLatin1String("escrito sin red") ? 1 : 0;
        QCOMPARE(copies, 1);
    }

    // Closing the window with text typed and not sent asks first, in the conversation it was
    // typed in or in another; "Cancelar" keeps the window and the text, "Salir" ends the app.
    void closingTheWindowKeepsUnsentText()
    {
        start(QStringLiteral("Lola"));
        int quits = 0;
        chat()->setQuitFunction([&quits] { ++quits; });
        auto question = [this] {
            for (auto *d : chat()->findChildren<ExitConfirmDialog *>()) {
                if (d->isVisible())
                    return d;
            }
            return static_cast<ExitConfirmDialog *>(nullptr);
        };
        // Nothing typed: the window closes at once.
        QVERIFY(m_client.root->close());
        QVERIFY(!question());
        m_client.root->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_client.root.get()));

        type(QStringLiteral("/query Ana"));
        QTRY_COMPARE(composer()->conversation(), QStringLiteral("ana"));
        QTest::keyClicks(composer()->input(), QStringLiteral("a medio escribir"));
        chat()->screenState().showConversation(QStringLiteral("#sala"));
        QTRY_COMPARE(composer()->conversation(), QStringLiteral("#sala"));
        QCOMPARE(composer()->input()->text(), QString());

        QVERIFY(!m_client.root->close());
        QTRY_VERIFY(question());
        QVERIFY(m_client.root->isVisible());
        QVERIFY(question()->unsentNote()->isVisible());
        // A second close while it asks brings no second question.
        QVERIFY(!m_client.root->close());
        QTest::mouseClick(question()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!question());
        chat()->screenState().showConversation(QStringLiteral("ana"));
        QTRY_COMPARE(composer()->input()->text(), QStringLiteral("a medio escribir"));

        QVERIFY(!m_client.root->close());
        QTRY_VERIFY(question());
        QTest::mouseClick(question()->exitButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(quits, 1, 10000);
        QVERIFY(m_client.root->close());
        QCOMPARE(chat() ? chat()->findChildren<ExitConfirmDialog *>().size() : 0, 0);
    }

    // A command refused without anything going out leaves what was typed in the composer;
    // one that ran empties it.
    void refusedCommandGivesTheTextBack_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("kept");
        QTest::newRow("private message offline")
            << QStringLiteral("/msg Ana lo que escribo con calma") << true
            << QStringLiteral("No estás conectado al servidor") << true;
        QTest::newRow("action offline") << QStringLiteral("/me se va a dormir") << true
                                        << QStringLiteral("No estás conectado al servidor") << true;
        QTest::newRow("space after the slash")
            << QStringLiteral("/ hola a todos") << false << QStringLiteral("Comando desconocido: /")
            << true;
        QTest::newRow("command that ran") << QStringLiteral("/me saluda") << false << QString()
                                          << false;
    }
    void refusedCommandGivesTheTextBack()
    {
        QFETCH(QString, typed);
        QFETCH(bool, offline);
        QFETCH(QString, notice);
        QFETCH(bool, kept);
        start(QStringLiteral("Lola"));
        if (offline) {
            m_peer->close();
            QTRY_VERIFY(!m_client.app->irc().isConnectedNow());
        }
        type(typed);
        if (!notice.isEmpty()) {
            QTRY_VERIFY(ToastNotice::current(m_client.root.get()));
            QCOMPARE(ToastNotice::current(m_client.root.get())->text(), notice);
        } else {
            const QChar ctcp(1);
            QVERIFY(m_peer->waitForLine(QStringLiteral("PRIVMSG #sala :") + ctcp +
                                        QStringLiteral("ACTION saluda") + ctcp));
        }
        QCOMPARE(composer()->input()->text(), kept ? typed : QString());
        // Up still brings it back, as any line sent.
        composer()->input()->setText(QString());
        QTest::keyClick(composer()->input(), Qt::Key_Up);
        QCOMPARE(composer()->input()->text(), typed);
    }

    // Up brings back a line ending in a member's nick without opening the nick list over it,
    // so that Down still leads back to the draft.
    void historyWalkReturnsToTheDraft()
    {
        start(QStringLiteral("Lola"));
        m_peer->send(QStringLiteral(":Ana!a@peer.test JOIN #sala"));
        QTRY_VERIFY(m_client.app->irc().chat(QStringLiteral("#sala")) &&
                    m_client.app->irc().chat(QStringLiteral("#sala"))->users.contains(
                        QStringLiteral("Ana")));
        ComposerInputField *input = composer()->input();
        input->setFocus();
        QTest::keyClicks(input, QStringLiteral("hola An"));
        QTRY_VERIFY(composer()->suggestions()->isVisible());
        QTest::keyClick(input, Qt::Key_Return); // takes the nick
        QCOMPARE(input->text(), QStringLiteral("hola Ana "));
        QTest::keyClick(input, Qt::Key_Return);
        QVERIFY(m_peer->waitForLine(QStringLiteral("PRIVMSG #sala :hola Ana")));

        QTest::keyClicks(input, QStringLiteral("mi borrador"));
        QTest::keyClick(input, Qt::Key_Up);
        QCOMPARE(input->text(), QStringLiteral("hola Ana"));
        QVERIFY(!composer()->suggestions()->isVisible());
        QTest::keyClick(input, Qt::Key_Down);
        QCOMPARE(input->text(), QStringLiteral("mi borrador"));
        // Typing again offers the nicks again.
        QTest::keyClicks(input, QStringLiteral(" An"));
        QTRY_VERIFY(composer()->suggestions()->isVisible());
    }

    // A line sent while the connection is away waits in the queue: closing the window asks
    // until the server has it.
    void closingTheWindowKeepsQueuedLines()
    {
        start(QStringLiteral("Lola"));
        const quint16 port = m_peer->port();
        m_peer->close();
        QTRY_VERIFY(!m_client.app->irc().isConnectedNow());
        type(QStringLiteral("esperando a la red"));
        QCOMPARE(composer()->input()->text(), QString());
        QVERIFY(!m_client.root->close());
        QPointer<ExitConfirmDialog> question;
        QTRY_VERIFY((question = chat()->findChild<ExitConfirmDialog *>()) && question->isVisible());
        QVERIFY(question->unsentNote()->isVisible());
        QTest::mouseClick(question->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!question || !question->isVisible());

        QVERIFY(m_peer->listen(port));
        QVERIFY(m_peer->waitForLine(QStringLiteral("PRIVMSG #sala :esperando a la red"), 15000));
        QTRY_VERIFY(m_client.app->irc().offlineQueue().isEmpty());
        QVERIFY(m_client.root->close());
    }

    // A bouncer replays what it kept after a reconnect, with the server's time but without the
    // server's message id: a line already shown is not shown a second time; a new one is.
    void bouncerReplayShowsEachLineOnce()
    {
        start(QStringLiteral("Lola"));
        const QString at = QStringLiteral("2027-01-02T02:26:14.626Z");
        m_peer->send(QStringLiteral("@msgid=srv-81;time=%1 :Luis!u@peer.test PRIVMSG #sala :"
                                    ".pedir Nacha Pop")
                         .arg(at));
        QTRY_VERIFY(row(QStringLiteral(".pedir Nacha Pop")));

        m_peer->disconnectClient();
        QVERIFY(m_peer->waitForConnectionCount(2, 30000));
        QVERIFY(m_peer->waitForLine(QStringLiteral("JOIN #sala"), 30000));
        // Stamped by the bouncer's clock, a moment after the server's.
        m_peer->send(QStringLiteral(":peer.test BATCH +zp znc.in/playback #sala"));
        m_peer->send(QStringLiteral("@batch=zp;time=2027-01-02T02:26:14.663Z "
                                    ":Luis!u@peer.test PRIVMSG #sala :.pedir Nacha Pop"));
        for (const char *time : {"02:27:00.000", "02:27:01.000"})
            m_peer->send(QStringLiteral("@batch=zp;time=2027-01-02T%1Z "
                                        ":Luis!u@peer.test PRIVMSG #sala :mientras fuera")
                             .arg(QLatin1String(time)));
        m_peer->send(QStringLiteral(":peer.test BATCH -zp"));
        QTRY_VERIFY(row(QStringLiteral("mientras fuera")));
        QStringList shown;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                shown.clear();
                for (const ChatMessage &m : chat()->shownMessages())
                    if (!m.isSystem)
                        shown.append(m.message);
                return shown.size() >= 3;
            }(),
            10000);
        // Said twice while away, both kept.
        QCOMPARE(shown, (QStringList{QStringLiteral(".pedir Nacha Pop"),
                                     QStringLiteral("mientras fuera"),
                                     QStringLiteral("mientras fuera")}));
    }

    // The nick service's answers read whole, also those that begin like a password command;
    // the password the user sent stays masked, on screen and in the stored history.
    void nickServiceAnswersReadWhole()
    {
        start(QStringLiteral("Lola"));
        chat()->screenState().openPrivateChat(QStringLiteral("NickServ"));
        type(QStringLiteral("/msg NickServ RECOVER Rosalba clave-secreta-9"));
        QVERIFY(m_peer->waitForLine(QStringLiteral("PRIVMSG NickServ :RECOVER Rosalba")));
        const QStringList answers{QStringLiteral("Ghost with your nick has been killed."),
                                  QStringLiteral("Identify yourself first, please."),
                                  QStringLiteral("Register your nick to keep it.")};
        for (const QString &answer : answers)
            m_peer->send(QStringLiteral(":NickServ!NickServ@services.peer.test NOTICE Lola :") +
                         answer);
        for (const QString &answer : answers)
            QTRY_VERIFY2(row(answer), qPrintable(answer));
        stop();
        const QString stored = storedText();
        for (const QString &answer : answers)
            QVERIFY2(stored.contains(answer), qPrintable(answer));
        QVERIFY(!stored.contains(QStringLiteral("clave-secreta-9")));
    }

    // "/nick": the waiting word goes once the server has answered; only the answer shows.
    void nickChangeShowsOnlyTheAnswer()
    {
        start(QStringLiteral("Lola"));
        type(QStringLiteral("/nick Rosalba"));
        QVERIFY(m_peer->waitForLine(QStringLiteral("NICK Rosalba")));
        QTRY_VERIFY(ToastNotice::current(m_client.root.get()));
        QCOMPARE(ToastNotice::current(m_client.root.get())->text(),
                 QStringLiteral("Cambiando nick a Rosalba..."));
        m_peer->send(QStringLiteral(":Lola!u@peer.test NICK :Rosalba"));
        QTRY_COMPARE(chat()->noticeText(), QStringLiteral("Nick cambiado a Rosalba"));
        QVERIFY(!ToastNotice::current(m_client.root.get()));
    }

    // The member list names each role in a word after the nick; robots and the network's own
    // nick show no role word.
    void memberRowsCarryRoleWords()
    {
        start(QStringLiteral("Lola"));
        // Parlanet's signs.
        m_peer->send(QStringLiteral(":peer.test 005 Lola PREFIX=(qaohv)&!@%+ :are supported"));
        m_peer->send(QStringLiteral(":peer.test 353 Lola = #sala :@Lola @Ayudabot @Parlanet "
                                    "&Duena %Media +Vozita Nadie"));
        m_peer->send(QStringLiteral(":peer.test 366 Lola #sala :End of /NAMES list."));
        MemberListModel *model = chat()->memberPanel()->model();
        auto shown = [model](const QString &nick) {
            for (int i = 0; i < model->rowCount(); ++i) {
                const QModelIndex index = model->index(i, 0);
                if (index.data(Qt::DisplayRole).toString() == nick)
                    return index.data(Qt::AccessibleTextRole).toString();
            }
            return QString();
        };
        QTRY_VERIFY(!shown(QStringLiteral("Nadie")).isEmpty());
        QCOMPARE(shown(QStringLiteral("Ayudabot")), QStringLiteral("Ayudabot, Robot"));
        QCOMPARE(shown(QStringLiteral("Parlanet")), QStringLiteral("Parlanet, Robot"));
        QCOMPARE(shown(QStringLiteral("Duena")), QStringLiteral("Duena, Dueño"));
        QCOMPARE(shown(QStringLiteral("Lola")), QStringLiteral("Lola, Operador"));
        QCOMPARE(shown(QStringLiteral("Media")), QStringLiteral("Media, Hop"));
        QCOMPARE(shown(QStringLiteral("Vozita")), QStringLiteral("Vozita, Voz"));
        QCOMPARE(shown(QStringLiteral("Nadie")), QStringLiteral("Nadie"));
        saveSnapshot(chat()->memberPanel(), QStringLiteral("member_role_words"));
    }

    // The channel's sheet: a warning template replaces what was typed, caret at its end, and
    // nothing goes out; the insights open for the same channel.
    void moderationTemplatesAndInsightsFromTheSheet()
    {
        start(QStringLiteral("Lola"));
        chat()->screenState().openChannel(QStringLiteral("#madrid"));
        QTRY_VERIFY(m_client.app->irc().isJoined(QStringLiteral("#madrid")));
        QTRY_COMPARE(composer()->conversation(), QStringLiteral("#madrid"));
        composer()->input()->setFocus();
        QTest::keyClicks(composer()->input(), QStringLiteral("hola a todos"));
        const qsizetype sentBefore = m_peer->received().size();

        openSheetRow(QStringLiteral("#madrid"), QStringLiteral("Plantillas de moderación"));
        ModerationTemplatesDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = visibleDialog<ModerationTemplatesDialog>()));
        QCOMPARE(dialog->rows().size(), 4);
        QVERIFY(unnamedControls(dialog).isEmpty());
        saveSnapshot(dialog, QStringLiteral("moderation_templates"));
        // "Cerrar" leaves the input alone.
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!visibleDialog<ModerationTemplatesDialog>());
        QCOMPARE(composer()->input()->toPlainText(), QStringLiteral("hola a todos"));

        openSheetRow(QStringLiteral("#madrid"), QStringLiteral("Plantillas de moderación"));
        QTRY_VERIFY((dialog = visibleDialog<ModerationTemplatesDialog>()));
        // The focus elsewhere while choosing.
        auto *side = chat()->findChild<SidebarListView *>();
        side->setFocus();
        QCOMPARE(m_client.root->focusWidget(), static_cast<QWidget *>(side));
        QPushButton *spanish = dialog->rows().at(2);
        QCOMPARE(spanish->accessibleName(), QStringLiteral("Solo español"));
        QTest::mouseClick(spanish, Qt::LeftButton);
        const QString text = QStringLiteral("\U0001F310 Por favor, usad español en #madrid para "
                                            "que todos podamos seguir la conversación.");
        QTRY_COMPARE(composer()->input()->toPlainText(), text);
        QCOMPARE(composer()->input()->textCursor().position(), text.size());
        // The window's focus goes back to the field (offscreen, no window is ever active).
        QTRY_COMPARE(m_client.root->focusWidget(), static_cast<QWidget *>(composer()->input()));
        // Nothing of it went out.
        m_client.app->irc().sendRaw(QStringLiteral("ISON marca"));
        QVERIFY(m_peer->waitForLine(QStringLiteral("ISON marca")));
        for (const QString &line : m_peer->received().mid(sentBefore))
            QVERIFY2(!line.startsWith(QLatin1String("PRIVMSG")), qPrintable(line));

        openSheetRow(QStringLiteral("#madrid"), QStringLiteral("Ver insights del canal"));
        ChannelInsightsDialog *insights = nullptr;
        QTRY_VERIFY((insights = visibleDialog<ChannelInsightsDialog>()));
        QCOMPARE(insights->windowTitle(), QStringLiteral("Insights de #madrid"));
        insights->close();

        // An operator finds them too among the moderation options of the channel's settings.
        m_peer->send(QStringLiteral(":Bea!u@peer.test MODE #madrid +o Lola"));
        QTRY_COMPARE(m_client.app->irc().chat(QStringLiteral("#madrid"))->userRole(
                         QStringLiteral("Lola")),
                     QStringLiteral("@"));
        QToolButton *gear = nullptr;
        for (QToolButton *b : chat()->memberPanel()->findChildren<QToolButton *>()) {
            if (b->accessibleName() == QStringLiteral("Configuración del canal"))
                gear = b;
        }
        QVERIFY(gear && gear->isVisible());
        QTest::mouseClick(gear, Qt::LeftButton);
        ChannelSettingsSheet *settings = nullptr;
        QTRY_VERIFY((settings = visibleDialog<ChannelSettingsSheet>()));
        QVERIFY(settings->entryButton(QStringLiteral("templates")));
        QTest::mouseClick(settings->entryButton(QStringLiteral("templates")), Qt::LeftButton);
        QTRY_VERIFY((dialog = visibleDialog<ModerationTemplatesDialog>()));
        QTest::mouseClick(dialog->rows().at(0), Qt::LeftButton);
        QTRY_VERIFY(composer()->input()->toPlainText().startsWith(
            QStringLiteral("⚠️ Recordamos que en #madrid están prohibidos")));
    }

    // "/quit" from the chat: the form comes back as the login that ended, in its last channel.
    void quitBringsBackTheEndedLogin()
    {
        makeApp();
        enterFromTheForm(QStringLiteral("Rosalba"), QStringLiteral("#sala"));
        QTRY_VERIFY(m_client.root->showsChat());
        chat()->screenState().openChannel(QStringLiteral("#otra"));
        QTRY_VERIFY(m_client.app->irc().isJoined(QStringLiteral("#otra")));

        type(QStringLiteral("/quit"));
        QVERIFY(m_peer->waitForLine(QStringLiteral("QUIT")));
        QTRY_VERIFY(m_client.root->loginScreen());
        LoginScreen *login = m_client.root->loginScreen();
        QTRY_COMPARE(login->nickField()->text(), QStringLiteral("Rosalba"));
        QCOMPARE(login->state().channel(), QStringLiteral("#otra"));
        QCOMPARE(login->state().mode(), LoginMode::Guest);
    }

    // A nick in use: the server's alternative is used for the session, but the login keeps the
    // nick the user asked for, for the form after leaving and for the next start; kept, the
    // alternative would grow by a digit at every later login.
    void nickInUseKeepsTheAskedNick()
    {
        m_peer->onLine(QRegularExpression(QStringLiteral("^NICK Rosalba$")),
                       [](ScriptedIrcPeer &peer, const QString &) {
                           peer.send(QStringLiteral(
                               ":peer.test 433 * Rosalba :Nickname is already in use"));
                       });
        makeApp();
        enterFromTheForm(QStringLiteral("Rosalba"), QStringLiteral("#sala"));
        QTRY_VERIFY_WITH_TIMEOUT(m_client.root->showsChat(), 15000);
        QCOMPARE(m_client.app->irc().nick(), QStringLiteral("Rosalba1"));
        QTRY_COMPARE(m_client.app->preferences().getString(QStringLiteral("login_last_nick")),
                     QStringLiteral("Rosalba"));

        // Leaving with the back button and "Salir"; the press asks only once the channel is the
        // screen's open conversation (the screen opens it a moment after it shows).
        QTRY_VERIFY(m_client.app->irc().isJoined(QStringLiteral("#sala")));
        QTRY_COMPARE(chat()->screenState().openTarget().value_or(QString()),
                     QStringLiteral("#sala"));
        QTest::mouseClick(chat(), Qt::BackButton);
        QMessageBox *ask = nullptr;
        QTRY_VERIFY((ask = visibleDialog<QMessageBox>()));
        QAbstractButton *leave = nullptr;
        for (QAbstractButton *b : ask->buttons()) {
            if (b->text() == QStringLiteral("Salir"))
                leave = b;
        }
        QVERIFY(leave);
        QTest::mouseClick(leave, Qt::LeftButton);
        QVERIFY(m_peer->waitForLine(QStringLiteral("QUIT")));
        QTRY_VERIFY(m_client.root->loginScreen());
        LoginScreen *login = m_client.root->loginScreen();
        QTRY_COMPARE(login->nickField()->text(), QStringLiteral("Rosalba"));
    }

    // A port past the range typed in the form is no port: it does not wrap round to another
    // one, where some other server may listen; the login goes on as with no port at all.
    void portPastTheRangeReachesNoOtherPort()
    {
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress::LocalHost));
        QSignalSpy reached(&other, &QTcpServer::newConnection);
        makeApp();
        LoginScreen *login = m_client.root->loginScreen();
        QVERIFY(login);
        QTRY_VERIFY(!login->state().connecting());
        QTest::mouseClick(login->moreOptionsButton(), Qt::LeftButton);
        login->hostField()->setText(QStringLiteral("127.0.0.1"));
        login->portField()->setText(QString::number(other.serverPort() + 65536));
        typeInto(login->nickField(), QStringLiteral("Rosalba"));
        login->state().setChannel(QStringLiteral("#sala"));
        QTest::mouseClick(login->connectButton(), Qt::LeftButton);
        // The network's own servers take it from there.
        QTRY_VERIFY_WITH_TIMEOUT(m_client.root->showsChat(), 30000);
        QVERIFY(reached.isEmpty());
    }

    // The channel rows of the sidebar, in their shown order.
    QStringList sidebarRows() const
    {
        chat()->rebuildNow();
        QStringList out;
        for (const SidebarEntry &e : chat()->sidebar()->list()->sidebarModel()->entries()) {
            if (e.kind == SidebarEntry::Kind::row && e.name.startsWith(u'#'))
                out.append(e.name);
        }
        return out;
    }

    // The side columns keep still when the conversation or the own nick changes, and the
    // conversations do not re-sort under the pointer; also on a window narrow enough that the
    // columns give way to the conversation.
    void panelsKeepStill_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::newRow("wide") << 1280;
        QTest::newRow("narrow") << 860;
    }
    void panelsKeepStill()
    {
        QFETCH(int, windowWidth);
        start(QStringLiteral("Lola"));
        m_client.root->resize(windowWidth, 700);
        QTRY_COMPARE(chat()->width(), windowWidth);
        m_peer->send(QStringLiteral(":Bea!u@peer.test PRIVMSG Lola :hola Lola"));
        QTRY_VERIFY(m_client.app->irc().chat(QStringLiteral("bea")));
        m_peer->send(QStringLiteral(":Bartolomeo_el_Magnifico!u@peer.test JOIN #sala"));
        QTRY_VERIFY(m_client.app->irc().chat(QStringLiteral("#sala"))->users.size() == 2);
        chat()->rebuildNow();
        const int members = chat()->memberPanel()->width();
        chat()->screenState().openChannel(QStringLiteral("#otra"));
        QTRY_VERIFY(m_client.app->irc().isJoined(QStringLiteral("#otra")));
        chat()->rebuildNow();
        QCOMPARE(chat()->memberPanel()->width(), members);
        const int sidebar = chat()->sidebar()->width();
        chat()->screenState().showConversation(QStringLiteral("#sala"));
        chat()->rebuildNow();
        QCOMPARE(chat()->memberPanel()->width(), members);
        m_peer->send(QStringLiteral(":Lola!u@peer.test NICK :Lu"));
        QTRY_COMPARE(m_client.app->irc().nick(), QStringLiteral("Lu"));
        chat()->rebuildNow();
        QCOMPARE(chat()->memberPanel()->width(), members);
        QCOMPARE(chat()->sidebar()->width(), sidebar);
        // A private conversation shows no member column; the sidebar stays as it was.
        chat()->screenState().showConversation(QStringLiteral("bea"));
        chat()->rebuildNow();
        QVERIFY(!chat()->memberPanel()->isVisible());
        QCOMPARE(chat()->sidebar()->width(), sidebar);
        chat()->screenState().showConversation(QStringLiteral("#sala"));
        chat()->rebuildNow();
        QCOMPARE(chat()->sidebar()->width(), sidebar);
        QCOMPARE(chat()->memberPanel()->width(), members);

        // The pointer over the list: a line in the lower conversation does not lift it yet.
        m_peer->send(QStringLiteral(":Bea!u@peer.test PRIVMSG #otra :primera"));
        QTRY_COMPARE(sidebarRows().first(), QStringLiteral("#otra"));
        QWidget *rows = chat()->sidebar()->list()->viewport();
        QEnterEvent enter(QPointF(20, 20), rows->mapToGlobal(QPointF(20, 20)),
                          rows->mapToGlobal(QPointF(20, 20)));
        QApplication::sendEvent(rows, &enter);
        m_peer->send(QStringLiteral(":Bartolomeo_el_Magnifico!u@peer.test PRIVMSG #sala :hola"));
        QVERIFY(pingThrough(*m_peer));
        QCOMPARE(sidebarRows(), (QStringList{QStringLiteral("#otra"), QStringLiteral("#sala")}));
        // Once it leaves, the newest activity comes first again.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(rows, &leave);
        QTRY_COMPARE(sidebarRows(),
                     (QStringList{QStringLiteral("#sala"), QStringLiteral("#otra")}));
    }

    // A name that is not one channel joins nothing and opens nothing, and the user is told:
    // by a notice for "/join", under the field (which keeps the text) in the two dialogs. A
    // good name then goes through the same way.
    void joinRefusesWhatIsNotOneChannel_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("bad");
        QTest::newRow("command list") << QStringLiteral("command") << QStringLiteral("#uno,#dos");
        QTest::newRow("command bare list") << QStringLiteral("command") << QStringLiteral("uno,dos");
        QTest::newRow("dialog space") << QStringLiteral("dialog") << QStringLiteral("mal canal");
        QTest::newRow("dialog list") << QStringLiteral("dialog") << QStringLiteral("uno,dos");
        QTest::newRow("browser list") << QStringLiteral("browser") << QStringLiteral("uno,#dos");
    }

    void joinRefusesWhatIsNotOneChannel()
    {
        QFETCH(QString, way);
        QFETCH(QString, bad);
        start(QStringLiteral("Lola"));
        QLineEdit *field = nullptr;
        QDialog *dialog = nullptr;
        if (way == QLatin1String("command")) {
            type(QStringLiteral("/join ") + bad);
            QTRY_VERIFY(ToastNotice::current(m_client.root.get()));
            QCOMPARE(ToastNotice::current(m_client.root.get())->text(),
                     QStringLiteral("Nombre de canal no válido: ") + bad);
        } else {
            if (way == QLatin1String("dialog")) {
                QTest::keySequence(chat(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
                QTRY_VERIFY(dialog = visibleDialog<JoinChannelDialog>());
                field = dialog->findChild<QLineEdit *>();
            } else {
                QToolButton *channels = nullptr;
                for (QToolButton *b : chat()->topBar()->findChildren<QToolButton *>()) {
                    if (b->accessibleName() == QLatin1String("Lista de canales"))
                        channels = b;
                }
                QVERIFY(channels);
                QTest::mouseClick(channels, Qt::LeftButton);
                ChannelListBrowser *browser = nullptr;
                QTRY_VERIFY(browser = visibleDialog<ChannelListBrowser>());
                QTest::mouseClick(browser->manualJoinButton(), Qt::LeftButton);
                QTRY_VERIFY(dialog = visibleDialog<BrowserJoinDialog>());
                field = static_cast<BrowserJoinDialog *>(dialog)->field();
            }
            QVERIFY(field);
            QTest::keyClicks(field, bad);
            QTest::keyClick(field, Qt::Key_Return);
            auto *problem = dialog->findChild<QLabel *>(QStringLiteral("joinNameProblem"));
            QVERIFY(problem);
            QTRY_VERIFY(problem->isVisible());
            QCOMPARE(problem->text(), kBadChannelNameText);
            QVERIFY(dialog->isVisible());
            QCOMPARE(field->text(), bad);
        }
        QVERIFY(!chat()->screenState().conversationNames().contains(
            IRCService::normalizeChannel(bad)));

        if (field) {
            field->clear();
            QTest::keyClicks(field, QStringLiteral("buena"));
            QTest::keyClick(field, Qt::Key_Return);
        } else {
            type(QStringLiteral("/join #buena"));
        }
        QVERIFY(m_peer->waitForLine(QStringLiteral("JOIN #buena")));
        for (const QString &line : m_peer->received())
            QVERIFY2(!line.contains(QLatin1String("uno")) && !line.contains(QLatin1String("mal")),
                     qPrintable(line));
        QTRY_COMPARE(chat()->screenState().openTarget(),
                     std::optional<QString>(QStringLiteral("#buena")));
    }

    // The registered login form by keyboard alone. Tab goes from the nick to its dice button,
    // where typing changes nothing (it does not run on into the nick, where a password would
    // show in clear) and Enter throws a new nick rather than connecting; the next Tab reaches
    // the password, and past it the eye button keeps the password as typed.
    void loginFormKeysStayInTheirField()
    {
        makeApp();
        auto *login = qobject_cast<LoginScreen *>(m_client.root->currentScreen());
        QVERIFY(login);
        QTest::mouseClick(login->modeButton(1), Qt::LeftButton);
        QTRY_VERIFY(login->passwordField()->isVisible());
        QLineEdit *nick = login->nickField();
        QLineEdit *password = login->passwordField();
        nick->setFocus();
        QTRY_VERIFY(nick->hasFocus());
        nick->selectAll();
        QTest::keyClicks(nick, QStringLiteral("Lola"));
        auto focusName = [] {
            QWidget *w = QApplication::focusWidget();
            return w ? w->accessibleName() + u'/' + w->toolTip() : QString();
        };

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY2(focusName().contains(QLatin1String("Apodo aleatorio")), qPrintable(focusName()));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("clave"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QCOMPARE(nick->text(), QStringLiteral("Lola"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(nick->text().startsWith(QLatin1String("Vexaria-")));
        QVERIFY(!m_client.app->irc().isConnectedNow());
        QVERIFY(!login->state().connecting());

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY2(password->hasFocus(), qPrintable(focusName()));
        QTest::keyClicks(password, QStringLiteral("clave"));
        QTest::keyClick(password, Qt::Key_Tab);
        QVERIFY2(!password->hasFocus(), qPrintable(focusName()));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("#sala"));
        QCOMPARE(password->text(), QStringLiteral("clave"));
    }

    // A private message to a list of nicks opens no conversation and sends nothing.
    void privateCommandsRefuseNickLists_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("msg") << QStringLiteral("/msg ana,beto hola");
        QTest::newRow("query") << QStringLiteral("/query ana,beto hola");
    }

    void privateCommandsRefuseNickLists()
    {
        QFETCH(QString, line);
        start(QStringLiteral("Lola"));
        type(line);
        QTRY_VERIFY(ToastNotice::current(m_client.root.get()));
        QCOMPARE(ToastNotice::current(m_client.root.get())->text(),
                 QStringLiteral("Por favor ingresa un nick válido"));
        QVERIFY(!chat()->screenState().conversationNames().contains(QStringLiteral("ana,beto")));
        type(QStringLiteral("/msg ana hola"));
        QVERIFY(m_peer->waitForLine(QStringLiteral("PRIVMSG ana :hola")));
        for (const QString &sent : m_peer->received())
            QVERIFY2(!sent.contains(QLatin1String("beto")), qPrintable(sent));
    }

    // A search result chosen with Enter brings its line back into view, shaded, also when the
    // conversation was another one and the line had long scrolled out of sight.
    void searchResultJumpsToTheLine()
    {
        start(QStringLiteral("Lola"));
        m_peer->send(QStringLiteral("@msgid=srv-old :Luis!u@peer.test PRIVMSG #sala :"
                                    "la canción de anoche"));
        for (int i = 0; i < 80; ++i)
            m_peer->send(QStringLiteral(":Ana!u@peer.test PRIVMSG #sala :línea %1").arg(i));
        QTRY_VERIFY(row(QStringLiteral("línea 79")));
        m_peer->send(QStringLiteral(":Ana!u@peer.test PRIVMSG Lola :hola"));
        QTRY_VERIFY(m_client.app->irc().chat(QStringLiteral("ana")));
        chat()->screenState().selectConversation(QStringLiteral("ana"));
        QTRY_VERIFY(row(QStringLiteral("hola")));

        QToolButton *searchButton = nullptr;
        for (QToolButton *b : chat()->topBar()->findChildren<QToolButton *>()) {
            if (b->accessibleName() == QStringLiteral("Buscar mensajes"))
                searchButton = b;
        }
        QVERIFY(searchButton);
        QTest::mouseClick(searchButton, Qt::LeftButton);
        MessageSearchDialog *search = nullptr;
        QTRY_VERIFY((search = chat()->findChild<MessageSearchDialog *>()) && search->isVisible());
        QTest::keyClicks(search->queryField(), QStringLiteral("anoche"));
        QTest::keyClick(search->queryField(), Qt::Key_Return);

        QTRY_COMPARE(chat()->screenState().openKey(), QStringLiteral("#sala"));
        auto *jump = list()->findChild<JumpHighlight *>();
        QVERIFY(jump);
        QTRY_VERIFY_WITH_TIMEOUT(jump->highlightShown(), 10000);
        QCOMPARE(jump->target(), QStringLiteral("srv-old"));
        QVERIFY(list()->rowsView()->viewport()->rect().intersects(jump->shade()->geometry()));
    }

    // The two search fields lead with their line icons, drawn sharp at a double pixel ratio,
    // and the user field's hint shows whole in its 150 px under the app's own styling.
    void searchFieldsShowIconsAndWholeHints()
    {
        start(QStringLiteral("Lola"));
        QToolButton *searchButton = nullptr;
        for (QToolButton *b : chat()->topBar()->findChildren<QToolButton *>()) {
            if (b->accessibleName() == QStringLiteral("Buscar mensajes"))
                searchButton = b;
        }
        QVERIFY(searchButton);
        QTest::mouseClick(searchButton, Qt::LeftButton);
        MessageSearchDialog *search = nullptr;
        QTRY_VERIFY((search = chat()->findChild<MessageSearchDialog *>()) && search->isVisible());
        QVERIFY(unnamedControls(search).isEmpty());

        for (QLineEdit *field : {search->queryField(), search->userField()}) {
            QToolButton *lead = nullptr;
            for (QToolButton *b : field->findChildren<QToolButton *>()) {
                if (b->isVisible() && b->geometry().center().x() < field->width() / 2)
                    lead = b;
            }
            QVERIFY2(lead, qPrintable(field->accessibleName()));
            QCOMPARE(lead->accessibleName(), field->accessibleName());
            const QImage drawn = lead->icon().pixmap(QSize(16, 16), 2.0).toImage();
            QCOMPARE(drawn.size(), QSize(32, 32));
            int inked = 0;
            for (int y = 0; y < drawn.height(); ++y) {
                for (int x = 0; x < drawn.width(); ++x)
                    inked += qAlpha(drawn.pixel(x, y)) > 128;
            }
            QVERIFY2(inked > 20, qPrintable(field->accessibleName()));
            // A click on the icon puts the caret in its field.
            QTest::mouseClick(lead, Qt::LeftButton);
            QTRY_VERIFY(field->hasFocus());
        }

        // The hint's own words typed in the field fit without scrolling it: the hint, drawn in
        // the same room, is not cut either.
        QLineEdit *user = search->userField();
        QCOMPARE(user->width(), 150);
        const QString hint = user->placeholderText();
        QCOMPARE(hint, QStringLiteral("Filtrar por usuario..."));
        user->setText(hint);
        user->setCursorPosition(0);
        user->repaint();
        const int start = user->inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
        user->setCursorPosition(int(hint.size()));
        user->repaint();
        user->setCursorPosition(0);
        QCOMPARE(user->inputMethodQuery(Qt::ImCursorRectangle).toRect().x(), start);
        user->clear();
        QApplication::processEvents();
        saveSnapshot(search, QStringLiteral("message_search_fields"));
    }

    // After a restart under another nick, the lines of the earlier guest nick are still drawn
    // as the user's own.
    void earlierGuestNickStaysOwnAfterARestart()
    {
        start(QStringLiteral("Invitado4821"));
        type(QStringLiteral("hola a todos, soy nueva"));
        QVERIFY(m_peer->waitForLine(QStringLiteral("PRIVMSG #sala :hola a todos, soy nueva")));
        QTRY_VERIFY(row(QStringLiteral("hola a todos, soy nueva")));
        QVERIFY(row(QStringLiteral("hola a todos, soy nueva"))->values.isOwn);
        stop();

        start(QStringLiteral("Rosalba"));
        QTRY_VERIFY(row(QStringLiteral("hola a todos, soy nueva")));
        QVERIFY(row(QStringLiteral("hola a todos, soy nueva"))->values.isOwn);
        // Another user who takes that nick later is not the user.
        m_peer->send(QStringLiteral(":Invitado4821!x@peer.test PRIVMSG #sala :soy otra persona"));
        QTRY_VERIFY(row(QStringLiteral("soy otra persona")));
        QVERIFY(!row(QStringLiteral("soy otra persona"))->values.isOwn);
    }
};

QTEST_MAIN(TestAppRootWire)
#include "tst_app_root_wire.moc"
