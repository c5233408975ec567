// "Opciones de usuario" from a member row, with the scripted server: the entries, the kiss in a
// channel and in a private chat, the private chat, WHOIS of a robot, ignoring.
#include "screens/chat/chat_area_view.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/chat_widgets.h"
#include "screens/chat/member_panel.h"
#include "screens/channel/channel_dialogs.h"
#include "screens/moderation/moderation_section.h"
#include "screens/people/user_options_sheet.h"
#include "screens/profile/own_profile_sheet.h"
#include "screens/profile/profile_screen.h"
#include "screens/people/whois_dialog.h"
#include "services/irc/irc_service.h"
#include "services/web/avatar_endpoints.h"
#include "screens/settings/avatar_status_section.h"
#include "state/avatars/avatar_lookup_cache.h"
#include "state/avatars/avatar_state.h"
#include "state/avatars/avatar_upload.h"
#include "state/avatars/avatar_version_notifier.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/chat/chat_screen_state.h"
#include "state/chat/messages_notifier.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/url_recorder.h"
#include "support/widget_test_kit.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <qcoro/qcorotask.h>

// Runs a whole chat screen against a scripted IRC server and checks both sides of each user
// action: the dialogs and notices on the screen, and the lines that reach the server. init() gives
// every test a new server, and the test then calls start(), which connects, joins #sala and
// returns once Ana is listed; a scripted reply a test needs beyond that is set before start().
// Tests then open the sheet through openFor(), or click the painted rows at points from
// memberRow() and the panel's button rectangles. Dialogs are looked up among the visible ones
// after each step, so a test closes or waits out one dialog before it looks for the next of the
// same kind. cleanup() takes everything down, from the screen back to the server.
class TestUserOptionsSheet : public QObject
{
    Q_OBJECT

    TempHome m_home;
    // Numbers the preference files, u1.json, u2.json and so on. One object runs all the tests in
    // one home directory, so without a new name per start() the favourites or settings one test
    // stored would be there for the next.
    int m_n = 0;
    // Declared in the order of dependence: the screen holds a reference to the app state, which is
    // connected to the server. Members are destroyed in reverse, so even without cleanup() the
    // screen would go first.
    std::unique_ptr<ScriptedIrcPeer> peer;
    std::unique_ptr<AppState> app;
    std::unique_ptr<ChatScreen> screen;

    // Brings up the app with the own nick Nacho in #sala. The argument is the text of the
    // channel's name list: nicks separated by spaces, with their signs in front, such as "@Ana"
    // for an operator or "%{nick}" to make the own user a half-operator. The {nick} mark stays in
    // the text for the server script to fill in.
    void start(const QString &members = QStringLiteral("{nick} Ana RadioBot"))
    {
        // The script has to be in place before connect() below, since registration and the join
        // are answered from it.
        peer->autoRegister();
        // The bracketed part of the pattern is the channel's name, put back as \1 in the replies:
        // "JOIN #sala" gets the join echo, the name list (353) and its end (366), each naming
        // #sala. The same script would serve another channel.
        peer->replyTo(QRegularExpression(QStringLiteral("^JOIN (#\\S+)")),
                      {QStringLiteral(":{nick}!u@peer.test JOIN \\1"),
                       QStringLiteral(":peer.test 353 {nick} = \\1 :") + members,
                       QStringLiteral(":peer.test 366 {nick} \\1 :End of /NAMES list.")});
        AppStateOptions o;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/u%1.json").arg(++m_n);
        o.irc.timings.throttleIntervalMs = 20;
        o.irc.network = peerNetwork(peer->port());
        app = std::make_unique<AppState>(std::move(o));
        // Set before connecting, or registration could be followed by a join the tests don't
        // expect; #sala is to be the channel they work in.
        app->irc().autoJoinDefaultChannel = false;
        // A custom action beside the built-in ones, stored before the screen exists.
        // kissInAChannel() expects its button, and privateChatOpensUnderTheLowerCasedNick()
        // expects its label "rosa" in the notice.
        app->preferences().setString(QStringLiteral("notification_custom_actions_v1"),
                                     QStringLiteral(R"([{"emoji":"🌹","label":"rosa"}])"));
        // Both calls answer with an error text, so the empty string means success, and a failure
        // prints its reason in the test log.
        QCOMPARE(run(app->irc().connect(QStringLiteral("127.0.0.1"), QStringLiteral("Nacho"),
                                        peer->port(), false)),
                 QString());
        QCOMPARE(run(app->irc().waitForRegistration()), QString());
        screen = std::make_unique<ChatScreen>(*app);
        // The screen opens the current channel a moment after it shows: opened by hand before
        // that, its JOIN is sent twice and the peer's second NAMES could undo a later KICK.
        screen->screenState().setCurrent(QStringLiteral("#sala"));
        screen->resize(1100, 750);
        screen->show();
        // Being joined isn't enough: the name list comes in lines of its own after the join echo.
        // The second wait makes sure it has been read, since a test that opened Ana's sheet before
        // that would work on an empty channel.
        QTRY_VERIFY(app->irc().isJoined(QStringLiteral("#sala")));
        QTRY_VERIFY(app->irc().chat(QStringLiteral("#sala"))->listedNick(QStringLiteral("Ana")));
    }

