// The wired window without a network: the chat screen as AppRoot builds it, driven with the
// pointer and the keys, and read as a screen reader reads it.
#include "app/app_root.h"
#include "platform/credential_contract.h"
#include "screens/chat/chat_screen.h"
#include "screens/composer/composer_area.h"
#include "screens/composer/composer_input_field.h"
#include "screens/composer/composer_toolbar.h"
#include "screens/composer/extras_menu.h"
#include "screens/profile/aura_panel.h"
#include "screens/profile/nick_format_sheet.h"
#include "screens/login/login_screen.h"
#include "screens/chat/chat_colours.h"
#include "screens/chat/top_bar.h"
#include "state/chat/member_list.h"
#include "support/irc_test_kit.h"
#include "support/snapshot.h"
#include "state/profile/nick_format.h"
#include "state/settings/appearance_state.h"
#include "state/settings/display_settings_notifier.h"
#include "state/settings/notification_settings_notifier.h"
#include "ui/emoji/emoji_picker_panel.h"
#include "ui/emoji/gif_picker.h"
#include "ui/home_screen_prompt.h"
#include "screens/composer/schedule_message_dialog.h"
#include "screens/composer/scheduled_list_dialog.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "state/chat/messages_notifier.h"
#include "support/temp_home.h"
#include "support/test_kit.h"
#include "support/widget_test_kit.h"
#include "ui/message/message_list_view.h"
#include "ui/message/message_model.h"
#include "ui/theme.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTcpServer>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <functional>
#include <memory>

namespace {

// Every accessible object under `root`, depth first, as AT-SPI walks it (visible ones only).
QList<QAccessibleInterface *> walk(QAccessibleInterface *root)
{
    // The walk uses an explicit stack instead of recursion. A node that is null, invalid or
    // invisible is dropped before its children are pushed, so nothing below a hidden widget
    // reaches the result. The size limit ends the walk even if the tree were to lead back into
    // itself.
    QList<QAccessibleInterface *> out;
    QList<QAccessibleInterface *> stack{root};
    while (!stack.isEmpty() && out.size() < 20000) {
        QAccessibleInterface *node = stack.takeLast();
        if (!node || !node->isValid() || node->state().invisible)
            continue;
        out.append(node);
        // Children go on the stack last to first because takeLast() reads from the end. For
        // children A and B the stack gets B, then A, so A and its whole subtree come out before B.
        for (int i = node->childCount() - 1; i >= 0; --i)
            stack.append(node->child(i));
    }
    return out;
}

// The names of the menu items a screen reader finds from the application down.
QStringList readableMenuItems()
{
    // The search starts at the application object and not at the window, because an open menu
    // hangs there as a top-level object beside the window.
    QStringList out;
    for (QAccessibleInterface *node : walk(QAccessible::queryAccessibleInterface(qApp))) {
        if (node->role() == QAccessible::MenuItem)
            out.append(node->text(QAccessible::Name));
    }
    return out;
}

// Runs `step` on the popup once it is open (a button's menu holds the event loop meanwhile).
void whenPopupOpens(std::function<void(QMenu *)> step)
{
    // Call this before the click that opens the menu, since that click returns only after the menu
    // has closed; the timer fires inside the menu's own event loop. The caller has to be sure that
    // a menu will open, as the timer keeps running until it finds one and would hand a later menu
    // to `step`.
    auto *poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, step] {
        // The cast gives null both when no popup is open and when the popup is something other
        // than a QMenu; the timer then tries again 20 ms later.
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            // The timer is stopped before `step` runs, because `step` may process events and
            // another tick would run it a second time. It is released with deleteLater() because
            // this code runs inside the timer's own signal.
            poll->stop();
            poll->deleteLater();
            step(menu);
        }
    });
    poll->start();
}

// The pixels of a strong colour: a colour emoji has many, a black-and-white drawing none.
int vividPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor px = image.pixelColor(x, y);
            // Both values range from 0 to 255. Black, white and the greys of smoothed text edges
            // have saturation 0 and do not count, nor does a strong but dark colour. For example,
            // (255, 200, 0) has saturation and value 255 and counts, while (128, 128, 128) does
            // not.
            if (px.hsvSaturation() > 150 && px.value() > 150)
                ++n;
        }
    }
    return n;
}

} // namespace

