// The login and chat windows as a screen reader sees them: every interactive control has a
// name, the conversations are a named list, message rows read as sender, time and text, and
// the main actions are reachable by keyboard.
#include "platform/credential_contract.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/member_panel.h"
#include "screens/chat/sidebar_panel.h"
#include "screens/composer/composer_area.h"
#include "screens/composer/composer_input_field.h"
#include "screens/login/login_channel_field.h"
#include "screens/login/login_dialogs.h"
#include "screens/login/login_screen.h"
#include "screens/login/login_widgets.h"
#include "screens/login/session_dialogs.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "state/chat/messages_notifier.h"
#include "state/login/login_session.h"
#include "support/accessibility_check.h"
#include "support/irc_test_kit.h"
#include "support/temp_home.h"
#include "support/test_kit.h"
#include "support/widget_test_kit.h"
#include "ui/message/message_list_view.h"
#include "ui/theme.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

QString namesOf(const QStringList &controls)
{
    return controls.join(QStringLiteral("; "));
}

// The texts the accessibility tree gives for the rows of a list view.
QStringList rowTexts(QWidget *list)
{
    QStringList out;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(list);
    // Without an accessible interface the result is empty, which makes the callers' checks for a
    // text fail.
    if (!iface)
        return out;
    // A depth-first walk with a stack of its own in place of recursion.
    QList<QAccessibleInterface *> stack{iface};
    while (!stack.isEmpty()) {
        QAccessibleInterface *node = stack.takeLast();
        // A child index may yield no interface, so null entries are skipped here and not when they
        // are pushed.
        if (!node)
            continue;
        // Depending on the view, a row is exposed as a list item or as a cell; both count.
        if (node->role() == QAccessible::ListItem || node->role() == QAccessible::Cell)
            out.append(node->text(QAccessible::Name));
        // Children are pushed last to first because takeLast() takes from the end. For children A,
        // B, C the stack holds C, B, A and A is read first, so the texts come out in row order.
        for (int i = node->childCount() - 1; i >= 0; --i)
            stack.append(node->child(i));
    }
    return out;
}

} // namespace

