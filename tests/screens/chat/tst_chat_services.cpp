// The network's services from the wired chat screen, against the scripted server playing the
// nick and host services: "Servicios" and "Ajustes Avanzados" reach the nick registration, the
// vhost request and the channel registration form; the nick service's status decides which;
// the registered-nick notice offers identification once, and only from the real service.
#include "app/app_root.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/service_dialogs.h"
#include "screens/chat/top_bar.h"
#include "screens/login/form_field.h"
#include "screens/login/session_dialogs.h"
#include "screens/settings/settings_window.h"
#include "services/irc/irc_service.h"
#include "state/account/nick_identify_prompt.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "state/login/login_identify.h"
#include "state/login/login_session.h"
#include "support/irc_test_kit.h"
#include "support/scripted_chat_client.h"
#include "support/scripted_irc_peer.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/test_kit.h"
#include "support/url_recorder.h"
#include "support/widget_test_kit.h"
#include "ui/message/message_delegate.h"
#include "ui/message/message_list_view.h"
#include "ui/message/message_model.h"
#include "ui/message/message_row_layout.h"
#include "ui/toast_notice.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// Ends without a space, so each use adds " NOTICE ..." itself. The host part equals the
// servicesHost that start() configures, which sets this sender apart from the same nick on
// elsewhere.test; change one and the other has to follow.
const QString kService = QStringLiteral(":NickServ!services@services.test");

// Matches on the action's data, not on its label, so the caller can check the label separately.
// The menu is left open and the caller triggers the entry. Returns null when no visible main menu
// holds the value, so the result has to be checked before use.
QAction *menuEntry(ChatScreen *screen, const QString &value)
{
    QTest::mouseClick(screen->topBar()->overflowButton(), Qt::LeftButton);
    for (QMenu *m : screen->findChildren<QMenu *>(QStringLiteral("mainMenu"))) {
        // findChildren() returns hidden menus too, and an action of a menu that is not on screen
        // must not count as found.
        if (!m->isVisible())
            continue;
        for (QAction *a : m->actions()) {
            if (a->data().toString() == value)
                return a;
        }
    }
    return nullptr;
}

} // namespace

// One object runs all the tests, so m_home is shared between them, while each test builds its own
// Scene with start() and drops it when it returns. Dialogs a failed test leaves behind are closed
// by cleanup().
class TestChatServices : public QObject
{
    Q_OBJECT

    TempHome m_home;

    // Joins the client and the server it talks to, plus the two switches that steer the server's
    // STATUS answer. The handler set in start() reads the switches when a request arrives, so a
    // test may change them after start() and before the request that matters.
    struct Scene : ScriptedChatClient
    {
        // The destructor body runs before the members and the base are destroyed, so the client is
        // closed while the peer it is connected to still exists.
        ~Scene() { close(); }
        ScriptedIrcPeer irc;
        // The nick service answers STATUS with this number (none: silence).
        std::optional<int> status = 3;
        // The answer comes from the service's nick on another host.
        bool spoofStatus = false;
    };

    // Builds a client that is logged in and ready for the test, or returns null if listening,
    // opening or logging in fails; callers therefore begin with QVERIFY(s). The timeout limits the
    // wait for a STATUS answer, and pageUrl is the page that the channel form opens.
    std::unique_ptr<Scene>
    start(int statusTimeoutMs = 2000,
          const QString &pageUrl = QStringLiteral("https://parlanet.test/formulario.html"))
    {
        auto s = std::make_unique<Scene>();
        // Listening comes first because the client's options are made from this peer further down.
        if (!s->irc.listen())
            return nullptr;
        s->irc.autoRegister();
        // The handler keeps a plain pointer because the unique_ptr is handed to the caller. Moving
        // that pointer does not move the Scene, and the peer holding the handler is itself a
        // member of the Scene.
        Scene *scene = s.get();
        s->irc.onLine(QStringLiteral("PRIVMSG NickServ :STATUS "), [scene](ScriptedIrcPeer &peer,
                                                                           const QString &line) {
            // Fields count from 0: in "PRIVMSG NickServ :STATUS Ana" they are PRIVMSG, NickServ,
            // :STATUS and Ana, so field 3 is the nick asked about.
            const QString nick = line.section(u' ', 3, 3);
            const QString sender = scene->spoofStatus
                                       ? QStringLiteral(":NickServ!evil@elsewhere.test")
                                       : kService;
            // The first arg() fills all three %1 and the second fills %2: for Ana at status 3 the
            // line ends in "NOTICE Ana :STATUS Ana 3 Ana". With no status nothing is sent, and the
            // client is left to run into its timeout.
            if (scene->status)
                peer.send(sender +
                          QStringLiteral(" NOTICE %1 :STATUS %1 %2 %1").arg(nick).arg(*scene->status));
        });
        AppStateOptions o = ScriptedChatClient::options(s->irc, m_home);
        NetworkConfig &network = *o.irc.network;
        network.nickServNick = QStringLiteral("NickServ");
        network.servicesHost = QStringLiteral("services.test");
        // The vhost form's placeholder is compared with this domain: "minick." followed by
        // "parlanet.es".
        network.networkDomain = QStringLiteral("parlanet.es");
        network.channelRegistrationPageUrl = pageUrl;
        o.irc.timings.nickStatusTimeoutMs = statusTimeoutMs;
        // login() gives back a text that is empty on success, hence the isEmpty() test. The ||
        // keeps it from being tried on a client that did not open. The options are moved from
        // here, so nothing below may read them.
        if (!s->open(std::move(o), {1100, 750}) || !s->login(s->irc).isEmpty())
            return nullptr;
        s->chat()->setServiceRequestTimings({50});
        // Throws away the lines of the login, so a later takeNewLines() holds what the test itself
        // caused.
        s->irc.takeNewLines();
        return s;
    }

