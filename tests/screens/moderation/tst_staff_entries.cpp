// Who sees the staff tools, from the wired window: the staff check's answer for the own nick,
// asked at registration, decides the main menu's staff entries (in their place among the
// others, at the first opening), the own sheet's "Staff" section and the composer's operator
// commands. A nick change asks again; the server's operator grant ends with the connection.
#include "app/app_root.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/top_bar.h"
#include "screens/composer/composer_area.h"
#include "screens/profile/own_profile_sheet.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_shared_flags.h"
#include "support/irc_test_kit.h"
#include "support/local_http_peer.h"
#include "support/main_menu.h"
#include "support/scripted_chat_client.h"
#include "support/scripted_irc_peer.h"
#include "support/temp_home.h"
#include "support/widget_test_kit.h"
#include "ui/toast_notice.h"

#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// The labels of the main menu as it opens from the "⋮" button, "—" for a divider.
QStringList menuLabels(QMenu *menu)
{
    QStringList labels;
    for (QAction *a : menu ? menu->actions() : QList<QAction *>{})
        labels.append(a->isSeparator() ? QStringLiteral("—") : a->text());
    return labels;
}

// The nicks the staff check was asked about, in order (the web base serves other paths too).
QStringList staffQuestions(const LocalHttpPeer &web)
{
    QStringList nicks;
    for (const LocalHttpPeer::Request &r : web.requests()) {
        if (r.path == QLatin1String("/staff_check.php"))
            nicks.append(r.query.queryItemValue(QStringLiteral("nick")));
    }
    return nicks;
}

} // namespace

class TestStaffEntries : public QObject
{
    Q_OBJECT

    TempHome m_home;

    struct Scene : ScriptedChatClient
    {
        ~Scene() { close(); }
        LocalHttpPeer web;
        ScriptedIrcPeer irc;
    };

    // Registered with the scripted server as Ana, the chat screen shown; the staff check
    // answers `answer` (none: 404).
    std::unique_ptr<Scene> start(const QByteArray &answer)
    {
        auto s = std::make_unique<Scene>();
        if (!s->web.listen() || !s->irc.listen())
            return nullptr;
        if (!answer.isEmpty())
            s->web.setResponse(QStringLiteral("/staff_check.php"), {200, answer});
        s->irc.autoRegister();
        AppStateOptions o = ScriptedChatClient::options(s->irc, m_home);
        o.irc.network->webApiBase = s->web.baseUrl().toString();
        if (!s->open(std::move(o), {1100, 750}) || !s->login(s->irc).isEmpty())
            return nullptr;
        if (!QTest::qWaitFor([&s] { return !staffQuestions(s->web).isEmpty(); }))
            return nullptr;
        return s;
    }

private Q_SLOTS:
    void cleanup() { closeOpenDialogs(); }

    void entriesFollowTheAnswer_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("staff");
        QTest::newRow("staff") << QByteArray(R"({"isStaff": true})") << true;
        QTest::newRow("a text is not true") << QByteArray(R"({"isStaff": "true"})") << false;
        QTest::newRow("no answer") << QByteArray() << false;
    }
    void entriesFollowTheAnswer()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, staff);
        auto s = start(answer);
        QVERIFY(s);
        QCOMPARE(staffQuestions(s->web), QStringList{QStringLiteral("Ana")});
        QTRY_COMPARE(ChatSharedFlags::of(*s->app).isStaffState.value(), staff);
        // Past the answer, not a fixed wait: a false flag must stay false.
        QTest::qWait(100);

        QStringList expected{"Mi Perfil",           "Asistente de voz", "—",
                             "Atención al usuario", "Servicios",        "Ajustes Avanzados",
                             "Servidor / Red",      "Libreta social",   "Gestión de Robots"};
        if (staff)
            expected += QStringList{"Admin Staff", "Menú IRCop"};
        expected += QStringList{"—",
                                "Ajustes Globales",
                                "Limpiar caché",
                                "Exportar conversación",
                                "Créditos y Apoyos",
                                "—",
                                "Salir"};
        QMenu *menu = openMainMenu(s->chat());
        QCOMPARE(menuLabels(menu), expected);
        // A screen reader names the list after the button that opened it.
        QCOMPARE(menu->accessibleName(), QStringLiteral("Configuración"));
        // The voice assistant is offered.
        QAction *voice = mainMenuEntry(menu, QStringLiteral("voice"));
        QVERIFY(voice && voice->isEnabled());

        // "Mi Perfil" opens the own sheet, with "Staff" for staff only.
        mainMenuEntry(menu, QStringLiteral("profile"))->trigger();
        OwnProfileSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = visibleDialog<OwnProfileSheet>()));
        QCOMPARE(sheet->sectionTitles().contains(QStringLiteral("Staff")), staff);
        sheet->close();

        // The composer's operator commands.
        auto *composer = s->chat()->findChild<ComposerArea *>();
        QVERIFY(composer);
        // The screen opens its channel on a later turn; a line typed before goes nowhere.
        QTRY_VERIFY_WITH_TIMEOUT(!composer->conversation().isEmpty(), 15000);
        composer->setInputText(QStringLiteral("/links"));
        composer->sendCurrentInput();
        ToastNotice *toast = ToastNotice::current(composer);
        const QString refusal = QStringLiteral("No tienes permiso para usar herramientas de IRCop");
        QCOMPARE(toast && toast->text() == refusal, !staff);
        if (!staff)
            QCOMPARE(toast->durationMs(), 3000);
    }

    void aNickChangeAsksAgain()
    {
        auto s = start(R"({"isStaff": true})");
        QVERIFY(s);
        ChatSharedFlags &flags = ChatSharedFlags::of(*s->app);
        QTRY_VERIFY(flags.isStaffState.value());
        s->web.setResponse(QStringLiteral("/staff_check.php"), {200, R"({"isStaff": false})"});
        s->irc.send(QStringLiteral(":Ana!ana@host NICK :Ana_visita"));
        // The old nick's answer no longer counts; the new one is asked for.
        QTRY_VERIFY(!flags.isStaffState.value());
        QTRY_COMPARE(staffQuestions(s->web), (QStringList{"Ana", "Ana_visita"}));
        QVERIFY(!menuLabels(openMainMenu(s->chat())).contains(QStringLiteral("Admin Staff")));
    }

    void theOperatorGrantEndsWithTheConnection()
    {
        auto s = start(R"({"isStaff": true})");
        QVERIFY(s);
        IRCService &irc = s->app->irc();
        s->irc.send(QStringLiteral(":peer.test 381 Ana :You are now an IRC operator"));
        QTRY_VERIFY(irc.isOperator());
        s->irc.disconnectClient();
        QTRY_VERIFY(!irc.isConnected());
        QVERIFY(!irc.isOperator());
        // It comes back registered, and asks the staff check again.
        QVERIFY(s->irc.waitForConnectionCount(2, 15000));
        QTRY_VERIFY_WITH_TIMEOUT(irc.isRegistered(), 15000);
        QVERIFY(!irc.isOperator());
        QTRY_COMPARE(staffQuestions(s->web).size(), 2);
    }
};

QTEST_MAIN(TestStaffEntries)
#include "tst_staff_entries.moc"
