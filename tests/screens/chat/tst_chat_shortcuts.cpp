// The chat screen's keyboard layer: every binding, Ctrl and Cmd alike, runs its action; Ctrl+K
// is only the composer's colour; Ctrl+W parts a channel and sends nothing for a
// private chat; the back action closes the composer's panels first.
#include "models/chat_channel.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/sidebar_panel.h"
#include "screens/composer/composer_area.h"
#include "ui/emoji/emoji_picker_panel.h"
#include "screens/composer/composer_input_field.h"
#include "screens/composer/composer_toolbar.h"
#include "ui/emoji/gif_picker.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "state/chat/messages_notifier.h"
#include "state/composer/composer_panels.h"
#include "support/scripted_irc_peer.h"
#include "support/temp_home.h"
#include "support/test_kit.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

namespace {

QWidget *shownWindow(const QString &title)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == title)
            return w;
    }
    return nullptr;
}

} // namespace

class TestChatShortcuts : public QObject
{
    Q_OBJECT

    TempHome m_home;
    int m_n = 0;

    std::unique_ptr<AppState> makeApp()
    {
        AppStateOptions o;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/s%1.json").arg(++m_n);
        return std::make_unique<AppState>(std::move(o));
    }

private Q_SLOTS:
    void bindingsRunTheirActions_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<bool>("inComposer");
        // "window:<title>", "notice:<text>", "composer:<text>" or "closed" (beto is gone and a
        // channel is open instead).
        QTest::addColumn<QString>("expect");
        const struct
        {
            Qt::Key key;
            bool shift;
            const char *expect;
        } rows[] = {
            {Qt::Key_F, false, "window:Buscar mensajes"},
            {Qt::Key_G, false, "window:Buscar mensajes"},
            {Qt::Key_N, true, "window:Unirse a canal"},
            {Qt::Key_W, false, "closed"},
            {Qt::Key_Comma, false, "window:Ajustes Globales"},
            {Qt::Key_E, false, "window:Exportar conversación"},
            {Qt::Key_L, false, "window:Lista de Canales"},
            {Qt::Key_Slash, false, "window:Atajos de teclado"},
            {Qt::Key_N, false, "composer:/query "},
            {Qt::Key_A, true, "window:Libreta social"},
            {Qt::Key_R, true, "window:Temporada y logros"},
            {Qt::Key_J, false, "window:Saltar a canal o privado"},
            {Qt::Key_K, true, "window:Saltar a canal o privado"},
        };
        for (const auto &r : rows) {
            for (const auto &[held, name] :
                 {std::pair{Qt::ControlModifier, "Ctrl"}, std::pair{Qt::MetaModifier, "Cmd"}}) {
                const QKeySequence keys(
                    QKeyCombination(held | (r.shift ? Qt::ShiftModifier : Qt::NoModifier), r.key));
                QTest::addRow("%s %s", name, qPrintable(keys.toString()))
                    << keys << false << QString::fromUtf8(r.expect);
            }
        }
        // In the composer's field Ctrl+K is its colour dialog, the one thing it does; the other
        // keys still reach the screen.
        QTest::newRow("field Ctrl+K")
            << QKeySequence(Qt::CTRL | Qt::Key_K) << true << QStringLiteral("window:Color mIRC");
        QTest::newRow("field Cmd+K")
            << QKeySequence(Qt::META | Qt::Key_K) << true << QStringLiteral("window:Color mIRC");
        QTest::newRow("field Ctrl+Shift+K")
            << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K) << true
            << QStringLiteral("window:Saltar a canal o privado");
        QTest::newRow("field Ctrl+Shift+N") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)
                                            << true << QStringLiteral("window:Unirse a canal");
        QTest::newRow("field Ctrl+F") << QKeySequence(Qt::CTRL | Qt::Key_F) << true
                                      << QStringLiteral("window:Buscar mensajes");
        QTest::newRow("field Cmd+W")
            << QKeySequence(Qt::META | Qt::Key_W) << true << QStringLiteral("closed");
    }

    void bindingsRunTheirActions()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(bool, inComposer);
        QFETCH(QString, expect);
        auto app = makeApp();
        IRCService &irc = app->irc();
        irc.ensureChat(QStringLiteral("#parlanet")).addUser(QStringLiteral("Lola"));
        irc.ensureChat(QStringLiteral("beto"));
        app->messages().setMessages(
            {ChatMessage(QStringLiteral("beto"), QStringLiteral("beto"),
                         QStringLiteral("Te paso el enlace luego"), Timestamp::now())});
        ChatScreen screen(*app);
        // Its first opening done now, not 50 ms after the screen shows, amid the keys.
        screen.screenState().openInitialTarget();
        auto *composer = new ComposerArea(*app, QStringLiteral("beto"));
        screen.setConversationView(new QWidget, composer);
        screen.resize(1100, 700);
        screen.screenState().setCurrent(QStringLiteral("beto"));
        screen.rebuildNow();
        screen.show();
        QApplication::setActiveWindow(&screen);
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        QTRY_VERIFY(composer->input()->isVisible());
        QWidget *focus = inComposer ? static_cast<QWidget *>(composer->input())
                                    : static_cast<QWidget *>(screen.sidebar()->list());
        focus->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), focus);

        QTest::keySequence(focus, keys);

        const QString kind = expect.section(u':', 0, 0);
        const QString value = expect.section(u':', 1);
        if (kind == QLatin1String("window")) {
            QTRY_VERIFY2(shownWindow(value), qPrintable(value));
            // The key went to the action, not into the field.
            QCOMPARE(composer->input()->text(), QString());
        } else if (kind == QLatin1String("notice")) {
            QCOMPARE(screen.noticeText(), value);
        } else if (kind == QLatin1String("composer")) {
            QCOMPARE(composer->input()->text(), value);
        } else {
            QVERIFY(!screen.screenState().conversationNames().contains(QStringLiteral("beto")));
            QCOMPARE(screen.screenState().openTarget(),
                     std::optional<QString>(QStringLiteral("#parlanet")));
        }
        // Nothing opened twice, and a key that opens nothing opened nothing.
        int dialogs = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            dialogs += w->isVisible() && w != &screen && !w->inherits("QMenu");
        QCOMPARE(dialogs, kind == QLatin1String("window") ? 1 : 0);
    }

    // While the search window shows, neither F nor G opens another.
    void oneSearchWindowAtATime()
    {
        auto app = makeApp();
        app->irc().ensureChat(QStringLiteral("#parlanet"));
        ChatScreen screen(*app);
        // Its first opening done now, not 50 ms after the screen shows, amid the keys.
        screen.screenState().openInitialTarget();
        screen.resize(1100, 700);
        screen.screenState().setCurrent(QStringLiteral("#parlanet"));
        screen.show();
        QApplication::setActiveWindow(&screen);
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        QTest::keySequence(&screen, QKeySequence(Qt::CTRL | Qt::Key_F));
        QTRY_VERIFY(shownWindow(QStringLiteral("Buscar mensajes")));
        // The screen keeps the focus, as a non-modal search window would leave it.
        auto *search = screen.findChild<QDialog *>(QStringLiteral("messageSearch"));
        QVERIFY(search);
        search->setWindowModality(Qt::NonModal);
        QApplication::setActiveWindow(&screen);
        screen.setFocus();
        for (const QKeySequence &keys :
             {QKeySequence(Qt::CTRL | Qt::Key_G), QKeySequence(Qt::META | Qt::Key_F),
              QKeySequence(Qt::CTRL | Qt::Key_F)})
            QTest::keySequence(&screen, keys);
        QCOMPARE(screen.findChildren<QDialog *>(QStringLiteral("messageSearch")).size(), 1);
    }

    // Ctrl+W on a private chat sends nothing; on a channel, one PART.
    void closingPartsOnlyChannels()
    {
        ScriptedIrcPeer peer;
        QVERIFY(peer.listen());
        peer.autoRegister();
        peer.replyTo(QRegularExpression(QStringLiteral("^JOIN (#\\S+)")),
                     {QStringLiteral(":{nick}!u@peer.test JOIN \\1")});
        auto app = makeApp();
        IRCService &irc = app->irc();
        irc.autoJoinDefaultChannel = false;
        QCOMPARE(run(irc.connect(QStringLiteral("127.0.0.1"), QStringLiteral("Nacho"), peer.port(),
                                 false)),
                 QString());
        QCOMPARE(run(irc.waitForRegistration()), QString());
        irc.joinChannel(QStringLiteral("#sala"));
        QTRY_VERIFY(irc.isJoined(QStringLiteral("#sala")));
        irc.ensureChat(QStringLiteral("beto"));

        ChatScreen screen(*app);
        // Its first opening done now, not 50 ms after the screen shows, amid the keys.
        screen.screenState().openInitialTarget();
        screen.resize(1100, 700);
        screen.screenState().setCurrent(QStringLiteral("beto"));
        screen.show();
        QApplication::setActiveWindow(&screen);
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        peer.takeNewLines();

        QTest::keySequence(&screen, QKeySequence(Qt::CTRL | Qt::Key_W));
        QCOMPARE(screen.screenState().openTarget(),
                 std::optional<QString>(QStringLiteral("#sala")));
        QTest::keySequence(&screen, QKeySequence(Qt::CTRL | Qt::Key_W));
        QVERIFY(peer.waitForLine(QStringLiteral("PART #sala")));
        QStringList parts;
        for (const QString &l : peer.received()) {
            QVERIFY2(!l.contains(QLatin1String("beto"), Qt::CaseInsensitive), qPrintable(l));
            if (l.startsWith(QLatin1String("PART")))
                parts.append(l);
        }
        QCOMPARE(parts.size(), 1);
        QCOMPARE(screen.screenState().openTarget(), std::nullopt);
    }

    // The toolbar's panels not built yet say so; an open panel is what the back action closes
    // first, and only that; the next press asks as before.
    void panelsAndTheBackAction()
    {
        auto app = makeApp();
        app->irc().ensureChat(QStringLiteral("beto"));
        // Offline, the conversation shows once it has lines.
        app->messages().setMessages({ChatMessage(QStringLiteral("beto"), QStringLiteral("beto"),
                                                 QStringLiteral("hola"), Timestamp::now())});
        ChatScreen screen(*app);
        // Its first opening done now, not 50 ms after the screen shows, amid the keys.
        screen.screenState().openInitialTarget();
        auto *composer = new ComposerArea(*app, QStringLiteral("beto"));
        screen.setConversationView(new QWidget, composer);
        screen.resize(1100, 700);
        screen.screenState().setCurrent(QStringLiteral("beto"));
        screen.rebuildNow();
        screen.show();
        QApplication::setActiveWindow(&screen);
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        QTRY_VERIFY(composer->input()->isVisible());

        ComposerToolbar *bar = composer->toolbar();
        QVERIFY(bar->emojiButton()->isEnabled());
        QVERIFY(bar->nickFormatButton()->isEnabled());
        QVERIFY(bar->gifButton()->isEnabled());
        // The games button shows in channels only.
        QVERIFY(bar->gamesButton()->isEnabled());
        QCOMPARE(bar->gamesButton()->accessibleName(), QStringLiteral("Juegos del canal"));

        screen.sidebar()->list()->setFocus();
        QTest::mouseClick(bar->formattingButton(), Qt::LeftButton);
        QVERIFY(composer->formattingBarOpen());
        QVERIFY(composer->panels().formattingBarOpen());
        // The field takes the focus back shortly after.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(composer->input()));

        // The emoji panel opens beside the bar; the back action closes both.
        QTest::mouseClick(bar->emojiButton(), Qt::LeftButton);
        QVERIFY(composer->panels().emojiPanelOpen());
        QTRY_VERIFY(composer->emojiPanel()->isVisible());
        QTest::mouseClick(&screen, Qt::BackButton);
        QVERIFY(!composer->formattingBarOpen());
        QVERIFY(!composer->panels().anyOpen());
        QVERIFY(!composer->emojiPanel()->isVisible());
        // So does the GIF panel.
        QTest::mouseClick(bar->gifButton(), Qt::LeftButton);
        QTRY_VERIFY(composer->gifPanel()->isVisible());
        QTest::mouseClick(&screen, Qt::BackButton);
        QVERIFY(!composer->panels().anyOpen());
        QVERIFY(!composer->gifPanel()->isVisible());
        QCOMPARE(screen.noticeText(), QString());
        QVERIFY(!screen.findChild<QMessageBox *>());

        QTest::mouseClick(&screen, Qt::BackButton);
        QTRY_VERIFY(screen.findChild<QMessageBox *>());
    }
};

QTEST_MAIN(TestChatShortcuts)
#include "tst_chat_shortcuts.moc"