    // "Servicios" from the main menu, then one of its rows.
    static void chooseService(Scene &s, ServicesDialog::Choice choice)
    {
        QAction *entry = menuEntry(s.chat(), QStringLiteral("services"));
        QVERIFY(entry && entry->isEnabled());
        QCOMPARE(entry->text(), QStringLiteral("Servicios"));
        entry->trigger();
        ServicesDialog *services = nullptr;
        // The macro evaluates its expression again until it is true or time runs out, so the
        // assignment inside it leaves the pointer set to the dialog once it shows. The extra
        // parentheses mark the assignment as intended. The same form is used for the other
        // dialogs.
        QTRY_VERIFY((services = visibleDialog<ServicesDialog>()));
        QVERIFY(unnamedControls(services).isEmpty());
        QTest::mouseClick(services->row(choice), Qt::LeftButton);
        // The services dialog has to be gone before the caller looks for the next one, as the
        // request continues from its closing.
        QTRY_VERIFY(!visibleDialog<ServicesDialog>());
    }

    // Polls for up to the macro's default of five seconds. It also passes at once if no progress
    // dialog was shown, so a test that cares has to see the dialog first.
    void waitForProgressToEnd() { QTRY_VERIFY(!visibleDialog<ServiceProgressDialog>()); }

    // The card titles of the open conversation's rows, "" for a row that is no card.
    static QStringList cardTitles(MessageListView *list)
    {
        // One entry per row, so comparing the whole list checks the number of rows as well as
        // which row carries a card. A missing item counts as a row without a card.
        QStringList out;
        for (int i = 0; i < list->model()->rowCount(); ++i) {
            const MessageRowItem *it = list->model()->item(i);
            out.append(it && it->card ? it->card->title : QString());
        }
        return out;
    }

    // Clicks the row's card button (or, with `elsewhere`, the card's title).
    static bool clickCard(MessageListView *list, int row, bool elsewhere = false)
    {
        const QModelIndex index = list->model()->index(row);
        // The row must be inside the viewport before visualRect() is read below, or the click
        // would fall outside the visible area.
        list->rowsView()->scrollTo(index);
        const MessageRowLayout *layout = list->delegate()->layoutFor(index);
        if (!layout)
            return false;
        QPointF at;
        if (elsewhere) {
            // Reads the card without a check, so `elsewhere` may be used only on a row that has
            // one.
            at = layout->rectOfText(list->model()->item(row)->card->title).center();
        } else {
            // The layout lists the row's clickable areas; the card's button is the one of kind
            // cardAction. A row without such an area makes the function return false instead of
            // clicking at a default position.
            const auto t = std::find_if(layout->targets.cbegin(), layout->targets.cend(),
                                        [](const MessageRowLayout::Target &t) {
                                            return t.kind == MessageRowLayout::Target::cardAction;
                                        });
            if (t == layout->targets.cend())
                return false;
            at = t->rect.center();
        }
        // The layout's rectangles are relative to the row, while the mouse event needs viewport
        // coordinates. With a row starting at (0, 120) and a button centred at (40, 30), the click
        // lands on (40, 150).
        const QRect rect = list->rowsView()->visualRect(index);
        // Item views receive their mouse events on the viewport, so a click sent to the view
        // itself would not reach the row.
        QTest::mouseClick(list->rowsView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          rect.topLeft() + at.toPoint());
        return true;
    }

private Q_SLOTS:
    // Qt Test calls this after each test function, including one that stopped at a failed check,
    // so no dialog is left for the next test's visibleDialog() to find.
    void cleanup() { closeOpenDialogs(); }

