// The chat screen in a few themes: the top bar's theme button and menu, the side panels on
// the background's shade, the festive overlay over the conversation. Snapshots for people.
#include "screens/chat/chat_screen.h"
#include "state/messages/message_row_values.h"
#include "screens/chat/chat_widgets.h"
#include "screens/chat/top_bar.h"
#include "screens/composer/composer_area.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "state/chat/messages_notifier.h"
#include "state/settings/appearance_state.h"
#include "state/settings/theme_data.h"
#include "support/irc_test_kit.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/test_kit.h"
#include "ui/festive_overlay.h"
#include "ui/message/message_list_view.h"
#include "ui/theme.h"

#include <QMenu>
#include <QTest>
#include <QToolButton>

// Shows a chat screen with two seeded messages under three preset themes and one festive one,
// saves a picture of each, and checks the theme button, the overlay and the spinner's contrast.
// init() gives every data row its own home and AppState, and chatInTheme_data() supplies the rows.
// The test applies the theme before it builds the screen, then waits for the window, rebuilds and
// looks. The menu part comes last because it replaces the theme that the earlier checks and the
// snapshot depend on.
class TestChatThemes : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    // Declared after m_home, so it is destroyed first even when cleanup() has not run.
    std::unique_ptr<AppState> m_app;

private Q_SLOTS:
    // Qt Test calls this before each data row, so the theme one row stores through the menu is not
    // in the preferences the next row reads.
    void init()
    {
        m_home = std::make_unique<TempHome>();
        AppState::Options o;
        o.irc.network = closedNetwork(closedPort());
        o.preferencesPath = m_home->configPath() + QStringLiteral("/p.json");
        o.themes = UiTheme::themeList();
        m_app = std::make_unique<AppState>(std::move(o));
        UiTheme::follow(m_app->theme(), m_app.get());
    }

    // The app goes before the home because its preferences file lies under the home's path.
    void cleanup()
    {
        m_app.reset();
        m_home.reset();
    }

    // The first column has two meanings: a preset's name in the first three rows, a festivity's id
    // in the last. The id "navidad" differs from the theme's name "Navidad", so the test spells
    // that name out itself.
    void chatInTheme_data()
    {
        QTest::addColumn<QString>("theme"); // a festivity's id when festive
        QTest::addColumn<bool>("festive");
        QTest::addColumn<QString>("icon");
        QTest::newRow("Lima") << "Lima" << false << QStringLiteral("🎨");
        QTest::newRow("Clásico") << QStringLiteral("Clásico") << false << QStringLiteral("🎨");
        QTest::newRow("Oscuro") << "Oscuro" << false << QStringLiteral("🌙");
        QTest::newRow("Navidad") << "navidad" << true << QStringLiteral("🎨");
    }

    void chatInTheme()
    {
        QFETCH(QString, theme);
        QFETCH(bool, festive);
        QFETCH(QString, icon);
        IRCService &irc = m_app->irc();
        ChatChannel &sala = irc.ensureChat(QStringLiteral("#parlanet"));
        for (const char *nick : {"Lola", "Carmen", "Bea"})
            sala.addUser(QString::fromUtf8(nick));
        const Timestamp at = Timestamp::now();
        m_app->messages().setMessages(
            {ChatMessage(QStringLiteral("Carmen"), QStringLiteral("#parlanet"),
                         QStringLiteral("¡Buenos días a todos!"), at),
             ChatMessage(QStringLiteral("Lola"), QStringLiteral("#parlanet"),
                         QStringLiteral("Hola Carmen, ¿qué tal el tema nuevo?"), at)});
        // Runs the event loop once, so work queued during setup is done before the theme is chosen
        // and cannot replace it.
        QTest::qWait(1); // the saved theme's load
        // A festivity goes through AppearanceState by its id. A preset is looked up by name and
        // dereferenced at once, so a new row must name a theme that themeNamed() knows.
        if (festive)
            AppearanceState::of(*m_app).applyFestiveValue(theme);
        else
            m_app->theme().selectPreset(*UiTheme::themeNamed(theme));

        ChatScreen screen(*m_app);
        auto *list = new MessageListView(*m_app);
        auto *composer = new ComposerArea(*m_app);
        screen.setConversationView(list, composer);
        connect(&screen, &ChatScreen::shownMessagesChanged, list,
                [&] { list->showConversation(screen.shownKey(), screen.shownMessages()); });
        screen.screenState().ownNick.set(QStringLiteral("Lola"));
        screen.screenState().setCurrent(QStringLiteral("#parlanet"));
        composer->setConversation(QStringLiteral("#parlanet"));
        screen.resize(1280, 800);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // Retried because the festive theme may arrive through the event loop; the rebuild below
        // must not start under the previous one.
        if (festive)
            QTRY_COMPARE(m_app->theme().value().name, QStringLiteral("Navidad"));
        screen.rebuildNow();
        // Hands the rows over directly, so the snapshot does not hinge on shownMessagesChanged
        // firing.
        list->showConversation(screen.shownKey(), screen.shownMessages());

        QToolButton *button = screen.topBar()->themeButton();
        QCOMPARE(button->text(), icon);
        QCOMPARE(button->toolTip(), QStringLiteral("Tema: Claro / Oscuro / Sistema"));
        auto *overlay = screen.findChild<FestiveOverlay *>();
        QVERIFY(overlay);
        // The overlay has to exist under a preset too, but inactive.
        QCOMPARE(overlay->isActive(), festive);
        QTest::qWait(festive ? 300 : 20); // some frames of the fall
        const QString name = festive ? QStringLiteral("Navidad") : theme;
        // Above the area's current page, which the stacked area raises.
        if (festive)
            QCOMPARE(overlay->parentWidget()->children().last(), static_cast<QObject *>(overlay));
        saveSnapshot(&screen, QStringLiteral("chat_theme_") + name);
        // The connecting page's spinner reads on the page like its text.
        auto *spinner = screen.findChild<SpinnerWidget *>(QStringLiteral("connectingSpinner"));
        QVERIFY(spinner);
        QVERIFY2(MessageRows::contrastRatio(spinner->colour().rgba(),
                                            m_app->theme().value().background) >= 3.0,
                 qPrintable(spinner->colour().name()));

        // The menu: Claro makes the light theme current and stored.
        QMenu *menu = button->menu();
        QStringList labels;
        // Separators are skipped, so dividers can move without changing the expected labels.
        for (QAction *a : menu->actions()) {
            if (!a->isSeparator())
                labels << a->text();
        }
        QCOMPARE(labels, (QStringList{QStringLiteral("☀  Claro"), QStringLiteral("🌙  Oscuro"),
                                      QStringLiteral("🌓  Sistema"),
                                      QStringLiteral("🎨  Todos los temas…")}));
        // first() would also return a separator, so this needs Claro itself to open the menu.
        menu->actions().first()->trigger();
        // Compared without a retry: the theme, the stored preference and the button's icon must
        // all have changed by the time trigger() returns.
        QCOMPARE(m_app->theme().value().name, QStringLiteral("Claro"));
        QCOMPARE(m_app->preferences().getString(QStringLiteral("appTheme")),
                 QStringLiteral("Claro"));
        QCOMPARE(button->text(), QStringLiteral("☀"));
        // A chosen theme ends the festive one for the run.
        QVERIFY(!overlay->isActive());
    }
};

QTEST_MAIN(TestChatThemes)
#include "tst_chat_themes.moc"
