// The wired window on a screen of twice the pixel density: every icon and picture a screen
// shows has pixels for that density, so none is a small picture blown up and blurred.
#include "app/app_root.h"
#include "platform/credential_contract.h"
#include "screens/chat/chat_colours.h"
#include "screens/chat/chat_screen.h"
#include "screens/composer/composer_area.h"
#include "screens/composer/composer_toolbar.h"
#include "screens/composer/gift_panel.h"
#include "screens/people/contact_dialogs.h"
#include "screens/people/user_search_card.h"
#include "screens/profile/nick_format_sheet.h"
#include "screens/radio/radio_controls_bar.h"
#include "screens/rooms/media_call_screen.h"
#include "screens/settings/settings_window.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "state/people/user_search.h"
#include "support/scripted_chat_client.h"
#include "support/scripted_irc_peer.h"
#include "support/temp_home.h"
#include "support/test_kit.h"
#include "support/widget_test_kit.h"
#include "ui/emoji/emoji_picker_panel.h"
#include "ui/emoji/gif_picker.h"
#include "ui/theme.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <memory>

// Opens one screen, panel or dialog per data row at a pixel ratio of two and fails with the names
// of the widgets whose pictures gain no pixels from it. init() makes the temporary home, then
// start() builds a logged-out window and checks can read its ratio. Rows that need the chat go on
// to enterChat(), which drops that window for a client logged in to the scripted peer. The widget
// to inspect is a window found by opened(), a piece built on the spot, or else window(), and
// blurred() is polled on it until it finds nothing. cleanup() takes everything down after each
// row.
class TestAppHiDpi : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    // The logged-out pair that start() builds. The root is made from a reference to the state, so
    // the state must outlive it wherever the two are reset.
    std::unique_ptr<AppState> m_app;
    std::unique_ptr<AppRoot> m_root;

    // Both stay null until enterChat(); whether the client is set is what window() and chat() go
    // by.
    std::unique_ptr<ScriptedIrcPeer> m_peer;
    std::unique_ptr<ScriptedChatClient> m_client;

    QWidget *window() const { return m_client ? m_client->root.get() : m_root.get(); }
    ChatScreen *chat() const { return m_client ? m_client->chat() : nullptr; }

    // Matches the accessible name exactly, and passes over buttons that would stay hidden even
    // with the root shown. Null when none matches, so callers check before clicking.
    static QAbstractButton *button(QWidget *root, const QString &name)
    {
        for (QAbstractButton *b : root->findChildren<QAbstractButton *>())
            if (b->accessibleName() == name && b->isVisibleTo(root))
                return b;
        return nullptr;
    }

    // Every host is the loopback address and every port the one from closedPort(), so the window
    // under test depends on no outside server.
    void start()
    {
        const int closed = closedPort();
        AppState::Options o;
        NetworkConfig n;
        n.primaryServer = n.secondServer = n.thirdServer = n.mainHost = n.zncServer =
            QStringLiteral("127.0.0.1");
        n.tlsPort = n.plainPort = closed;
        n.pointWebEndpointsAt(QStringLiteral("http://127.0.0.1:%1").arg(closed));
        o.irc.network = n;
        o.preferencesPath = m_home->configPath() + QStringLiteral("/tertulix/preferences.json");
        o.platform.credentials = new MemoryCredentialStore;
        o.themes = UiTheme::themeList();
        m_app = std::make_unique<AppState>(std::move(o));
        AppRoot::Options ro;
        // Makes the root start at the login entry used after a logout, which the "login" row then
        // looks at.
        ro.firstEntry = LoginEntry::AfterLogout;
        m_root = std::make_unique<AppRoot>(*m_app, ro);
        m_root->resize(800, 500);
        m_root->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_root.get()));
    }

    // Registered with the scripted server and in "#sala" with others, as a user is after
    // logging in: the chat screen with its composer.
    void enterChat()
    {
        // The root goes before the state it refers to. From here m_root is null, so whatever a
        // test wants from the first window has to be read before this call.
        m_root.reset();
        m_app.reset();
        m_peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(m_peer->listen());
        m_peer->autoRegister();
        // The group in the pattern captures the channel joined, and the three replies name it as
        // \1: the join itself, the member list with Carmen as operator, and the end of that list.
        // They are set before the login below, which joins "#sala".
        m_peer->replyTo(QRegularExpression(QStringLiteral("^JOIN (#\\S+)")),
                        {QStringLiteral(":{nick}!u@h JOIN \\1"),
                         QStringLiteral(":srv 353 {nick} = \\1 :{nick} @Carmen Bea"),
                         QStringLiteral(":srv 366 {nick} \\1 :End of /NAMES list.")});
        m_client = std::make_unique<ScriptedChatClient>();
        AppStateOptions o = ScriptedChatClient::options(*m_peer, *m_home);
        o.platform.credentials = new MemoryCredentialStore;
        o.themes = UiTheme::themeList();
        QVERIFY(m_client->open(std::move(o), {800, 500}));
        const QString failed =
            m_client->login(*m_peer, QStringLiteral("Lola"), {QStringLiteral("#sala")});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QTRY_VERIFY(m_client->composer()->isVisible());
    }

    // A window or dialog shown besides the main window, or a screen shown over the chat.
    QWidget *opened() const
    {
        // Menus and tooltips are top-level widgets too, so they are left out or one could be taken
        // for the dialog awaited. Null while nothing has opened, which lets callers poll. Needs
        // enterChat() first, because the second loop goes through chat().
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != window() && w->isVisible() && w->isWindow() &&
                !w->inherits("QMenu") && !w->inherits("QTipLabel"))
                return w;
        for (QWidget *w : chat()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w->isWindow() && w->isVisible())
                return w;
        return nullptr;
    }

    // What of `root`'s visible widgets paints a picture with no more pixels at this density
    // than at one: a button's or a list item's icon, a label's picture.
    static QStringList blurred(QWidget *root)
    {
        // Hidden widgets are skipped, so the root must already be on screen: an unshown one gives
        // an empty list, the same as a pass.
        QStringList found;
        auto name = [](QWidget *w) {
            const QString n = w->accessibleName();
            return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()),
                                                   n.isEmpty() ? w->objectName() : n);
        };
        // Asks the icon for the same size at density one and at the real one, and compares pixel
        // widths. At 16 px and a ratio of 2, an icon with only a 16 px picture gives 16 both
        // times: 24 <= 32, and 16 < 32, so it is thin. One that gives 32 has 48 <= 32, which
        // fails, so it passes. The factor 1.5 leaves room for a picture somewhat short of the full
        // density. At a ratio of 1 nothing is thin.
        auto thin = [](const QIcon &icon, const QSize &size, qreal dpr) {
            if (icon.isNull() || size.isEmpty())
                return false;
            const QPixmap one = icon.pixmap(size, 1.0);
            const QPixmap dense = icon.pixmap(size, dpr);
            return !one.isNull() && dense.width() * 1.5 <= one.width() * dpr &&
                   one.width() < qRound(size.width() * dpr);
        };
        QList<QWidget *> widgets = root->findChildren<QWidget *>();
        // findChildren() leaves out the widget it is called on, so the root is added by hand.
        widgets.prepend(root);
        for (QWidget *w : std::as_const(widgets)) {
            if (!w->isVisible())
                continue;
            const qreal dpr = w->devicePixelRatioF();
            if (auto *b = qobject_cast<QAbstractButton *>(w); b && thin(b->icon(), b->iconSize(), dpr))
                found << name(w);
            // One thin item is enough to report the box, hence the break.
            if (auto *c = qobject_cast<QComboBox *>(w)) {
                for (int i = 0; i < c->count(); ++i)
                    if (thin(c->itemIcon(i), c->iconSize(), dpr)) {
                        found << name(w) + QStringLiteral(" item ") + c->itemText(i);
                        break;
                    }
            }
            if (auto *v = qobject_cast<QAbstractItemView *>(w); v && v->model()) {
                // A view with no icon size of its own reports an invalid one, which thin() would
                // treat as nothing to check, so 16 by 16 stands in for it.
                const QSize size = v->iconSize().isValid() ? v->iconSize() : QSize(16, 16);
                // Looks at the first column of at most 200 top-level rows, which bounds the work
                // on a long list.
                for (int row = 0; row < std::min(v->model()->rowCount(), 200); ++row) {
                    const QVariant d = v->model()->index(row, 0).data(Qt::DecorationRole);
                    // A pixmap also converts to QIcon, so the exact type is asked for as well:
                    // only decorations stored as icons are measured.
                    if (d.canConvert<QIcon>() && d.userType() == QMetaType::QIcon &&
                        thin(d.value<QIcon>(), size, dpr)) {
                        found << name(w) + QStringLiteral(" row ") + QString::number(row);
                        break;
                    }
                }
            }
            if (auto *l = qobject_cast<QLabel *>(w)) {
                // A label holds a finished pixmap, so its own ratio is compared: at a density of
                // 2, a ratio of 1 gives 1.5 <= 2 and is reported, while 1.5 gives 2.25 and is not.
                const QPixmap p = l->pixmap();
                // A style's stock picture may come a size short of the density; not at one.
                if (!p.isNull() && p.devicePixelRatio() * 1.5 <= dpr)
                    found << name(w);
            }
        }
        return found;
    }