// Runs the real AppRoot on a real AppState, both built afresh for each test and each data row, so
// that no preference, draft or message passes from one to the next. Tests usually change the state
// or press a widget, have the chat rebuild, and then read the widgets back. QTRY_ macros stand
// where the result may arrive through the event loop; a plain QVERIFY or QCOMPARE says that the
// effect is expected at once.
class TestAppRoot : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    // AppRoot is built on a reference to this object, so it has to outlive m_root. The order of
    // the members gives the same teardown as cleanup(): window, state, home directory.
    std::unique_ptr<AppState> m_app;
    std::unique_ptr<AppRoot> m_root;

    // Null while another screen, such as the login, is current. list() and composer() use the
    // result unchecked, so they may be called only while the chat shows.
    ChatScreen *chat() const { return qobject_cast<ChatScreen *>(m_root->currentScreen()); }
    MessageListView *list() const { return chat()->findChild<MessageListView *>(); }
    ComposerArea *composer() const { return chat()->findChild<ComposerArea *>(); }

    // The rectangle is in the coordinates of the list's viewport, so mouse events and grabs that
    // use it have to go to rowsView()->viewport(). For a row that is scrolled away it lies outside
    // the viewport.
    QRect rowRect(int row) const
    {
        return list()->rowsView()->visualRect(list()->model()->index(row, 0));
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and each of its data rows; if a check here
    // fails, the test itself is not run.
    void init()
    {
        m_home = std::make_unique<TempHome>();
        AppState::Options o;
        o.irc.network = closedNetwork(closedPort());
        o.preferencesPath = m_home->configPath() + QStringLiteral("/tertulix/preferences.json");
        o.platform.credentials = new MemoryCredentialStore;
        o.themes = UiTheme::themeList();
        // The options are moved into the state, so `o` must not be read after this.
        m_app = std::make_unique<AppState>(std::move(o));

        IRCService &irc = m_app->irc();
        ChatChannel &sala = irc.ensureChat(QStringLiteral("#sala"));
        for (const char *nick : {"Lola", "Carmen"})
            sala.addUser(QString::fromUtf8(nick));
        const Timestamp at = Timestamp::now();
        ChatMessage hello(QStringLiteral("Carmen"), QStringLiteral("#sala"),
                          QStringLiteral("¡Buenos días a todos!"), at);
        hello.messageId = QStringLiteral("m1");
        m_app->messages().setMessages({hello});

        AppRoot::Options ro;
        ro.firstEntry = LoginEntry::AfterLogout;
        m_root = std::make_unique<AppRoot>(*m_app, ro);
        // The starting size is fixed, so positions do not hang on the platform's default window
        // size. It is far above the 760x480 minimum, which leaves tests room to shrink the window.
        m_root->resize(1280, 800);
        m_root->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_root.get()));
        m_root->showChat();
        // This stops the setup before chat() is used as a non-null pointer in the lines that
        // follow.
        QVERIFY(chat());
        // The own nick is Lola and the one message is Carmen's, so row 0 belongs to somebody else.
        // The conversation is chosen before the rebuild, which fills the list from it.
        chat()->screenState().ownNick.set(QStringLiteral("Lola"));
        chat()->screenState().showConversation(QStringLiteral("#sala"));
        chat()->rebuildNow();
        QTRY_COMPARE(list()->model()->rowCount(), 1);
        // Having the row in the model is not enough: the tests take their mouse positions from
        // rowRect(0), so the row must also be laid out inside the viewport.
        QTRY_VERIFY(list()->rowsView()->viewport()->rect().contains(rowRect(0).center()));
    }

    void cleanup()
    {
        // A test that failed midway can leave a menu open, and an open popup takes the mouse and
        // key input. It is closed here, with the dialogs after it, while the window they belong to
        // still exists.
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        closeOpenDialogs();
        // The window goes first because it refers to the state, and the home directory last
        // because the state was given a preferences path inside it.
        m_root.reset();
        m_app.reset();
        m_home.reset();
    }

    // The channel's topic reads as a line of words: drawn in a text face, whose spaces are
    // narrow, with its emoji still in colour.
    void topicIsDrawnInATextFace()
    {
        m_app->irc().ensureChat(QStringLiteral("#sala")).topic =
            QStringLiteral("Tema nuevo ñ 🎉");
        chat()->rebuildNow();
        auto *ticker = chat()->findChild<QWidget *>(QStringLiteral("topicMarquee"));
        QVERIFY(ticker);
        QTRY_VERIFY(ticker->isVisible());
        // An emoji face gives the space about the width of a whole picture, while a text face
        // keeps it narrow. With a line height of 20 pixels a space of 6 passes (18 < 20) and one
        // of 7 fails (21).
        const QFontMetrics m(ticker->font());
        QVERIFY2(m.horizontalAdvance(u' ') * 3 < m.height(),
                 qPrintable(QFontInfo(ticker->font()).family()));
        // QFontInfo reports the family that was really resolved, which can differ from the one the
        // widget asked for.
        QVERIFY(QFontInfo(ticker->font()).family() != QLatin1String("Noto Color Emoji"));
    }

    // Esc from inside the emoji or the GIF panel closes it and leaves the typing where it was.
    void escapeClosesComposerPanels_data()
    {
        QTest::addColumn<bool>("gif");
        QTest::newRow("emoji") << false;
        QTest::newRow("gif") << true;
    }

    void escapeClosesComposerPanels()
    {
        QFETCH(bool, gif);
        ComposerArea *c = composer();
        // The draft is written before the panel opens, so the last checks can tell whether the
        // search typing or Esc has touched it.
        c->setInputText(QStringLiteral("medio escrito"));
        QToolButton *button = gif ? c->toolbar()->gifButton() : c->toolbar()->emojiButton();
        QTest::mouseClick(button, Qt::LeftButton);
        // The two panels have different types, so one branch is cast to QWidget to give the
        // conditional a common type.
        QWidget *panel = gif ? static_cast<QWidget *>(c->gifPanel()) : c->emojiPanel();
        QLineEdit *search = gif ? c->gifPanel()->searchField() : c->emojiPanel()->searchField();
        QTRY_VERIFY(panel->isVisible());
        // hasFocus() is true only within the active window, so the window is activated before the
        // search field asks for focus.
        QApplication::setActiveWindow(m_root.get());
        search->setFocus();
        QTRY_VERIFY(search->hasFocus());
        QTest::keyClicks(search, QStringLiteral("fuego"));
        // Esc is pressed with text still in the search field, so one press has to close the panel
        // and not merely empty the search. The checks after it also require the focus back in the
        // composer, the draft intact and the chat still showing, so the key must not act on the
        // chat as well.
        QTest::keyClick(search, Qt::Key_Escape);
        QTRY_VERIFY(!panel->isVisible());
        QTRY_VERIFY(c->input()->hasFocus());
        QCOMPARE(c->input()->text(), QStringLiteral("medio escrito"));
        QVERIFY(chat()->isVisible());
    }

    // Each window button of the top bar opens its window.
    void topBarButtonsOpenTheirWindows_data()
    {
        // The button's accessible name and the window's title are separate columns because they
        // are compared exactly and can differ: the favourites title carries the count, 0 in a
        // fresh home, and the channel list's title has a capital in "Canales".
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("title");
        QTest::newRow("search") << QStringLiteral("Buscar mensajes")
                                << QStringLiteral("Buscar mensajes");
        QTest::newRow("favourites") << QStringLiteral("Mis favoritos")
                                    << QStringLiteral("Mis favoritos (0)");
        QTest::newRow("channels") << QStringLiteral("Lista de canales")
                                  << QStringLiteral("Lista de Canales");
    }

    void topBarButtonsOpenTheirWindows()
    {
        QFETCH(QString, button);
        QFETCH(QString, title);
        QToolButton *pressed = nullptr;
        for (QToolButton *b : chat()->topBar()->findChildren<QToolButton *>()) {
            // The visibility check passes over a hidden button that has the same name, as a click
            // on that would open nothing.
            if (b->accessibleName() == button && b->isVisible())
                pressed = b;
        }
        QVERIFY2(pressed, qPrintable(button));
        // Counts the matching windows instead of looking for one, so a click that opens the same
        // window twice fails as well.
        auto shown = [&title] {
            int n = 0;
            for (QWidget *w : QApplication::topLevelWidgets())
                n += w->isVisible() && w->windowTitle() == title;
            return n;
        };
        QTest::mouseClick(pressed, Qt::LeftButton);
        QTRY_COMPARE(shown(), 1);
    }

    // The composer's "Emoticonos": the panel opens above it; a search by name or Spanish
    // keyword, the skin tone that stays for the next opening, a pick at the caret, the auras
    // page and back; "Formato IRC (color de nick y aura)" opens its sheet.
    void emojiPanelFromTheComposer()
    {
        ComposerArea *c = composer();
        QToolButton *emoji = c->toolbar()->emojiButton();
        QVERIFY(emoji->isEnabled());
        QTest::mouseClick(emoji, Qt::LeftButton);
        EmojiPickerPanel *panel = c->emojiPanel();
        QTRY_VERIFY(panel->isVisible());
        // No category is selected on opening, yet a category's grid is already on show, so the
        // user can browse without pressing a tab first.
        QVERIFY(panel->selectedCategory().isEmpty());
        QVERIFY(panel->grid(QStringLiteral("Demonios"))->isVisible());

        QTest::keyClicks(panel->searchField(), QStringLiteral(":fire:"));
        // The results are read straight after the keys, with no wait: the search is expected to
        // filter on each keystroke. While there is a query the tabs give way to the results and
        // the clear button appears.
        QVERIFY(panel->results()->isVisible());
        QVERIFY(panel->results()->names().contains(QStringLiteral(":fire:")));
        QVERIFY(!panel->tabs().first()->isVisible());
        QVERIFY(panel->clearButton()->isVisible());
        QTest::mouseClick(panel->clearButton(), Qt::LeftButton);
        // Upper case and a Spanish word, so this match needs both the keywords and a comparison
        // that ignores case.
        QTest::keyClicks(panel->searchField(), QStringLiteral("FUEGO"));
        QVERIFY(panel->results()->names().contains(QStringLiteral(":fire:")));
        // These keys are added to what is already in the field, making the query "FUEGOzzz", which
        // matches nothing.
        QTest::keyClicks(panel->searchField(), QStringLiteral("zzz"));
        QVERIFY(panel->noResults()->isVisible());
        panel->searchField()->clear();

        // Tone 3 from the chooser's menu; it is there again after closing and reopening.
        const QList<QAction *> tones = panel->toneButton()->menu()->actions();
        // The position in the menu is also the stored value: 0 is no tone and 1 to 5 run from
        // light to dark. Entry 3 therefore stores 3 and turns the clapping hands into
        // ":clap_tone3:".
        QCOMPARE(tones.size(), 6);
        QCOMPARE(tones.at(0)->text(), QStringLiteral("✋  Sin tono"));
        QCOMPARE(tones.at(5)->text(), QStringLiteral("✋🏿  Tono oscuro"));
        QAction *tone3 = tones.at(3);
        QCOMPARE(tone3->text(), QStringLiteral("✋🏽  Tono medio"));
        tone3->trigger();
        // The open grid takes the new tone at once, without the panel being reopened, and the
        // choice is written to the preferences in the same step.
        QVERIFY(panel->grid(QStringLiteral("Gestos"))->names().contains(":clap_tone3:"));
        QCOMPARE(m_app->preferences().getInt(QStringLiteral("emoji_skin_tone"), 0), 3);
        QTest::mouseClick(panel->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!panel->isVisible());
        QTest::mouseClick(emoji, Qt::LeftButton);
        QTRY_VERIFY(panel->isVisible());
        QCOMPARE(panel->toneButton()->text(), QStringLiteral("✋🏽"));

        // A pick goes in at the caret.
        c->setInputText(QStringLiteral("hola amigos"));
        QTextCursor cursor = c->input()->textCursor();
        // Position 5 is just after "hola " (four letters and a space). The pick inserts the six
        // characters of ":fire:" with no space added, which gives "hola :fire:amigos" and leaves
        // the caret at 5 + 6 = 11.
        cursor.setPosition(5);
        c->input()->setTextCursor(cursor);
        panel->searchField()->setText(QStringLiteral("fuego"));
        EmojiGrid *results = panel->results();
        // The order of names() is that of the model's rows, so the index found here addresses the
        // tile. It is -1 when the name is not among the results.
        const int row = int(results->names().indexOf(QStringLiteral(":fire:")));
        QVERIFY(row >= 0);
        const QModelIndex tile = results->model()->index(row, 0);
        // The click is aimed at the centre of the tile, so the wait lasts until the new results
        // are laid out and that point is in view.
        QTRY_VERIFY(results->viewport()->rect().contains(results->visualRect(tile).center()));
        QTest::mouseClick(results->viewport(), Qt::LeftButton, {},
                          results->visualRect(tile).center());
        QTRY_COMPARE(c->input()->text(), QStringLiteral("hola :fire:amigos"));
        QCOMPARE(c->input()->textCursor().position(), 5 + 6);

        // "✨ Auras": the aura tiles with the back arrow; back shows the categories again.
        panel->searchField()->clear();
        // The first tab is the auras one. The search was cleared just before because the tabs are
        // hidden while there is a query, and a hidden tab could not be clicked.
        QTest::mouseClick(panel->tabs().first(), Qt::LeftButton);
        auto *auras = qobject_cast<AuraPanel *>(panel->auraPage());
        QVERIFY(auras);
        QTRY_VERIFY(auras->isVisible());
        QVERIFY(auras->backButton()->isVisible());
        QCOMPARE(auras->findChildren<QToolButton *>().size() - 2, 135);
        QTest::mouseClick(auras->backButton(), Qt::LeftButton);
        QVERIFY(!auras->isVisible());
        QVERIFY(panel->grid(QStringLiteral("Gatos"))->isVisible());

        QToolButton *format = c->toolbar()->nickFormatButton();
        QVERIFY(format->isEnabled());
        QTest::mouseClick(format, Qt::LeftButton);
        // The sheet is looked up below the chat screen, so it has to be created as a descendant of
        // it and not as a window without a parent.
        QTRY_VERIFY(chat()->findChild<NickFormatSheet *>());
        QCOMPARE(chat()->findChild<NickFormatSheet *>()->windowTitle(), QStringLiteral("Formato IRC"));
    }

    // A face in the picker is drawn in colour, as the sent message will show it, not as the
    // black-and-white drawing that the text faces carry for it.
    void emojiTilesAreInColour_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("name");
        QTest::newRow("grinning face") << "grinning" << ":grinning:";
        QTest::newRow("smiling face") << "smile" << ":smile:";
        QTest::newRow("fire, no text drawing") << "fuego" << ":fire:";
    }
    void emojiTilesAreInColour()
    {
        QFETCH(QString, query);
        QFETCH(QString, name);
        ComposerArea *c = composer();
        QTest::mouseClick(c->toolbar()->emojiButton(), Qt::LeftButton);
        EmojiPickerPanel *panel = c->emojiPanel();
        QTRY_VERIFY(panel->isVisible());
        QTest::keyClicks(panel->searchField(), query);
        EmojiGrid *results = panel->results();
        const int row = int(results->names().indexOf(name));
        QVERIFY(row >= 0);
        const QModelIndex tile = results->model()->index(row, 0);
        // A match may lie below the visible part of the grid. The whole tile is required in view
        // here, not only its centre, because its pixels are taken from the viewport.
        results->scrollTo(tile);
        QTRY_VERIFY(results->viewport()->rect().contains(results->visualRect(tile)));
        const QImage shot = results->viewport()->grab(results->visualRect(tile)).toImage();
        const int vivid = vividPixels(shot);
        // More than a tenth of the picture must be vivid: in a 40x40 tile, more than 160 of 1600
        // pixels. The area comes from the image itself, so the share stays the same on a display
        // with a higher pixel ratio.
        QVERIFY2(vivid > shot.width() * shot.height() / 10, qPrintable(QString::number(vivid)));
    }

    // Emoji outside the picker are drawn in colour too: in a message, in its reaction chip and
    // in the composer, not as the black-and-white drawings the text faces carry for many.
    void emojiAreInColourOutsideThePicker_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("message") << "message";
        QTest::newRow("reaction") << "reaction";
        QTest::newRow("composer") << "composer";
    }
    void emojiAreInColourOutsideThePicker()
    {
        QFETCH(QString, where);
        // Faces the text faces also draw, in black and white.
        const QString faces = QStringLiteral("☺ ❤ ☀");
        // The same place is drawn once with plain letters and once with emoji. Nick colours and
        // backgrounds are in both pictures, so subtracting the counts leaves what the emoji add.
        const auto shot = [&](bool withEmoji) {
            if (where == QLatin1String("composer")) {
                composer()->setInputText(withEmoji ? faces : QStringLiteral("a b c d"));
                QWidget *field = composer()->input();
                QTest::qWait(0);
                return field->grab().toImage();
            }
            const bool reaction = where == QLatin1String("reaction");
            // The reaction case keeps the emoji out of the text and varies only a digit, "Hola 0"
            // and "Hola 1". The texts have to differ because the wait below recognises the new row
            // by its text.
            const QString text = reaction   ? QStringLiteral("Hola %1").arg(int(withEmoji))
                                 : withEmoji ? QStringLiteral("Hola ") + faces
                                             : QStringLiteral("Hola a b c d");
            ChatMessage m(QStringLiteral("Carmen"), QStringLiteral("#sala"), text,
                          Timestamp::now());
            m.messageId = withEmoji ? QStringLiteral("e1") : QStringLiteral("e0");
            // The plain picture gets a chip too, with the letter "o", so the chip's own frame and
            // colours do not count as a difference.
            if (reaction)
                m.reactions = {{withEmoji ? QStringLiteral("☺") : QStringLiteral("o"), 1}};
            m_app->messages().setMessages({m});
            chat()->rebuildNow();
            // The model may be filled after rebuildNow() returns, so the picture waits until row 0
            // holds this text; taken earlier, it would show the previous message.
            QTest::qWaitFor([&] {
                return list()->model()->index(0, 0).data(Qt::DisplayRole).toString() == text;
            });
            // Asks for a repaint, and the zero wait then lets the pending events run, so the grab
            // shows the row in its present state.
            list()->rowsView()->viewport()->update();
            QTest::qWait(0);
            return list()->rowsView()->viewport()->grab(rowRect(0)).toImage();
        };
        const int before = vividPixels(shot(false));
        const int after = vividPixels(shot(true));
        QVERIFY2(after - before > 60, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
    }

    // The add-reaction icon is a muted outline, not the colour face's yellow drawing.
    void addReactionIconIsMuted()
    {
        const auto shot = [&](bool reactions) {
            // The setting is changed before the message is set and the chat rebuilt, so the row is
            // built under it.
            AppearanceState::of(*m_app).display().setReactionsEnabled(reactions);
            ChatMessage m(QStringLiteral("Carmen"), QStringLiteral("#sala"),
                          QStringLiteral("Hola a b c d"), Timestamp::now());
            m.messageId = QStringLiteral("m1");
            m_app->messages().setMessages({m});
            chat()->rebuildNow();
            QTest::qWaitFor([&] {
                return list()->model()->index(0, 0).data(Qt::DisplayRole).toString() ==
                       QStringLiteral("Hola a b c d");
            });
            list()->rowsView()->viewport()->update();
            QTest::qWait(0);
            return list()->rowsView()->viewport()->grab(rowRect(0)).toImage();
        };
        // With reactions off the row offers none, so the icon is the only difference.
        const int without = vividPixels(shot(false));
        const int with = vividPixels(shot(true));
        // Only an increase can fail: going from 300 vivid pixels to 310 passes and to 340 fails,
        // as does the strong yellow of a colour drawing.
        QVERIFY2(with - without < 20, qPrintable(QStringLiteral("%1 -> %2").arg(without).arg(with)));
    }

    // A narrow window keeps the whole composer row on screen, send button included.
    void composerFitsNarrowWindows_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("channel");
        // Both widths are the least that the window allows, and the second row also has the least
        // height. The radio channel is the harder case, since its composer carries the song
        // request button as well.
        QTest::addRow("760x560") << QSize(760, 560) << QStringLiteral("#sala");
        QTest::addRow("760x480 radio") << QSize(760, 480) << QStringLiteral("#vexariaradio");
    }
    void composerFitsNarrowWindows()
    {
        QFETCH(QSize, size);
        QFETCH(QString, channel);
        // Needed for the radio row, as init() creates only "#sala"; for that one this hands back
        // the chat that exists.
        m_app->irc().ensureChat(channel);
        chat()->screenState().showConversation(channel);
        m_root->resize(size);
        QTRY_COMPARE(m_root->size(), size);
        chat()->rebuildNow();
        QToolButton *send = composer()->sendButton();
        QTRY_VERIFY(send->isVisible());
        // Gives the button's rectangle in window coordinates. It is a lambda so that each retry
        // measures again while the layout is still settling after the resize.
        const auto shown = [&] { return QRect(send->mapTo(m_root.get(), QPoint(0, 0)), send->size()); };
        QTRY_VERIFY2(m_root->rect().contains(shown()),
                     qPrintable(QStringLiteral("send button at %1,%2 in %3 px")
                                    .arg(shown().x()).arg(shown().y()).arg(m_root->width())));
        QVERIFY(composer()->input()->isVisible());
        if (channel == QStringLiteral("#vexariaradio")) {
            QToolButton *song = composer()->songRequestButton();
            QTRY_VERIFY(song->isVisible());
            QVERIFY(m_root->rect().contains(
                QRect(song->mapTo(m_root.get(), QPoint(0, 0)), song->size())));
        }
        // The toolbar row scrolls sideways: the wheel over it brings its far end, the font
        // size control, whole into view (a composer this narrow shows it under the field).
        QToolButton *larger = composer()->toolbar()->fontSize()->larger();
        auto *row = composer()->toolbar()->findChild<QScrollArea *>();
        QVERIFY(larger && row);
        // visibleRegion() is cut by the parents' edges, so it equals the button's own rectangle
        // only when no part is scrolled out of the row.
        const auto whole = [&] { return larger->visibleRegion().boundingRect() == larger->rect(); };
        // Turns the wheel one notch down at a time (120 units is one notch) until the button is
        // whole, at most 20 times. The movement is vertical though the row scrolls sideways, as
        // with an ordinary mouse. If the button is already whole, no event is sent.
        for (int i = 0; i < 20 && !whole(); ++i) {
            const QPointF at = row->viewport()->rect().center();
            QWheelEvent wheel(at, row->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(row->viewport(), &wheel);
        }
        QTRY_VERIFY(whole());
    }

    // The window does not go below the chat screen's least size, from the first login form
    // on, so nothing is cut at its right once the chat shows.
    void windowKeepsTheChatMinimum()
    {
        // The window from init() is dropped so that only one AppRoot works on the state. chat(),
        // list() and composer() must not be used after this line. The local window is destroyed on
        // return, before cleanup() releases the state.
        m_root.reset();
        AppRoot::Options ro;
        ro.firstEntry = LoginEntry::AfterLogout;
        ro.login.probeServers = false;
        AppRoot fresh(*m_app, ro);
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        QVERIFY(fresh.loginScreen());
        // Both sides are below the minimum here, so 700x440 becomes 760x480. With the chat
        // showing, 700x500 becomes 760x500: only the width is raised, as 500 is already enough.
        fresh.resize(700, 440);
        QCOMPARE(fresh.size(), QSize(760, 480));
        fresh.showChat();
        QTRY_VERIFY(qobject_cast<ChatScreen *>(fresh.currentScreen()));
        fresh.resize(700, 500);
        QCOMPARE(fresh.size(), QSize(760, 500));
    }

    // "Formato IRC" from the composer: the preview, the held swatch and the mixer start from
    // what is stored; a swatch or a mix moves the mark and the preview.
    void nickFormatSheetShowsWhatIsHeld_data()
    {
        // The column needs 64 signed bits: it holds -1 for automatic, a palette index such as 3,
        // or a full ARGB colour such as 0xFF102030, which is 4279246896 and too large for a 32-bit
        // int.
        QTest::addColumn<qint64>("stored"); // -1: automatic
        QTest::addColumn<QString>("aura");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("mixStart");
        QTest::newRow("automatic") << qint64(-1) << "none" << "TuNick" << "#6bcb77";
        QTest::newRow("palette entry, aura") << qint64(3) << "fire" << "🔥 TuNick" << "#f06292";
        QTest::newRow("custom mix") << qint64(0xFF102030u) << "none" << "TuNick" << "#102030";
    }
    void nickFormatSheetShowsWhatIsHeld()
    {
        QFETCH(qint64, stored);
        QFETCH(QString, aura);
        QFETCH(QString, preview);
        QFETCH(QString, mixStart);
        NotificationSettingsNotifier &settings = m_app->notificationSettings();
        // The values are stored before the sheet is opened, because the test is about what the
        // sheet reads when it starts.
        NickFormat::setNickColor(settings, stored < 0 ? std::nullopt : std::optional<qint64>(stored),
                                 {});
        NickFormat::setAura(settings, aura, {});
        QTest::mouseClick(composer()->toolbar()->nickFormatButton(), Qt::LeftButton);
        auto open = [this]() -> NickFormatSheet * {
            for (NickFormatSheet *s : chat()->findChildren<NickFormatSheet *>())
                if (s->isVisible())
                    return s;
            return nullptr;
        };
        NickFormatSheet *sheet = nullptr;
        // The assignment inside the macro is intended: it is repeated until a visible sheet is
        // found, and `sheet` then holds it for the rest of the test.
        QTRY_VERIFY((sheet = open()));
        QCOMPARE(sheet->preview()->text(), preview);
        // With the automatic colour the preview and the mixer start differently: the preview takes
        // the theme's primary colour and the mixer its own starting colour. With a stored colour
        // both show that one.
        const QString shown = stored < 0 ? ChatColours::from(m_app->theme().value()).primary.name() : mixStart;
        QVERIFY2(sheet->preview()->styleSheet().contains(shown),
                 qPrintable(sheet->preview()->styleSheet()));
        QCOMPARE(sheet->autoButton()->isChecked(), stored < 0);
        // At most one swatch may be marked. For the stored value 3 that is button 3; for -1 or an
        // ARGB colour no index matches, so all 40 must be unmarked.
        for (int i = 0; i < 40; ++i)
            QCOMPARE(sheet->paletteButton(i)->isChecked(), i == stored);
        const QColor start(mixStart);
        // The sliders hold the parts of the starting colour: "#f06292" gives 240 for red, 98 for
        // green and 146 for blue.
        QCOMPARE(sheet->slider(u'R')->value(), start.red());
        QCOMPARE(sheet->slider(u'G')->value(), start.green());
        QCOMPARE(sheet->slider(u'B')->value(), start.blue());
        QCOMPARE(sheet->sliderValue(u'G')->text(), QString::number(start.green()));
        QVERIFY(sheet->mixCircle()->styleSheet().contains(mixStart));

        QTest::mouseClick(sheet->paletteButton(5), Qt::LeftButton);
        QVERIFY(sheet->paletteButton(5)->isChecked());
        QVERIFY(!sheet->autoButton()->isChecked());
        // The palette entry is an ARGB value, while name() writes "#rrggbb" without the alpha,
        // which is the form looked for in the style sheet.
        QVERIFY(sheet->preview()->styleSheet().contains(
            QColor::fromRgba(nickPalette().at(5)).name()));

        sheet->slider(u'R')->setValue(200);
        QCOMPARE(sheet->sliderValue(u'R')->text(), QStringLiteral("200"));
        // Green and blue are still those of the starting colour although swatch 5 was pressed in
        // between, so a swatch must not move the sliders. From "#102030" with red at 200 the mix
        // is "#c82030".
        const QString mixed = QColor(200, start.green(), start.blue()).name();
        QVERIFY(sheet->mixCircle()->styleSheet().contains(mixed));
        QTest::mouseClick(sheet->useMixButton(), Qt::LeftButton);
        // The mix is stored as an opaque ARGB value, 0xFFC82030 in the custom row, and not as a
        // palette index. That is why the mark on swatch 5 has to go.
        QCOMPARE(quint32(*settings.value().nickColor), QColor(mixed).rgba());
        QVERIFY(!sheet->paletteButton(5)->isChecked());
        QVERIFY(sheet->preview()->styleSheet().contains(mixed));
        saveSnapshot(sheet, QStringLiteral("nick_format_sheet"));
    }

    // Open menus are walked like the window: the row's right-click menu and "Más opciones".
    void openMenusAreInTheAccessibilityTree()
    {
        QWidget *viewport = list()->rowsView()->viewport();
        const QPoint at = rowRect(0).center();
        // The event carries the position twice, in viewport coordinates and on the screen. The
        // popup is read right after it is sent, so this menu has to open without blocking, unlike
        // the one of the extras button.
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &click);
        QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        const QStringList items = readableMenuItems();
        // The names are joined and searched as one text, so an entry also matches when its name
        // holds more than the word itself.
        QVERIFY2(items.join(u'|').contains(QStringLiteral("Responder")),
                 qPrintable(items.join(u'|')));
        // The menu's own parent is the application, so a reader can also walk up from it.
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(menu);
        QCOMPARE(iface->role(), QAccessible::PopupMenu);
        QAccessibleInterface *app = QAccessible::queryAccessibleInterface(qApp);
        // The link is checked downwards as well: the application must list the menu among its
        // children (indexOfChild() gives -1 if not), and the child at that index must be this same
        // menu.
        QVERIFY(app->indexOfChild(iface) >= 0);
        QCOMPARE(app->child(app->indexOfChild(iface))->object(), menu);
        menu->close();
        QTRY_VERIFY(!readableMenuItems().join(u'|').contains(QStringLiteral("Responder")));
    }

    // The bar over the hovered row is reachable in the tree, its buttons named.
    void hoverBarIsInTheAccessibilityTree()
    {
        QWidget *viewport = list()->rowsView()->viewport();
        QTest::mouseMove(viewport, rowRect(0).center());
        QToolButton *more = nullptr;
        // The lambda is called on the spot and repeated by the macro until the bar has appeared,
        // leaving the button in `more`. Only visible buttons count.
        QTRY_VERIFY((more = [&]() -> QToolButton * {
            for (QToolButton *b : list()->findChildren<QToolButton *>()) {
                if (b->isVisible() && b->accessibleName() == QStringLiteral("Más opciones"))
                    return b;
            }
            return nullptr;
        }()));
        QStringList buttons;
        // This walk starts at the window, not at the application, so the bar has to be part of the
        // window's own tree to be found.
        for (QAccessibleInterface *node : walk(QAccessible::queryAccessibleInterface(m_root.get())))
            if (node->role() == QAccessible::Button)
                buttons.append(node->text(QAccessible::Name));
        QVERIFY2(buttons.contains(QStringLiteral("Más opciones")) &&
                     buttons.contains(QStringLiteral("Responder")),
                 qPrintable(buttons.join(u'|')));
        // "Más opciones" opens its menu, which reads like the rest.
        QTest::mouseClick(more, Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        QVERIFY2(readableMenuItems().join(u'|').contains(QStringLiteral("Añadir a favoritos")),
                 qPrintable(readableMenuItems().join(u'|')));
    }

    // The composer's extras menu: its choices, each 48 pixels high with an icon and a label,
    // open their dialogs, by Enter and by a click.
    void extrasMenuChoicesOpenTheirDialogs()
    {
        ExtrasMenu *extras = composer()->extrasMenu();
        QStringList seen;
        QStringList bare;
        // The step is handed over before the click because the click blocks while the menu is
        // open. It runs inside that call, so the two lists it captures by reference are filled by
        // the time they are checked below.
        whenPopupOpens([&seen, &bare](QMenu *menu) {
            for (QAccessibleInterface *node : walk(QAccessible::queryAccessibleInterface(qApp)))
                if (node->role() == QAccessible::MenuItem)
                    seen.append(node->text(QAccessible::Name));
            for (QAction *a : menu->actions()) {
                // Collects only the entries that break the rule, with their height, so an empty
                // list means success and a failure names the culprits.
                if (a->icon().isNull() || menu->actionGeometry(a).height() < 48)
                    bare.append(QStringLiteral("%1 (%2 px)").arg(a->text()).arg(
                        menu->actionGeometry(a).height()));
            }
            // "Programar mensaje" is the third entry.
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(menu, Qt::Key_Down);
            // Nothing is highlighted in a menu that has just opened, so the first Down goes to
            // entry one and the third to entry three. Return triggers it and closes the menu,
            // which lets the blocked click return.
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QTest::mouseClick(extras, Qt::LeftButton);
        QVERIFY2(seen.contains(QStringLiteral("Programar mensaje")), qPrintable(seen.join(u'|')));
        QVERIFY2(bare.isEmpty(), qPrintable(bare.join(u'|')));
        QTRY_VERIFY(visibleDialog<ScheduleMessageDialog>());
        visibleDialog<ScheduleMessageDialog>()->close();
        QTRY_VERIFY(!visibleDialog<ScheduleMessageDialog>());

        whenPopupOpens([](QMenu *menu) {
            // The second round covers the mouse: the last entry is clicked at the centre of its
            // area, in the menu's own coordinates.
            QAction *last = menu->actions().last();
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(last).center());
        });
        QTest::mouseClick(extras, Qt::LeftButton);
        QTRY_VERIFY(visibleDialog<ScheduledListDialog>());
    }

    // The platform's install offer: the banner lies over the login screen's top edge, full
    // width, and stays there until the user answers. "Añadir" presents a pending offer and
    // hides the banner once it was answered; without one it is disabled. "Ahora no" hides it.
    void installBannerOverTheLogin_data()
    {
        // `presented` says whether the click calls the offer, and `hides` whether the banner is
        // gone at the end. "Añadir" without an offer has false for both, because the disabled
        // button ignores the click and the banner stays.
        QTest::addColumn<bool>("offerPending");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("presented");
        QTest::addColumn<bool>("hides");
        QTest::newRow("Añadir") << true << "Añadir" << true << true;
        QTest::newRow("Ahora no") << true << "Ahora no" << false << true;
        QTest::newRow("Añadir sin oferta") << false << "Añadir" << false << false;
        QTest::newRow("Ahora no sin oferta") << false << "Ahora no" << false << true;
    }
    void installBannerOverTheLogin()
    {
        QFETCH(bool, offerPending);
        QFETCH(QString, button);
        QFETCH(bool, presented);
        QFETCH(bool, hides);
        m_root->showLogin(LoginEntry::AfterLogout);
        QVERIFY(m_root->loginScreen());
        QVERIFY(!m_root->installBanner());

        int presentations = 0;
        std::function<void()> answer;
        AppRoot::InstallOffer offer;
        // Without a pending offer the function stays empty. With one, it counts the calls and
        // keeps the callback, so the test decides when the user's answer arrives.
        if (offerPending)
            offer = [&presentations, &answer](std::function<void()> answered) {
                ++presentations;
                answer = std::move(answered);
            };
        // An empty offer shows the banner too; it only leaves the add button disabled.
        m_root->offerInstall(offer);
        QVERIFY(m_root->showsInstallBanner());
        HomeScreenPrompt *banner = m_root->installBanner();
        QVERIFY(banner);
        QTRY_VERIFY(banner->isVisible());
        QCOMPARE(banner->text(),
                 QStringLiteral("Añade Parlanet a la pantalla de inicio para usarlo como app"));
        // Besides the place and size, childAt() at the centre must hit the banner or something
        // inside it, which shows that the login screen does not cover it. At a window height of
        // 640 the banner has to stay below 213 pixels.
        auto lies = [this, banner] {
            const QRect g = banner->geometry();
            QWidget *top = m_root->childAt(g.center());
            return g.top() == 0 && g.left() == 0 && g.width() == m_root->width() &&
                   g.height() > 0 && g.height() < m_root->height() / 3 && top &&
                   (top == banner || banner->isAncestorOf(top));
        };
        QTRY_VERIFY(lies());
        // The banner has to follow the window's new width, so its geometry is checked again after
        // a resize.
        m_root->resize(900, 640);
        QTRY_VERIFY(lies());
        QCOMPARE(banner->addButton()->isEnabled(), offerPending);
        // The tooltip is there only while the button is disabled, so it is empty exactly when an
        // offer is pending.
        QCOMPARE(banner->addButton()->toolTip().isEmpty(), offerPending);

        // The chat screen has no banner; the login screen shows it again.
        m_root->showChat();
        // The same banner object is hidden and shown again across the change of screens, so the
        // pointer taken above stays in use.
        QTRY_VERIFY(!banner->isVisible());
        m_root->showLogin(LoginEntry::AfterLogout);
        QTRY_VERIFY(banner->isVisible());
        QTRY_VERIFY(lies());

        QPushButton *b = button == QStringLiteral("Añadir") ? banner->addButton()
                                                            : banner->dismissButton();
        QCOMPARE(b->text(), button);
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(presentations, presented ? 1 : 0);
        if (presented) {
            // Shown until the offer was answered, and not presented twice meanwhile.
            QVERIFY(banner->isVisible());
            // The first click disables the button until the answer comes, so the second click
            // below has no effect and the count stays at 1.
            QVERIFY(!banner->addButton()->isEnabled());
            QTest::mouseClick(banner->addButton(), Qt::LeftButton);
            QCOMPARE(presentations, 1);
            // Stands for the user's answer to the platform's own dialog; only this call takes the
            // banner away.
            answer();
        }
        QCOMPARE(m_root->showsInstallBanner(), !hides);
        QTRY_COMPARE(banner->isVisible(), !hides);
        // A later platform offer brings it back.
        if (hides) {
            // Holds after a dismissal as well as after an answered offer: neither keeps the banner
            // away for good.
            m_root->offerInstall({});
            QTRY_VERIFY(banner->isVisible());
        }
    }
};

// Supplies main() with a QApplication and runs the private slots as tests. The generated .moc is
// included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestAppRoot)
#include "tst_app_root.moc"