    // Opens the sheet by sending the member panel's own signal, which passes over the mouse and
    // the wait that tells a click from a double click. The result is looked up at once, without
    // polling, and is null when no sheet is visible, as after the own nick.
    UserOptionsSheet *openFor(const QString &nick)
    {
        Q_EMIT screen->memberPanel()->memberActivated(nick);
        return visibleDialog<UserOptionsSheet>();
    }

    // Gives the centre of a member's row in the list viewport's coordinates, ready for a mouse
    // event. A nick that isn't listed gives the null point, which refusedKickKeepsTheMember() uses
    // as its test for "not in the list". The comparison is exact, capitals included. Rows move
    // when the list changes, so ask again before each click and don't keep the point.
    QPoint memberRow(const QString &nick)
    {
        MemberPanel *panel = screen->memberPanel();
        for (int row = 0; row < panel->model()->rowCount(); ++row) {
            // An entry can be null, and the model holds other kinds of entry than members, so a
            // text equal to the nick isn't enough to take the row for a person.
            const MemberListEntry *e = panel->model()->entry(row);
            if (e && e->kind == MemberListEntry::Kind::member && e->text == nick)
                return panel->list()->visualRect(panel->model()->index(row)).center();
        }
        return {};
    }

private Q_SLOTS:
    // QtTest calls this before each test function, and before each row of a test with data, so no
    // scripted reply or received line is carried over.
    void init()
    {
        peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(peer->listen());
    }
    // Runs after a failed test too, when dialogs may still be open. They are closed while the
    // screen and the app state they work on exist; then the screen goes before the state it refers
    // to, and the server last.
    void cleanup()
    {
        closeOpenDialogs();
        screen.reset();
        app.reset();
        peer.reset();
    }

    void kissInAChannel()
    {
        start();
        UserOptionsSheet *sheet = openFor(QStringLiteral("Ana"));
        QVERIFY(sheet);
        // Compares just the first two entries, in order, so entries further down can change
        // without touching this test.
        QCOMPARE(sheet->entryTitles().mid(0, 2), (QStringList{"Mensaje privado", "Susurrar"}));
        QVERIFY(sheet->entryButton(QStringLiteral("gift"))->isEnabled());
        QVERIFY(unnamedControls(sheet).isEmpty());
        // The "actions" entry brings out the action buttons; the kiss button is checked for being
        // visible and not merely present.
        QTest::mouseClick(sheet->entryButton(QStringLiteral("actions")), Qt::LeftButton);
        QVERIFY(sheet->actionButton(QStringLiteral("🌹")));
        QVERIFY(sheet->actionButton(QStringLiteral("💋"))->isVisible());
        // Lets the unfolded buttons be laid out and painted before the picture is taken.
        QApplication::processEvents();
        saveSnapshot(sheet, QStringLiteral("user_options_sheet"));
        QTest::mouseClick(sheet->actionButton(QStringLiteral("💋")), Qt::LeftButton);
        // The literal is cut after \x01 on purpose. A hex escape takes in every hex digit that
        // follows, so "\x01ACTION" would be read as \x01AC and then "TION". The same cut is needed
        // wherever \x01 stands before ACTION.
        QVERIFY(peer->waitForLine(QStringLiteral("PRIVMSG #sala :\x01"
                                                 "ACTION 💋 Ana\x01")));
        // Choosing an action closes the sheet. Waiting for that matters, because openFor() below
        // looks for a visible sheet and could otherwise find the old one.
        QTRY_VERIFY(!visibleDialog<UserOptionsSheet>());
        QCOMPARE(screen->noticeText(), QStringLiteral("kiss enviado a Ana 💋"));
        // The buzz of the same list says so in Spanish, as the member row's buzz does.
        sheet = openFor(QStringLiteral("Ana"));
        QVERIFY(sheet);
        QTest::mouseClick(sheet->entryButton(QStringLiteral("actions")), Qt::LeftButton);
        QTest::mouseClick(sheet->actionButton(QStringLiteral("👊")), Qt::LeftButton);
        QVERIFY(peer->waitForLine(QStringLiteral("PRIVMSG #sala :\x01"
                                                 "ACTION 👊 Ana\x01")));
        QTRY_COMPARE(screen->noticeText(), QStringLiteral("Zumbido enviado a Ana"));
    }

    void privateChatOpensUnderTheLowerCasedNick()
    {
        start();
        QTest::mouseClick(openFor(QStringLiteral("Ana"))->entryButton(QStringLiteral("private")),
                          Qt::LeftButton);
        // The chat's key is "ana" although the row says "Ana". The notice at the end of this test
        // still shows the nick as the row writes it.
        QCOMPARE(screen->screenState().openTarget(), std::optional<QString>(QStringLiteral("ana")));
        QVERIFY(app->irc().chat(QStringLiteral("ana")));
        // In the private chat the custom action goes out alone, without the nick.
        UserOptionsSheet *sheet = openFor(QStringLiteral("Ana"));
        // With the private chat open the sheet leaves the whisper entry out, and entryButton()
        // gives null for a key that has no entry.
        QVERIFY(!sheet->entryButton(QStringLiteral("whisper")));
        sheet->entryButton(QStringLiteral("actions"))->click();
        QTest::mouseClick(sheet->actionButton(QStringLiteral("🌹")), Qt::LeftButton);
        QVERIFY(peer->waitForLine(QStringLiteral("PRIVMSG ana :\x01"
                                                 "ACTION 🌹\x01")));
        QCOMPARE(screen->noticeText(), QStringLiteral("rosa enviado a Ana 🌹"));
    }