    // The nick service's registration notices become cards in its conversation; only their
    // buttons act, on a click or on Enter; look-alike senders bring none.
    void registrationNoticesBecomeCards()
    {
        auto s = start();
        QVERIFY(s);
        s->irc.send(kService + QStringLiteral(" NOTICE Ana :Este nick está registrado y "
                                              "protegido. Si es tu nick,"));
        s->irc.send(kService + QStringLiteral(" NOTICE Ana :escribe /msg NickServ IDENTIFY "
                                              "contraseña.  Si no,"));
        s->irc.send(kService + QStringLiteral(" NOTICE Ana :por favor, elige un nick diferente."));
        // User and host are those of the real service and only the nick differs, by one
        // underscore. It must end up in a conversation of its own, which the end of the test
        // opens.
        s->irc.send(QStringLiteral(":NickServ_!services@services.test NOTICE Ana :Tu nick no "
                                   "está registrado."));
        // The ping travels behind the notices on the same connection, so once it is answered the
        // client has read them.
        QVERIFY(pingThrough(s->irc));
        // Conversations are looked up by the lower-case nick, although the service writes itself
        // NickServ.
        s->chat()->screenState().showConversation(QStringLiteral("nickserv"));
        auto *list = s->chat()->findChild<MessageListView *>();
        QVERIFY(list);
        // The service splits one sentence over three notices. Only the first becomes a card; the
        // other two stay plain rows, shown by their empty titles.
        QTRY_COMPARE(cardTitles(list), (QStringList{QStringLiteral("Este nick está registrado y "
                                                                   "protegido"),
                                                    QString(), QString()}));
        QTest::qWait(50);
        saveSnapshot(s->root.get(), QStringLiteral("chat_nick_card_protected"));
        QVERIFY(clickCard(list, 0, true));
        // That nothing opens cannot be polled for, since the condition is true from the start. The
        // short wait gives a wrongly opened dialog time to appear before the check.
        QTest::qWait(50);
        QVERIFY(!visibleDialog<NickIdentifyDialog>());
        QVERIFY(clickCard(list, 0));
        NickIdentifyDialog *identify = nullptr;
        QTRY_VERIFY((identify = visibleDialog<NickIdentifyDialog>()));
        identify->reject();
        QTRY_VERIFY(!visibleDialog<NickIdentifyDialog>());

        // A "not registered" notice: its card offers registration and the older notice gives
        // way to it.
        s->irc.send(kService + QStringLiteral(" NOTICE Ana :Tu nick no está registrado."));
        // The list now has four rows and the card has moved from row 0 to row 3, which is the
        // index used below.
        QTRY_COMPARE(cardTitles(list), (QStringList{QString(), QString(), QString(),
                                                    QStringLiteral("Tu Nick no está registrado")}));
        QTest::qWait(50);
        saveSnapshot(s->root.get(), QStringLiteral("chat_nick_card_not_registered"));
        list->rowsView()->setFocus();
        // Enter acts on the current row, so the view needs both the focus and this index before
        // the key is sent.
        list->rowsView()->setCurrentIndex(list->model()->index(3));
        QTest::keyClick(list->rowsView(), Qt::Key_Return);
        NickRegisterDialog *reg = nullptr;
        QTRY_VERIFY((reg = visibleDialog<NickRegisterDialog>()));
        QCOMPARE(reg->nickField()->text(), QStringLiteral("Ana"));
        // The button is painted by the delegate and is no widget of its own, so a screen reader
        // learns of it only through the row's accessible text.
        QVERIFY(list->model()
                    ->data(list->model()->index(3), Qt::AccessibleTextRole)
                    .toString()
                    .contains(QStringLiteral("Botón Registrar Nick Ahora")));
        reg->reject();

        // The look-alike's conversation has no card.
        s->chat()->screenState().showConversation(QStringLiteral("nickserv_"));
        // The same list widget now shows the other conversation. Waiting for its single row makes
        // sure the switch has happened before the titles are read.
        QTRY_COMPARE(list->model()->rowCount(), 1);
        QCOMPARE(cardTitles(list), QStringList{QString()});
    }

    // "Registro de Nick": the nick in use filled in, the rules on «Aceptar», then one REGISTER
    // line to the nick service that no conversation, history or log keeps.
    // The service's Spanish success notice names the nick; a nick holding "no" is still
    // registered.
    void spanishRegisteredNoticeShowsTheSuccessCard()
    {
        auto s = start();
        QVERIFY(s);
        s->irc.send(kService + QStringLiteral(" NOTICE Ana :Nick \x02Bruno\x02 registrado."));
        QVERIFY(pingThrough(s->irc));
        s->chat()->screenState().showConversation(QStringLiteral("nickserv"));
        auto *list = s->chat()->findChild<MessageListView *>();
        QVERIFY(list);
        // Comparing with a list of one title also requires the notice to be the only row in the
        // conversation.
        QTRY_COMPARE(cardTitles(list), QStringList{QStringLiteral("Nick registrado con éxito")});
    }

