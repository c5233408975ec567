// Every menu, sheet, dialog and panel a user opens from the wired chat screen, as a screen
// reader and the keyboard meet it: each control named, each disabled one saying why, no
// English text, and a visible mark on whatever the Tab key reaches.
#include "app/app_root.h"
#include "platform/credential_contract.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/sidebar_panel.h"
#include "screens/chat/top_bar.h"
#include "screens/composer/composer_area.h"
#include "screens/composer/composer_toolbar.h"
#include "screens/composer/extras_menu.h"
#include "screens/composer/gift_panel.h"
#include "screens/moderation/moderation_section.h"
#include "screens/radio/radio_controls_bar.h"
#include "screens/rooms/voice_rooms_section.h"
#include "screens/settings/settings_window.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "state/chat/chat_shared_flags.h"
#include "state/settings/settings_home.h"
#include "support/accessibility_check.h"
#include "support/app_messages.h"
#include "support/conversation_sheet.h"
#include "support/local_http_peer.h"
#include "support/main_menu.h"
#include "support/scripted_chat_client.h"
#include "support/scripted_irc_peer.h"
#include "support/temp_home.h"
#include "ui/emoji/emoji_picker_panel.h"
#include "ui/emoji/gif_picker.h"
#include "ui/message/message_list_view.h"
#include "ui/message/message_model.h"

#include <QAbstractButton>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