    void memberRowGestures()
    {
        start();
        QTRY_VERIFY(!memberRow(QStringLiteral("Ana")).isNull());
        QWidget *viewport = screen->memberPanel()->list()->viewport();
        // A click opens the sheet; a double click opens the private chat, once, and no sheet.
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, memberRow(QStringLiteral("Ana")));
        // Polled, because the click's effect may come only after the time in which a second click
        // could still make it a double click.
        QTRY_VERIFY(visibleDialog<UserOptionsSheet>());
        QCOMPARE(visibleDialog<UserOptionsSheet>()->nick(), QStringLiteral("Ana"));
        // Every row fits the sheet's view whole, however narrow the sheet is made: no text runs
        // under its right edge.
        {
            auto *sheet = visibleDialog<UserOptionsSheet>();
            // The width asked for is 280 pixels, but the sheet's own minimum may keep it wider.
            // The check below therefore measures each row's wanted width against the viewport as
            // it really is, not against 280.
            sheet->resize(280, sheet->height());
            QApplication::processEvents();
            auto *scroll = sheet->findChild<QScrollArea *>();
            QVERIFY(scroll);
            for (QPushButton *row : scroll->widget()->findChildren<QPushButton *>()) {
                // Hidden rows take no room in the view, so their width doesn't count.
                if (row->isVisible())
                    QVERIFY2(row->sizeHint().width() <= scroll->viewport()->width(),
                             qPrintable(row->accessibleName()));
            }
        }
        visibleDialog<UserOptionsSheet>()->close();
        QTRY_VERIFY(!visibleDialog<UserOptionsSheet>());
        // Done twice so that the second pass meets a private chat that already exists. It must be
        // opened again, not added again, which the count of 1 in the recents shows after the loop.
        for (int i = 0; i < 2; ++i) {
            // The first pass leaves the private chat open, so each pass goes back to the channel
            // and waits until Ana's row is there to be clicked.
            screen->screenState().openChannel(QStringLiteral("#sala"));
            QTRY_VERIFY(!memberRow(QStringLiteral("Ana")).isNull());
            QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier,
                               memberRow(QStringLiteral("Ana")));
            QCOMPARE(screen->screenState().openTarget(),
                     std::optional<QString>(QStringLiteral("ana")));
        }
        QCOMPARE(screen->screenState().recents.value().count(QStringLiteral("ana")), 1);
        // A sheet opened by mistake would come only once the double-click time is over. With an
        // interval of 400 ms this waits 450 ms; looking at once would pass even if the sheet were
        // on its way.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QVERIFY(!visibleDialog<UserOptionsSheet>());
        // The own row: no private chat with oneself, and a notice in place of the sheet.
        screen->screenState().openChannel(QStringLiteral("#sala"));
        // Written in capitals, while the own nick is Nacho, to check that the own user is
        // recognised whatever the case. The open chat stays #sala and no chat named "nacho" comes
        // into being.
        screen->openPrivateFromList(QStringLiteral("NACHO"));
        QCOMPARE(screen->screenState().openTarget(),
                 std::optional<QString>(QStringLiteral("#sala")));
        QVERIFY(!app->irc().chat(QStringLiteral("nacho")));
        // The own nick opens the own sheet in place of the other user's; its first entry
        // leads to the own profile screen.
        screen->openUserSheet(QStringLiteral("nacho"));
        QVERIFY(!visibleDialog<UserOptionsSheet>());
        QTRY_VERIFY(visibleDialog<OwnProfileSheet>());
        QTest::mouseClick(visibleDialog<OwnProfileSheet>()->row(QStringLiteral("profile")),
                          Qt::LeftButton);
        QTRY_VERIFY(visibleDialog<ProfileScreen>());
        QVERIFY(visibleDialog<ProfileScreen>()->isOwnProfile());
        visibleDialog<ProfileScreen>()->close();
        QTRY_VERIFY(!visibleDialog<ProfileScreen>());
        // The top bar's "Mi perfil" opens the same sheet.
        QToolButton *mine = nullptr;
        // The button has no object name to go by here, so it is found by the name given to screen
        // readers.
        for (QToolButton *b : screen->findChildren<QToolButton *>())
            if (b->accessibleName() == QStringLiteral("Mi perfil"))
                mine = b;
        QVERIFY(mine);
        QTest::mouseClick(mine, Qt::LeftButton);
        QTRY_VERIFY(visibleDialog<OwnProfileSheet>());
        visibleDialog<OwnProfileSheet>()->close();
    }

    // Another user's profile from the member list: since when they are connected, in days
    // once it is more than a day ago.
    void profileSaysSinceWhenConnected()
    {
        // Three days and ten minutes ago: 3 × 86400 + 600 = 259800 seconds. The ten minutes keep
        // the time clearly past the third day however long the test takes, and far from the
        // fourth, so the text is "Hace 3 días".
        const qint64 signon = QDateTime::currentSecsSinceEpoch() - 3 * 86400 - 600;
        peer->replyTo(QRegularExpression(QStringLiteral("^WHOIS (\\S+)")),
                      {QStringLiteral(":peer.test 311 {nick} \\1 ana host.test * :Ana"),
                       QStringLiteral(":peer.test 317 {nick} \\1 5 %1 :seconds idle, signon time")
                           .arg(signon),
                       QStringLiteral(":peer.test 318 {nick} \\1 :End of /WHOIS list.")});
        start();
        QTest::mouseClick(openFor(QStringLiteral("Ana"))->entryButton(QStringLiteral("profile")),
                          Qt::LeftButton);
        ProfileScreen *profile = nullptr;
        // The assignment inside the check keeps the pointer from the last poll, so the profile
        // found is the one used below. The doubled brackets mark it as meant.
        QTRY_VERIFY((profile = visibleDialog<ProfileScreen>()));
        // The text depends on the WHOIS reply, which arrives after the profile has opened, hence
        // the polling. On failure the log shows all the texts on the profile, separated by bars.
        QTRY_VERIFY2(profile->shownTexts().contains(QStringLiteral("Conectado desde: Hace 3 días")),
                     qPrintable(profile->shownTexts().join(u'|')));
    }

    // The own profile's personal section runs the own sheet's avatar actions: the generator
    // page with every avatar looked up afresh, and the removal after its question.
    void ownProfileAvatarActions()
    {
        peer->replyTo(QRegularExpression(QStringLiteral("^WHOIS (\\S+)")),
                      {QStringLiteral(":peer.test 311 {nick} \\1 nacho host.test * :Nacho"),
                       QStringLiteral(":peer.test 318 {nick} \\1 :End of /WHOIS list.")});
        start();
        OwnProfileSheet *sheet = screen->openOwnProfileSheet();
        QVERIFY(sheet);
        QTest::mouseClick(sheet->row(QStringLiteral("profile")), Qt::LeftButton);
        ProfileScreen *profile = nullptr;
        QTRY_VERIFY((profile = visibleDialog<ProfileScreen>()));
        QPushButton *generate = nullptr;
        QTRY_VERIFY((generate = profile->findChild<QPushButton *>(QStringLiteral("generateAvatar"))));
        auto *remove = profile->findChild<QPushButton *>(QStringLiteral("removeAvatar"));
        QVERIFY(remove);
        QTRY_VERIFY(generate->isVisible());
        QVERIFY(generate->isEnabled() && remove->isEnabled());

        // The spy and the recorder must both exist before the click, since they note only what
        // happens from then on.
        QSignalSpy lookedUp(&app->avatars().lookups(), &AvatarLookupCache::invalidated);
        UrlRecorder browser;
        QTest::mouseClick(generate, Qt::LeftButton);
        QCOMPARE(browser.opened, QList<QUrl>{AvatarEndpoints::avatarEditorUrl(app->irc().network(), QStringLiteral("Nacho"))});
        QVERIFY(lookedUp.contains(QVariantList{QString()})); // every avatar, not only the own

        // A changed stamp is the sign that the avatar was really dropped: it must stay the same
        // after "Cancelar" and differ after "Quitar".
        const qint64 stamp = app->avatars().versions().stampOf(QStringLiteral("Nacho"));
        // Called after the click on the button has returned, so the question has to be shown
        // without blocking; a box with its own event loop would hold up the test inside the click.
        // The last wait lets the box close, so that the next call can't pick up the old one.
        auto answer = [](const QString &button) {
            QMessageBox *question = nullptr;
            QTRY_VERIFY((question = visibleDialog<QMessageBox>()));
            QCOMPARE(question->objectName(), QStringLiteral("avatarRemovalQuestion"));
            for (QAbstractButton *b : question->buttons())
                if (b->text() == button)
                    QTest::mouseClick(b, Qt::LeftButton);
            QTRY_VERIFY(!visibleDialog<QMessageBox>());
        };
        QTest::mouseClick(remove, Qt::LeftButton);
        answer(QStringLiteral("Cancelar"));
        QCOMPARE(app->avatars().versions().stampOf(QStringLiteral("Nacho")), stamp);
        QTest::mouseClick(remove, Qt::LeftButton);
        answer(QStringLiteral("Quitar"));
        // Polled, unlike the check after "Cancelar", since the removal may finish some time after
        // the box has closed.
        QTRY_VERIFY(app->avatars().versions().stampOf(QStringLiteral("Nacho")) != stamp);
        QCOMPARE(screen->noticeText(),
                 QStringLiteral("Avatar eliminado. Se ha restaurado el avatar por defecto."));
    }

    // The own sheet's avatar and housekeeping rows: the editor in the browser, the removal and
    // the favourites' clearing only after their question, the private history's own dialog.
    void ownSheetRowsAct()
    {
        start();
        // Opens the own sheet anew for each row, because choosing a row closes it. The wait for it
        // to close keeps the next call from finding the old sheet.
        auto choose = [this](const QString &key) {
            OwnProfileSheet *sheet = screen->openOwnProfileSheet();
            QVERIFY(sheet);
            QPushButton *row = sheet->row(key);
            QVERIFY(row && row->isEnabled());
            QTest::mouseClick(row, Qt::LeftButton);
            QTRY_VERIFY(!visibleDialog<OwnProfileSheet>());
        };
        // Takes the box's object name as well as the button's text, so that a row which asks the
        // wrong question fails here. The button is looked for first and pressed afterwards: a
        // label that doesn't exist is reported as such and not as a box that never closes.
        auto answer = [](const QString &box, const QString &button) {
            QMessageBox *question = nullptr;
            QTRY_VERIFY((question = visibleDialog<QMessageBox>()));
            QCOMPARE(question->objectName(), box);
            QVERIFY(unnamedControls(question).isEmpty());
            QAbstractButton *pressed = nullptr;
            for (QAbstractButton *b : question->buttons())
                if (b->text() == button)
                    pressed = b;
            QVERIFY(pressed);
            QTest::mouseClick(pressed, Qt::LeftButton);
            QTRY_VERIFY(!visibleDialog<QMessageBox>());
        };

        UrlRecorder browser;
        choose(QStringLiteral("avatarEditor"));
        QCOMPARE(browser.opened, QList<QUrl>{AvatarEndpoints::avatarEditorUrl(app->irc().network(), QStringLiteral("Nacho"))});

        const qint64 stamp = app->avatars().versions().stampOf(QStringLiteral("Nacho"));
        choose(QStringLiteral("removeAvatar"));
        answer(QStringLiteral("avatarRemovalQuestion"), QStringLiteral("Cancelar"));
        QCOMPARE(app->avatars().versions().stampOf(QStringLiteral("Nacho")), stamp);
        choose(QStringLiteral("removeAvatar"));
        answer(QStringLiteral("avatarRemovalQuestion"), QStringLiteral("Quitar"));
        QTRY_VERIFY(app->avatars().versions().stampOf(QStringLiteral("Nacho")) != stamp);
        QCOMPARE(screen->noticeText(),
                 QStringLiteral("Avatar eliminado. Se ha restaurado el avatar por defecto."));

        // The preferences are new for this test, so the toggle adds #sala. The favourites must
        // survive "Cancelar" and be gone as soon as the box closes after "Limpiar".
        screen->screenState().toggleFavourite(QStringLiteral("#sala"));
        QVERIFY(!screen->screenState().favourites.value().isEmpty());
        choose(QStringLiteral("clearFavourites"));
        answer(QStringLiteral("clearFavouritesQuestion"), QStringLiteral("Cancelar"));
        QVERIFY(!screen->screenState().favourites.value().isEmpty());
        choose(QStringLiteral("clearFavourites"));
        answer(QStringLiteral("clearFavouritesQuestion"), QStringLiteral("Limpiar"));
        QVERIFY(screen->screenState().favourites.value().isEmpty());
        QVERIFY(screen->noticeText().startsWith(
            QStringLiteral("Todos los favoritos han sido eliminados.")));

        // Stands in for the clearing of the private chats, so what is checked is that the row
        // leads there, exactly once. No history is touched.
        int asked = 0;
        screen->setAllPrivatesClearer([&asked] { ++asked; });
        choose(QStringLiteral("clearPrivates"));
        QCOMPARE(asked, 1);

        // The photo: picked a moment after the sheet closed, previewed, stored, then uploaded;
        // the upload fails here (no web service), which is said, and the picture stays.
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(Qt::magenta);
        const QString path = m_home.path() + QStringLiteral("/foto.png");
        QVERIFY(picture.save(path, "png"));
        QString previewed;
        // The setup gets the photo flow before it runs and replaces what would wait for a person:
        // the file choice answers with the saved picture, the preview says yes and notes the
        // file's name, and the 10 ms retry delay keeps the failing upload short. The callbacks
        // refer to locals of this test.
        screen->setPhotoFlowSetup([&](AvatarStatusSection &flow) {
            flow.setFilePicker([&](QWidget *) { return path; });
            flow.setPreviewAnswer([&](const QString &name) {
                previewed = name;
                return true;
            });
            flow.setRetryDelayMs(10);
        });
        choose(QStringLiteral("photo"));
        QTRY_COMPARE(previewed, QStringLiteral("foto.png"));
        // The picture is kept locally before the upload has an outcome, and as GIF data although a
        // PNG was picked.
        QVERIFY(app->avatars().ownGif().value()->startsWith(AvatarUpload::kGifDataPrefix));
        // Twenty seconds in place of the usual five, since the notice comes only after the upload
        // has given up.
        QTRY_VERIFY_WITH_TIMEOUT(
            screen->noticeText().startsWith(QStringLiteral("Avatar guardado aquí. No se pudo subir")),
            20000);
        // The flow removes itself when it is done. Waiting for that also makes sure that it no
        // longer calls back into this function's locals once the test returns.
        QTRY_VERIFY(!screen->findChild<AvatarStatusSection *>());
    }

    void kissAndBuzzButtons()
    {
        start();
        MemberPanel *panel = screen->memberPanel();
        // A null rectangle means that the row has no such button, as on the own row below. Ana's
        // is polled because it is there only once her row is laid out.
        QTRY_VERIFY(!panel->kissButtonRect(QStringLiteral("Ana")).isNull());
        QVERIFY(panel->kissButtonRect(QStringLiteral("Nacho")).isNull());
        QVERIFY(panel->buzzButtonRect(QStringLiteral("Nacho")).isNull());
        QWidget *viewport = panel->list()->viewport();
        saveSnapshot(panel, QStringLiteral("member_rows"));
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier,
                          panel->kissButtonRect(QStringLiteral("Ana")).center());
        // The row's kiss isn't the sheet's kiss: it goes to Ana alone, as plain text between two
        // zero-width spaces (U+200B), and not to the channel as an ACTION. The buzz after it does
        // go to the channel.
        QVERIFY(peer->waitForLine(QStringLiteral("PRIVMSG Ana :\u200b"
                                                 "ACCION kiss\u200b")));
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier,
                          panel->buzzButtonRect(QStringLiteral("Ana")).center());
        QVERIFY(peer->waitForLine(QStringLiteral("PRIVMSG #sala :\x01"
                                                 "ACTION 👊 Ana\x01")));
        QCOMPARE(screen->noticeText(), QStringLiteral("Zumbido enviado a Ana"));
        // Neither button opens the sheet.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QVERIFY(!visibleDialog<UserOptionsSheet>());
    }

    void whisperAndClearHistory()
    {
        start();
        QSignalSpy composer(screen.get(), &ChatScreen::composerTextRequested);
        QTest::mouseClick(openFor(QStringLiteral("Ana"))->entryButton(QStringLiteral("whisper")),
                          Qt::LeftButton);
        QCOMPARE(composer.size(), 1);
        // The trailing space lets the user type the message straight after the command.
        QCOMPARE(composer.at(0).at(0).toString(), QStringLiteral("/susurro Ana "));

        // The two messages share nick, text and time and differ only in the channel, so the one
        // that stays shows that clearing goes by conversation and not by who wrote. Ana's line in
        // #sala must survive.
        const ChatMessage priv(QStringLiteral("Ana"), QStringLiteral("ana"), QStringLiteral("hola"),
                               Timestamp::now());
        ChatMessage chan = priv;
        chan.channel = QStringLiteral("#sala");
        app->messages().setMessages({priv, chan});
        QTest::mouseClick(
            openFor(QStringLiteral("Ana"))->entryButton(QStringLiteral("clearHistory")),
            Qt::LeftButton);
        auto *box = screen->findChild<QMessageBox *>(QStringLiteral("clearPrivateHistory"));
        QVERIFY(box);
        QVERIFY(box->text().contains(QStringLiteral("conversación con Ana?")));
        QPushButton *erase = nullptr;
        for (QAbstractButton *b : box->buttons()) {
            if (b->text() == QStringLiteral("Borrar"))
                erase = qobject_cast<QPushButton *>(b);
        }
        QVERIFY(erase);
        erase->click();
        QTRY_COMPARE(screen->noticeText(),
                     QStringLiteral("Historial de la conversación con Ana eliminado correctamente"));
        // Lines of other chats may still come in (the server's late welcome lines on a slow
        // machine); only the conversation with Ana goes.
        const QList<ChatMessage> left = app->messages().messages();
        QVERIFY(left.contains(chan));
        for (const ChatMessage &m : left)
            QVERIFY2(m.channel.compare(QStringLiteral("ana"), Qt::CaseInsensitive) != 0,
                     qPrintable(m.message));
    }

    void whoisAndIgnore()
    {
        start();
        QTest::mouseClick(openFor(QStringLiteral("RadioBot"))->entryButton(QStringLiteral("whois")),
                          Qt::LeftButton);
        // The notice is there as soon as the click returns, as no question goes to the server for
        // a robot.
        QCOMPARE(screen->noticeText(),
                 QStringLiteral("Los bots no responden a WHOIS. No se realizará la consulta para "
                                "RadioBot."));
        QTest::mouseClick(openFor(QStringLiteral("Ana"))->entryButton(QStringLiteral("whois")),
                          Qt::LeftButton);
        // This test scripts no WHOIS reply, so the waiting dialog is still up when it is looked
        // for, and the test closes it itself.
        QVERIFY(peer->waitForLine(QStringLiteral("WHOIS Ana")));
        QVERIFY(visibleDialog<WhoisWaitingDialog>());
        QCOMPARE(screen->noticeText(), QStringLiteral("Solicitando información de Ana..."));
        visibleDialog<WhoisWaitingDialog>()->close();

        QTest::mouseClick(openFor(QStringLiteral("Ana"))->entryButton(QStringLiteral("ignore")),
                          Qt::LeftButton);
        QVERIFY(app->irc().isIgnored(QStringLiteral("Ana")));
        QCOMPARE(screen->noticeText(), QStringLiteral("Ignorando mensajes de Ana..."));
        // Each openFor() builds its entries from the present state: once Ana is ignored, the sheet
        // offers "unignore" in place of "ignore".
        QTest::mouseClick(openFor(QStringLiteral("Ana"))->entryButton(QStringLiteral("unignore")),
                          Qt::LeftButton);
        QVERIFY(!app->irc().isIgnored(QStringLiteral("Ana")));
        QCOMPARE(screen->noticeText(), QStringLiteral("Dejando de ignorar mensajes de Ana..."));
    }

    // An ignored member's typing notices and reactions are dropped like their messages.
    void ignoredMemberNeitherTypesNorReacts()
    {
        start();
        screen->screenState().setCurrent(QStringLiteral("#sala"));
        QTest::mouseClick(openFor(QStringLiteral("Ana"))->entryButton(QStringLiteral("ignore")),
                          Qt::LeftButton);
        QVERIFY(app->irc().isIgnored(QStringLiteral("Ana")));
        // The id m1 in the tags is what the reactions below refer to. RadioBot writes it, because
        // a message from Ana would be dropped as ignored.
        peer->send(QStringLiteral("@msgid=m1 :RadioBot!u@peer.test PRIVMSG #sala :hola"));
        // Ana's typing notice and reaction go out before RadioBot's on the same connection. Lines
        // are read in order, so when RadioBot's typing shows, Ana's have already been handled and
        // their absence means something.
        peer->send(QStringLiteral("@+typing=active :Ana!u@peer.test TAGMSG #sala"));
        peer->send(QStringLiteral("@+draft/reply-msgid=m1;+reaction=👍 "
                                  ":Ana!u@peer.test TAGMSG #sala"));
        peer->send(QStringLiteral("@+typing=active :RadioBot!u@peer.test TAGMSG #sala"));
        peer->send(QStringLiteral("@+draft/reply-msgid=m1;+reaction=❤️ "
                                  ":RadioBot!u@peer.test TAGMSG #sala"));
        ChatAreaStrip *typing = screen->chatArea()->typingStrip();
        QTRY_COMPARE(typing->text(), QStringLiteral("RadioBot está escribiendo..."));
        const ChatChannel *sala = app->irc().chat(QStringLiteral("#sala"));
        const auto m1 = std::find_if(sala->messages.cbegin(), sala->messages.cend(),
                                     [](const ChatMessage &m) { return m.messageId == "m1"; });
        QVERIFY(m1 != sala->messages.cend());
        // Compares the whole map: one ❤️ from RadioBot, and no 👍 from Ana beside it.
        QCOMPARE(m1->reactions, (QMap<QString, int>{{QStringLiteral("❤️"), 1}}));
    }

    // A KICK takes the member off the list at once; when the server refuses it for lack of
    // rights, the member is listed again with their signs and the refusal reads in Spanish.
    void refusedKickKeepsTheMember_data()
    {
        // "reply" holds the lines the server sends after the KICK; "listed" says whether Ana must
        // be back in the list afterwards.
        QTest::addColumn<QStringList>("reply");
        QTest::addColumn<bool>("listed");
        // The server sends no KICK, only the 482 refusal, so Ana never left and has to be shown
        // again.
        QTest::newRow("refused") << QStringList{":peer.test 482 Nacho #sala :You must be a channel "
                                                "op or higher to kick a more "
                                                "privileged user."}
                                 << true;
        // Here the KICK is confirmed first, and the 482 that follows is about a channel mode. It
        // must not be taken for a refusal of the kick, or Ana would come back though she has gone.
        QTest::newRow("done, then another refusal")
            << QStringList{":Nacho!u@peer.test KICK #sala Ana :adios",
                           ":peer.test 482 Nacho #sala :You must be a channel halfop or higher to "
                           "set "
                           "channel mode m (moderated)."}
            << false;
    }
    void refusedKickKeepsTheMember()
    {
        QFETCH(QStringList, reply);
        QFETCH(bool, listed);
        // A half-operator may open the moderation rows, but may not kick an operator.
        start(QStringLiteral("%{nick} @Ana RadioBot"));
        QTRY_VERIFY(!memberRow(QStringLiteral("Ana")).isNull());
        QStringList shown;
        // Gathers the system lines shown in #sala. The listener is filed under this object, the
        // key by which it is taken out again at the end.
        app->irc().messageListeners.add(this, [&](const ChatMessage &m) {
            if (m.isSystem && m.channel == QLatin1String("#sala"))
                shown.append(m.message);
        });
        UserOptionsSheet *sheet = openFor(QStringLiteral("Ana"));
        QVERIFY(sheet);
        auto *section = sheet->findChild<ModerationSection *>();
        QVERIFY(section);
        QTRY_VERIFY(section->rowButton(QStringLiteral("kick")));
        QTest::mouseClick(section->rowButton(QStringLiteral("kick")), Qt::LeftButton);
        KickDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = visibleDialog<KickDialog>()));
        QTest::keyClicks(dialog->field(), QStringLiteral("adios"));
        QTest::mouseClick(dialog->kickButton(), Qt::LeftButton);
        QVERIFY(peer->waitForLine(QStringLiteral("KICK #sala Ana :adios")));
        // No reply has been sent yet, so the row goes on the client's own account. Sending the
        // replies only after this makes sure that the refusal meets a list without Ana.
        QTRY_VERIFY(memberRow(QStringLiteral("Ana")).isNull());
        for (const QString &line : std::as_const(reply))
            peer->send(line);
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty() && shown.last().startsWith(u'⚠'), 10000);
        // The Spanish sentence is followed by the server's own words in brackets. Both refusals
        // begin with "You must be", so one check serves both rows of data.
        QVERIFY(shown.last().startsWith(QStringLiteral(
            "⚠️ #sala: No tienes permisos suficientes en el canal (You must be")));
        // A ping there and back shows that the lines sent before it have been read. Without it,
        // the check that Ana is still missing could pass just because the client hadn't got to
        // them yet.
        QVERIFY(pingThrough(*peer));
        if (listed)
            QTRY_VERIFY(!memberRow(QStringLiteral("Ana")).isNull());
        else
            QVERIFY(memberRow(QStringLiteral("Ana")).isNull());
        const ChatChannel *sala = app->irc().chat(QStringLiteral("#sala"));
        // Coming back to the list isn't enough: the operator sign must return too. For a member
        // who is gone, value() gives the empty string.
        QCOMPARE(sala->userPrefixes.value(QStringLiteral("Ana")),
                 listed ? QStringLiteral("@") : QString());
        // The listener writes to the local list "shown", so it has to be removed before this
        // function returns.
        app->irc().messageListeners.removeAll(this);
    }

    // The moderator menu's "WHOIS" asks no robot: a robot by its nick or by the host the
    // channel recorded for it; a service nick on an ordinary host is asked.
    void moderatorMenuWhois_data()
    {
        // The hosts separate a match at the end from one at the start: both robot hosts end in the
        // same name, one with a further label before it, while the staff host merely begins with
        // the same word and counts as an ordinary one. "Guardia" appears with all three, so there
        // the host alone decides.
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("host"); // recorded from a WHOIS reply; empty: none
        QTest::addColumn<bool>("robot");
        QTest::newRow("robot nick") << "RadioBot" << "" << true;
        QTest::newRow("robot host") << "Guardia" << "robot.parlanet.es" << true;
        QTest::newRow("host under the robot host") << "Guardia" << "x.robot.parlanet.es" << true;
        QTest::newRow("staff host") << "Guardia" << "robot.admin.parlanet.es" << false;
        QTest::newRow("service nick") << "ChanServ" << "services.parlanet.es" << false;
        QTest::newRow("person") << "Ana" << "" << false;
    }
    void moderatorMenuWhois()
    {
        QFETCH(QString, nick);
        QFETCH(QString, host);
        QFETCH(bool, robot);
        // The own user is an operator here, which gives the sheet its moderator menu. All the
        // nicks from the data are in the channel.
        start(QStringLiteral("@{nick} Ana RadioBot ChanServ Guardia"));
        if (!host.isEmpty()) {
            // A WHOIS line nobody asked for is enough to have the host recorded. The wait comes
            // before the sheet is opened, so that the menu works with the host already known.
            peer->send(QStringLiteral(":peer.test 311 Nacho %1 u %2 * :x").arg(nick, host));
            QTRY_COMPARE(app->irc().chat(QStringLiteral("#sala"))->userHosts.value(nick), host);
        }
        UserOptionsSheet *sheet = openFor(nick);
        QVERIFY(sheet);
        auto *section = sheet->findChild<ModerationSection *>();
        QVERIFY(section);
        QTRY_VERIFY(section->menuButton()->isVisible());
        QAction *whois = nullptr;
        // The menu is built but not shown, as an open menu would wait for input; its action is
        // triggered directly.
        for (QAction *a : section->menuButton()->buildMenu()->actions()) {
            if (a->text() == QLatin1String("WHOIS"))
                whois = a;
        }
        QVERIFY(whois);
        // Forgets the lines sent so far, so that a WHOIS found below can only come from the menu.
        peer->clearReceived();
        whois->trigger();
        if (robot) {
            QTRY_COMPARE(screen->noticeText(),
                         QStringLiteral("Los bots no responden a WHOIS. No se realizará la "
                                        "consulta para %1.")
                             .arg(nick));
            // Proves that something was not sent: the server receives lines in order, so once the
            // ping has gone through, a WHOIS sent before it would be among the new lines.
            QVERIFY(pingThrough(*peer));
            QVERIFY(linesStartingWith(peer->takeNewLines(), QStringLiteral("WHOIS")).isEmpty());
        } else {
            QVERIFY(peer->waitForLine(QStringLiteral("WHOIS ") + nick));
            QTRY_COMPARE(screen->noticeText(), QStringLiteral("WHOIS enviado para: ") + nick);
        }
    }
};

// Makes the QApplication the widgets need and runs each test slot in turn. The .moc file is
// included after it because a class with Q_OBJECT that is declared in a .cpp file needs its
// generated code in the same file.
QTEST_MAIN(TestUserOptionsSheet)
#include "tst_user_options_sheet.moc"