    // Walks through refused input first, then an accepted form, and last searches the places where
    // the password could have been kept: the log, the message store and each channel's messages.
    void registerNickFromTheServicesMenu()
    {
        auto s = start();
        QVERIFY(s);
        // Must exist before the dialog is used, so that whatever is logged from the typing to the
        // sending is captured.
        LogCapture log;
        chooseService(*s, ServicesDialog::Choice::registerNick);
        NickRegisterDialog *d = nullptr;
        QTRY_VERIFY((d = visibleDialog<NickRegisterDialog>()));
        QCOMPARE(d->nickField()->text(), QStringLiteral("Ana"));
        QCOMPARE(d->passwordField()->edit()->echoMode(), QLineEdit::Password);
        QVERIFY(unnamedControls(d).isEmpty());

        // REGISTER separates its arguments by spaces, so a password with a space would push its
        // second half into the place of the email.
        typeInto(d->passwordField()->edit(), QStringLiteral("mi clave"));
        // The trailing space alone makes this address invalid; the same address without it is
        // accepted below.
        typeInto(d->emailField()->edit(), QStringLiteral("ana@ejemplo.es "));
        QTest::mouseClick(d->acceptButton(), Qt::LeftButton);
        QCOMPARE(d->passwordField()->errorText(),
                 QStringLiteral("La contraseña no puede contener espacios"));
        QCOMPARE(d->emailField()->errorText(), QStringLiteral("Por favor ingresa un email válido"));
        saveSnapshot(d, QStringLiteral("chat_register_nick_rules"));

        // The blanks around the nick are dropped, as the notice further down shows "Otra" without
        // them.
        typeInto(d->nickField()->edit(), QStringLiteral(" Otra "));
        typeInto(d->passwordField()->edit(), QStringLiteral("s3creto!"));
        typeInto(d->emailField()->edit(), QStringLiteral("ana@ejemplo.es"));
        // A QPointer turns null when its object is deleted, so the wait below proves that the
        // dialog is destroyed and not merely hidden. After that, d must not be used.
        QPointer<NickRegisterDialog> alive(d);
        QTest::mouseClick(d->acceptButton(), Qt::LeftButton);
        QTRY_VERIFY(!alive);
        // The service registers the nick in use; the notice names the field's nick.
        QVERIFY(s->irc.waitForLine(
            QStringLiteral("PRIVMSG NickServ :REGISTER s3creto! ana@ejemplo.es")));
        QCOMPARE(s->chat()->noticeText(),
                 QStringLiteral("Registrando nick \"Otra\" en NickServ..."));
        QVERIFY(pingThrough(s->irc));
        // The search leaves out the password's final "!", so a copy that lost or escaped that
        // character would still be found.
        for (const QString &l : log.lines())
            QVERIFY2(!l.contains(QStringLiteral("s3creto")), qPrintable(l));
        for (const ChatMessage &m : s->app->messages().messages())
            QVERIFY(!m.message.contains(QStringLiteral("s3creto")));
        // Channels hold their own message lists beside the store checked above, so both have to be
        // searched.
        for (const ChatChannel &c : s->app->irc().channels()) {
            for (const ChatMessage &m : c.messages)
                QVERIFY(!m.message.contains(QStringLiteral("s3creto")));
        }
    }

    // The advanced settings' three rows open their dialogs.
    void advancedSettingsRowsOpenTheirDialogs()
    {
        auto s = start();
        QVERIFY(s);
        // Opens the advanced settings anew for each row, as choosing a row closes them. A failed
        // check inside returns from the lambda only, and the wait that follows each call then
        // fails in the test itself.
        auto openRow = [&](const QString &label) {
            QAction *entry = menuEntry(s->chat(), QStringLiteral("advanced"));
            QVERIFY(entry);
            entry->trigger();
            AdvancedSettingsDialog *adv = nullptr;
            QTRY_VERIFY((adv = visibleDialog<AdvancedSettingsDialog>()));
            QVERIFY(adv->row(label) && adv->row(label)->isEnabled());
            QTest::mouseClick(adv->row(label), Qt::LeftButton);
            QTRY_VERIFY(!visibleDialog<AdvancedSettingsDialog>());
        };
        openRow(QStringLiteral("Registrar Nick"));
        QTRY_VERIFY(visibleDialog<NickRegisterDialog>());
        // Clears the dialog just found before the next row is tried; the last one is left to
        // cleanup().
        closeOpenDialogs();
        openRow(QStringLiteral("IP Virtual"));
        QTRY_VERIFY(visibleDialog<VirtualHostDialog>());
        closeOpenDialogs();
        openRow(QStringLiteral("Registrar Canal"));
        QTRY_VERIFY(visibleDialog<ChannelRegistrationDialog>());
    }