// One data-driven test over a table of openers. initTestCase() connects the client to a scripted
// IRC peer and a local web server and fills m_openers; the data function then turns each entry
// into a row. Before a row, init() closes what the last one left and returns to #sala, and
// checkWhatOpens() runs the opener and collects the faults. The client and its session are shared
// by all the rows, so a row that changes more than init() restores affects those after it.
class TestAppAccessibility : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<ScriptedIrcPeer> m_peer;
    // The web service says we are staff, so the staff's entries show too.
    LocalHttpPeer m_web;
    // Declared after the home and the peers it works with: members are destroyed in reverse order,
    // so the client would go first. cleanupTestCase() keeps to the same order.
    ScriptedChatClient m_client;
    // How each row opens what it checks: what must be open first (not checked), then the
    // step that opens it, which returns a widget inside the window, or null when what opens
    // is a window or menu of its own.
    struct Opener
    {
        // May be left empty; checkWhatOpens() tests it before calling.
        std::function<void()> before;
        std::function<QWidget *()> open;
    };
    // Keyed by the row's name, which is also how a failure is reported. The operator [] makes a
    // missing entry, so an opener's two steps can be set in separate statements; using a name
    // twice would overwrite the earlier opener.
    std::map<QString, Opener> m_openers;

    ChatScreen *chat() const { return m_client.chat(); }
    ComposerArea *composer() const { return m_client.composer(); }

    // Tooltips and notices come and go by themselves, so they must not be mistaken for what an
    // opener opened. The tooltip's class is private to Qt and can be matched by name alone.
    static bool isPassing(const QWidget *w)
    {
        return w->inherits("QTipLabel") || w->inherits("ToastNotice") ||
               w->windowType() == Qt::ToolTip;
    }

    // The windows and menus a user sees now.
    static QSet<QWidget *> shownWindows()
    {
        QSet<QWidget *> out;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && !isPassing(w))
                out.insert(w);
        }
        return out;
    }

    // What the window or menu that opened shows wrong; it is closed after. A probe runs
    // while the opener waits, so menus and dialogs that hold the caller are met as well.
    QStringList checkWhatOpens(const Opener &opener, QString *what)
    {
        if (opener.before)
            opener.before();
        // Taken after the preparing step, so the windows that step opened count as old and the
        // probe passes over them.
        const QSet<QWidget *> before = shownWindows();
        QStringList faults;
        // `seen` is set when a check starts, `busy` covers the probe's check and the closing after
        // it. Waiting inside a check runs the event loop, where the timer can fire again; the
        // flags keep a second check from starting within the first.
        bool seen = false;
        bool busy = false;
        auto check = [&](QWidget *w) {
            seen = true;
            *what = QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName();
            settleLayouts();
            // The keyboard focus, and so its mark, belongs to the active window. A menu is a popup
            // that takes the keys without being activated, so it is left out. The result of the
            // wait is ignored: the check runs even if the window never becomes active.
            if (w->isWindow() && !qobject_cast<QMenu *>(w)) {
                w->activateWindow();
                (void)QTest::qWaitForWindowActive(w, 5000);
            }
            faults = accessibilityFaults(w);
        };
        QTimer probe;
        probe.setInterval(50);
        // The lambda refers to local variables, which is sound because the timer is a local too,
        // declared after them: it is destroyed first, and no probe can fire once this method has
        // returned.
        connect(&probe, &QTimer::timeout, this, [&] {
            if (seen || busy)
                return;
            // An open popup lies above the other windows, so it is taken first. One that was
            // already there before the opener ran does not count, and the search goes on among the
            // windows.
            QWidget *found = QApplication::activePopupWidget();
            if (!found || before.contains(found)) {
                found = nullptr;
                for (QWidget *w : shownWindows()) {
                    // The set has no fixed order, so a dialog replaces a plain window found
                    // earlier, and a plain window does not replace a dialog.
                    if (!before.contains(w) && (!found || qobject_cast<QDialog *>(w)))
                        found = w;
                }
            }
            if (!found)
                return;
            busy = true;
            // The check runs the event loop, during which the window may close and delete itself;
            // the guarded pointer is then null and close() is skipped.
            const QPointer<QWidget> guard(found);
            check(found);
            // For a dialog or menu that holds its caller, this is what lets opener.open() return.
            if (guard)
                guard->close();
            busy = false;
        });
        probe.start();
        // A widget inside an already open window adds no top-level window, so the probe cannot
        // find it and it is checked directly. The probe is stopped first, or it could start a
        // check of its own in the middle of this one. If the probe has already met something, that
        // result stands.
        if (QWidget *inside = opener.open(); inside && !seen) {
            probe.stop();
            check(inside);
        }
        // When the opener returned without blocking, the probe gets its turns here. Both flags are
        // needed: `seen` alone is already true while a check is still filling the faults. An
        // opener that found no button to press also ends here, after ten seconds, as "nothing
        // opened".
        if (!QTest::qWaitFor([&] { return seen && !busy; }, 10000))
            return {QStringLiteral("nothing opened")};
        probe.stop();
        return faults;
    }

    void closeEverything()
    {
        // Closing a submenu leaves its parent menu as the active popup, so this repeats. The limit
        // of ten keeps a popup that refuses to close from holding the test forever.
        for (int i = 0; i < 10 && QApplication::activePopupWidget(); ++i)
            QApplication::activePopupWidget()->close();
        for (QWidget *w : QApplication::topLevelWidgets()) {
            // The main window stays open, since the remaining rows work on it.
            if (w != m_client.root.get() && w->isVisible() && !isPassing(w))
                w->close();
        }
        QApplication::processEvents();
        // Objects given to deleteLater() can outlive processEvents(), so their deletion is forced
        // here. Otherwise a findChild() in the next row could still return a window that was just
        // closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void addOpeners()
    {
        m_openers[QStringLiteral("menú principal")].open = [this]() -> QWidget * {
            QTest::mouseClick(chat()->topBar()->overflowButton(), Qt::LeftButton);
            return nullptr;
        };
        for (const char *value : {"profile", "voice", "cau", "services", "advanced", "server",
                                  "contacts", "robots", "staff_admin", "ircop", "settings", "export",
                                  "credits", "exit"}) {
            // The captured pointer refers to a string literal, which lives as long as the program,
            // so copying the pointer is enough.
            m_openers[QStringLiteral("menú › ") + QLatin1String(value)].open =
                [this, value]() -> QWidget * {
                // The warning names the entry that was missing; the row itself then fails because
                // nothing opened.
                if (!chooseMainMenuEntry(chat(), QLatin1String(value)))
                    qWarning("the main menu has no enabled entry %s", value);
                return nullptr;
            };
        }
        for (const SettingsHomeRow &row : settingsHomeRows()) {
            // A switch changes a setting in place and opens nothing to check.
            if (row.isSwitch)
                continue;
            // Copied because the lambdas run long after this loop, when `row` is gone.
            const QString key = row.key;
            Opener &o = m_openers[QStringLiteral("ajustes › ") + key];
            // Opening the settings belongs to the preparing step, so the settings window is in the
            // snapshot and a window opened from one of its rows stands out as new.
            o.before = [this] {
                if (!chooseMainMenuEntry(chat(), QStringLiteral("settings")))
                    return;
                (void)QTest::qWaitFor([&] {
                    auto *settings = chat()->findChild<SettingsWindow *>();
                    return settings && settings->isVisible();
                });
            };
            // A page shows in the settings window; other rows open a window of their own.
            o.open = [this, key]() -> QWidget * {
                auto *settings = chat()->findChild<SettingsWindow *>();
                if (!settings)
                    return nullptr;
                QTest::mouseClick(settings->findChild<QPushButton *>(QStringLiteral("home_") + key),
                                  Qt::LeftButton);
                // The settings window was open before the snapshot, so the probe would never pick
                // it. Returning it has it checked with the page now showing; null leaves the
                // search to the probe.
                return settings->page(key) ? settings : nullptr;
            };
        }
        // One sheet of a channel and one of a private chat; initTestCase() joins the first and
        // creates the second.
        for (const char *conversation : {"#sala", "ana"}) {
            m_openers[QStringLiteral("hoja de ") + QLatin1String(conversation)].open =
                [this, conversation]() -> QWidget * {
                openConversationSheet(chat(), QLatin1String(conversation));
                return nullptr;
            };
        }
        m_openers[QStringLiteral("más opciones de un mensaje")].open = [this]() -> QWidget * {
            auto *list = chat()->findChild<MessageListView *>();
            MessageModel *model = list->model();
            QModelIndex row;
            for (int i = 0; i < model->rowCount(); ++i) {
                const MessageRowItem *item = MessageModel::itemAt(model->index(i, 0));
                // The line Bea sends in initTestCase(). If several rows hold this text, the last
                // one is used.
                if (item && item->message.message == QStringLiteral("¡Buenas tardes!"))
                    row = model->index(i, 0);
            }
            if (!row.isValid())
                return nullptr;
            // The row must be scrolled into view before its rectangle is read, or the pointer
            // would be sent to a place outside the visible part of the list.
            list->rowsView()->scrollTo(row);
            QApplication::processEvents();
            QWidget *viewport = list->rowsView()->viewport();
            const QPoint at = list->rowsView()->visualRect(row).center();
            // The pointer is put on the row first, and the search below then waits for a visible
            // button instead of expecting it at once.
            QTest::mouseMove(viewport, at);
            QToolButton *more = nullptr;
            (void)QTest::qWaitFor([&] {
                for (QToolButton *b : list->findChildren<QToolButton *>()) {
                    if (b->isVisible() && b->accessibleName() == QStringLiteral("Más opciones"))
                        more = b;
                }
                return more != nullptr;
            });
            if (more)
                QTest::mouseClick(more, Qt::LeftButton);
            return nullptr;
        };
        m_openers[QStringLiteral("hoja de un usuario")].open = [this]() -> QWidget * {
            chat()->showUserOptions(QStringLiteral("Bea"));
            return nullptr;
        };
        // The sheet stays open behind the menu; the menu is what is checked.
        m_openers[QStringLiteral("menú de moderador")].before = [this] {
            // Bea is a member of #sala through the peer's names reply. Waiting for the button here
            // means the sheet is already up when the snapshot is taken, which leaves the menu as
            // the new window.
            chat()->showUserOptions(QStringLiteral("Bea"));
            (void)QTest::qWaitFor([&] {
                auto *button = chat()->findChild<ModeratorMenuButton *>();
                return button && button->isVisible();
            });
        };
        m_openers[QStringLiteral("menú de moderador")].open = [this]() -> QWidget * {
            if (auto *button = chat()->findChild<ModeratorMenuButton *>())
                button->click();
            return nullptr;
        };
        m_openers[QStringLiteral("juegos")].open = [this]() -> QWidget * {
            QTest::mouseClick(composer()->toolbar()->gamesButton(), Qt::LeftButton);
            return nullptr;
        };
        m_openers[QStringLiteral("extras del compositor")].open = [this]() -> QWidget * {
            QTest::mouseClick(composer()->extrasMenu(), Qt::LeftButton);
            return nullptr;
        };
        m_openers[QStringLiteral("emoji")].open = [this]() -> QWidget * {
            QTest::mouseClick(composer()->toolbar()->emojiButton(), Qt::LeftButton);
            // The panel is part of the chat window, so it is returned for a direct check; the GIF
            // and gift rows do the same.
            return composer()->emojiPanel();
        };
        m_openers[QStringLiteral("GIF")].open = [this]() -> QWidget * {
            QTest::mouseClick(composer()->toolbar()->gifButton(), Qt::LeftButton);
            return composer()->gifPanel();
        };
        m_openers[QStringLiteral("regalo")].open = [this]() -> QWidget * {
            chat()->openGiftPanel(QStringLiteral("Bea"));
            return composer()->giftPanel();
        };
        m_openers[QStringLiteral("radio")].open = [this]() -> QWidget * {
            // Nothing is pressed: the bar is checked as it stands in the chat window. The voice
            // rooms row works in the same way.
            return chat()->radioBar();
        };
        m_openers[QStringLiteral("emisoras de radio")].open = [this]() -> QWidget * {
            QTest::mouseClick(chat()->radioBar()->stationsButton(), Qt::LeftButton);
            return nullptr;
        };
        m_openers[QStringLiteral("salas de voz")].open = [this]() -> QWidget * {
            return chat()->findChild<VoiceRoomsSection *>();
        };
        m_openers[QStringLiteral("crear sala de voz")].open = [this]() -> QWidget * {
            QTest::mouseClick(chat()->findChild<VoiceRoomsSection *>()->createVoiceButton(),
                              Qt::LeftButton);
            return nullptr;
        };
        // The window's own buttons, by the names a screen reader reads.
        for (const char *name :
             {"Lista de canales", "Buscar mensajes", "Mis favoritos",
              "Tema: Claro / Oscuro / Sistema", "Gestión del canal", "Borrar historial del canal",
              "Configuración del canal", "Formato IRC (color de nick y aura)",
              "+  Unirse a un canal", "👥  Unirse multisala"}) {
            // These names hold accents and emoji, which take several bytes in UTF-8; reading them
            // as Latin-1 would give other characters and match no button.
            m_openers[QStringLiteral("botón ") + QString::fromUtf8(name)].open =
                [this, name]() -> QWidget * {
                for (QAbstractButton *b : m_client.root->findChildren<QAbstractButton *>()) {
                    // Either the accessible name or the visible text may match, and hidden buttons
                    // are passed over, so a twin in a part that is not showing is not clicked.
                    if (b->isVisible() && (b->accessibleName() == QString::fromUtf8(name) ||
                                           b->text() == QString::fromUtf8(name))) {
                        QTest::mouseClick(b, Qt::LeftButton);
                        // Leaves the loop right after the click, because what the click sets off
                        // may delete buttons the list still points to.
                        return nullptr;
                    }
                }
                qWarning("no button %s", name);
                return nullptr;
            };
        }
        // Actions called on the screen, its top bar or the composer instead of through a control.
        // They hand back no widget, so each has to open a window or menu the probe can find. A
        // name given twice in this list would keep its first action only.
        const std::map<QString, std::function<void()>> direct{
            {QStringLiteral("todos los temas"),
             [this] { Q_EMIT chat()->topBar()->themeModeChosen(QStringLiteral("all")); }},
            {QStringLiteral("cambio rápido"), [this] { chat()->openQuickSwitcher(); }},
            {QStringLiteral("perfil de un usuario"),
             [this] { chat()->openProfile(QStringLiteral("Bea")); }},
            {QStringLiteral("whois"), [this] { chat()->showWhoisDialog(QStringLiteral("Bea")); }},
            {QStringLiteral("plantillas de moderación"),
             [this] { chat()->openModerationTemplates(QStringLiteral("#sala")); }},
            {QStringLiteral("programar mensaje"), [this] { composer()->openScheduleDialog(); }},
            {QStringLiteral("color del texto"), [this] { composer()->openColorPicker(); }},
            {QStringLiteral("ayuda de comandos"), [this] { composer()->openCommandHelp(); }},
            {QStringLiteral("informe de error"),
             [this] { chat()->openErrorReport(QStringLiteral("Lola")); }},
            {QStringLiteral("soporte remoto"), [this] { chat()->openRemoteSupport(); }},
            {QStringLiteral("depuración de la conexión"),
             [this] { chat()->openConnectionDebug(); }},
            {QStringLiteral("registro del nick"), [this] { chat()->showNickRegistration(); }},
            {QStringLiteral("identificación del nick"),
             [this] { chat()->openNickIdentification(); }},
            {QStringLiteral("hombres lobo"), [this] { chat()->openWerewolfWelcome(); }},
            {QStringLiteral("órdenes de hombres lobo"), [this] { chat()->openWerewolfCommands(); }},
            {QStringLiteral("orden IRCop GLINE"),
             [this] { chat()->openOperatorCommand(QStringLiteral("GLINE")); }},
            {QStringLiteral("orden IRCop SAJOIN"),
             [this] { chat()->openOperatorCommand(QStringLiteral("SAJOIN")); }},
            {QStringLiteral("acceso de IRCop"), [this] { chat()->openOperatorLogin(); }},
            {QStringLiteral("expulsar"),
             [this] { chat()->actOnModeratorMenu(QStringLiteral("#sala"), QStringLiteral("Bea"),
                                                 QStringLiteral("kick")); }},
            {QStringLiteral("vetar"),
             [this] { chat()->actOnModerationRow(QStringLiteral("#sala"), QStringLiteral("Bea"),
                                                 QStringLiteral("ban")); }},
            {QStringLiteral("lista de vetos"),
             [this] { chat()->actOnModeratorMenu(QStringLiteral("#sala"), QStringLiteral("Bea"),
                                                 QStringLiteral("banlist")); }},
            {QStringLiteral("tema del canal"),
             [this] { chat()->actOnModerationRow(QStringLiteral("#sala"), QStringLiteral("Bea"),
                                                 QStringLiteral("topic")); }},
            {QStringLiteral("ChanServ acceso"),
             [this] { chat()->actOnModeratorMenu(QStringLiteral("#sala"), QStringLiteral("Bea"),
                                                 QStringLiteral("chanserv_access")); }},
        };
        for (const auto &entry : direct) {
            // The action is copied into the lambda because `direct` is a local that is gone by the
            // time the rows run.
            m_openers[entry.first].open = [open = entry.second]() -> QWidget * {
                open();
                return nullptr;
            };
        }
        // Checks the whole main window. It is returned directly because it is in every snapshot,
        // and on this path it is not closed after the check.
        m_openers[QStringLiteral("pantalla de chat")].open = [this]() -> QWidget * {
            return m_client.root.get();
        };
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_home = std::make_unique<TempHome>();
        m_peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(m_peer->listen());
        m_peer->autoRegister();
        // We hold the channel's operator sign, among others.
        m_peer->onLine(QStringLiteral("JOIN "), [](ScriptedIrcPeer &peer, const QString &line) {
            // The second word of the line: "JOIN #sala" gives "#sala".
            const QString channel = line.section(u' ', 1, 1);
            peer.send(QStringLiteral(":%1!u@peer.test JOIN %2").arg(peer.lastNick(), channel));
            // The names reply, with "@" marking an operator. For Lola in #sala it reads
            // ":peer.test 353 Lola = #sala :@Lola Bea Carmen"; %1 stands twice and both are
            // replaced.
            peer.send(QStringLiteral(":peer.test 353 %1 = %2 :@%1 Bea Carmen")
                          .arg(peer.lastNick(), channel));
            peer.send(QStringLiteral(":peer.test 366 %1 %2 :End of /NAMES list.")
                          .arg(peer.lastNick(), channel));
        });
        QVERIFY(m_web.listen());
        LocalHttpPeer::Response staff;
        staff.body = R"({"isStaff": true})";
        // The answer is in place before the client opens, so its first question already gets it.
        m_web.setResponse(QStringLiteral("/staff_check.php"), staff);
        AppStateOptions o = ScriptedChatClient::options(*m_peer, *m_home);
        o.irc.network->webApiBase = m_web.baseUrl().toString();
        o.platform.credentials = new MemoryCredentialStore;
        QVERIFY(m_client.open(std::move(o), {1280, 800}));
        QCOMPARE(m_client.login(*m_peer, QStringLiteral("Lola"), {QStringLiteral("#sala")}),
                 QString());
        // Creates the private chat that the sheet row for "ana" opens.
        m_client.app->irc().ensureChat(QStringLiteral("ana"));
        // A line to act on, and to export.
        m_peer->send(QStringLiteral(":Bea!u@peer.test PRIVMSG #sala :¡Buenas tardes!"));
        // The row for a message's options searches the list for this line, so it must have arrived
        // before any row runs.
        QTRY_VERIFY(hasMessage(*m_client.app, QStringLiteral("¡Buenas tardes!")));
        // The staff answer comes over HTTP some time after the login. Without this wait, the rows
        // for staff entries could run before those entries are there.
        QTRY_VERIFY_WITH_TIMEOUT(ChatSharedFlags::of(*m_client.app).isStaffState.value(), 15000);
        addOpeners();
    }

    // Runs before each row, not just once, so a row that failed halfway does not leave its windows
    // to the next.
    void init()
    {
        closeEverything();
        chat()->screenState().showConversation(QStringLiteral("#sala"));
        // Waits until the composer has followed the switch, because rows such as the games or the
        // emoji act on its current conversation.
        QTRY_COMPARE(composer()->conversation(), QStringLiteral("#sala"));
        // Closing another window does not ensure that this one becomes active again, and the
        // keyboard focus depends on it.
        m_client.root->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_client.root.get()));
    }

    void cleanupTestCase()
    {
        closeEverything();
        // The client goes before the peer it is connected to and the home it was opened with.
        m_client.close();
        m_peer.reset();
        m_home.reset();
    }

    void whatOpensFromTheChatScreen_data()
    {
        QTest::addColumn<QString>("opener");
        // initTestCase has made the openers.
        for (const auto &[name, opener] : m_openers)
            QTest::newRow(name.toUtf8().constData()) << name;
    }

    void whatOpensFromTheChatScreen()
    {
        QFETCH(QString, opener);
        const auto found = m_openers.find(opener);
        QVERIFY(found != m_openers.end());
        // Stays empty when nothing opened; otherwise it holds the class and object name of what
        // was checked, and the failure message starts with it.
        QString what;
        const QStringList faults = checkWhatOpens(found->second, &what);
        QVERIFY2(faults.isEmpty(),
                 qPrintable(what + QStringLiteral(":\n  ") + faults.join(QStringLiteral("\n  "))));
    }
};

QTEST_MAIN(TestAppAccessibility)
#include "tst_app_accessibility.moc"
