// Acting on messages in the list without a network: the bar over the hovered row, copying the
// text and the link, starring and the jump back from "Mis favoritos", the local pins, the tag,
// temporary-message and history-clearing dialogs.
#include "models/network_config.h"
#include "screens/chat/message_action_controller.h"
#include "screens/chat/message_dialogs.h"
#include "screens/chat/pinned_messages_panel.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/chat/messages_notifier.h"
#include "state/messages/favourite_messages.h"
#include "state/messages/message_tags.h"
#include "state/messages/pinned_messages.h"
#include "support/temp_home.h"
#include "support/widget_test_kit.h"
#include "ui/message/jump_highlight.h"
#include "ui/message/message_action_bar.h"
#include "ui/message/message_delegate.h"
#include "ui/message/message_list_view.h"
#include "ui/message/message_model.h"
#include "ui/message/message_row_layout.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// Builds a message in "#sala" unless told otherwise. Without an id messageId stays empty, which is
// how the tests get lines that must be identified by other means, such as their time.
ChatMessage line(const QString &nick, const QString &text, qint64 ms,
                 std::optional<QString> id = std::nullopt, const QString &chat = "#sala")
{
    ChatMessage m(nick, chat, text, Timestamp::fromMillis(ms));
    m.messageId = id;
    return m;
}

// Finds a menu entry by the value stored in its data, not by its visible label, so wording can
// change freely. A null result means the menu has no such entry; some tests assert exactly that.
QAction *actionNamed(QMenu *menu, const QString &value)
{
    for (QAction *a : menu->actions()) {
        if (a->data().toString() == value)
            return a;
    }
    return nullptr;
}

} // namespace

// Every test that needs the message list starts with open(), which replaces the state, window,
// list and action controller with fresh ones. The tests then drive the widgets through mouse
// events, clicks or dispatch(), and read the outcome from the stores, the clipboard, the current
// dialog or m_notices. Dialogs that need no state are built directly. Updates that may arrive
// through the event loop are polled with the QTRY macros.
class TestMessageActionsView : public QObject
{
    Q_OBJECT

    TempHome m_home;
    // Numbers the preference files within one run, so that settings, pins or tags written by one
    // test are not loaded by the next.
    int m_n = 0;
    // Declared before m_window on purpose: members are destroyed in reverse order, so the widgets
    // built on this state go first.
    std::unique_ptr<AppState> m_app;
    std::unique_ptr<QWidget> m_window;
    // Not owned here. This pointer and m_actions refer to objects created for m_window and are
    // stale once that window is reset, so use them only after open().
    MessageListView *m_list = nullptr;
    MessageActionController *m_actions = nullptr;
    // Texts of the controller's notices in order of arrival since the last open(); the two
    // integers that come with the signal are dropped.
    QStringList m_notices;