    // Status 3: the vhost form; a valid vhost goes to HostServ, then to ipvirtual.
    void virtualHostAtStatusThree()
    {
        auto s = start();
        QVERIFY(s);
        chooseService(*s, ServicesDialog::Choice::virtualHost);
        // The status is asked for the nick in use before any form is shown; the default status of
        // 3 is what lets the form open here.
        QVERIFY(s->irc.waitForLine(QStringLiteral("PRIVMSG NickServ :STATUS Ana")));
        VirtualHostDialog *d = nullptr;
        QTRY_VERIFY((d = visibleDialog<VirtualHostDialog>()));
        QCOMPARE(d->nickField()->text(), QStringLiteral("Ana"));
        QCOMPARE(d->hostField()->edit()->placeholderText(), QStringLiteral("minick.parlanet.es"));
        QVERIFY(unnamedControls(d).isEmpty());
        // Two characters, one below the minimum of three, so the length rule is the one reported.
        typeInto(d->hostField()->edit(), QStringLiteral("ab"));
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QCOMPARE(d->hostField()->errorText(),
                 QStringLiteral("El vhost debe tener al menos 3 caracteres"));
        // Long enough to pass the length rule, so the leading hyphen is what the format rule
        // objects to.
        typeInto(d->hostField()->edit(), QStringLiteral("-ana.parlanet.es"));
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QCOMPARE(d->hostField()->errorText(), QStringLiteral("Formato de host inválido"));
        saveSnapshot(d, QStringLiteral("chat_vhost_rules"));
        typeInto(d->hostField()->edit(), QStringLiteral("ana.parlanet.es"));
        QPointer<VirtualHostDialog> alive(d);
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!alive);
        // The host typed in the form goes unchanged to two services, and each line is waited for
        // separately. The notice checked afterwards names only the second.
        QVERIFY(s->irc.waitForLine(QStringLiteral("PRIVMSG HostServ :REQUEST ana.parlanet.es")));
        QVERIFY(s->irc.waitForLine(QStringLiteral("PRIVMSG ipvirtual :REQUEST ana.parlanet.es")));
        QCOMPARE(
            s->chat()->noticeText(),
            QStringLiteral("ℹ️ Solicitando IP virtual \"ana.parlanet.es\" a IpVirtual..."));
    }

    // Any other status, or none in time (a 3 from another host is none): "Nick no registrado"
    // with the number or "desconocido"; its «Registrar Nick» opens the registration with the own nick.
    void otherStatusesAreNotRegistered_data()
    {
        // The column is a plain int, so -1 stands for "no answer" and is turned into an empty
        // optional in the test. The "shown" column is the text expected in the dialog in place of
        // the number.
        QTest::addColumn<int>("status"); // -1: silence
        QTest::addColumn<bool>("spoofed");
        QTest::addColumn<bool>("channel");
        QTest::addColumn<QString>("shown");
        QTest::newRow("vhost, 1") << 1 << false << false << "1";
        QTest::newRow("vhost, silence") << -1 << false << false << "desconocido";
        // The number is the one that would open the form, so the row fails if the sender's host is
        // ignored. The expected text is the same as for silence.
        QTest::newRow("vhost, 3 from another host") << 3 << true << false << "desconocido";
        QTest::newRow("channel, 0") << 0 << false << true << "0";
        QTest::newRow("channel, silence") << -1 << false << true << "desconocido";
        QTest::newRow("channel, 3 from another host") << 3 << true << true << "desconocido";
    }
    void otherStatusesAreNotRegistered()
    {
        QFETCH(int, status);
        QFETCH(bool, spoofed);
        QFETCH(bool, channel);
        QFETCH(QString, shown);
        // A short status timeout keeps the silent and the spoofed rows quick, since both have to
        // wait it out.
        auto s = start(300);
        QVERIFY(s);
        // Set after start(), which works because the handler reads the value when the STATUS
        // request comes in. The explicit optional gives both branches of the conditional a common
        // type; std::nullopt and a bare int have none.
        s->status = status < 0 ? std::nullopt : std::optional<int>(status);
        s->spoofStatus = spoofed;
        chooseService(*s, channel ? ServicesDialog::Choice::registerChannel
                                  : ServicesDialog::Choice::virtualHost);
        // The progress dialog must be seen at least once; without this, the later wait for its end
        // would also pass if it had not been shown.
        QTRY_VERIFY(visibleDialog<ServiceProgressDialog>());
        NickNotRegisteredDialog *d = nullptr;
        QTRY_VERIFY((d = visibleDialog<NickNotRegisteredDialog>()));
        waitForProgressToEnd();
        QVERIFY(unnamedControls(d).isEmpty());
        const QString goal = channel ? QStringLiteral("registrar un canal")
                                     : QStringLiteral("solicitar una IP virtual");
        // Both placeholders are filled in one call. The row "channel, 0" gives "(status: 0)" and
        // "poder registrar un canal".
        QCOMPARE(d->text(), QStringLiteral("Tu nick \"Ana\" no está registrado (status: %1). Debes "
                                           "registrar tu nick primero antes de poder %2.\n\n"
                                           "Status 3 = Registrado\nStatus 0 = No registrado")
                                .arg(shown, goal));
        // Being told to register first must not come together with the form that was asked for.
        QVERIFY(!visibleDialog<VirtualHostDialog>() && !visibleDialog<ChannelRegistrationDialog>());
        QTest::mouseClick(d->registerButton(), Qt::LeftButton);
        NickRegisterDialog *reg = nullptr;
        QTRY_VERIFY((reg = visibleDialog<NickRegisterDialog>()));
        QCOMPARE(reg->nickField()->text(), QStringLiteral("Ana"));
        QVERIFY(!visibleDialog<NickNotRegisteredDialog>());
    }

    // The channel form at status 3: its rules, the page opened (and nothing else sent), and a
    // page that cannot be opened leaves the form as it was.
    void channelRegistrationForm()
    {
        auto s = start();
        QVERIFY(s);
        // Collects the addresses the client asks the desktop to open, and has to be in place
        // before the form is submitted.
        UrlRecorder desktop;
        chooseService(*s, ServicesDialog::Choice::registerChannel);
        ChannelRegistrationDialog *d = nullptr;
        QTRY_VERIFY((d = visibleDialog<ChannelRegistrationDialog>()));
        QCOMPARE(d->nickField()->text(), QStringLiteral("Ana"));
        QVERIFY(d->nickField()->edit()->isReadOnly());
        QVERIFY(unnamedControls(d).isEmpty());
        // Submitting the untouched form must report all five empty fields together, not stop at
        // the first.
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QCOMPARE(d->nameField()->errorText(), QStringLiteral("El nombre del canal es requerido"));
        QCOMPARE(d->descriptionField()->errorText(), QStringLiteral("La descripción es requerida"));
        QCOMPARE(d->emailField()->errorText(), QStringLiteral("El email es requerido"));
        QCOMPARE(d->passwordField()->errorText(), QStringLiteral("La contraseña es requerida"));
        QCOMPARE(d->answerField()->errorText(), QStringLiteral("La respuesta es requerida"));
        saveSnapshot(d, QStringLiteral("chat_channel_registration_rules"));

        // The dot is outside the allowed characters; the hyphen used in its place later is inside
        // them.
        typeInto(d->nameField()->edit(), QStringLiteral("#la.sala"));
        QTest::keyClicks(d->descriptionField()->textEdit(), QStringLiteral("Charla tranquila"));
        typeInto(d->emailField()->edit(), QStringLiteral("ana@ejemplo.es"));
        typeInto(d->passwordField()->edit(), QStringLiteral("clave-del-nick"));
        // The right answer in words is refused, while " 7 " with blanks around it is accepted
        // below.
        typeInto(d->answerField()->edit(), QStringLiteral("siete"));
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QCOMPARE(d->nameField()->errorText(),
                 QStringLiteral("Solo se permiten letras, números, [], - y _"));
        QCOMPARE(d->answerField()->errorText(), QStringLiteral("Respuesta incorrecta"));
        // The error from the empty form must disappear once the field holds a valid value, even
        // though other fields still fail.
        QCOMPARE(d->emailField()->errorText(), QString());
        // Triggered twice, revealing is switched on and off again, so the field has to end up
        // masked.
        d->passwordField()->revealAction()->trigger();
        d->passwordField()->revealAction()->trigger();
        QCOMPARE(d->passwordField()->edit()->echoMode(), QLineEdit::Password);

        typeInto(d->nameField()->edit(), QStringLiteral("#la-sala"));
        typeInto(d->answerField()->edit(), QStringLiteral(" 7 "));
        QPointer<ChannelRegistrationDialog> alive(d);
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!alive);
        // The list must hold exactly one address, equal to the configured page, so none of the
        // form's values may be attached to it.
        QCOMPARE(desktop.opened,
                 QList<QUrl>{QUrl(QStringLiteral("https://parlanet.test/formulario.html"))});
        QCOMPARE(s->chat()->noticeText(),
                 QStringLiteral("Formulario abierto en el navegador. Por favor, completa el "
                                "registro allí."));
        // The form's values went nowhere.
        QVERIFY(pingThrough(s->irc));
        // The STATUS request is among these lines and is allowed; only the password and the
        // channel's name are searched for. The ping before this makes a line sent late show up
        // too.
        for (const QString &l : s->irc.takeNewLines())
            QVERIFY2(!l.contains(QStringLiteral("clave-del-nick")) &&
                         !l.contains(QStringLiteral("la-sala")),
                     qPrintable(l));
    }

    void pageThatCannotOpenKeepsTheForm()
    {
        // The address has a scheme that is not a web page's, which makes opening fail although the
        // form itself is filled in correctly. The timeout is the default one, written out only to
        // reach the second parameter.
        auto s = start(2000, QStringLiteral("javascript:alert(1)"));
        QVERIFY(s);
        UrlRecorder desktop;
        chooseService(*s, ServicesDialog::Choice::registerChannel);
        ChannelRegistrationDialog *d = nullptr;
        QTRY_VERIFY((d = visibleDialog<ChannelRegistrationDialog>()));
        typeInto(d->nameField()->edit(), QStringLiteral("#sala"));
        QTest::keyClicks(d->descriptionField()->textEdit(), QStringLiteral("Charla"));
        typeInto(d->emailField()->edit(), QStringLiteral("ana@ejemplo.es"));
        typeInto(d->passwordField()->edit(), QStringLiteral("x"));
        typeInto(d->answerField()->edit(), QStringLiteral("7"));
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        // Said over the form, which stays.
        QVERIFY(ToastNotice::current(d));
        QCOMPARE(ToastNotice::current(d)->text(), QStringLiteral("No se pudo abrir el formulario web"));
        QVERIFY(d->isVisible());
        // The form has to leave its submitting state and enable the button again, or the user
        // could not retry with the values still in it.
        QVERIFY(!d->submitting() && d->submitButton()->isEnabled());
        QCOMPARE(d->nameField()->text(), QStringLiteral("#sala"));
        // The address is refused before the desktop is asked, so not even an attempt is recorded.
        QVERIFY(desktop.opened.isEmpty());
    }

    // The registered-nick notice of the real service opens identification once; spoofs,
    // look-alike nicks and a remembered password do nothing; the refusal shows, the acceptance closes 3 s later.
    void registeredNoticeOffersIdentificationOnce()
    {
        auto s = start();
        QVERIFY(s);
        LoginSession::of(*s->app).nickIdentifyModalAllowed.set(true); // a login without password
        const QString protectedText =
            QStringLiteral("Este nick está registrado y protegido. Si es tu nick,");
        // Spoofs first: the nick from another host, look-alike nicks, the text in a channel.
        s->irc.send(QStringLiteral(":NickServ!evil@elsewhere.test NOTICE Ana :") + protectedText);
        s->irc.send(QStringLiteral(":NickServ_!services@services.test NOTICE Ana :") +
                    protectedText);
        s->irc.send(QStringLiteral(":nick!services@services.test NOTICE Ana :") + protectedText);
        s->irc.send(QStringLiteral(":NickServ!services@services.test PRIVMSG #sala :") +
                    protectedText);
        // The real notice while an identify password is remembered: the client identifies alone.
        s->app->irc().setIdentifyPassword(QStringLiteral("guardada"));
        s->irc.send(kService + QStringLiteral(" NOTICE Ana :") + protectedText);
        QVERIFY(pingThrough(s->irc));
        QTest::qWait(50);
        QVERIFY(!visibleDialog<NickIdentifyDialog>());
        // The permission is used up by opening the dialog, so after notices that opened nothing it
        // must still be there for the real one.
        QVERIFY(LoginSession::of(*s->app).nickIdentifyModalAllowed.value());
        // With a password remembered the dialog would stay away, so it is cleared before the
        // notice that has to open it.
        s->app->irc().setIdentifyPassword(QString());

        s->irc.send(kService + QStringLiteral(" NOTICE Ana :") + protectedText);
        s->irc.send(kService + QStringLiteral(" NOTICE Ana :escribe /msg NickServ IDENTIFY "
                                              "contraseña.  Si no,"));
        NickIdentifyDialog *d = nullptr;
        QTRY_VERIFY((d = visibleDialog<NickIdentifyDialog>()));
        // Opening the dialog takes the permission back, which is why the repeated notice below has
        // no effect.
        QVERIFY(!LoginSession::of(*s->app).nickIdentifyModalAllowed.value());
        // Once: the same notice again opens nothing more.
        s->irc.send(kService + QStringLiteral(" NOTICE Ana :") + protectedText);
        QVERIFY(pingThrough(s->irc));
        QTest::qWait(50);
        // Counts the visible dialogs of this type among all top-level windows, because finding one
        // dialog would not reveal a second. Each match adds 1, as the && yields a bool.
        int open = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            open += qobject_cast<NickIdentifyDialog *>(w) && w->isVisible();
        QCOMPARE(open, 1);

        typeInto(d->passwordField(), QStringLiteral("mala"));
        QTest::mouseClick(d->identifyButton(), Qt::LeftButton);
        QVERIFY(s->irc.waitForLine(QStringLiteral("PRIVMSG NickServ :identify mala")));
        // Sent ahead of the refusal on the same connection, so the client handles it first. The
        // flow must nevertheless end as Failed, not as Identified.
        s->irc.send(QStringLiteral(":NickServ!evil@elsewhere.test NOTICE Ana :Contraseña "
                                   "aceptada - Has sido reconocido."));
        s->irc.send(kService + QStringLiteral(" NOTICE Ana :Contraseña incorrecta."));
        QTRY_COMPARE(d->bodyText(), QStringLiteral("Contraseña incorrecta."));
        QCOMPARE(s->chat()->identifyFlow().phase(), NickIdentifyFlow::Failed);

        // The refusal leaves the dialog open and usable, so the second attempt goes through the
        // same form.
        typeInto(d->passwordField(), QStringLiteral("buena"));
        QTest::mouseClick(d->identifyButton(), Qt::LeftButton);
        QVERIFY(s->irc.waitForLine(QStringLiteral("PRIVMSG NickServ :identify buena")));
        QPointer<NickIdentifyDialog> alive(d);
        s->irc.send(kService +
                    QStringLiteral(" NOTICE Ana :Contraseña aceptada - Has sido reconocido."));
        QTRY_COMPARE(s->chat()->identifyFlow().phase(), NickIdentifyFlow::Identified);
        // The phase changes at once but the dialog stays for a while to show the result, so it
        // must still exist here.
        QVERIFY(alive);
        // The limit is written out because the dialog closes only after three seconds; five leave
        // two to spare on a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(!alive, 5000); // 3 s later
    }

    // A password is sent whole, spaces and all, and only that whole is hidden when the
    // service quotes it back: the service's own name in the reply's sender and text stays.
    // Blanks alone are refused in the form instead of sending nothing.
    void identifyPasswordWithSpacesIsMaskedWhole()
    {
        auto s = start();
        QVERIFY(s);
        LoginSession::of(*s->app).nickIdentifyModalAllowed.set(true);
        s->irc.send(kService +
                    QStringLiteral(" NOTICE Ana :Este nick está registrado y protegido."));
        NickIdentifyDialog *d = nullptr;
        QTRY_VERIFY((d = visibleDialog<NickIdentifyDialog>()));

        typeInto(d->passwordField(), QStringLiteral("   "));
        QTest::mouseClick(d->identifyButton(), Qt::LeftButton);
        // Still in the Form phase: the blanks were refused before any request began.
        QCOMPARE(s->chat()->identifyFlow().phase(), NickIdentifyFlow::Form);
        const QLabel *error = d->fieldError();
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("La contraseña es requerida"));
        QVERIFY(pingThrough(s->irc));
        // The comparison ignores case, so the command would be found however it is written.
        for (const QString &l : s->irc.takeNewLines())
            QVERIFY2(!l.contains(QLatin1String("identify"), Qt::CaseInsensitive), qPrintable(l));

        // The blanks at both ends are missing from the line expected below, while the inner ones
        // stay. The service's own name is one of the words on purpose: masking word by word would
        // also hide it in the reply's sender.
        typeInto(d->passwordField(), QStringLiteral(" clave NickServ dos "));
        QTest::keyClick(d->passwordField(), Qt::Key_Return);
        QVERIFY(s->irc.waitForLine(QStringLiteral("PRIVMSG NickServ :identify clave NickServ dos")));
        s->irc.send(kService + QStringLiteral(" NOTICE Ana :Contraseña incorrecta para clave "
                                              "NickServ dos (\x02NickServ\x02)."));
        QTRY_COMPARE(s->chat()->identifyFlow().phase(), NickIdentifyFlow::Failed);
        // The quoted password becomes a single ***, while the NickServ in brackets stays and loses
        // its \x02 marks, the IRC code for bold.
        QCOMPARE(d->bodyText(), QStringLiteral("Contraseña incorrecta para *** (NickServ)."));
        // If the mask touched the sender's nick, the reply would be filed under a conversation
        // named ***.
        QVERIFY(!s->app->irc().chat(QStringLiteral("***")));
        const QList<ChatMessage> &all = s->app->messages().messages();
        // last() needs a non-empty list, and the loop below would pass without checking anything
        // if there were no messages.
        QVERIFY(!all.isEmpty());
        QCOMPARE(all.last().nick, QStringLiteral("NickServ"));
        for (const ChatMessage &m : all) {
            QVERIFY2(!m.message.contains(QLatin1String("clave")), qPrintable(m.message));
            QVERIFY(m.nick != u"***" && m.channel != u"***");
        }
    }
};

// With Qt Widgets in use this creates the QApplication that the dialogs and views need, then runs
// the private slots. The .moc include after it is needed because the Q_OBJECT class is defined in
// a source file.
QTEST_MAIN(TestChatServices)
#include "tst_chat_services.moc"