// init() and cleanup() run around each test and each data row, so every row gets a new home and a
// new AppState and no conversation carries over.
class TestScreenAccessibility : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    // Lives on files in m_home, so it is declared after it and released before it.
    std::unique_ptr<AppState> m_app;

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TempHome>();
        AppState::Options o;
        // No server is started for these tests; the network is built on a closed port.
        o.irc.network = closedNetwork(closedPort());
        o.preferencesPath = m_home->configPath() + QStringLiteral("/tertulix/preferences.json");
        // Passing a store in the options keeps the tests independent of the platform's own
        // credential storage.
        o.platform.credentials = new MemoryCredentialStore;
        o.themes = UiTheme::themeList();
        m_app = std::make_unique<AppState>(std::move(o));
        // The result is dereferenced at once, so a theme of exactly this name must exist.
        UiTheme::apply(*UiTheme::themeNamed(QStringLiteral("Oscuro")));
    }

    void cleanup()
    {
        // This also runs after a failed check, when a dialog may still be open. Dialogs go first
        // because they use the state, then the state, and last the directory it writes to.
        closeOpenDialogs();
        m_app.reset();
        m_home.reset();
    }

    void loginWindow_data()
    {
        // The column names and types must agree with the QFETCH lines of loginWindow().
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("moreOptions");
        QTest::newRow("wide") << QSize(1280, 800) << false;
        QTest::newRow("more options") << QSize(1000, 700) << true;
        QTest::newRow("narrow") << QSize(420, 760) << true;
    }

    void loginWindow()
    {
        QFETCH(QSize, size);
        QFETCH(bool, moreOptions);
        LoginTimings t;
        // Without server probes and with both lookups limited to 200 ms, the screen does not hold
        // up the test waiting for the network.
        t.probeServers = false;
        t.directoryTimeoutMs = t.geoIpTimeoutMs = 200;
        LoginScreen screen(*m_app, LoginEntry::AfterLogout, t);
        screen.resize(size);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        if (moreOptions)
            QTest::mouseClick(screen.moreOptionsButton(), Qt::LeftButton);
        QTest::qWait(50);
        screen.activateWindow();
        // QApplication::focusWidget() is only meaningful for an active window, so the keyboard
        // checks depend on this.
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        const QStringList faults = accessibilityFaults(&screen);
        QVERIFY2(faults.isEmpty(), qPrintable(namesOf(faults)));
        // The fields by their Spanish names.
        for (QLineEdit *field : {screen.nickField(), screen.channelField()->lineEdit()}) {
            // The name is asked of the accessibility interface, as a screen reader would, because
            // Qt can also derive it from something other than accessibleName(), such as a label's
            // buddy.
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(field);
            QVERIFY(!a->text(QAccessible::Name).isEmpty());
        }
        // The bottom links read as links and follow Enter.
        QAccessibleInterface *credits = QAccessible::queryAccessibleInterface(screen.creditsLink());
        QCOMPARE(credits->role(), QAccessible::Link);
        // Tested as a bit, since other policies such as StrongFocus include TabFocus.
        QVERIFY(screen.creditsLink()->focusPolicy() & Qt::TabFocus);
        QTest::keyClick(screen.creditsLink(), Qt::Key_Return);
        CreditsDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = visibleDialog<CreditsDialog>()));
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!visibleDialog<CreditsDialog>());

        // From the nick field, Tab walks through the channel to the connect button.
        screen.activateWindow();
        // The credits dialog took the activation, and setFocus() would not take effect until the
        // login window has it back.
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        screen.nickField()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), screen.nickField());
        QList<QWidget *> visited;
        // Stops at the connect button, or after 80 steps so that a focus trap ends in a failure
        // and not in an endless loop.
        for (int i = 0; i < 80 && QApplication::focusWidget() != screen.connectButton(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.append(QApplication::focusWidget());
        }
        QStringList order;
        // The walked path, as class and object name, is gathered only to explain a failure.
        for (QWidget *v : std::as_const(visited))
            order.append(QString::fromLatin1(v->metaObject()->className()) + u':' +
                         v->objectName());
        QVERIFY2(visited.contains(screen.channelField()->lineEdit()), qPrintable(order.join(u' ')));
        // The fields' own buttons are stops on the way.
        QStringList fieldButtons;
        for (QWidget *v : std::as_const(visited)) {
            // QLineEditIconButton is the private Qt class behind the actions inside a line edit.
            // It cannot be named as a type here, so it is recognised through the meta-object, and
            // its text is that of the action.
            if (auto *b = qobject_cast<QAbstractButton *>(v);
                b && v->inherits("QLineEditIconButton"))
                fieldButtons.append(b->text());
        }
        QVERIFY2(fieldButtons.contains(QStringLiteral("Apodo aleatorio")),
                 qPrintable(order.join(u' ')));
        QVERIFY(fieldButtons.contains(QStringLiteral("Ver canales disponibles")));
        // The loop may also have ended on its limit, so arrival at the button is checked
        // separately.
        QVERIFY2(QApplication::focusWidget() == screen.connectButton(),
                 qPrintable(order.join(u' ')));
    }

    void loginDialogs()
    {
        LoginSession &session = LoginSession::of(*m_app);
        ServerSwitchDialog servers(session);
        // The exit action is an empty function, so the dialog can be shown without anything to
        // quit.
        ExitConfirmDialog exit(session, [] {});
        // The picker takes its channels from a function; one fixed entry gives it a row to check
        // without a directory lookup.
        ChannelPickerDialog picker([] {
            return QList<ChannelDirectoryEntry>{
                {QStringLiteral("#ayuda"), 3, QStringLiteral("Ayuda")}};
        });
        // The element type is spelled out because the three pointers have different classes and no
        // common type would be deduced.
        for (QDialog *d : std::initializer_list<QDialog *>{&servers, &exit, &picker}) {
            d->show();
            QVERIFY(QTest::qWaitForWindowExposed(d));
            d->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(d));
            const QStringList faults = accessibilityFaults(d);
            // The window title in the message tells which of the three dialogs failed.
            QVERIFY2(faults.isEmpty(),
                     qPrintable(d->windowTitle() + QStringLiteral(": ") + namesOf(faults)));
            // Escape closes it.
            QTest::keyClick(d, Qt::Key_Escape);
            QTRY_VERIFY(!d->isVisible());
        }
    }

    void chatWindow_data()
    {
        QTest::addColumn<QString>("open");
        // The same checks run for a channel and for a private conversation, which is opened by its
        // nick.
        QTest::newRow("channel") << QStringLiteral("#parlanet");
        QTest::newRow("private") << QStringLiteral("ana");
    }

    void chatWindow()
    {
        QFETCH(QString, open);
        IRCService &irc = m_app->irc();
        ChatChannel &sala = irc.ensureChat(QStringLiteral("#parlanet"));
        for (const char *nick : {"Lola", "Carmen", "Bea"})
            sala.addUser(QString::fromUtf8(nick));
        irc.ensureChat(QStringLiteral("ana"));
        const Timestamp at = Timestamp::now();
        // One message for each conversation, so the last shown message is Carmen's in the channel
        // row and ana's in the private one.
        m_app->messages().setMessages({
            ChatMessage(QStringLiteral("Carmen"), QStringLiteral("#parlanet"),
                        QStringLiteral("¡Buenos días a todos!"), at),
            ChatMessage(QStringLiteral("ana"), QStringLiteral("ana"),
                        QStringLiteral("¿Tienes un momento?"), at),
        });
        ChatScreen screen(*m_app);
        auto *list = new MessageListView(*m_app);
        auto *composer = new ComposerArea(*m_app);
        screen.setConversationView(list, composer);
        // The screen only announces that its messages changed and the list does not fetch them by
        // itself; this connection passes them on.
        connect(&screen, &ChatScreen::shownMessagesChanged, list,
                [&] { list->showConversation(screen.shownKey(), screen.shownMessages()); });
        screen.screenState().ownNick.set(QStringLiteral("Lola"));
        // The screen and the composer are told separately which conversation is open, and both
        // must get the same one.
        screen.screenState().setCurrent(open);
        composer->setConversation(open);
        screen.resize(1280, 800);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // Rebuilds at once and fills the list directly, so the rows exist before their texts are
        // read and the test does not depend on when the signal arrives.
        screen.rebuildNow();
        list->showConversation(screen.shownKey(), screen.shownMessages());
        QTest::qWait(50);

        const QStringList unnamed = unnamedControls(&screen);
        QVERIFY2(unnamed.isEmpty(), qPrintable(namesOf(unnamed)));

        // The conversations are a named list whose rows read their names.
        QAccessibleInterface *sidebar =
            QAccessible::queryAccessibleInterface(screen.sidebar()->list());
        QCOMPARE(sidebar->role(), QAccessible::List);
        QCOMPARE(sidebar->text(QAccessible::Name), QStringLiteral("Conversaciones"));
        // A conversation row may say more than its name, so the texts are searched as one string.
        // The voice channels heading below is looked up as a complete row text.
        QVERIFY(rowTexts(screen.sidebar()->list()).join(u'|').contains(open));
        QVERIFY2(rowTexts(screen.sidebar()->list()).contains(QStringLiteral("Canales de voz")),
                 qPrintable(rowTexts(screen.sidebar()->list()).join(u'|')));

        // So are the members of a channel, whether or not their panel shows now.
        QCOMPARE(QAccessible::queryAccessibleInterface(screen.memberPanel()->list())
                     ->text(QAccessible::Name),
                 QStringLiteral("Usuarios del canal"));

        // A message row reads its sender, its time and its text.
        const ChatMessage &shown = screen.shownMessages().last();
        // Formatted in local time as hours and minutes, the form in which the row has to give it.
        const QString time = shown.timestamp.toLocalDateTime().toString(QStringLiteral("HH:mm"));
        bool read = false;
        for (const QString &row : rowTexts(list)) {
            // Sender, time and text must all occur in the same row; finding them spread over
            // several rows is not enough.
            read = read ||
                   (row.contains(shown.nick) && row.contains(time) && row.contains(shown.message));
        }
        QVERIFY2(read, qPrintable(rowTexts(list).join(u'|')));

        // The composer field has its name; Tab leads out of it to the send button and on.
        QAccessibleInterface *field = QAccessible::queryAccessibleInterface(composer->input());
        QCOMPARE(field->text(QAccessible::Name), QStringLiteral("Mensaje"));
        screen.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        composer->input()->setFocus();
        // Tab starts from wherever the focus is, so the walk must not begin before the input field
        // has it.
        QTRY_COMPARE(QApplication::focusWidget(), composer->input());
        // The composer asks for the focus a few times after a conversation opens; let it.
        QTest::qWait(1000);
        QList<QWidget *> visited;
        // Unlike the login walk, this one takes a fixed number of steps: several stops are looked
        // for afterwards and none of them marks the end.
        for (int i = 0; i < 60; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.append(QApplication::focusWidget());
        }
        QStringList order;
        // A step can leave no widget with the focus, so a null entry is possible and is printed as
        // such.
        for (QWidget *v : std::as_const(visited))
            order.append(QString::fromLatin1(v ? v->metaObject()->className() : "null") + u':' +
                         (v ? v->accessibleName() : QString()));
        QVERIFY2(visited.contains(static_cast<QWidget *>(composer->sendButton())),
                 qPrintable(order.join(u' ')));
        // The tab stop is the view inside the message list, not the widget around it.
        QVERIFY(visited.contains(static_cast<QWidget *>(list->findChild<QListView *>())));
        QVERIFY(visited.contains(static_cast<QWidget *>(screen.sidebar()->list())));
        // Tab has to move the focus without putting anything into the message.
        QVERIFY(composer->input()->text().isEmpty());
        // Every button can be reached with Tab (a click still leaves the focus where it was).
        QStringList unreachable;
        for (QAbstractButton *b : screen.findChildren<QAbstractButton *>()) {
            // Hidden buttons are left out, and so are the small ones Qt places inside line edits.
            if (b->isVisible() && !(b->focusPolicy() & Qt::TabFocus) &&
                !b->inherits("QLineEditIconButton"))
                unreachable.append(b->accessibleName() + u'/' + b->text());
        }
        QVERIFY2(unreachable.isEmpty(), qPrintable(unreachable.join(QStringLiteral("; "))));

        // The screen's own notices stay clear of the composer too.
        screen.showNotice(QStringLiteral("La contraseña no se pudo guardar"), 3000, 3);
        QLabel *notice = nullptr;
        // The notice is recognised by its text among the visible labels, as the screen hands out
        // no pointer to it.
        for (QLabel *l : screen.findChildren<QLabel *>()) {
            if (l->isVisible() && l->text() == QStringLiteral("La contraseña no se pudo guardar"))
                notice = l;
        }
        QVERIFY(notice);
        // The composer's box is converted to the screen's coordinates. geometry() is relative to
        // the notice's parent, so the comparison relies on the notice lying directly on the
        // screen.
        const QRect composerBox(composer->mapTo(&screen, QPoint(0, 0)), composer->size());
        QVERIFY(!notice->geometry().intersects(composerBox));
    }
};

QTEST_MAIN(TestScreenAccessibility)
#include "tst_screen_accessibility.moc"