    // Builds the whole fixture around the given lines of "#sala". It can be called again at any
    // time, but pointers taken from the previous fixture must not be used afterwards.
    void open(const QList<ChatMessage> &messages)
    {
        // The window goes before the state, because its list and controller were constructed with
        // a reference to *m_app.
        m_window.reset();
        m_app.reset();
        AppStateOptions o;
        NetworkConfig n;
        // Fixed base address that the links expected in copiesTextAndLink() start with.
        n.webChatBaseUrl = QStringLiteral("https://chat.example.test");
        o.irc.network = n;
        // The counter is raised before use, so the first fixture writes p1.json and the second
        // p2.json.
        o.preferencesPath = m_home.configPath() + QStringLiteral("/p%1.json").arg(++m_n);
        m_app = std::make_unique<AppState>(std::move(o));
        m_window = std::make_unique<QWidget>();
        m_list = new MessageListView(*m_app, m_window.get());
        m_list->resize(700, 500);
        m_actions = new MessageActionController(*m_app, m_list, m_window.get());
        m_notices.clear();
        // Connected before any line is shown, so no notice is missed. The connection ends with the
        // controller, so an old fixture cannot add to the list.
        connect(m_actions, &MessageActionController::notice, this,
                [this](const QString &text, int, int) { m_notices.append(text); });
        m_window->resize(700, 500);
        m_window->show();
        m_list->showConversation(QStringLiteral("#sala"), messages);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Lets pending layout and paint events run, since the tests read row rectangles right
        // after this returns.
        QApplication::processEvents();
    }

private Q_SLOTS:
    // Hovers an ordinary line and follows the bar through a rebuild caused by its own star button,
    // then checks the menu of a system line.
    void barFollowsHoveredRow()
    {
        ChatMessage joined = line("System", "luis se unió", 2000, "id2");
        joined.isSystem = true;
        open({line("ana", "hola a todos", 1000, "id1"), joined});
        QWidget *viewport = m_list->rowsView()->viewport();
        // visualRect() answers in viewport coordinates, which is why the mouse is moved over the
        // viewport and not over the list widget.
        const QRect first = m_list->rowsView()->visualRect(m_list->model()->index(0, 0));
        QTest::mouseMove(viewport, first.center());
        // The bar appears in response to the mouse event, so its visibility is polled before its
        // message is read.
        QTRY_VERIFY(m_actions->bar()->isVisible());
        QCOMPARE(m_actions->barMessage()->messageId, std::optional<QString>("id1"));
        // Another's line, nobody may pin: reply, react, more, and the row's pin and star.
        QCOMPARE(MessageActions::values(m_actions->bar()->entries()),
                 (QStringList{"responder", "reaccionar", "mas", "fijar_local", "favorito"}));
        // These are icon buttons as far as assistive tools go, so every entry of the bar must
        // carry an accessible name.
        for (const MessageActions::Entry &e : m_actions->bar()->entries())
            QVERIFY(!m_actions->bar()->button(e.value)->accessibleName().isEmpty());
        QVERIFY(unnamedControls(m_actions->bar()).isEmpty());

        // The star puts it among the favourites and the bar says so.
        const QSize barSize = m_actions->bar()->size();
        QTest::mouseClick(m_actions->bar()->button("favorito"), Qt::LeftButton);
        // A message with an id is stored under that id, here "id1".
        QVERIFY(FavouriteMessages::of(*m_app).keys().contains("id1"));
        // The button is looked up again by value on every poll, because the bar is rebuilt and an
        // earlier pointer could be gone.
        QTRY_COMPARE(m_actions->bar()->button("favorito")->toolTip(),
                     QStringLiteral("Quitar de favoritos"));
        // Rebuilt with every button in place, not shrunk to an empty frame.
        QCOMPARE(m_actions->bar()->size(), barSize);
        QVERIFY(m_actions->bar()->button("responder")->isVisible());
        // The pin keeps it in this device's pinned messages.
        m_actions->bar()->button("fijar_local")->click();
        QCOMPARE(PinnedMessages::of(*m_app).pinnedIn("#sala").size(), 1);

        // "Más opciones" of a system line is empty.
        const ChatMessage system = m_list->model()->item(1)->message;
        // Called directly with the system line, so this check doesn't depend on which row the bar
        // is on.
        QMenu *more = m_actions->openMoreMenu(system, QPoint(10, 10));
        QVERIFY(more->actions().isEmpty());
        // An open popup grabs input, so it is closed before the next test sends mouse events.
        more->close();
    }

    // Checks both ends of a reply: the quoted card on the answer and the counter on the line it
    // answers, and that one preference removes both.
    void quoteCardAndReplyCounter()
    {
        ChatMessage answer = line("luis", "te respondo", 3000, "a1");
        answer.replyToMessageId = QStringLiteral("r1");
        // The quoted text is 81 characters, one over the limit: the card keeps 80 of them and adds
        // "...".
        open({line("ana", QString(81, u'q'), 1000, "r1"), answer});
        MessageDelegate *rows = m_list->delegate();
        const MessageRowLayout *root = rows->layoutFor(m_list->model()->index(0, 0));
        const MessageRowLayout *reply = rows->layoutFor(m_list->model()->index(1, 0));
        QVERIFY(root && reply);
        QVERIFY(root->texts().contains(QStringLiteral("↩ 1 respuesta")));
        QVERIFY(reply->texts().contains(QStringLiteral("↩ ana")));
        QVERIFY(reply->texts().contains(QString(80, u'q') + QStringLiteral("...")));

        // The counter opens the thread.
        const QRectF badge = root->rectOfText(QStringLiteral("↩ 1 respuesta"));
        const QRect at = m_list->rowsView()->visualRect(m_list->model()->index(0, 0));
        // The badge rectangle is relative to its row, so the row's top left corner is added to get
        // the viewport position to click.
        QTest::mouseClick(m_list->rowsView()->viewport(), Qt::LeftButton, {},
                          at.topLeft() + badge.center().toPoint());
        auto *thread = qobject_cast<ThreadSheet *>(m_actions->currentDialog());
        QVERIFY(thread);
        QCOMPARE(thread->title(), QStringLiteral("Hilo · 1 respuesta"));
        // The original line and its one answer.
        QCOMPARE(thread->rows().size(), 2);
        thread->close();

        // Threads off in channels: neither card nor counter there.
        m_app->preferences().setBool(QStringLiteral("enable_threads_in_channels"), false);
        // The layouts are requested again, since root and reply were read before the preference
        // changed. The first check polls until the change has reached the rows; the second can
        // then look just once.
        QTRY_VERIFY(!m_list->delegate()
                         ->layoutFor(m_list->model()->index(0, 0))
                         ->texts()
                         .contains(QStringLiteral("↩ 1 respuesta")));
        QVERIFY(!m_list->delegate()
                     ->layoutFor(m_list->model()->index(1, 0))
                     ->texts()
                     .contains(QStringLiteral("↩ ana")));
    }

