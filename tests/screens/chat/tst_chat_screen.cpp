// The chat screen's frame without a network: conversations, members, states and snapshots at
// three window sizes.
#include "models/chat_channel.h"
#include "screens/chat/chat_area_view.h"
#include "screens/chat/chat_screen.h"
#include "ui/channel_loading_view.h"
#include "screens/chat/chat_widgets.h"
#include "screens/chat/member_panel.h"
#include "screens/chat/sidebar_panel.h"
#include "screens/chat/top_bar.h"
#include "screens/composer/quick_switcher_dialog.h"
#include "services/irc/irc_service.h"
#include "state/people/people_state.h"
#include "state/settings/notification_settings_notifier.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "state/chat/chat_view_state.h"
#include "state/chat/mention_sound_player.h"
#include "state/chat/messages_notifier.h"
#include "state/avatars/avatar_pictures.h"
#include "state/avatars/avatar_state.h"
#include "state/avatars/metadata_notifier.h"
#include "support/gif_maker.h"
#include "support/local_http_peer.h"
#include "support/recording_alerts.h"
#include "ui/gif/animated_avatars.h"
#include "ui/gif/animated_gif_player.h"
#include "ui/motion/shared_ticker.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/widget_test_kit.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Builds a message stamped the given number of minutes before now, so a larger number means an
// older message. The sidebar orders that sidebarActions checks rest on these ages.
ChatMessage line(const QString &nick, const QString &chat, const QString &text, int minutesAgo)
{
    // For 30 minutes the offset is -30 * 60'000 = -1,800,000 ms. The LL suffix makes the product
    // 64-bit.
    return ChatMessage(nick, chat, text, Timestamp::now().addMillis(-minutesAgo * 60'000LL));
}

} // namespace

// The tests make their own AppState and then a ChatScreen on it, in that order, so the screen is
// destroyed before the state it refers to. They set the state directly or feed server lines to the
// service, call rebuildNow() where the widgets must match at once, and use the QTRY macros where
// the change comes through the event loop.
class TestChatScreen : public QObject
{
    Q_OBJECT

    TempHome m_home;
    // Counts the settings files handed out. Test functions and their data rows share this one
    // object, so the count keeps running across them.
    int m_n = 0;

    // Gives an app with a settings file of its own: p1.json for the first call, p2.json for the
    // second. Favourites, presence or custom icons set in one test therefore cannot reach another
    // through the file.
    std::unique_ptr<AppState> makeApp()
    {
        AppStateOptions o;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/p%1.json").arg(++m_n);
        return std::make_unique<AppState>(std::move(o));
    }

    // A session as it looks once joined: channels with members, privates, messages.
    static void fill(AppState &app)
    {
        // The chats are put into the service directly, with no connection. A test that also calls
        // openInitialTarget() has to do so before this.
        IRCService &irc = app.irc();
        // The reference is used just for the members below and is done with before the next
        // ensureChat() call, so it does not matter whether adding a chat moves the others.
        ChatChannel &sala = irc.ensureChat(QStringLiteral("#parlanet"));
        // Twelve members, which framesAConversation reads back as "👥 12". The signs cover the role
        // groups: "~@" and "&" both belong under the owners, "@" on Lola under the operators, and
        // the empty string means no role.
        const QList<std::pair<QString, QString>> members{
            {"Lola", "@"},     {"Carmen", "~@"}, {"Dani", "&"},  {"Bea", "+"},
            {"Hugo", "%"},     {"Irene", ""},    {"Juanjo", ""}, {"Pepa", "+"},
            {"ChanServ", "@"}, {"Marta", ""},    {"Nacho", ""},  {"Olga_", ""}};
        // A member without a sign gets nullopt as prefix, not an empty string.
        for (const auto &[nick, prefix] : members)
            sala.addUser(nick, std::nullopt,
                         prefix.isEmpty() ? std::nullopt : std::optional<QString>(prefix));
        // One member here against twelve in #parlanet, so switching channel changes the number of
        // digits in the member count.
        irc.ensureChat(QStringLiteral("#musica")).addUser(QStringLiteral("Lola"));
        irc.ensureChat(QStringLiteral("#desarrollo-y-pruebas-largas"));
        irc.ensureChat(QStringLiteral("ana"));
        irc.ensureChat(QStringLiteral("beto"));
        // The ages decide the sidebar order. #parlanet's newest line is 11 minutes old and
        // #musica's is 20, so #parlanet comes first, and the channel without messages goes last.
        // Among the privates, ana at 5 minutes comes before beto at 50.
        app.messages().setMessages({
            line("Carmen", "#parlanet", "¡Buenos días a todos!", 30),
            line("Bea", "#parlanet", "Hola Lola, ¿vienes luego a la radio?", 12),
            line("Lola", "#parlanet", "Claro, a las ocho", 11),
            line("Hugo", "#musica", "Nuevo disco de Rosalía", 20),
            line("ana", "ana", "¿Tienes un momento?", 5),
            line("beto", "beto", "Te paso el enlace luego", 50),
        });
        // One unread in ana and two in #musica: three messages in two conversations. The top bar's
        // badge is expected to say 2, so it counts conversations.
        app.unseenCounts().increment(QStringLiteral("ana"));
        app.unseenCounts().increment(QStringLiteral("#musica"));
        app.unseenCounts().increment(QStringLiteral("#musica"));
    }

    // The tile of a member row, as the list paints it.
    static QImage memberTile(ChatScreen &screen, const QString &nick)
    {
        // Finds the row by its exact text, grabs the list's viewport and cuts out the square where
        // the avatar is drawn. The row has to be scrolled into view, because the grab holds just
        // what the viewport shows.
        QListView *list = screen.memberPanel()->list();
        const auto &entries = screen.memberPanel()->model()->entries();
        // The entries and the list's rows share one numbering, group headers included, so the
        // index found here serves as the model row below.
        for (int row = 0; row < entries.size(); ++row) {
            if (entries.at(row).text != nick)
                continue;
            // visualRect() answers in viewport coordinates, which is why the viewport is grabbed
            // and not the list with its frame.
            const QRect r = list->visualRect(list->model()->index(row, 0));
            const QImage shown = list->viewport()->grab().toImage();
            const qreal dpr = shown.devicePixelRatio();
            // The tile is 32 by 32 logical pixels, 10 in from the row's left edge and centred on
            // its height.
            const QRect tile(r.left() + 10, r.center().y() - 16, 32, 32);
            // The grab is in device pixels, so the rectangle is multiplied by the ratio and the
            // piece is scaled back. At a ratio of 2 a 64 by 64 piece becomes 32 by 32, and callers
            // can name a pixel such as (26, 26) at any screen scale.
            return shown.copy(QRect(tile.topLeft() * dpr, tile.size() * dpr))
                .scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        // No row has that text: the caller gets a null image and has to check for it before
        // reading pixels.
        return {};
    }

    // Compares red, green and blue separately and ignores alpha. With b = 0xFFF44336, that is 244,
    // 67, 54, and a tolerance of 45, a red of 199 still passes and 198 does not. The slack allows
    // for smoothing at the edges of small badges.
    static bool near(const QColor &a, quint32 b, int tolerance = 45)
    {
        const QColor c = QColor::fromRgba(b);
        return std::abs(a.red() - c.red()) <= tolerance &&
               std::abs(a.green() - c.green()) <= tolerance &&
               std::abs(a.blue() - c.blue()) <= tolerance;
    }

private Q_SLOTS:
    // A member's badge word reads whole, cut while a few letters still show, or not at all:
    // never a lone letter and an ellipsis.
    void badgeWordShowsWholeCutOrNot_data()
    {
        // The second column is a text whose width is the room on offer, not a number of pixels, so
        // the rows hold whatever font the machine has.
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("roomFor");
        QTest::addColumn<QString>("shown");
        const QString dots(QChar(0x2026));
        QTest::addRow("whole") << QStringLiteral("Operador") << QStringLiteral("Operador")
                               << QStringLiteral("Operador");
        // Room for four letters and the ellipsis: the cut form is shown.
        QTest::addRow("cut, letters read")
            << QStringLiteral("Operador") << QStringLiteral("Oper") + dots
            << QStringLiteral("Oper") + dots;
        // With room for just "O…" the result is the empty string, so the badge is dropped and not
        // shortened to a stub.
        QTest::addRow("a stub: left out")
            << QStringLiteral("Operador") << QStringLiteral("O") + dots << QString();
        // A two-letter word one letter short of its room is left out as well. There is no useful
        // cut of "DJ".
        QTest::addRow("short word, no room") << QStringLiteral("DJ") << QStringLiteral("D")
                                             << QString();
    }
    void badgeWordShowsWholeCutOrNot()
    {
        QFETCH(QString, word);
        QFETCH(QString, roomFor);
        QFETCH(QString, shown);
        // The same metrics measure the room here and the word inside shownBadgeWord(), so the font
        // needs to be consistent, not a particular one.
        QFont f;
        f.setPointSizeF(9);
        f.setBold(true);
        const QFontMetrics metrics(f);
        // A pixel more: the word is laid out in fractions of one.
        QCOMPARE(shownBadgeWord(word, metrics, metrics.horizontalAdvance(roomFor) + 1), shown);
    }

    // Member tiles carry what the app knows of each nick: the own presence setting, another
    // member's away flag from the server, the role badge, and a custom icon the user gives.
    void memberTilesCarryTheirState()
    {
        auto app = makeApp();
        ChatScreen screen(*app);
        screen.screenState().openInitialTarget();
        fill(*app);
        // Numeric 001 is the server's welcome, and its first parameter is the nick the session
        // got. Feeding the line to the service stands in for a login, and the 301 further down
        // arrives the same way.
        app->irc().handleLine(QStringLiteral(":irc.test 001 Lola :Bienvenida"));
        screen.screenState().ownNick.set(QStringLiteral("Lola"));
        screen.screenState().setCurrent(QStringLiteral("#parlanet"));
        screen.resize(1280, 800);
        screen.show();
        // The pixels are read from the painted list, so the window has to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        screen.rebuildNow();

        // Bea is away (the server's 301); the own presence is "dnd".
        app->irc().handleLine(QStringLiteral(":irc.test 301 Lola Bea :comiendo"));
        // A change sets just the fields it names; here that is the presence alone. It belongs to
        // the own nick, so it must show on Lola's tile and not on Bea's.
        NotificationSettings::Change dnd;
        dnd.presenceStatus = QStringLiteral("dnd");
        app->notificationSettings().update(dnd);
        // Runs the event loop for a moment so that the list repaints before the tiles are grabbed.
        QTest::qWait(120);
        const QImage own = memberTile(screen, QStringLiteral("Lola"));
        const QImage bea = memberTile(screen, QStringLiteral("Bea"));
        // Guards the pixel checks below, which would read outside a null image if a row had not
        // been found.
        QVERIFY(!own.isNull() && !bea.isNull());
        // Bottom right: the red dnd dot, the orange away badge.
        QVERIFY2(near(own.pixelColor(26, 26), 0xFFF44336), qPrintable(own.pixelColor(26, 26).name()));
        // The expected orange is 255, 152, 0. The failure message prints the colour found, which
        // helps when a badge has moved by a pixel.
        QVERIFY2(near(bea.pixelColor(26, 25), 0xFFFF9800), qPrintable(bea.pixelColor(26, 25).name()));
        // Bottom left: the voice badge on Bea, sky blue.
        QVERIFY2(near(bea.pixelColor(4, 21), 0xFF40C4FF, 60),
                 qPrintable(bea.pixelColor(4, 21).name()));

        // Her published card's gender puts a badge after her name.
        auto rowImage = [&](const QString &nick) {
            // Grabs the whole row, not just the tile, because the gender badge is drawn beside the
            // name. Each call paints afresh, so it can be polled.
            QListView *list = screen.memberPanel()->list();
            const auto &entries = screen.memberPanel()->model()->entries();
            for (int row = 0; row < entries.size(); ++row) {
                if (entries.at(row).text == nick)
                    return list->viewport()->grab(list->visualRect(list->model()->index(row, 0)))
                        .toImage();
            }
            return QImage();
        };
        // Taken before the card is applied; the check below is that the row no longer looks like
        // this.
        const QImage withoutGender = rowImage(QStringLiteral("Bea"));
        app->avatars().metadata().apply(QStringLiteral("Bea"), QStringLiteral("viriri.gender"),
                                        QStringLiteral("F"));
        // The card reaches the row through the event loop, so the row is grabbed again on each try
        // until it differs.
        QTRY_VERIFY(rowImage(QStringLiteral("Bea")) != withoutGender);

        // A custom icon replaces Bea's letter in her row.
        const QImage before = memberTile(screen, QStringLiteral("Bea"));
        // The icon is stored under "bea" while the member is listed as "Bea", so this also checks
        // that the lookup ignores case.
        PeopleState::of(*app).customIcons().setIcon(QStringLiteral("bea"), QStringLiteral("🐱"));
        QTest::qWait(120);
        // Compares for a difference and not for a given picture, since the look of an emoji
        // depends on the installed font.
        QVERIFY(memberTile(screen, QStringLiteral("Bea")) != before);
    }

    // The top bar's latency dot and text follow the service's round trips; the link going
    // leaves "..." on a faded blue dot, and a round trip of 0 ms is a measurement.
    void latencyBadge_data()
    {
        // The rows sit on both sides of each limit: green up to 99 ms, yellow from 100 to 299,
        // orange from 300 to 499, red from 500. Moving a limit by one breaks a row.
        QTest::addColumn<int>("ms");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("dot");
        // A negative value is how the listeners are told that the link is gone, which is why 0
        // must be kept apart from it and read as a real time.
        QTest::newRow("link gone") << -1 << "..." << "rgba(33,150,243,0.60)";
        QTest::newRow("0 ms") << 0 << "0ms" << "rgba(76,175,80,1.00)";
        QTest::newRow("99 ms") << 99 << "99ms" << "rgba(76,175,80,1.00)";
        QTest::newRow("100 ms") << 100 << "100ms" << "rgba(255,235,59,1.00)";
        QTest::newRow("299 ms") << 299 << "299ms" << "rgba(255,235,59,1.00)";
        QTest::newRow("300 ms") << 300 << "300ms" << "rgba(255,152,0,1.00)";
        QTest::newRow("499 ms") << 499 << "499ms" << "rgba(255,152,0,1.00)";
        QTest::newRow("500 ms") << 500 << "500ms" << "rgba(244,67,54,1.00)";
    }

    void latencyBadge()
    {
        QFETCH(int, ms);
        QFETCH(QString, text);
        QFETCH(QString, dot);
        auto app = makeApp();
        ChatScreen screen(*app);
        screen.screenState().openInitialTarget();
        screen.resize(1100, 700);
        screen.show();
        screen.rebuildNow();
        auto *label = screen.topBar()->findChild<QLabel *>(QStringLiteral("latencyLabel"));
        QVERIFY(label);
        // Before the first round trip the badge already reads "...".
        QCOMPARE(label->accessibleName(), QStringLiteral("Latencia: ..."));
        // A measured value goes first. Without it the "link gone" row would pass on the label's
        // starting text, even if -1 were ignored.
        app->irc().latencyListeners.notify(250);
        app->irc().latencyListeners.notify(ms);
        screen.rebuildNow();
        QCOMPARE(label->accessibleName(), QStringLiteral("Latencia: ") + text);
        // The label holds rich text, so the colour is looked for as it is written in the markup,
        // alpha included: 0.60 for the faded dot and 1.00 for the others.
        QVERIFY2(label->text().contains(QStringLiteral("color:") + dot), qPrintable(label->text()));
        QVERIFY(label->text().contains(QStringLiteral("<b>") + text + QStringLiteral("</b>")));
    }

    // "Limpiar favoritos" when the settings file cannot be written: said as a failure, not
    // as done.
    void clearingFavouritesThatCannotBeSaved()
    {
        // The options are filled in by hand because makeApp() gives a path that can be written,
        // and this test needs the save to fail.
        AppStateOptions o;
        o.preferencesPath = m_home.unwritablePreferencesPath();
        AppState app(std::move(o));
        ChatScreen screen(app);
        screen.show();
        // Puts one favourite in place, so that the empty list checked below is the result of the
        // click.
        screen.screenState().toggleFavourite(QStringLiteral("#parlanet"));
        // The box is returned while still open and the call does not wait for an answer, so the
        // test can press its button.
        QMessageBox *box = screen.confirmClearFavourites();
        QAbstractButton *clear = nullptr;
        // The button is found by its label, so renaming "Limpiar" in the screen has to be matched
        // here.
        for (QAbstractButton *b : box->buttons())
            if (b->text() == QStringLiteral("Limpiar"))
                clear = b;
        QVERIFY(clear);
        QTest::mouseClick(clear, Qt::LeftButton);
        // The list in memory empties even though the file could not be written; the failure is
        // told through the notice alone.
        QVERIFY(screen.screenState().favourites.value().isEmpty());
        // Just the start of the notice is compared; what follows the colon is left open and is
        // printed if the check fails.
        QVERIFY2(screen.noticeText().startsWith(QStringLiteral("Error al limpiar favoritos: ")),
                 qPrintable(screen.noticeText()));
    }

    // The sidebar's section titles read whole at every window width the screen allows, with
    // channel names too short to widen it and with the column dragged to its narrowest.
    void sidebarTitlesReadWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dragged");
        // Six rows: three widths, each with the column as it starts and with it dragged, named for
        // example "800" and "800 dragged".
        for (int w : {800, 1000, 1280})
            for (bool dragged : {false, true})
                QTest::addRow("%d%s", w, dragged ? " dragged" : "") << w << dragged;
    }
    void sidebarTitlesReadWhole()
    {
        QFETCH(int, width);
        QFETCH(bool, dragged);
        auto app = makeApp();
        ChatScreen screen(*app);
        screen.screenState().openInitialTarget();
        app->irc().ensureChat(QStringLiteral("#a")).addUser(QStringLiteral("Lola"));
        app->irc().ensureChat(QStringLiteral("bo"));
        // Archiving the one private fills the third section. The title "MENSAJES PRIVADOS" is
        // still expected below, although no unarchived private is left under it.
        screen.screenState().setArchived(QStringLiteral("bo"), true);
        app->messages().setMessages({line("Lola", "#a", "Hola", 1)});
        screen.screenState().ownNick.set(QStringLiteral("Lola"));
        screen.screenState().setCurrent(QStringLiteral("#a"));
        screen.resize(width, 700);
        screen.show();
        screen.rebuildNow();
        if (dragged) {
            QWidget *divider = screen.findChild<QWidget *>(QStringLiteral("sidebarDivider"));
            QVERIFY(divider);
            const QPointF from = divider->rect().center();
            // The target lies 300 px to the left, well outside the divider. That works because the
            // events are sent straight to the widget and not routed by position.
            const QPointF to = from - QPointF(300, 0);
            // Sends one mouse event to the divider. The button is the left one throughout, while
            // the buttons still held are passed in: on release Qt reports the state after the
            // event, hence NoButton there.
            auto send = [divider](QEvent::Type type, QPointF at, Qt::MouseButtons held) {
                QMouseEvent e(type, at, divider->mapToGlobal(at), Qt::LeftButton, held, {});
                QApplication::sendEvent(divider, &e);
            };
            send(QEvent::MouseButtonPress, from, Qt::LeftButton);
            send(QEvent::MouseMove, to, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, to, Qt::NoButton);
            screen.rebuildNow();
        }
        SidebarListView *list = screen.sidebar()->list();
        // Waits until the list has taken its place in the column; measured earlier, its viewport
        // could still have a width from before the layout.
        QTRY_VERIFY(list->viewport()->width() > screen.sidebar()->width() / 2);
        // Forces the pending item layout, so that visualRect() below answers for the present
        // width.
        list->doItemsLayout();
        const auto &entries = list->sidebarModel()->entries();
        QStringList shown;
        for (int row = 0; row < entries.size(); ++row) {
            if (entries.at(row).kind != SidebarEntry::Kind::header)
                continue;
            const QRect r = list->visualRect(list->model()->index(row, 0));
            // Asks the list for the title as it would draw it in this rectangle, so a shortened
            // title comes back shortened and fails the comparison.
            shown.append(list->headerTitleShown(r, entries.at(row).section));
        }
        // The whole list is compared, so the order of the sections counts too, and a favourites
        // title would fail since nothing is starred. The extra parentheses keep the macro from
        // splitting its arguments at the commas inside the braces.
        QCOMPARE(shown, (QStringList{"CANALES", "MENSAJES PRIVADOS", "PRIVADOS ARCHIVADOS"}));
    }

    // Walks one screen through several sizes and conversations. The steps build on each other: the
    // window size, the open conversation and the unread counts carry over from one block to the
    // next.
    void framesAConversation()
    {
        auto app = makeApp();
        ChatScreen screen(*app);
        // Without a connection nobody is joined: the first conversation is opened before the
        // session's chats are put in place, so that it does not clear them as stale.
        screen.screenState().openInitialTarget();
        fill(*app);
        RecordingPlayer player;
        screen.setSoundPlayer(&player);
        screen.screenState().ownNick.set(QStringLiteral("Lola"));
        screen.screenState().setCurrent(QStringLiteral("#parlanet"));
        screen.resize(1280, 800);
        screen.show();
        screen.rebuildNow();

        QCOMPARE(screen.topBar()->titleText(), QStringLiteral("#parlanet"));
        // #musica and ana have unread messages besides the open channel.
        QCOMPARE(screen.topBar()->badgeText(), QStringLiteral("2"));
        QCOMPARE(screen.chatArea()->state(), ChatAreaState::conversation);
        // fill() puts in six messages, and the three for #parlanet are the ones to show.
        QCOMPARE(screen.chatArea()->plainList()->lines().size(), 3);
        QVERIFY(screen.chatArea()->plainList()->lines().last().endsWith(
            QStringLiteral("Lola: Claro, a las ocho")));

        // Members by role, the owner with several signs among the owners.
        QStringList members;
        // The entries hold the group headers and the nicks in display order, so one list checks
        // both the grouping and the sorting.
        for (const MemberListEntry &e : screen.memberPanel()->model()->entries())
            members.append(e.text);
        // Carmen's "~@" counts by its highest sign and puts her with Dani's "&" under the owners,
        // ahead of the operators' header.
        QCOMPARE(members.mid(0, 4), (QStringList{"👑 Dueños", "Carmen", "Dani", "⚡ Ops"}));
        QVERIFY(members.contains(QStringLiteral("🤖 Bots")));
        QVERIFY(screen.memberPanel()->isVisible());
        QVERIFY(screen.width() - screen.sidebar()->width() - screen.memberPanel()->width() > 300);

        // Lets posted layout and paint events run before the picture is taken.
        QApplication::processEvents();
        saveSnapshot(&screen, QStringLiteral("chat_screen_1280x800"));
        screen.resize(800, 500);
        screen.rebuildNow();
        QApplication::processEvents();
        // On a small window the side columns give way first, each down to its floor: no
        // narrower than its own texts need.
        const int sidebarFloor =
            std::max(int(kMinSideColumnWidth), screen.sidebar()->fittingWidth());
        // The floor is the larger of the shared minimum and the width the panel's own texts need,
        // so a longer label or a wider font raises it and the check still holds.
        const int membersFloor =
            std::max(int(kMinSideColumnWidth), screen.memberPanel()->fittingWidth());
        QCOMPARE(screen.sidebar()->width(), sidebarFloor);
        QCOMPARE(screen.memberPanel()->width(), membersFloor);
        QVERIFY(screen.memberPanel()->isVisible());
        // What the columns leave goes to the chat, less 12 px at most. With floors of 200 and 200,
        // for example, it must be at least 800 - 400 - 12 = 388 wide.
        QVERIFY2(screen.chatArea()->width() >= 800 - sidebarFloor - membersFloor - 12,
                 qPrintable(QString::number(screen.chatArea()->width())));
        // Their titles, counts and buttons keep their whole texts.
        QList<QWidget *> whole;
        // Buttons are taken from the sidebar and labels from both panels; they go into one list
        // for the same width check.
        for (QPushButton *b : screen.sidebar()->findChildren<QPushButton *>())
            whole.append(b);
        for (QWidget *panel : {static_cast<QWidget *>(screen.sidebar()),
                               static_cast<QWidget *>(screen.memberPanel())}) {
            for (QLabel *l : panel->findChildren<QLabel *>())
                whole.append(l);
        }
        for (QWidget *w : whole) {
            // Hidden widgets are skipped, as they need not have been given a useful size.
            if (!w->isVisibleTo(screen.window()))
                continue;
            // Read as a property because the list mixes buttons and labels, and both have "text"
            // under that name.
            const QString name = w->property("text").toString();
            QVERIFY2(w->sizeHint().width() <= w->width(),
                     qPrintable(QStringLiteral("%1: %2 > %3")
                                    .arg(name)
                                    .arg(w->sizeHint().width())
                                    .arg(w->width())));
        }
        // Another channel, with another member count: both columns keep still.
        const int sidebarShown = screen.sidebar()->width();
        // Widths are noted before the switch, so the check is that they stay the same and not that
        // they equal the floors again.
        const int membersShown = screen.memberPanel()->width();
        const QLabel *count = screen.memberPanel()->findChild<QLabel *>(QStringLiteral("memberCount"));
        QCOMPARE(count->text(), QStringLiteral("👥 12"));
        screen.screenState().selectConversation(QStringLiteral("#musica"));
        screen.rebuildNow();
        // Compares lengths, not texts. The emoji takes two UTF-16 units, so "👥 12" has 5 and a
        // one-digit count has 4; this proves that the shorter count is in place when the widths
        // are compared.
        QCOMPARE(count->text().size(), QStringLiteral("👥 1").size());
        QCOMPARE(screen.sidebar()->width(), sidebarShown);
        QCOMPARE(screen.memberPanel()->width(), membersShown);
        // Goes back to the busy channel so that the remaining pictures show a full conversation.
        screen.screenState().selectConversation(QStringLiteral("#parlanet"));
        screen.rebuildNow();
        saveSnapshot(&screen, QStringLiteral("chat_screen_800x500"));
        screen.resize(1920, 1080);
        screen.rebuildNow();
        QApplication::processEvents();
        saveSnapshot(&screen, QStringLiteral("chat_screen_1920x1080"));

        // Opening a private: no member column, a close button in the title, the nick as the
        // server spells it.
        app->irc().chat(QStringLiteral("ana"))->name = QStringLiteral("Ana");
        // The conversation is still selected by its lower-case key; the title takes its spelling
        // from the chat's name.
        screen.screenState().selectConversation(QStringLiteral("ana"));
        screen.rebuildNow();
        QCOMPARE(screen.topBar()->titleText(), QStringLiteral("Ana"));
        QVERIFY(!screen.memberPanel()->isVisible());
        QVERIFY(screen.topBar()->closePrivateButton()->isVisible());
        // fill() left one unread in ana, and opening the conversation clears it.
        QCOMPARE(app->unseenCounts().count(QStringLiteral("ana")), 0);
        QApplication::processEvents();
        saveSnapshot(&screen, QStringLiteral("chat_screen_private_1280x800"));
    }

    // A member whose avatar is a GIF: its frames play in the member list, on the shared beat,
    // and the beat stops once the list is hidden.
    void memberGifAvatarsPlayInTheList()
    {
        // Set before the app is made, because the avatar below is fetched from a server running on
        // this machine.
        qputenv("TERTULIX_TEST_FETCH_LOOPBACK", "1");
        LocalHttpPeer peer;
        QVERIFY(peer.listen());
        LocalHttpPeer::Response gif;
        // One red and one blue frame, so the colour of a single pixel tells which frame is
        // showing.
        gif.body = makeGif({Qt::red, Qt::blue}, 10, 48, 48);
        gif.contentType = "image/gif";
        peer.setResponse(QStringLiteral("/bea.gif"), gif);
        auto app = makeApp();
        ChatScreen screen(*app);
        screen.screenState().openInitialTarget();
        fill(*app);
        app->avatars().pictures().setMetadataAvatar(QStringLiteral("Bea"),
                                                    peer.url(QStringLiteral("/bea.gif")).toString());
        screen.screenState().ownNick.set(QStringLiteral("Lola"));
        screen.screenState().setCurrent(QStringLiteral("#parlanet"));
        screen.resize(1280, 800);
        screen.show();
        screen.rebuildNow();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));

        QListView *list = screen.memberPanel()->list();
        QModelIndex bea;
        // Goes through the model's display text this time. No other member's nick contains "Bea",
        // so at most one row matches.
        for (int r = 0; r < list->model()->rowCount(); ++r) {
            if (list->model()->index(r, 0).data(Qt::DisplayRole).toString().contains(u"Bea"))
                bea = list->model()->index(r, 0);
        }
        QVERIFY(bea.isValid());
        const QRect row = list->visualRect(bea);
        // The tile's upper right, clear of the role badge at its lower left.
        const QPoint avatar(row.left() + 10 + 22, row.center().y() - 8);
        auto colourNow = [&] { return list->viewport()->grab().toImage().pixelColor(avatar); };
        // The player is found under the application by the nick in lower case. It appears after
        // the picture has been fetched, hence the long wait.
        QTRY_VERIFY_WITH_TIMEOUT(
            qApp->findChild<AnimatedGifPlayer *>(QStringLiteral("bea")), 10000);
        QSet<QRgb> seen;
        // The comma expression samples the pixel on each try and then tests the set. Colours pile
        // up in it, so the two frames may be caught on different tries, in either order.
        QTRY_VERIFY_WITH_TIMEOUT((seen.insert(colourNow().rgb()),
                                  seen.contains(QColor(Qt::red).rgb()) &&
                                      seen.contains(QColor(Qt::blue).rgb())),
                                 10000);
        QVERIFY(SharedTicker::frames().isRunning());
        // Hiding the window is enough to stop the shared beat, which would otherwise go on waking
        // the program for frames that are not seen.
        screen.hide();
        QTRY_VERIFY(!SharedTicker::frames().isRunning());
    }

    // Both strips are driven by state kept per conversation. The test changes that state for the
    // open conversation and for another one, then switches between them.
    void stripsFollowTheOpenConversation()
    {
        auto app = makeApp();
        ChatScreen screen(*app);
        screen.screenState().openInitialTarget();
        fill(*app);
        screen.screenState().setCurrent(QStringLiteral("#parlanet"));
        screen.resize(1000, 640);
        screen.show();
        screen.rebuildNow();
        ChatAreaStrip *typing = screen.chatArea()->typingStrip();
        ChatAreaStrip *history = screen.chatArea()->historyStrip();
        QVERIFY(!typing->isShowing());
        QVERIFY(!history->isShowing());
        // Noted while nobody is typing and compared again at the end, so that the messages do not
        // jump when the strip empties.
        const int typingHeight = typing->height();

        // Others typing elsewhere are not named here.
        app->typingByTarget().nickTyping(QStringLiteral("ana"), QStringLiteral("ana"), true);
        app->typingByTarget().nickTyping(QStringLiteral("#PARLANET"), QStringLiteral("Bea"), true);
        QTRY_COMPARE(typing->text(), QStringLiteral("Bea está escribiendo..."));
        // The channel is written as "#PARLANET" for Bea and "#parlanet" for Hugo; both nicks in
        // one sentence show that the two spellings share one entry.
        app->typingByTarget().nickTyping(QStringLiteral("#parlanet"), QStringLiteral("Hugo"), true);
        QTRY_COMPARE(typing->text(), QStringLiteral("Bea y Hugo están escribiendo..."));
        app->historyLoadingTargets().add(QStringLiteral("#parlanet"));
        QTRY_COMPARE(history->text(), QStringLiteral("Cargando mensajes anteriores…"));
        QTest::qWait(250); // faded in
        saveSnapshot(&screen, QStringLiteral("chat_screen_strips"));

        // Another conversation: its own state; nobody typing keeps the strip's height.
        screen.screenState().setCurrent(QStringLiteral("ana"));
        // This was recorded before the switch, while #parlanet was open, and shows now without a
        // new notice.
        QTRY_COMPARE(typing->text(), QStringLiteral("ana está escribiendo..."));
        // The channel's history is still marked as loading, but that mark belongs to #parlanet and
        // not to ana.
        QVERIFY(!history->isShowing());
        app->typingByTarget().nickTyping(QStringLiteral("ana"), QStringLiteral("ana"), false);
        QTRY_VERIFY(!typing->isShowing());
        QCOMPARE(typing->height(), typingHeight);
    }

    // A channel with no lines yet shows the loading emblem while its history loads; one with
    // lines keeps them in view (the strip above says older ones load).
    void channelLoadingView()
    {
        // The loading view needs two things at once: history loading and no lines to show. The
        // test tries lines with loading, then no lines without loading, then both.
        auto app = makeApp();
        ChatScreen screen(*app);
        screen.screenState().openInitialTarget();
        fill(*app);
        screen.screenState().setCurrent(QStringLiteral("#parlanet"));
        screen.resize(1000, 640);
        screen.show();
        screen.rebuildNow();
        auto *view = screen.findChild<ChannelLoadingView *>(QStringLiteral("channelLoadingView"));
        QVERIFY(view);
        QVERIFY(!view->isLoading());
        app->historyLoadingTargets().add(QStringLiteral("#parlanet"));
        screen.rebuildNow();
        QVERIFY(!screen.shownMessages().isEmpty());
        QVERIFY(!view->isLoading());

        screen.screenState().setCurrent(QStringLiteral("#desarrollo-y-pruebas-largas"));
        screen.rebuildNow();
        QVERIFY(screen.shownMessages().isEmpty());
        // An empty channel alone does not bring up the view; it waits for the loading mark.
        QVERIFY(!view->isLoading());
        // Marked in mixed case and removed in lower case below, so both calls have to reach the
        // same entry.
        app->historyLoadingTargets().add(QStringLiteral("#Desarrollo-Y-Pruebas-Largas"));
        QTRY_VERIFY(view->isVisible());
        QCOMPARE(view->statusText(), QStringLiteral("Cargando canal"));
        QVERIFY(view->emblem()->isMoving());
        app->historyLoadingTargets().remove(QStringLiteral("#desarrollo-y-pruebas-largas"));
        QTRY_VERIFY(!view->isVisible());
        // The emblem must stop along with the view, so that it does not keep animating while
        // hidden.
        QVERIFY(!view->emblem()->isMoving());
    }

    // Goes through the screen's states in order, each reached from the one before. The window is
    // not shown, so visibility is asked with isVisibleTo(), which answers as if the screen were
    // visible; isVisible() would be false throughout.
    void statesOfTheChatArea()
    {
        auto app = makeApp();
        ChatScreen screen(*app);
        screen.resize(1000, 640);
        screen.screenState().ownNick.set(QStringLiteral("Lola"));
        screen.rebuildNow();
        // Never connected, nothing opened yet: the login screen is wanted.
        QCOMPARE(screen.body(), ChatScreenBody::loginScreen);
        QVERIFY(screen.reconnectStrip()->isVisibleTo(&screen));

        // Messages known and the first conversation opened: the normal frame, with the strip.
        app->messages().setMessages({line("ana", "#ayuda", "hola", 1)});
        screen.screenState().openInitialTarget();
        screen.screenState().setCurrent(QStringLiteral("#ayuda"));
        screen.rebuildNow();
        QCOMPARE(screen.body(), ChatScreenBody::normal);
        // There are messages for #ayuda but no chat by that name in the service, which is what
        // makes the area say that the user is no longer in it.
        QCOMPARE(screen.chatArea()->state(), ChatAreaState::notInChannel);
        QCOMPARE(screen.chatArea()->noticeTitle(), QStringLiteral("Ya no estás en #ayuda"));
        QApplication::processEvents();
        saveSnapshot(&screen, QStringLiteral("chat_screen_not_in_channel"));

        screen.screenState().setCurrent(std::nullopt);
        screen.rebuildNow();
        QCOMPARE(screen.chatArea()->state(), ChatAreaState::noConversation);
        QCOMPARE(screen.topBar()->titleText(), QStringLiteral("Cliente IRC"));

        // Hiding both columns leaves the floating buttons.
        app->irc().ensureChat(QStringLiteral("#ayuda"));
        // The channel now exists in the service, so the same selection that gave the notice
        // earlier is an ordinary conversation.
        screen.screenState().setCurrent(QStringLiteral("#ayuda"));
        screen.setSidebarVisible(false);
        screen.setUserListVisible(false);
        QVERIFY(!screen.sidebar()->isVisibleTo(&screen));
        QVERIFY(!screen.memberPanel()->isVisibleTo(&screen));
        // The floating buttons are found by their words. Buttons with the same words inside the
        // hidden columns do not count, because the loop also asks for visibility.
        const QList<QPushButton *> buttons = screen.findChildren<QPushButton *>();
        int floating = 0;
        for (QPushButton *b : buttons) {
            if ((b->text().contains(QStringLiteral("Canales")) ||
                 b->text().contains(QStringLiteral("Usuarios"))) &&
                b->isVisibleTo(&screen))
                ++floating;
        }
        QCOMPARE(floating, 2);
        // #ayuda was created without members, so the list has no rows, not even group headers.
        QVERIFY(screen.memberPanel()->model()->entries().isEmpty());
    }

    // A narrow and a wide window, because the top bar and its menus may differ with the room there
    // is.
    void menusDrawEveryGlyph_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 560;
        QTest::newRow("wide") << 1280;
    }

    void menusDrawEveryGlyph()
    {
        QFETCH(int, width);
        auto app = makeApp();
        fill(*app);
        ChatScreen screen(*app);
        screen.resize(width, 800);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        screen.rebuildNow();
        // Declared after the screen and so deleted before it. A QObject deleted first takes itself
        // off its parent's list, so it is not deleted twice.
        std::unique_ptr<QMenu> main(screen.buildMainMenu(&screen));
        QList<QMenu *> menus = screen.findChildren<QMenu *>();
        QVERIFY(!menus.isEmpty());
        int texts = 0;
        for (QMenu *menu : menus) {
            for (QAction *a : menu->actions()) {
                if (a->isSeparator())
                    continue;
                // What the action's own font sets wins, and the rest comes from the menu. This is
                // the font to check, since a glyph may exist in one font and not in another.
                const QFont f = a->font().resolve(menu->font());
                QVERIFY2(!hasMissingGlyphs(a->text(), f),
                         qPrintable(menu->objectName() + QStringLiteral(": ") + a->text()));
                ++texts;
            }
        }
        // Keeps the loop above from passing on empty menus without having checked anything.
        QVERIFY(texts >= 2);
        // The glyph labels of the top bar's buttons too.
        for (QToolButton *b : screen.topBar()->findChildren<QToolButton *>()) {
            // Buttons that show just an icon have no text to check.
            if (!b->text().isEmpty())
                QVERIFY2(!hasMissingGlyphs(b->text(), b->font()), qPrintable(b->text()));
        }
        // Every menu row says what it does without relying on a symbol.
        for (QAction *a : main->actions()) {
            if (!a->isSeparator())
                QVERIFY(!a->icon().isNull());
        }
        // Its icons keep off the menu's left border: nothing but the fill in the first 6 px.
        main->popup(screen.mapToGlobal(QPoint(width / 2, 40)));
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        // The menu is opened with popup(), which returns at once, so it can be grabbed while it is
        // on screen.
        const QImage shot = main->grab().toImage();
        for (QAction *a : main->actions()) {
            if (a->isSeparator())
                continue;
            const QRect row = main->actionGeometry(a);
            // The reference colour is taken from the same row, 4 px from its right end at mid
            // height, so it follows the theme in use.
            const QRgb fill = shot.pixel(row.right() - 4, row.center().y());
            // Looks at columns 2 to 5, leaving out the border itself, and skips 2 px at the top
            // and bottom of the row. A pixel fails if it is more than 40 grey levels darker than
            // the fill: with a fill of 250, 210 passes and 209 does not.
            for (int x = 2; x < 6; ++x) {
                for (int y = row.top() + 2; y < row.bottom() - 2; ++y)
                    QVERIFY2(qGray(shot.pixel(x, y)) >= qGray(fill) - 40,
                             qPrintable(a->text() + QStringLiteral(" at x=%1").arg(x)));
            }
        }
        main->hide();
    }

    // Sends the list's own signals in place of clicks, so this covers what the screen does with
    // them and not where the star or the close button is drawn.
    void sidebarActions()
    {
        auto app = makeApp();
        fill(*app);
        ChatScreen screen(*app);
        screen.resize(1280, 800);
        screen.screenState().setCurrent(QStringLiteral("beto"));
        screen.rebuildNow();
        SidebarListView *list = screen.sidebar()->list();
        QStringList rows;
        // Section headers are left out, so the comparison is about the order of the conversations.
        for (const SidebarEntry &e : list->sidebarModel()->entries()) {
            if (e.kind == SidebarEntry::Kind::row)
                rows.append(e.name);
        }
        // Channels by newest activity; the private with the newest message first.
        QCOMPARE(rows, (QStringList{"#parlanet", "#musica", "#desarrollo-y-pruebas-largas", "ana",
                                    "beto"}));
        Q_EMIT list->starToggled(QStringLiteral("#musica"));
        screen.rebuildNow();
        // Starring a channel creates the favourites section, and it goes above the others.
        QCOMPARE(list->sidebarModel()->entries().first().label, QStringLiteral("FAVORITOS"));
        // beto is the open conversation, so closing it has to remove the row and also move the
        // screen to another one.
        Q_EMIT list->closeRequested(QStringLiteral("beto"), true);
        screen.rebuildNow();
        QVERIFY(!screen.screenState().conversationNames().contains(QStringLiteral("beto")));
        // Checked apart from the next line, because an empty optional would also differ from
        // "beto".
        QVERIFY(screen.screenState().openTarget().has_value());
        QVERIFY(screen.screenState().openTarget() != QStringLiteral("beto"));
    }

    // The modifiers travel as int, the type of the column, and are turned back into
    // Qt::KeyboardModifiers at the key press.
    void jumpsWithTheQuickSwitcher_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Ctrl+J") << int(Qt::Key_J) << int(Qt::ControlModifier);
        QTest::newRow("Cmd+J") << int(Qt::Key_J) << int(Qt::MetaModifier);
        QTest::newRow("Ctrl+Shift+K")
            << int(Qt::Key_K) << int(Qt::ControlModifier | Qt::ShiftModifier);
        QTest::newRow("Cmd+Shift+K") << int(Qt::Key_K) << int(Qt::MetaModifier | Qt::ShiftModifier);
    }

    void jumpsWithTheQuickSwitcher()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        auto app = makeApp();
        fill(*app);
        ChatScreen screen(*app);
        screen.resize(1280, 800);
        screen.screenState().setCurrent(QStringLiteral("beto"));
        screen.rebuildNow();
        screen.show();
        // Shortcuts act in the active window, so the key press has to wait until the screen is
        // that window.
        QApplication::setActiveWindow(&screen);
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        QTest::keyClick(&screen, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QuickSwitcherDialog *d = screen.findChild<QuickSwitcherDialog *>();
        QVERIFY(d);
        QTRY_VERIFY(d->isVisible());
        // Typed without the "#": a part of the name is enough to find the channel, and it must
        // come first because Return opens the first result.
        QTest::keyClicks(d->field(), QStringLiteral("mus"));
        QCOMPARE(d->results().first(), QStringLiteral("#musica"));
        QTest::keyClick(d->field(), Qt::Key_Return);
        QTRY_COMPARE(screen.screenState().openTarget(),
                     std::optional<QString>(QStringLiteral("#musica")));
    }

    // With no conversation open the back button gives a notice; with one open it asks in a box.
    // Both cases run on one screen, so the box must be gone before the last press.
    void theBackActionWarnsOrAsks()
    {
        auto app = makeApp();
        fill(*app);
        ChatScreen screen(*app);
        screen.resize(1280, 800);
        screen.screenState().setCurrent(std::nullopt);
        screen.rebuildNow();
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QTest::mouseClick(&screen, Qt::BackButton);
        QCOMPARE(screen.noticeText(), QStringLiteral("Pulsa atrás 1 vez más para salir"));

        screen.screenState().setCurrent(QStringLiteral("#parlanet"));
        QTest::mouseClick(&screen, Qt::BackButton);
        QMessageBox *box = screen.findChild<QMessageBox *>();
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("Salir de la app"));
        QCOMPARE(box->text(), QStringLiteral("¿Deseas salir de la aplicación?"));
        // A press while it shows does nothing more.
        QTest::mouseClick(&screen, Qt::BackButton);
        // Counts the boxes, since a second one on top of the first would go unnoticed by
        // findChild().
        QCOMPARE(screen.findChildren<QMessageBox *>().size(), 1);
        // A QPointer turns null when its object is destroyed, so it can be asked about the box
        // after the click without touching freed memory.
        QPointer<QMessageBox> open = box;
        for (QAbstractButton *b : box->buttons()) {
            if (b->text() == QLatin1String("Cancelar"))
                b->click();
        }
        // Waits for the box to be destroyed and not merely hidden; otherwise the last check could
        // find the old one.
        QTRY_VERIFY(!open);
        QCOMPARE(screen.screenState().openTarget(),
                 std::optional<QString>(QStringLiteral("#parlanet")));
        // After a cancel the next press asks again, so the refusal is not remembered.
        QTest::mouseClick(&screen, Qt::BackButton);
        QVERIFY(screen.findChild<QMessageBox *>());
    }
};

// Creates the QApplication that widgets need and runs the slots. The .moc include after it is
// required because a Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestChatScreen)
#include "tst_chat_screen.moc"