public:
    // Before QApplication: the whole run is on a screen of twice the density.
    static void initMain() { qputenv("QT_SCALE_FACTOR", "2"); }

private Q_SLOTS:
    void init() { m_home = std::make_unique<TempHome>(); }

    // Dialogs close first, while the windows under them still exist. The client goes before the
    // peer it talks to, the root before its state, and the home last, since the preferences path
    // lies in it.
    void cleanup()
    {
        closeOpenDialogs();
        m_client.reset();
        m_peer.reset();
        m_root.reset();
        m_app.reset();
        m_home.reset();
    }

    void screensDrawTheirPicturesForTheDensity_data()
    {
        // The value picks the branch in the test; for the main menu's rows it is also the key
        // handed to onMenuSelected(), so those strings must match the menu's.
        QTest::addColumn<QString>("where");
        QTest::newRow("login") << QStringLiteral("login");
        QTest::newRow("chat") << QStringLiteral("chat");
        QTest::newRow("settings: Apariencia") << QStringLiteral("appearance");
        // The main menu's screens and dialogs.
        for (const char *key :
             {"contacts", "robots", "services", "advanced", "cau", "credits", "server"})
            QTest::newRow(key) << QString::fromLatin1(key);
        // What the composer's buttons and the radio bar open.
        for (const char *piece : {"emoji", "gif", "gift", "nick format", "stations"})
            QTest::newRow(piece) << QString::fromLatin1(piece);
    }

    void screensDrawTheirPicturesForTheDensity()
    {
        QFETCH(QString, where);
        start();
        // Proves the scale factor took effect; at a ratio of 1 blurred() could find nothing and
        // each row would pass. It must come before enterChat(), which resets m_root.
        QCOMPARE(m_root->devicePixelRatioF(), 2.0);
        QWidget *shown = nullptr;
        if (where == u"login") {
            QVERIFY(m_root->loginScreen());
        } else {
            enterChat();
            ComposerArea *composer = chat()->findChild<ComposerArea *>();
            QVERIFY(composer);
            if (where == u"emoji") {
                QTest::mouseClick(composer->toolbar()->emojiButton(), Qt::LeftButton);
                QTRY_VERIFY(composer->emojiPanel() && composer->emojiPanel()->isVisible());
            } else if (where == u"gif") {
                QTest::mouseClick(composer->toolbar()->gifButton(), Qt::LeftButton);
                QTRY_VERIFY(composer->gifPanel() && composer->gifPanel()->isVisible());
            } else if (where == u"gift") {
                chat()->openGiftPanel(QStringLiteral("Bea"));
                QTRY_VERIFY(composer->giftPanel() && composer->giftPanel()->isVisible());
            } else if (where == u"nick format") {
                QTest::mouseClick(composer->toolbar()->nickFormatButton(), Qt::LeftButton);
                NickFormatSheet *sheet = nullptr;
                // The sheet is looked up again on each try, as it may not exist right after the
                // click.
                QTRY_VERIFY((sheet = chat()->findChild<NickFormatSheet *>()) && sheet->isVisible());
            } else if (where == u"stations") {
                QTest::mouseClick(chat()->radioBar()->stationsButton(), Qt::LeftButton);
                // The assignment inside the condition keeps the window found by the try that
                // succeeds.
                QTRY_VERIFY((shown = opened()) != nullptr);
            } else if (where != u"chat" && where != u"appearance") {
                chat()->onMenuSelected(where);
                // The first window or dialog it opened over the chat screen.
                QTRY_VERIFY((shown = opened()) != nullptr);
            }
            // Settings take two steps, the window and then its page, so this row is kept out of
            // the menu branch above. Waiting for currentPage() makes sure the pictures inspected
            // are those of the page asked for.
            if (where == u"appearance") {
                chat()->onMenuSelected(QStringLiteral("settings"));
                SettingsWindow *settings = nullptr;
                QTRY_VERIFY((settings = chat()->findChild<SettingsWindow *>()) &&
                            settings->isVisible());
                QAbstractButton *row = button(settings, QStringLiteral("Apariencia"));
                QVERIFY(row);
                QTest::mouseClick(row, Qt::LeftButton);
                QTRY_COMPARE(settings->currentPage(), QStringLiteral("appearance"));
                shown = settings;
            }
        }
        // Login, chat and the composer's panels set no window of their own, so the whole main
        // window is inspected.
        if (!shown)
            shown = window();
        QStringList found;
        // Polled, so a picture that is replaced shortly after opening still passes; each try
        // refreshes the list of names for the failure message.
        QTRY_VERIFY2((found = blurred(shown)).isEmpty(),
                     qPrintable(found.join(QStringLiteral("; "))));
    }

    // Pieces the screens above open on demand: the contact book's group choice (the chosen
    // group's check mark), the staff panel's user search (its field's lens) and a call's
    // window (its microphone, camera and leave buttons).
    void piecesDrawTheirPicturesForTheDensity_data()
    {
        QTest::addColumn<QString>("piece");
        QTest::newRow("contact group") << QStringLiteral("group");
        QTest::newRow("user search") << QStringLiteral("search");
        QTest::newRow("call") << QStringLiteral("call");
    }

    void piecesDrawTheirPicturesForTheDensity()
    {
        QFETCH(QString, piece);
        start();
        // Declared before the widget on purpose: locals are destroyed in reverse order, so the
        // card goes before the search it was given by reference, also when a failed check returns
        // early.
        std::unique_ptr<UserSearch> search;
        std::unique_ptr<QWidget> shown;
        if (piece == u"group") {
            shown = std::make_unique<ContactGroupDialog>(
                QStringLiteral("beto"), QStringList{QStringLiteral("Radio")},
                std::optional<QString>(QStringLiteral("Radio")));
        } else if (piece == u"call") {
            CallRequest call;
            call.roomId = QStringLiteral("parlanet-sala");
            call.nick = QStringLiteral("Lola");
            shown = std::make_unique<MediaCallScreen>(nullptr, call);
        } else {
            // Uses the state start() built, which is still there because this test never calls
            // enterChat().
            search = std::make_unique<UserSearch>(m_app->irc());
            shown = std::make_unique<UserSearchCard>(*search, ChatColours{});
        }
        // Shown and exposed before the look, because blurred() skips whatever is not visible.
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
        QCOMPARE(shown->devicePixelRatioF(), 2.0);
        QStringList found;
        QTRY_VERIFY2((found = blurred(shown.get())).isEmpty(),
                     qPrintable(found.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(TestAppHiDpi)
#include "tst_app_hidpi.moc"