    // Exercises the panel on its own, fed only through the PinnedMessages store. It is a local
    // object, so it is gone before the next open() replaces the state it refers to.
    void pinnedPanel()
    {
        open({});
        PinnedMessagesPanel panel(*m_app);
        panel.setConversation(QStringLiteral("#sala"));
        QVERIFY(panel.isHidden());
        PinnedMessages &pins = PinnedMessages::of(*m_app);
        // Six pins, one more than the panel shows. Their times run from 1000 to 1005, so the
        // newest, "fijado 5", comes first and "fijado 0" is left out.
        for (int i = 0; i < 6; ++i)
            pins.toggle(line("ana", QStringLiteral("fijado %1").arg(i), 1000 + i));
        QVERIFY(!panel.isHidden());
        QCOMPARE(panel.cards(), (QStringList{"ana: fijado 5", "ana: fijado 4", "ana: fijado 3",
                                             "ana: fijado 2", "ana: fijado 1"}));
        panel.setConversation(QStringLiteral("#otra"));
        QVERIFY(panel.isHidden());
        // Same channel in capitals: the pins must be found whatever the case of the name.
        panel.setConversation(QStringLiteral("#SALA"));
        // Each card's close button unpins it; the last one takes the panel along.
        for (int left = 5; left > 0; --left) {
            // Looked up anew on each pass, because the button clicked before belongs to a card
            // that has been removed.
            auto *close = panel.findChild<QPushButton *>();
            QVERIFY(close);
            QCOMPARE(close->toolTip(), QStringLiteral("Quitar mensaje fijado"));
            close->click();
            // Polled, as the cards may be rebuilt only after the click has returned.
            QTRY_COMPARE(panel.cards().size(), left - 1);
        }
        QVERIFY(panel.isHidden());
    }

    // Clears one private chat and then all of them, checking each time that the channel line
    // survives. Dialogs come from the controller, so the notice and the deletion are tested
    // together with the buttons.
    void clearsPrivateHistory()
    {
        open({});
        // A message belongs to a private chat when its chat is a nick, as "ana" here, and to a
        // channel when it is "#sala".
        m_app->messages().setMessages({line("ana", "privado", 1000, "p1", "ana"),
                                       line("luis", "canal", 2000, "c1", "#sala")});
        auto *dialog = qobject_cast<ClearPrivateHistoryDialog *>(
            m_actions->confirmClearPrivateHistory(QStringLiteral("ana")));
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Borrar historial del privado"));
        dialog->reject(); // cancelling changes nothing
        QCOMPARE(m_app->messages().messages().size(), 2);
        QVERIFY(m_notices.isEmpty());
        // A new dialog is requested, since the first one has been rejected.
        dialog = qobject_cast<ClearPrivateHistoryDialog *>(
            m_actions->confirmClearPrivateHistory(QStringLiteral("ana")));
        dialog->confirmButton()->click();
        // value(0) gives an empty string while the list is still empty, so polling before the
        // notice arrives does not read out of range.
        QTRY_COMPARE(
            m_notices.value(0),
            QStringLiteral("Historial de la conversación con ana eliminado correctamente"));
        QCOMPARE(m_app->messages().messages().size(), 1);

        // Replaces the messages but not m_notices, so the next notice is at index 1.
        m_app->messages().setMessages({line("beto", "otro privado", 3000, "p2", "beto"),
                                       line("luis", "canal", 2000, "c1", "#sala")});
        dialog =
            qobject_cast<ClearPrivateHistoryDialog *>(m_actions->confirmClearAllPrivateHistory());
        QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("Borrar Todo"));
        dialog->confirmButton()->click();
        QTRY_COMPARE(
            m_notices.value(1),
            QStringLiteral("Todo el historial de privados ha sido eliminado correctamente"));
        QTRY_COMPARE(m_app->messages().messages().size(), 1);
        QCOMPARE(m_app->messages().messages().first().channel, QStringLiteral("#sala"));
    }

    // Covers the context menu's copy action and both forms of the link: with the message id, and
    // with the time for a line that has none.
    void copiesTextAndLink()
    {
        // \x02 is the IRC code for bold and must not reach the clipboard. The escape ends before
        // "h" because that is not a hex digit; a word starting with a to f would be swallowed into
        // it.
        open({line("ana", "\x02hola\x02 mundo", 1'700'000'000'999),
              line("ana", "con id", 1'700'000'001'000, "abc")});
        const ChatMessage noId = m_list->model()->item(0)->message;
        QMenu *menu = m_actions->openContextMenu(noId, QPoint(100, 100));
        QVERIFY(menu->isVisible());
        // The line is another person's, so editing is not offered.
        QVERIFY(!actionNamed(menu, "editar"));
        QVERIFY(actionNamed(menu, "traducir")->isEnabled());
        actionNamed(menu, "copiar")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("hola mundo"));
        QCOMPARE(m_notices.last(), QStringLiteral("Mensaje copiado"));

        m_actions->dispatch("enlace", noId);
        // The "#" of the channel is escaped as %23 so that it stays inside the fragment. Without
        // an id, m carries the full time in milliseconds, including the final 999.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("https://chat.example.test/#c=%23sala&m=1700000000999"));
        QCOMPARE(m_notices.last(), QStringLiteral("Enlace copiado"));
        // This line has the id "abc", which takes the place of the time.
        m_actions->dispatch("enlace", m_list->model()->item(1)->message);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("https://chat.example.test/#c=%23sala&m=abc"));
    }

    // Runs the whole jump: star a line, open the favourites, activate the entry, then see the row
    // centred and shaded.
    void favouritesJumpAndHighlight()
    {
        QList<ChatMessage> many;
        // Eighty lines one second apart, with luis on even numbers and ana on odd ones. They
        // overflow the view, so reaching a row needs scrolling, and they have no ids, so the key
        // must come from other fields.
        for (int i = 0; i < 80; ++i)
            many.append(
                line(i % 2 ? "ana" : "luis", QStringLiteral("línea %1").arg(i), 1000 + i * 1000));
        open(many);
        // open() hands the lines to the list; here the messages notifier receives the same ones.
        m_app->messages().setMessages(many);
        // Same text and second, another nick: not the favourite.
        FavouriteMessages::of(*m_app).toggle(many[10]);
        auto *dialog = qobject_cast<FavouritesDialog *>(m_actions->openFavourites());
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Mis favoritos (1)"));
        QCOMPARE(dialog->list()->count(), 1);

        auto *jump = new JumpHighlight(m_list);
        // The jump object is the connection's context, so the slot is dropped when it is
        // destroyed. Both sides identify the row by messageKey(), not by position.
        connect(m_actions, &MessageActionController::jumpRequested, jump,
                [jump](const ChatMessage &m) { jump->jumpTo(MessageActions::messageKey(m)); });
        QSignalSpy jumped(m_actions, &MessageActionController::jumpRequested);
        // Emitted directly, because whether a single or double click activates an item depends on
        // the platform style.
        Q_EMIT dialog->list()->itemActivated(dialog->list()->item(0));
        QCOMPARE(jumped.size(), 1);
        QTRY_VERIFY(jump->highlightShown());
        // The row is in the middle of the view and only it is shaded.
        const QRect row = m_list->rowsView()->visualRect(m_list->model()->index(10, 0));
        QCOMPARE(jump->shade()->geometry(), row);
        const int middle = m_list->rowsView()->viewport()->height() / 2;
        // The centre may be off by less than one row, as rows do not always divide the height
        // evenly.
        QVERIFY2(std::abs(row.center().y() - middle) < row.height(), "row centred");
        QCOMPARE(jump->shade()->styleSheet(), QStringLiteral("background: rgba(255, 193, 7, 46);"));
        jump->clear();
        QVERIFY(!jump->highlightShown());
        QVERIFY(jump->target().isEmpty());
    }

    // Creating a tag from the dialog must also assign it to the message it was opened for; private
    // lines get no dialog.
    void tagDialog()
    {
        open({line("ana", "hola", 5000, "t1")});
        const ChatMessage m = m_list->model()->item(0)->message;
        m_actions->dispatch("tag", m);
        auto *dialog = qobject_cast<MessageTagDialog *>(m_actions->currentDialog());
        QVERIFY(dialog);
        QVERIFY(dialog->toggles().isEmpty());
        dialog->createButton()->click(); // nothing typed: stays open
        QVERIFY(dialog->isVisible());
        // The surrounding spaces are there to be trimmed: the stored name is "trabajo".
        typeInto(dialog->nameField(), QStringLiteral(" trabajo "));
        // The dialog may delete itself on closing. QPointer then turns null, so the poll accepts
        // either a deleted or a hidden dialog without touching freed memory.
        QPointer<QDialog> guard = dialog;
        dialog->createButton()->click();
        QTRY_VERIFY(!guard || !guard->isVisible());
        MessageTagStore &store = MessageTagStore::of(*m_app);
        QCOMPARE(store.tags().size(), 1);
        QCOMPARE(store.tags().first().name, QStringLiteral("trabajo"));
        // One use already, because the new tag was put on the message at once.
        QCOMPARE(store.tags().first().usageCount, 1);
        // Assignments are keyed by chat, nick and milliseconds, "#sala_ana_5000", even though this
        // message has the id "t1".
        QVERIFY(m_app->preferences()
                    .getString(MessageTagStore::kAssignmentsKey)
                    .contains(QStringLiteral("#sala_ana_5000")));

        // A private line: no dialog.
        ChatMessage priv = line("ana", "hola", 6000, "p1", "ana");
        m_actions->dispatch("tag", priv);
        // Also shows that the earlier, finished dialog no longer counts as the current one.
        QVERIFY(!m_actions->currentDialog());
    }

    // Enter in the reply and edit fields sends, as in the composer; Shift+Enter is a new line.
    void enterSendsFromTheAnswerDialogs_data()
    {
        // Each row runs the test once: true builds the reply dialog, false the edit dialog.
        QTest::addColumn<bool>("reply");
        QTest::newRow("Responder a") << true;
        QTest::newRow("Editar mensaje") << false;
    }
    // Types two lines into the dialog's field and expects a single submission holding both.
    void enterSendsFromTheAnswerDialogs()
    {
        QFETCH(bool, reply);
        const ChatMessage m = line("ana", "hola", 5000, "e1");
        QStringList sent;
        // Returning true reports success, which lets the dialog close as accepted. The dialog is
        // declared later than this and sent, so it is destroyed before them.
        auto submit = [&sent](const QString &text) {
            sent.append(text);
            return true;
        };
        std::unique_ptr<QDialog> dialog;
        QPlainTextEdit *field = nullptr;
        if (reply) {
            auto *d = new ReplyDialog(m, submit);
            // field() is taken from the concrete type here, since QDialog has no such method once
            // the pointer is stored.
            field = d->field();
            dialog.reset(d);
        } else {
            auto *d = new EditMessageDialog(m, submit);
            field = d->field();
            dialog.reset(d);
            // Emptied so that both rows can expect the same text.
            field->clear();
        }
        dialog->show();
        QTest::keyClicks(field, QStringLiteral("uno"));
        QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(field, QStringLiteral("dos"));
        QVERIFY(sent.isEmpty());
        // Key_Enter is the keypad key and Key_Return the main one; sending goes through the first,
        // while the new line above used the second.
        QTest::keyClick(field, Qt::Key_Enter);
        QCOMPARE(sent, QStringList{QStringLiteral("uno\ndos")});
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
    }

    // These dialogs are built without the controller, so only their own defaults, labels and
    // reaction to a refusal are checked.
    void temporaryDialogAndHistoryDialogs()
    {
        // The callback stands for the service and returns false, meaning the request was refused.
        TemporaryMessageDialog temp([](int) { return false; });
        QCOMPARE(temp.chosenMinutes(), 5);
        QStringList labels;
        for (QPushButton *b : temp.findChildren<QPushButton *>())
            labels.append(b->text());
        // findChildren() lists children in the order they were added, so the five presets must
        // come before the dialog's other buttons.
        QCOMPARE(labels.mid(0, 5), (QStringList{"1 min", "5 min", "10 min", "30 min", "60 min"}));
        temp.show();
        temp.applyButton()->click(); // the service refused: it stays open
        QVERIFY(temp.isVisible());

        // The braces matter: with QString() this line would declare a function instead of a
        // dialog. Without a name the dialog addresses all private chats, as its title and button
        // show.
        ClearPrivateHistoryDialog all(QString{});
        QCOMPARE(all.windowTitle(), QStringLiteral("Borrar todo el historial de privados"));
        QCOMPARE(all.confirmButton()->text(), QStringLiteral("Borrar Todo"));
        ClearPrivateHistoryDialog one(QStringLiteral("ana"));
        QCOMPARE(one.confirmButton()->text(), QStringLiteral("Borrar"));
        QVERIFY(one.findChild<QLabel *>() != nullptr);
    }
};

// Supplies main() with a QApplication, which widgets need. The .moc include below is required
// because the Q_OBJECT class lives in this source file.
QTEST_MAIN(TestMessageActionsView)
#include "tst_message_actions_view.moc"
