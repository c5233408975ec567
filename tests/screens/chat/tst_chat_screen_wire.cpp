// The wired chat screen against the scripted server: what a user sees of the lines the server
// sends.
#include "app/app_root.h"
#include "screens/channel/channel_header_bar.h"
#include "screens/channel/channel_tools_controller.h"
#include "screens/channel/jump_to_latest_button.h"
#include "screens/chat/chat_area_view.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/chat_screen_dialogs.h"
#include "screens/chat/member_panel.h"
#include "screens/chat/message_dialogs.h"
#include "screens/chat/multi_room_dialog.h"
#include "screens/help/error_report_dialog.h"
#include "screens/settings/festive_admin_dialog.h"
#include "screens/chat/sidebar_panel.h"
#include "screens/chat/top_bar.h"
#include "screens/composer/composer_area.h"
#include "screens/composer/composer_input_field.h"
#include "screens/composer/composer_suggestions.h"
#include "screens/composer/extras_menu.h"
#include "screens/composer/help_dialog.h"
#include "screens/composer/schedule_message_dialog.h"
#include "screens/composer/gift_panel.h"
#include "screens/composer/quick_reply_button.h"
#include "screens/composer/quick_switcher_dialog.h"
#include "screens/composer/quick_reply_settings_page.h"
#include "screens/profile/nick_format_sheet.h"
#include "screens/radio/radio_controls_bar.h"
#include "screens/radio/radio_stations_dialog.h"
#include "screens/profile/own_profile_sheet.h"
#include "screens/profile/profile_screen.h"
#include "screens/profile/profile_settings_sheet.h"
#include "screens/settings/settings_pages.h"
#include "screens/settings/settings_widgets.h"
#include "screens/settings/settings_window.h"
#include "services/irc/irc_service.h"
#include "services/web/avatar_endpoints.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/avatars/avatar_state.h"
#include "state/avatars/nick_style_notifier.h"
#include "state/chat/chat_screen_state.h"
#include "state/chat/messages_notifier.h"
#include "state/channel/channel_backgrounds.h"
#include "state/composer/command_alias_store.h"
#include "state/composer/scheduled_messages_service.h"
#include "state/composer/scheduled_messages_store.h"
#include "state/people/contact_book_notifier.h"
#include "state/people/people_state.h"
#include "state/chat/sidebar_model.h"
#include "state/people/private_mute.h"
#include "state/composer/quick_reply_store.h"
#include "state/history/chat_history.h"
#include "state/history/message_history_store.h"
#include "state/messages/favourite_messages.h"
#include "screens/chat/pinned_messages_panel.h"
#include "screens/games/game_panel.h"
#include "screens/composer/composer_toolbar.h"
#include "state/messages/message_row_values.h"
#include "state/messages/message_tags.h"
#include "state/messages/pinned_messages.h"
#include "state/settings/appearance_state.h"
#include "state/settings/backup_service.h"
#include "state/settings/notification_settings_notifier.h"
#include "state/settings/privacy_settings.h"
#include "support/irc_test_kit.h"
#include "support/local_http_peer.h"
#include "support/conversation_sheet.h"
#include "support/main_menu.h"
#include "ui/emoji/emoji_picker_panel.h"
#include "ui/emoji/gif_picker.h"
#include "ui/festive_overlay.h"
#include "state/settings/reduce_motion_notifier.h"
#include "support/scripted_chat_client.h"
#include "support/snapshot.h"
#include "support/widget_test_kit.h"
#include "support/scripted_irc_peer.h"
#include "support/temp_home.h"
#include "support/url_recorder.h"
#include "support/web_endpoints_at.h"
#include "ui/message/message_delegate.h"
#include "ui/message/message_list_view.h"
#include "ui/message/message_model.h"
#include "ui/message/message_row_layout.h"
#include "ui/theme.h"
#include "ui/toast_notice.h"
#include <QMenu>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QSlider>
#include <QWheelEvent>
#include "state/settings/display_settings_notifier.h"
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QMessageBox>
#include <QToolButton>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QStandardPaths>
#include <QFileDialog>
#include <QTimeEdit>
#include <QTimer>
#include <QTextDocumentFragment>
#include <functional>
#include <memory>

namespace {

ChatMessage lineAt(const QString &nick, const QString &text, qint64 minutesAgo,
                   const std::optional<QString> &id = std::nullopt)
{
    ChatMessage m(nick, QStringLiteral("#sala"), text,
                  Timestamp::now().addMillis(-minutesAgo * 60'000));
    m.messageId = id;
    return m;
}

} // namespace

class TestChatScreenWire : public QObject
{
    Q_OBJECT

    TempHome m_home;
    std::unique_ptr<ScriptedIrcPeer> peer;
    ScriptedChatClient client;
    ChatScreen *screen = nullptr;

    // The window as after a login: the form first, then the session, then the chat screen.
    // `webBase`: where the state's web endpoints are, when not on a closed port.
    void startApp(const std::function<void(AppState &)> &beforeLogin = {},
                  const QString &webBase = {})
    {
        AppStateOptions o = ScriptedChatClient::options(*peer, m_home);
        if (!webBase.isEmpty())
            o.irc.network->pointWebEndpointsAt(webBase);
        o.irc.network->nickServNick = QStringLiteral("NickServ");
        o.irc.network->servicesHost = QStringLiteral("services.test");
        QVERIFY(client.open(std::move(o), {1000, 700}, beforeLogin));
        QCOMPARE(client.login(*peer, QStringLiteral("Lola")), QString());
        screen = client.chat();
    }

    // The row's right-click menu opened, and its entry with that key once the menu shows.
    static QAction *rowMenuAction(MessageListView *list, const QModelIndex &row, const QString &key)
    {
        const QPoint at = list->rowsView()->visualRect(row).center();
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at,
                                    list->rowsView()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->rowsView()->viewport(), &menuEvent);
        QAction *found = nullptr;
        QTest::qWaitFor([&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *m = qobject_cast<QMenu *>(w); m && m->isVisible()) {
                    for (QAction *a : m->actions())
                        if (a->data().toString() == key)
                            found = a;
                }
            }
            return found != nullptr;
        });
        return found;
    }

    // Logged in, the channel joined and shown, the window at that size.
    void openChannelAt(const QString &channel, const QSize &size)
    {
        peer->replyTo(QRegularExpression(QStringLiteral("^JOIN (#\\S+)")),
                      {QStringLiteral(":{nick}!u@peer.test JOIN \\1")});
        startApp();
        client.app->irc().joinChannel(channel);
        QTRY_VERIFY(client.app->irc().isJoined(channel));
        screen->screenState().showConversation(channel);
        QTRY_COMPARE(composer()->conversation(), channel);
        client.root->resize(size);
        QTRY_COMPARE(client.root->size(), size);
    }

    // Opens the composer's extras menu with a click and picks the entry with that text by keyboard
    // (the menu runs its own loop, so the pick is made from a poll while it is open).
    void chooseExtrasEntry(const QString &text)
    {
        auto *poll = new QTimer(this);
        poll->setInterval(20);
        connect(poll, &QTimer::timeout, this, [poll, text] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            poll->stop();
            poll->deleteLater();
            for (QAction *a : menu->actions())
                if (a->text() == text)
                    menu->setActiveAction(a);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        poll->start();
        QTest::mouseClick(composer()->extrasMenu(), Qt::LeftButton);
    }

    // What the message list draws, text by text.
    QStringList listTexts() const
    {
        QStringList out;
        for (const ChatMessage &m :
             client.root->findChild<MessageListView *>()->model()->messages())
            out.append(m.message);
        return out;
    }

    ComposerArea *composer() const { return client.root->findChild<ComposerArea *>(); }

    // Ajustes Globales as a user opens it, from the "⋮" menu; null when it did not open.
    SettingsWindow *openSettings()
    {
        if (!chooseMainMenuEntry(screen, QStringLiteral("settings")))
            return nullptr;
        SettingsWindow *settings = nullptr;
        QTest::qWaitFor([&] {
            settings = screen->findChild<SettingsWindow *>();
            return settings && settings->isVisible();
        }, 10000);
        return settings && settings->isVisible() ? settings : nullptr;
    }

    // A page of Ajustes as a user opens it: back to the home, then a click on its row.
    static QWidget *openSettingsPage(SettingsWindow *settings, const char *key)
    {
        settings->showHome();
        QTest::mouseClick(
            settings->findChild<QPushButton *>(QStringLiteral("home_") + QLatin1String(key)),
            Qt::LeftButton);
        return settings->page(QLatin1String(key));
    }

    // A push button of a page by the name a screen reader says.
    static QPushButton *buttonNamed(QWidget *page, const QString &name)
    {
        for (auto *b : page->findChildren<QPushButton *>())
            if (b->accessibleName() == name)
                return b;
        return nullptr;
    }

    // "Crear Backup" in Ajustes › Backup y Restauración, clicked; the file it wrote is what the
    // file picker then answers for "Restaurar". Empty when no file was written.
    static QString createBackupThroughPage(SettingsWindow *settings)
    {
        // The page takes the picker when it is built: it answers with the file written below.
        auto picked = std::make_shared<QString>();
        settings->setFilePicker([picked](QWidget *) { return *picked; });
        QWidget *backup = openSettingsPage(settings, "backup");
        QTest::mouseClick(buttonNamed(backup, QStringLiteral("Crear Backup")), Qt::LeftButton);
        const QString created = QStringLiteral("Backup creado en: ");
        QTest::qWaitFor([&] {
            return ToastNotice::current(backup) &&
                   ToastNotice::current(backup)->text().startsWith(created);
        }, 20000);
        if (!ToastNotice::current(backup))
            return {};
        *picked = ToastNotice::current(backup)->text().mid(created.size());
        return QFileInfo::exists(*picked) ? *picked : QString();
    }

    QStringList sidebarNames() const
    {
        QStringList names;
        for (const SidebarEntry &e : screen->sidebar()->list()->sidebarModel()->entries())
            if (e.kind == SidebarEntry::Kind::row)
                names.append(e.name.toLower());
        return names;
    }

    int sidebarUnread(const QString &name) const
    {
        for (const SidebarEntry &e : screen->sidebar()->list()->sidebarModel()->entries()) {
            if (e.kind == SidebarEntry::Kind::row && e.name.compare(name, Qt::CaseInsensitive) == 0)
                return e.unread;
        }
        return -1;
    }

    // The chat lines of the open conversation as the list shows them, without system lines.
    QStringList shownTexts() const
    {
        screen->rebuildNow();
        QStringList out;
        for (const ChatMessage &m : screen->shownMessages()) {
            if (!m.isSystem)
                out.append(m.message);
        }
        return out;
    }

private Q_SLOTS:
    void init()
    {
        peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(peer->listen());
        peer->autoRegister();
    }
    void cleanup()
    {
        screen = nullptr;
        client.close();
        peer.reset();
    }

    // The window as a user shrinks it: at every size, the radio channel's song button
    // included, every control of the composer shows whole and the field's hint is never cut
    // inside a word; with room enough, the buttons stay beside the field.
    void composerReadsWholeAtEverySize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<bool>("besideField");
        for (const QString &c : {QStringLiteral("#sala"), QStringLiteral("#vexariaradio")}) {
            QTest::addRow("760x480 %s", qPrintable(c)) << QSize(760, 480) << c << false;
            QTest::addRow("1000x700 %s", qPrintable(c)) << QSize(1000, 700) << c << true;
            QTest::addRow("1400x900 %s", qPrintable(c)) << QSize(1400, 900) << c << true;
        }
    }
    void composerReadsWholeAtEverySize()
    {
        QFETCH(QSize, size);
        QFETCH(QString, channel);
        QFETCH(bool, besideField);
        openChannelAt(channel, size);
        if (QTest::currentTestFailed())
            return;
        ComposerArea *c = composer();
        QCOMPARE(c->songRequestButton()->isVisibleTo(c), channel == QLatin1String("#vexariaradio"));
        settleLayouts();
        QCOMPARE(c->inputStacked(), !besideField);
        QVERIFY2(cutBy(c).isEmpty(), qPrintable(cutBy(c)));
        QList<QWidget *> controls{c->input(), c->toolbar()->fontSize()};
        for (QAbstractButton *b : c->findChildren<QAbstractButton *>()) {
            if (b->isVisible())
                controls.append(b);
        }
        QVERIFY(controls.size() >= 10);
        for (QWidget *w : std::as_const(controls))
            QVERIFY2(cutBy(w).isEmpty(), qPrintable(cutBy(w)));
        // The hint as the field draws it: no word wider than the field, no line below it.
        ComposerInputField *field = c->input();
        const QString hint = field->placeholderText();
        QVERIFY2(hint == field->hint() || hint == QLatin1String("Mensaje..."), qPrintable(hint));
        if (besideField)
            QCOMPARE(hint, field->hint());
        const QRect room = field->viewport()->rect();
        const QFontMetrics fm(field->font());
        for (const QString &word : hint.split(u' '))
            QVERIFY2(fm.horizontalAdvance(word) <= room.width(), qPrintable(word));
        QVERIFY2(fm.boundingRect(QRect(0, 0, room.width(), 1 << 20), Qt::TextWordWrap, hint)
                         .height() <= room.height(),
                 qPrintable(hint));
        saveSnapshot(client.root.get(),
                     QStringLiteral("composer_%1x%2_%3")
                         .arg(size.width())
                         .arg(size.height())
                         .arg(channel.mid(1)));
        // Back to a wide window, the buttons return beside the field, the letter size control
        // to the toolbar.
        client.root->resize(1400, 900);
        QTRY_VERIFY(!c->inputStacked());
        settleLayouts();
        QVERIFY2(cutBy(c->toolbar()->fontSize()).isEmpty(),
                 qPrintable(cutBy(c->toolbar()->fontSize())));
        QVERIFY(c->toolbar()->fontSizeDocked());
    }

    // A command word typed in the smallest window: its suggestions grow past the narrow field
    // so that each row's description and usage read whole, and stay inside the window.
    void commandSuggestionsReadWhole_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("typed");
        QTest::addRow("760x480 /jo") << QSize(760, 480) << QStringLiteral("/jo");
        QTest::addRow("760x480 /to") << QSize(760, 480) << QStringLiteral("/to");
        QTest::addRow("1000x700 /jo") << QSize(1000, 700) << QStringLiteral("/jo");
    }
    void commandSuggestionsReadWhole()
    {
        QFETCH(QSize, size);
        QFETCH(QString, typed);
        openChannelAt(QStringLiteral("#sala"), size);
        if (QTest::currentTestFailed())
            return;
        ComposerInputField *field = composer()->input();
        QTRY_VERIFY(field->isVisible());
        field->setFocus();
        QTest::keyClicks(field, typed);
        ComposerSuggestionList *list = composer()->suggestions();
        QTRY_VERIFY(list->isVisible() && !list->entries().isEmpty());
        settleLayouts();
        QVERIFY2(list->width() >= list->fittingWidth(),
                 qPrintable(QStringLiteral("%1 < %2").arg(list->width()).arg(list->fittingWidth())));
        QVERIFY(QRect(QPoint(0, 0), list->window()->size()).contains(list->geometry()));
        QVERIFY2(cutBy(list).isEmpty(), qPrintable(cutBy(list)));
        // Nothing typed was changed by the list showing.
        QCOMPARE(field->toPlainText(), typed);
    }

    // "Seleccionar imagen o video" from the extras menu opens the file chooser where pictures
    // are kept (or the home folder), not in the folder the app was started from.
    void mediaChooserOpensWherePicturesAre()
    {
        openChannelAt(QStringLiteral("#sala"), QSize(1000, 700));
        if (QTest::currentTestFailed())
            return;
        chooseExtrasEntry(QStringLiteral("Seleccionar imagen o video"));
        QFileDialog *chooser = nullptr;
        QTRY_VERIFY((chooser = screen->findChild<QFileDialog *>()) && chooser->isVisible());
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        const QString expected = QDir(pictures).exists() ? pictures : QDir::homePath();
        QCOMPARE(chooser->directory().absolutePath(), QDir(expected).absolutePath());
        QVERIFY(chooser->directory().absolutePath() != QDir::currentPath());
        chooser->reject();
    }

    // "Programar mensaje" from the composer's extras menu, with a text typed: turning on the
    // repetition grows the dialog, which stays inside the window, its fields scrolling and its
    // buttons whole; the text typed is still there and is what gets scheduled.
    void scheduleDialogStaysInsideTheWindow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("at");
        QTest::addRow("760x480") << QSize(760, 480) << QPoint(0, 0);
        QTest::addRow("760x480 away from the corner") << QSize(760, 480) << QPoint(20, 60);
        QTest::addRow("1000x700") << QSize(1000, 700) << QPoint(0, 0);
    }
    void scheduleDialogStaysInsideTheWindow()
    {
        QFETCH(QSize, size);
        QFETCH(QPoint, at);
        openChannelAt(QStringLiteral("#sala"), size);
        if (QTest::currentTestFailed())
            return;
        client.root->move(at);
        QTRY_COMPARE(client.root->frameGeometry().topLeft(), at);
        composer()->setInputText(QStringLiteral("recordatorio diario"));
        chooseExtrasEntry(QStringLiteral("Programar mensaje"));
        ScheduleMessageDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = visibleDialog<ScheduleMessageDialog>()));
        QCOMPARE(dialog->messageField()->toPlainText(), QStringLiteral("recordatorio diario"));
        settleLayouts();
        const int closedHeight = dialog->height();
        QTest::mouseClick(dialog->recurringSwitch(), Qt::LeftButton);
        QTRY_VERIFY(dialog->maxField()->isVisible());
        settleLayouts();
        // It grew for the new fields, and every field and choice shows its whole width.
        QVERIFY2(dialog->height() > closedHeight,
                 qPrintable(QStringLiteral("%1 <= %2").arg(dialog->height()).arg(closedHeight)));
        QList<QWidget *> wide{static_cast<QWidget *>(dialog->timeField()), dialog->maxField()};
        for (QPushButton *b : dialog->intervalButtons())
            wide.append(b);
        for (QWidget *w : std::as_const(wide)) {
            const QPoint right = w->mapTo(dialog, QPoint(w->width(), 0));
            QVERIFY2(right.x() <= dialog->width(), qPrintable(w->accessibleName()));
            auto *scroll = dialog->findChild<QScrollArea *>();
            QVERIFY(scroll);
            QVERIFY2(w->mapTo(scroll->viewport(), QPoint(w->width(), 0)).x() <=
                         scroll->viewport()->width(),
                     qPrintable(w->accessibleName()));
        }
        QVERIFY2(client.root->frameGeometry().contains(dialog->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(dialog->x())
                                .arg(dialog->y())
                                .arg(dialog->width())
                                .arg(dialog->height())));
        QVERIFY2(cutBy(dialog->scheduleButton()).isEmpty(), qPrintable(cutBy(dialog->scheduleButton())));
        // With the text taken away "Programar" is disabled and says why; written again, it is not.
        dialog->messageField()->selectAll();
        QTest::keyClick(dialog->messageField(), Qt::Key_Delete);
        QVERIFY(!dialog->scheduleButton()->isEnabled());
        QVERIFY(!dialog->scheduleButton()->toolTip().isEmpty());
        QTest::keyClicks(dialog->messageField(), QStringLiteral("recordatorio diario"));
        QVERIFY(dialog->scheduleButton()->isEnabled());
        QTest::mouseClick(dialog->intervalButtons().first(), Qt::LeftButton);
        QTest::mouseClick(dialog->scheduleButton(), Qt::LeftButton);
        QTRY_VERIFY(!visibleDialog<ScheduleMessageDialog>());
        const QList<ScheduledMessage> all =
            composer()->scheduledMessages().messagesFor(QStringLiteral("#sala"));
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first().message, QStringLiteral("recordatorio diario"));
        QVERIFY(all.first().isRecurring);
    }

    // At the smallest window every tall dialog opens inside it, as a user opens each: what
    // does not fit scrolls, and the controls outside the scrolled part show whole; a window
    // away from the screen's corner has them centred over it, none above its top edge. In a
    // tall window they keep their own size: the conversation's sheet shows all its rows
    // unscrolled.
    void tallDialogsOpenInsideTheWindow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("at");
        QTest::addRow("760x480") << QSize(760, 480) << QPoint(0, 0);
        QTest::addRow("760x480 away from the corner") << QSize(760, 480) << QPoint(20, 60);
        QTest::addRow("1400x900") << QSize(1400, 900) << QPoint(0, 0);
    }
    void tallDialogsOpenInsideTheWindow()
    {
        QFETCH(QSize, size);
        QFETCH(QPoint, at);
        openChannelAt(QStringLiteral("#sala"), size);
        if (QTest::currentTestFailed())
            return;
        client.root->move(at);
        QTRY_COMPARE(client.root->frameGeometry().topLeft(), at);
        const QSize window = client.root->size();
        auto check = [&](QDialog *dialog) {
            QVERIFY(dialog);
            QTRY_VERIFY(dialog->isVisible());
            settleLayouts();
            const QString name = dialog->objectName() + QLatin1Char(' ') +
                                 QString::fromLatin1(dialog->metaObject()->className());
            QVERIFY2(dialog->height() <= window.height() && dialog->width() <= window.width(),
                     qPrintable(QStringLiteral("%1 is %2x%3").arg(name).arg(dialog->width())
                                    .arg(dialog->height())));
            const QRect outer = dialog->frameGeometry();
            QVERIFY2(client.root->frameGeometry().contains(outer),
                     qPrintable(QStringLiteral("%1 at %2,%3").arg(name).arg(outer.x())
                                    .arg(outer.y())));
            if (window.width() <= 800) {
                const QPoint off = outer.center() - client.root->frameGeometry().center();
                QVERIFY2(std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1,
                         qPrintable(QStringLiteral("%1 off by %2,%3").arg(name).arg(off.x())
                                        .arg(off.y())));
            }
            for (QWidget *w : dialog->findChildren<QWidget *>()) {
                if (!w->isVisible() || !qobject_cast<QAbstractButton *>(w))
                    continue;
                bool scrolled = false;
                for (QWidget *p = w->parentWidget(); p && p != dialog; p = p->parentWidget())
                    scrolled = scrolled || qobject_cast<QAbstractScrollArea *>(p);
                if (!scrolled)
                    QVERIFY2(cutBy(w).isEmpty(), qPrintable(name + QLatin1Char(' ') + cutBy(w)));
            }
            dialog->close();
            dialog->deleteLater();
        };

        // The conversation's own sheet, from a right click on its row.
        QDialog *sheet = openConversationSheet(screen, QStringLiteral("#sala"));
        QVERIFY(sheet);
        auto *rows = sheet->findChild<QScrollArea *>();
        QVERIFY(rows);
        settleLayouts();
        QCOMPARE(rows->verticalScrollBar()->isVisible(), size.height() < 600);
        check(sheet);
        if (QTest::currentTestFailed())
            return;

        // A profile, from the own profile sheet.
        OwnProfileSheet *own = screen->openOwnProfileSheet();
        QVERIFY(own);
        QTest::mouseClick(own->row(QStringLiteral("profile")), Qt::LeftButton);
        ProfileScreen *profile = nullptr;
        QTRY_VERIFY((profile = screen->findChild<ProfileScreen *>()));
        check(profile);
        if (QTest::currentTestFailed())
            return;

        // The multi-room dialog, from the sidebar's entry.
        QAbstractButton *multi = nullptr;
        for (QPushButton *b : screen->sidebar()->findChildren<QPushButton *>()) {
            if (b->text().contains(QStringLiteral("Unirse multisala")))
                multi = b;
        }
        QVERIFY(multi);
        multi->click();
        MultiRoomDialog *rooms = nullptr;
        QTRY_VERIFY((rooms = screen->findChild<MultiRoomDialog *>()));
        check(rooms);
        if (QTest::currentTestFailed())
            return;

        check(screen->openErrorReport(client.app->irc().nick()));
        if (QTest::currentTestFailed())
            return;

        // The command help, as "/help" opens it.
        composer()->setInputText(QStringLiteral("/help"));
        composer()->sendCurrentInput();
        HelpDialog *help = nullptr;
        QTRY_VERIFY((help = composer()->findChild<HelpDialog *>()));
        check(help);
        if (QTest::currentTestFailed())
            return;

        // "Formato IRC", from the composer's toolbar.
        QTest::mouseClick(composer()->toolbar()->nickFormatButton(), Qt::LeftButton);
        NickFormatSheet *format = nullptr;
        QTRY_VERIFY((format = screen->findChild<NickFormatSheet *>()));
        check(format);
        if (QTest::currentTestFailed())
            return;

        // Two that size themselves as they show: the channel bar's confirmation fits its
        // text, the radio's stations take a share of the window.
        QToolButton *sweep = nullptr;
        for (QToolButton *b : screen->channelTools()->headerBar()->findChildren<QToolButton *>())
            if (b->isVisible() && b->toolTip() == QStringLiteral("Borrar historial del canal"))
                sweep = b;
        QVERIFY(sweep);
        QTest::mouseClick(sweep, Qt::LeftButton);
        QMessageBox *confirm = nullptr;
        QTRY_VERIFY((confirm = screen->findChild<QMessageBox *>()) && confirm->isVisible());
        check(confirm);
        if (QTest::currentTestFailed())
            return;
        auto *radio = client.root->findChild<RadioControlsBar *>();
        QVERIFY(radio);
        QTest::mouseClick(radio->stationsButton(), Qt::LeftButton);
        RadioStationsDialog *stations = nullptr;
        QTRY_VERIFY((stations = client.root->findChild<RadioStationsDialog *>()) &&
                    stations->isVisible());
        check(stations);
        if (QTest::currentTestFailed())
            return;

        // The festive administration's dialog, as its command opens it over the screen.
        auto *festive = new FestiveAdminDialog(client.app->theme().themes(), std::nullopt, screen);
        festive->show();
        check(festive);
        if (QTest::currentTestFailed())
            return;

        // The gift panel's header reads whole beside its balance and close button.
        composer()->openGiftPanel(QString());
        QTRY_VERIFY(composer()->giftPanel()->isVisible());
        settleLayouts();
        QLabel *giftTitle = nullptr;
        for (QLabel *l : composer()->giftPanel()->findChildren<QLabel *>()) {
            if (l->text() == QLatin1String("Enviar regalo"))
                giftTitle = l;
        }
        QVERIFY(giftTitle);
        QVERIFY2(giftTitle->width() >= giftTitle->sizeHint().width(),
                 qPrintable(QStringLiteral("%1 < %2").arg(giftTitle->width())
                                .arg(giftTitle->sizeHint().width())));
        QVERIFY2(cutBy(giftTitle).isEmpty(), qPrintable(cutBy(giftTitle)));
        QLabel *balance = composer()->giftPanel()->balanceBadge();
        QVERIFY(balance->isVisible());
        QVERIFY(balance->width() >= balance->sizeHint().width());
        QVERIFY2(cutBy(balance).isEmpty(), qPrintable(cutBy(balance)));
    }

    // Ctrl+J opens the quick switcher over the window, above its middle: a fifth of the room
    // the dialog leaves is above it, the rest below.
    void quickSwitcherOpensAboveTheMiddle()
    {
        openChannelAt(QStringLiteral("#sala"), QSize(1000, 700));
        if (QTest::currentTestFailed())
            return;
        client.root->move(20, 40);
        QTRY_COMPARE(client.root->frameGeometry().topLeft(), QPoint(20, 40));
        QApplication::setActiveWindow(client.root.get());
        QVERIFY(QTest::qWaitForWindowActive(client.root.get()));
        QTest::keyClick(client.root.get(), Qt::Key_J, Qt::ControlModifier);
        QuickSwitcherDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = visibleDialog<QuickSwitcherDialog>()));
        settleLayouts();
        const QRect window = client.root->frameGeometry();
        const QRect outer = dialog->frameGeometry();
        const int above = outer.top() - window.top();
        const int below = window.bottom() - outer.bottom();
        QVERIFY2(above > 0 && std::abs(4 * above - below) <= 4,
                 qPrintable(QStringLiteral("%1 above, %2 below").arg(above).arg(below)));
        QVERIFY(std::abs(outer.center().x() - window.center().x()) <= 1);
        dialog->reject();
    }

    // A pinned card fits the strip at the smallest window: its "Quitar mensaje fijado" shows
    // whole and takes the pin off.
    void pinnedCardFitsTheStrip_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addRow("760x480") << QSize(760, 480);
        QTest::addRow("1400x900") << QSize(1400, 900);
    }
    void pinnedCardFitsTheStrip()
    {
        QFETCH(QSize, size);
        openChannelAt(QStringLiteral("#sala"), size);
        if (QTest::currentTestFailed())
            return;
        ChatMessage m(QStringLiteral("Ana"), QStringLiteral("#sala"),
                      QStringLiteral("hola a todos, este es un mensaje para fijar en el canal"),
                      Timestamp::now());
        m.messageId = QStringLiteral("pin-1");
        PinnedMessages::of(*client.app).toggle(m);
        auto *strip = client.root->findChild<PinnedMessagesPanel *>();
        QTRY_VERIFY(strip->isVisible());
        QCOMPARE(strip->cards().size(), 1);
        QPushButton *remove = nullptr;
        for (QPushButton *b : strip->findChildren<QPushButton *>()) {
            if (b->accessibleName() == QLatin1String("Quitar mensaje fijado"))
                remove = b;
        }
        QVERIFY(remove);
        settleLayouts();
        QVERIFY2(cutBy(remove).isEmpty(), qPrintable(cutBy(remove)));
        auto *text = strip->findChild<QLabel *>(QStringLiteral("pinnedCardText"));
        QVERIFY2(cutBy(text).isEmpty(), qPrintable(cutBy(text)));
        // The card reads as the nick over the message, however often it was fitted.
        client.root->resize(size + QSize(40, 0));
        QTRY_COMPARE(client.root->size(), size + QSize(40, 0));
        settleLayouts();
        const QString shown = QTextDocumentFragment::fromHtml(text->text()).toPlainText();
        QVERIFY2(shown.startsWith(QStringLiteral("Ana\nhola a todos")), qPrintable(shown));
        saveSnapshot(client.root.get(),
                     QStringLiteral("pinned_%1x%2").arg(size.width()).arg(size.height()));
        QTest::mouseClick(remove, Qt::LeftButton);
        QTRY_VERIFY(!strip->isVisible());
        QVERIFY(PinnedMessages::of(*client.app).pinnedIn(QStringLiteral("#sala")).isEmpty());
    }

    // The smallest window with everything above the messages at once (a game's card and a
    // pinned message): the composer keeps its height and every control of it shows whole.
    void smallestWindowKeepsTheComposerWhole()
    {
        peer->replyTo(QRegularExpression(QStringLiteral("^JOIN (#\\S+)")),
                      {QStringLiteral(":{nick}!u@peer.test JOIN \\1")});
        startApp();
        client.app->irc().joinChannel(QStringLiteral("#juegos"));
        QTRY_VERIFY(client.app->irc().isJoined(QStringLiteral("#juegos")));
        screen->screenState().showConversation(QStringLiteral("#juegos"));
        QTRY_COMPARE(composer()->conversation(), QStringLiteral("#juegos"));
        client.root->resize(client.root->minimumSize());
        QTRY_COMPARE(client.root->size(), QSize(760, 480));
        ChatMessage m(QStringLiteral("Ana"), QStringLiteral("#juegos"),
                      QStringLiteral("hola a todos, este es un mensaje para fijar en el canal"),
                      Timestamp::now());
        m.messageId = QStringLiteral("pin-1");
        PinnedMessages::of(*client.app).toggle(m);
        ComposerArea *c = composer();
        c->input()->setFocus();
        QTest::keyClicks(c->input(), QStringLiteral("/dados 3"));
        QTest::keyClick(c->input(), Qt::Key_Return);
        QTRY_VERIFY(screen->gamePanel()->isVisible());
        settleLayouts();
        QList<QWidget *> controls{c, c->input(), c->toolbar()->fontSize()};
        for (QAbstractButton *b : c->findChildren<QAbstractButton *>()) {
            if (b->isVisible())
                controls.append(b);
        }
        for (QWidget *w : std::as_const(controls))
            QVERIFY2(cutBy(w).isEmpty(), qPrintable(cutBy(w)));
        QCOMPARE(c->height(), c->sizeHint().height());
        // Above it, what shows is whole too: the strip's cards wait for room rather than show
        // cut.
        for (QWidget *above : {static_cast<QWidget *>(screen->gamePanel()),
                               static_cast<QWidget *>(
                                   client.root->findChild<PinnedMessagesPanel *>())}) {
            for (QAbstractButton *b : above->findChildren<QAbstractButton *>()) {
                if (b->isVisible())
                    QVERIFY2(cutBy(b).isEmpty(), qPrintable(cutBy(b)));
            }
        }
        saveSnapshot(client.root.get(), QStringLiteral("smallest_window_game_and_pin"));
    }

    // The emoji and GIF panels from the composer's toolbar: in the smallest window they take
    // what the window can spare, so the field and its buttons under them stay whole; in a tall
    // one they have their full height.
    void pickersLeaveTheComposerWhole_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("gif");
        QTest::addColumn<int>("height");
        QTest::addRow("emoji 760x480") << QSize(760, 480) << false << 150;
        QTest::addRow("gif 760x480") << QSize(760, 480) << true << 150;
        QTest::addRow("emoji 1000x700") << QSize(1000, 700) << false << 300;
        QTest::addRow("gif 1000x700") << QSize(1000, 700) << true << 280;
    }
    void pickersLeaveTheComposerWhole()
    {
        QFETCH(QSize, size);
        QFETCH(bool, gif);
        QFETCH(int, height);
        openChannelAt(QStringLiteral("#sala"), size);
        if (QTest::currentTestFailed())
            return;
        ComposerArea *c = composer();
        QToolButton *open = gif ? c->toolbar()->gifButton() : c->toolbar()->emojiButton();
        QTest::mouseClick(open, Qt::LeftButton);
        QWidget *panel = gif ? static_cast<QWidget *>(c->findChild<GifPicker *>())
                             : static_cast<QWidget *>(c->findChild<EmojiPickerPanel *>());
        QVERIFY(panel);
        QTRY_VERIFY(panel->isVisible());
        settleLayouts();
        QCOMPARE(panel->height(), height);
        QList<QWidget *> controls{c, panel, c->input(), c->sendButton()};
        for (QAbstractButton *b : c->toolbar()->findChildren<QAbstractButton *>()) {
            if (b->isVisible())
                controls.append(b);
        }
        for (QWidget *w : std::as_const(controls))
            QVERIFY2(cutBy(w).isEmpty(), qPrintable(cutBy(w)));
        saveSnapshot(client.root.get(), QStringLiteral("%1_%2x%3")
                                            .arg(gif ? QStringLiteral("gif") : QStringLiteral("emoji"))
                                            .arg(size.width())
                                            .arg(size.height()));
    }

    // The network's festive theme over the chat: its glyphs fall while the chat is on screen
    // and motion is allowed; with fewer animations asked for, or the window hidden, nothing
    // ticks.
    void festiveGlyphsStopWhenNothingWouldMove()
    {
        startApp();
        AppearanceState::of(*client.app).applyFestiveValue(QStringLiteral("navidad"));
        auto *overlay = client.root->findChild<FestiveOverlay *>();
        QVERIFY(overlay);
        QTRY_VERIFY(overlay->isActive());
        QTRY_VERIFY(overlay->isAnimating());
        client.app->reduceMotion().setReduceMotion(true);
        QVERIFY(!overlay->isAnimating());
        client.app->reduceMotion().setReduceMotion(false);
        QVERIFY(overlay->isAnimating());
        client.root->hide();
        QTRY_VERIFY(!overlay->isVisible());
        QVERIFY(!overlay->isAnimating());
        client.root->show();
        QTRY_VERIFY(overlay->isAnimating());
        AppearanceState::of(*client.app).applyFestiveValue(std::nullopt);
        QTRY_VERIFY(!overlay->isActive());
        QVERIFY(!overlay->isAnimating());
    }

    // Logged in again, the channel opened from a search result: the lines kept from the
    // earlier session, the channel's stored file and the new live lines come in time order.
    void rejoinedChannelInTimeOrder()
    {
        startApp();
        client.app->history().saveMessage(QStringLiteral("127.0.0.1"),
                                          lineAt("Bea", "¿alguien para la radio?", 20, "id-q"));
        client.app->history().saveMessage(QStringLiteral("127.0.0.1"),
                                          lineAt("Hugo", "yo me apunto", 8, "id-r"));
        client.app->messages().setMessages(
            {lineAt("Lola", "buenos días", 30), lineAt("Lola", "me voy un rato", 2)});

        screen->screenState().openChannel(QStringLiteral("#sala"));
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #sala")));
        peer->send(QStringLiteral(":Lola!u@peer.test JOIN #sala"));
        const QStringList inOrder{"buenos días", "¿alguien para la radio?", "yo me apunto",
                                  "me voy un rato"};
        QTRY_COMPARE(shownTexts(), inOrder);
        // A line the server dates before the newest own one goes where its time puts it.
        peer->send(QStringLiteral("@time=%1;msgid=id-z :Bea!u@peer.test PRIVMSG #sala :vuelvo")
                       .arg(QDateTime::currentDateTimeUtc().addSecs(-180).toString(
                           Qt::ISODateWithMs)));
        QTRY_COMPARE(shownTexts(), (QStringList{"buenos días", "¿alguien para la radio?",
                                                "yo me apunto", "vuelvo", "me voy un rato"}));
        // The list on screen draws them in that order too.
        const QStringList drawn = listTexts();
        QVERIFY(drawn.indexOf(QStringLiteral("vuelvo")) >= 0);
        QVERIFY(drawn.indexOf(QStringLiteral("vuelvo")) <
                drawn.indexOf(QStringLiteral("me voy un rato")));
    }

    // Tab and Shift+Tab from the composer walk every control of the window and come back to
    // the composer: the focus is never lost, and never rests where a user sees and hears
    // nothing (a control without a name or a text).
    void tabWalkIsAClosedCycle_data()
    {
        QTest::addColumn<bool>("backwards");
        QTest::newRow("Tab") << false;
        QTest::newRow("Shift+Tab") << true;
    }
    void tabWalkIsAClosedCycle()
    {
        QFETCH(bool, backwards);
        startApp();
        screen->screenState().openChannel(QStringLiteral("#sala"));
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #sala")));
        peer->send(QStringLiteral(":Lola!u@peer.test JOIN #sala"));
        peer->send(QStringLiteral(":peer.test 353 Lola = #sala :@Lola Bea"));
        peer->send(QStringLiteral(":peer.test 366 Lola #sala :End of /NAMES list."));
        peer->send(QStringLiteral(":Bea!u@peer.test PRIVMSG #sala :hola"));
        QTRY_VERIFY(listTexts().contains(QStringLiteral("hola")));
        QApplication::setActiveWindow(client.root.get());
        QVERIFY(QTest::qWaitForWindowActive(client.root.get()));
        QWidget *input = composer()->input();
        input->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), input);
        QStringList walk;
        bool back = false;
        for (int i = 0; i < 200 && !back; ++i) {
            QWidget *from = QApplication::focusWidget();
            QVERIFY2(from, qPrintable(QStringLiteral("focus lost after: ") + walk.join(u'|')));
            QTest::keyClick(from, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
            QWidget *to = QApplication::focusWidget();
            QVERIFY2(to && to->window() == client.root.get() && to->isVisible(),
                     qPrintable(QStringLiteral("focus lost after: ") + walk.join(u'|')));
            const auto *button = qobject_cast<QAbstractButton *>(to);
            const QString name = !to->accessibleName().isEmpty() ? to->accessibleName()
                                 : button                        ? button->text()
                                                                 : QString();
            QVERIFY2(!name.trimmed().isEmpty(),
                     qPrintable(QStringLiteral("unnamed stop %1 after: %2")
                                    .arg(QString::fromLatin1(to->metaObject()->className()),
                                         walk.join(u'|'))));
            walk.append(name);
            back = to == input;
        }
        QVERIFY2(back, qPrintable(walk.join(u'|')));
        QVERIFY2(walk.size() > 10, qPrintable(walk.join(u'|')));
        qInfo().noquote() << walk.join(u'|');
    }

    // Scrolled away on a small window, new lines bring the jump button: the rows end above it,
    // so it covers no line nor quote.
    void jumpButtonCoversNoRow()
    {
        startApp();
        client.root->resize(800, 500);
        screen->screenState().openChannel(QStringLiteral("#sala"));
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #sala")));
        peer->send(QStringLiteral(":Lola!u@peer.test JOIN #sala"));
        for (int i = 0; i < 60; ++i)
            peer->send(QStringLiteral(":Bea!u@peer.test PRIVMSG #sala :línea %1").arg(i));
        QTRY_VERIFY(listTexts().contains(QStringLiteral("línea 59")));
        auto *rows = client.root->findChild<MessageRowsView *>();
        QVERIFY(rows);
        QTRY_VERIFY(rows->verticalScrollBar()->maximum() > 0);
        rows->verticalScrollBar()->setValue(0);
        peer->send(QStringLiteral(":Bea!u@peer.test PRIVMSG #sala :nueva"));
        JumpToLatestButton *jump = client.root->findChild<JumpToLatestButton *>();
        QVERIFY(jump);
        QTRY_VERIFY(jump->isVisible());
        const QRect button(jump->mapTo(client.root.get(), QPoint(0, 0)), jump->size());
        const QRect view(rows->viewport()->mapTo(client.root.get(), QPoint(0, 0)),
                         rows->viewport()->size());
        QVERIFY2(view.bottom() < button.top(),
                 qPrintable(QStringLiteral("rows end at %1, the button starts at %2")
                                .arg(view.bottom())
                                .arg(button.top())));
        jump->click();
        QTRY_VERIFY(!jump->isVisible());
        QTRY_VERIFY(
            rows->viewport()->mapTo(client.root.get(), QPoint(0, rows->viewport()->height())).y() >
            button.top());
    }

    // Mode changes leave a line in the channel; a topic change is news, not a departure.
    void modeAndTopicLines()
    {
        startApp();
        screen->screenState().openChannel(QStringLiteral("#sala"));
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #sala")));
        peer->send(QStringLiteral(":Lola!u@peer.test JOIN #sala"));
        peer->send(QStringLiteral(":Bea!u@peer.test MODE #sala +m"));
        peer->send(QStringLiteral(":Bea!u@peer.test MODE #sala +kb clave Troll!*@*"));
        peer->send(QStringLiteral(":Bea!u@peer.test TOPIC #sala :Noche de radio"));
        auto systemLines = [this] {
            QStringList out;
            for (const ChatMessage &m :
                 client.root->findChild<MessageListView *>()->model()->messages()) {
                if (m.isSystem && m.nick == QLatin1String("Bea"))
                    out.append(m.message);
            }
            return out;
        };
        QTRY_COMPARE(systemLines(), (QStringList{"🛡 establece el modo +m",
                                                 "🛡 establece los modos +kb clave Troll!*@*",
                                                 "Topic: Noche de radio"}));
        for (const ChatMessage &m :
             client.root->findChild<MessageListView *>()->model()->messages()) {
            if (m.isSystem && m.nick == QLatin1String("Bea"))
                QCOMPARE(int(MessageRows::systemLineStyle(m).icon),
                         int(SystemLineIcon::infoOutline));
        }
        QCOMPARE(client.app->irc().chat(QStringLiteral("#sala"))->bans.size(), 1);
    }

    // Joins and departures the server dates sit among the chat lines where that time puts
    // them, also when this machine's clock runs ahead of the server's.
    void membershipLinesTakeTheServersTime()
    {
        startApp();
        screen->screenState().openChannel(QStringLiteral("#horas"));
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #horas")));
        peer->send(QStringLiteral(":Lola!u@peer.test JOIN #horas"));
        const QDateTime server = QDateTime::currentDateTimeUtc().addSecs(-120);
        auto at = [&](int s) { return server.addSecs(s).toString(Qt::ISODateWithMs); };
        peer->send(QStringLiteral("@time=%1 :Iria!u@peer.test JOIN #horas").arg(at(0)));
        peer->send(QStringLiteral("@time=%1;msgid=b1 :Iria!u@peer.test PRIVMSG #horas :hola")
                       .arg(at(1)));
        peer->send(QStringLiteral("@time=%1 :Iria!u@peer.test PART #horas").arg(at(2)));
        peer->send(QStringLiteral("@time=%1;msgid=h1 :Xoan!u@peer.test PRIVMSG #horas :adiós Iria")
                       .arg(at(3)));
        peer->send(QStringLiteral(":Xoan!u@peer.test PRIVMSG #horas :sin hora del servidor"));
        auto drawn = [this] {
            QStringList out;
            for (const ChatMessage &m :
                 client.root->findChild<MessageListView *>()->model()->messages()) {
                if (m.nick == QLatin1String("Iria") || m.nick == QLatin1String("Xoan"))
                    out.append(m.message);
            }
            return out;
        };
        QTRY_COMPARE(drawn(), (QStringList{"→ se unió al canal", "hola", "← dejó el canal",
                                           "adiós Iria", "sin hora del servidor"}));
        const ChatMessage *join = nullptr;
        for (const ChatMessage &m :
             client.root->findChild<MessageListView *>()->model()->messages()) {
            if (m.nick == QLatin1String("Iria") && m.isSystem && !join)
                join = &m;
        }
        QVERIFY(join);
        QCOMPARE(join->timestamp.millis(), server.toMSecsSinceEpoch());
    }

    // "/msg NickServ REGISTER ...": the service's answers show in its conversation, now and
    // minutes later, and its unread count is what the user finds there.
    // The default away text stored in an earlier session: going away from the own profile's
    // card without a text of its own sends it, before the settings section was ever opened.
    void awayWithoutTextTakesTheStoredDefault()
    {
        peer->replyTo(QRegularExpression(QStringLiteral("^WHOIS (\\S+)")),
                      {QStringLiteral(":peer.test 311 {nick} \\1 lola host.test * :Lola"),
                       QStringLiteral(":peer.test 318 {nick} \\1 :End of /WHOIS list.")});
        startApp([](AppState &a) {
            a.preferences().setString(QStringLiteral("default_away_message"),
                                      QStringLiteral("Vuelvo en cinco"));
        });
        OwnProfileSheet *sheet = screen->openOwnProfileSheet();
        QVERIFY(sheet);
        QTest::mouseClick(sheet->row(QStringLiteral("profile")), Qt::LeftButton);
        ProfileScreen *profile = nullptr;
        QTRY_VERIFY((profile = screen->findChild<ProfileScreen *>()));
        auto awaySwitch = [profile]() -> QCheckBox * {
            for (QCheckBox *box : profile->findChildren<QCheckBox *>())
                if (box->accessibleName() == QStringLiteral("Estoy ausente") && box->isVisible())
                    return box;
            return nullptr;
        };
        QCheckBox *away = nullptr;
        QTRY_VERIFY((away = awaySwitch()));
        QTest::mouseClick(away, Qt::LeftButton, {}, QPoint(8, away->height() / 2));
        QVERIFY(peer->waitForLine(QStringLiteral("AWAY :Vuelvo en cinco")));
    }

    // The channel bar's sweep button, then "Borrar": the stored lines go and the notice says
    // so; a file that cannot be removed is said as a failure, not as done.
    void clearingChannelHistorySaysHowItWent_data()
    {
        QTest::addColumn<bool>("fileStays");
        QTest::newRow("removed") << false;
        QTest::newRow("file cannot be removed") << true;
    }
    void clearingChannelHistorySaysHowItWent()
    {
        QFETCH(bool, fileStays);
        startApp();
        screen->screenState().openChannel(QStringLiteral("#sala"));
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #sala")));
        peer->send(QStringLiteral(":Lola!u@peer.test JOIN #sala"));
        peer->send(QStringLiteral(":Bea!u@peer.test PRIVMSG #sala :hola a todos"));
        QTRY_VERIFY(shownTexts().contains(QStringLiteral("hola a todos")));
        ChatHistory &files = client.app->chatHistory();
        files.flush();
        const QString path =
            files.directory() + u'/' +
            ChatHistory::fileNameFor(ChatHistory::chatKey(QStringLiteral("127.0.0.1"),
                                                          QStringLiteral("#sala")));
        QTRY_VERIFY(QFile::exists(path));
        if (fileStays) {
            // A folder with something in it where the file was: removing it fails.
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkpath(path));
            QFile inside(path + QStringLiteral("/keep"));
            QVERIFY(inside.open(QIODevice::WriteOnly));
        }
        QToolButton *sweep = nullptr;
        for (QToolButton *b : screen->channelTools()->headerBar()->findChildren<QToolButton *>())
            if (b->isVisible() && b->toolTip() == QStringLiteral("Borrar historial del canal"))
                sweep = b;
        QVERIFY(sweep);
        QTest::mouseClick(sweep, Qt::LeftButton);
        QMessageBox *box = nullptr;
        QTRY_VERIFY((box = screen->findChild<QMessageBox *>()) && box->isVisible());
        QAbstractButton *erase = nullptr;
        for (QAbstractButton *b : box->buttons())
            if (b->text() == QStringLiteral("Borrar"))
                erase = b;
        QVERIFY(erase);
        QTest::mouseClick(erase, Qt::LeftButton);
        const QString said = fileStays
                                 ? QStringLiteral("Error al borrar historial: ")
                                 : QStringLiteral("Historial del canal #sala eliminado correctamente");
        auto notice = [this, &said]() -> QLabel * {
            for (QLabel *l : screen->findChildren<QLabel *>())
                if (l->isVisible() && l->text().startsWith(said))
                    return l;
            return nullptr;
        };
        QTRY_VERIFY(notice());
        QVERIFY(notice()->styleSheet().contains(fileStays ? QStringLiteral("#C62828")
                                                          : QStringLiteral("#2E7D32")));
        QVERIFY(!shownTexts().contains(QStringLiteral("hola a todos")));
        QCOMPARE(QFileInfo::exists(path), fileStays);
    }

    // "Ocultar Estado de Presencia" in Ajustes › Privacidad: "offline" goes once, then no
    // presence at all while it is on; turned off, the presence is published again.
    void hiddenPresenceIsNotPublished()
    {
        LocalHttpPeer web;
        QVERIFY(web.listen());
        startApp({}, web.baseUrl().toString());
        auto presences = [&web] {
            QStringList out;
            for (const LocalHttpPeer::Request &r : web.requests()) {
                const QJsonObject body = QJsonDocument::fromJson(r.body).object();
                if (r.method == "POST" && r.path == QStringLiteral("/api/nick_style.php"))
                    out.append(body.value(QStringLiteral("presence")).toString(QStringLiteral("-")));
            }
            return out;
        };
        NickStyleNotifier &styles = client.app->avatars().styles();
        styles.periodicTick();
        QTRY_COMPARE(presences(), QStringList{QStringLiteral("online")});

        QVERIFY(chooseMainMenuEntry(screen, QStringLiteral("settings")));
        SettingsWindow *settings = nullptr;
        QTRY_VERIFY((settings = screen->findChild<SettingsWindow *>()) && settings->isVisible());
        auto *row = settings->findChild<QPushButton *>(QStringLiteral("home_privacy"));
        QVERIFY(row && row->isEnabled());
        QTest::mouseClick(row, Qt::LeftButton);
        QTRY_COMPARE(settings->currentPage(), QStringLiteral("privacy"));
        SettingsSwitchRow *hide = nullptr;
        for (auto *r : settings->page(QStringLiteral("privacy"))->findChildren<SettingsSwitchRow *>())
            if (r->toggle()->accessibleName() == QStringLiteral("Ocultar Estado de Presencia"))
                hide = r;
        QVERIFY(hide && !hide->isChecked());
        hide->toggle()->click();
        QVERIFY(hide->isChecked());

        styles.periodicTick();
        QTRY_COMPARE(presences(), (QStringList{"online", "offline"}));
        styles.periodicTick();
        styles.periodicTick();
        QVERIFY(pingThrough(*peer));
        QTest::qWait(100);
        QCOMPARE(presences(), (QStringList{"online", "offline"}));

        hide->toggle()->click();
        styles.periodicTick();
        QTRY_COMPARE(presences(), (QStringList{"online", "offline", "online"}));
    }

    // Every page of Ajustes reached from the menu: each control a user can reach has a name a
    // screen reader says, and a disabled one says why.
    void settingsPagesNameEveryControl()
    {
        startApp();
        QVERIFY(chooseMainMenuEntry(screen, QStringLiteral("settings")));
        SettingsWindow *settings = nullptr;
        QTRY_VERIFY((settings = screen->findChild<SettingsWindow *>()) && settings->isVisible());
        QStringList faults;
        for (const char *key : {"format", "appearance", "avatars", "accessibility", "quick_replies",
                                "backgrounds", "history", "privacy", "backup", "cache"}) {
            settings->showHome();
            auto *row = settings->findChild<QPushButton *>(QStringLiteral("home_") + QLatin1String(key));
            QVERIFY2(row && row->isEnabled(), key);
            QTest::mouseClick(row, Qt::LeftButton);
            QTRY_COMPARE(settings->currentPage(), QLatin1String(key));
            QWidget *page = settings->page(QLatin1String(key));
            for (QWidget *c : page->findChildren<QWidget *>()) {
                const bool control = qobject_cast<QAbstractButton *>(c) || qobject_cast<QComboBox *>(c) ||
                                     qobject_cast<QLineEdit *>(c);
                if (!control || !c->isVisibleTo(page) || qobject_cast<QComboBox *>(c->parentWidget()))
                    continue;
                if (c->accessibleName().isEmpty())
                    faults.append(QLatin1String(key) + QStringLiteral(": sin nombre ") + c->objectName());
                if (!c->isEnabled() && c->toolTip().isEmpty())
                    faults.append(QLatin1String(key) + QStringLiteral(": sin motivo ") + c->accessibleName());
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // "Restaurar" in Ajustes › Backup y Restauración: what the file holds is what the running
    // client uses at once (the composer's quick replies, ignoring private messages), and the
    // next change starts from it instead of writing the list from before back.
    void restoredBackupTakesEffectAtOnce()
    {
        startApp();
        client.app->backup().setDirectory(m_home.path() + QStringLiteral("/Documentos"));
        client.app->quickReplies().add(QStringLiteral("uno"));
        AppearanceState::of(*client.app).toggleIgnoreAllPrivates();
        QVERIFY(client.app->irc().ignoreAllPrivateMessages);

        SettingsWindow *settings = openSettings();
        QVERIFY(settings);
        auto open = [settings](const char *key) { return openSettingsPage(settings, key); };
        auto button = &buttonNamed;
        QVERIFY(!createBackupThroughPage(settings).isEmpty());

        // Changed after the backup, through the pages.
        auto *replies = qobject_cast<QuickReplySettingsPage *>(open("quick_replies"));
        QVERIFY(replies);
        QTest::keyClicks(replies->newPhraseField(), QStringLiteral("dos"));
        QTest::keyClick(replies->newPhraseField(), Qt::Key_Return);
        AppearanceState::of(*client.app).toggleIgnoreAllPrivates();
        QCOMPARE(client.app->quickReplies().value(), (QStringList{"uno", "dos"}));
        QVERIFY(!client.app->irc().ignoreAllPrivateMessages);

        QWidget *backup = open("backup");
        ToastNotice::dismissAll(backup);
        QTest::mouseClick(button(backup, QStringLiteral("Restaurar")), Qt::LeftButton);
        QTRY_VERIFY(ToastNotice::current(backup));
        QCOMPARE(ToastNotice::current(backup)->text(),
                 QStringLiteral("✅ Backup restaurado exitosamente"));

        QCOMPARE(client.app->quickReplies().value(), QStringList{QStringLiteral("uno")});
        QMenu *menu = composer()->quickReplyButton()->menu();
        QVERIFY(menu);
        QStringList offered;
        for (QAction *a : menu->actions())
            offered.append(a->text());
        QCOMPARE(offered, QStringList{QStringLiteral("uno")});
        QVERIFY(client.app->irc().ignoreAllPrivateMessages);

        replies = qobject_cast<QuickReplySettingsPage *>(open("quick_replies"));
        replies->newPhraseField()->clear();
        QTest::keyClicks(replies->newPhraseField(), QStringLiteral("tres"));
        QTest::keyClick(replies->newPhraseField(), Qt::Key_Return);
        QCOMPARE(client.app->preferences().getStringList(QLatin1String(QuickReplyStore::kKey)),
                 (QStringList{"uno", "tres"}));
    }

    // A backup restored onto a profile that has none of its lists: the contact book, notes,
    // aliases, chat backgrounds and favourites show what the file holds at once, and the next
    // change adds to the restored list instead of writing the old empty one over it.
    void restoredBackupReplacesEveryKeptList()
    {
        startApp();
        AppState &app = *client.app;
        app.backup().setDirectory(m_home.path() + QStringLiteral("/Documentos"));
        ContactBookNotifier &book = PeopleState::of(app).contacts();
        PrivateNotesNotifier &notes = PeopleState::of(app).notes();
        ChannelBackgroundsNotifier &backgrounds = channelBackgrounds(app);
        Contact ana;
        ana.nick = QStringLiteral("Ana");
        book.addContact(ana);
        notes.setNote(QStringLiteral("Ana"), QStringLiteral("amiga de la radio"));
        app.commandAliases().set(QStringLiteral("hola"), QStringLiteral("/me saluda"));
        backgrounds.setBackground(QStringLiteral("#Sala"), QStringLiteral("https://fondo.test/a.png"));
        ScheduledMessagesService &scheduled = composer()->scheduledMessages();
        const auto inAnHour = [] {
            return Timestamp::fromDateTime(QDateTime::currentDateTime().addSecs(3600));
        };
        const QString later = scheduled.add(QStringLiteral("#sala"), QStringLiteral("luego"),
                                            inAnHour(), false, std::nullopt, std::nullopt);
        auto contactNicks = [&book] {
            QStringList nicks;
            for (const Contact &c : book.value().contacts)
                nicks.append(c.nick);
            return nicks;
        };

        SettingsWindow *settings = openSettings();
        QVERIFY(settings);
        QVERIFY(!createBackupThroughPage(settings).isEmpty());

        // Everything gone after the backup, as on a fresh profile.
        book.removeContact(QStringLiteral("Ana"));
        notes.setNote(QStringLiteral("Ana"), QString());
        app.commandAliases().remove(QStringLiteral("hola"));
        backgrounds.setBackground(QStringLiteral("#sala"), std::nullopt);
        QVERIFY(scheduled.cancel(later));
        QVERIFY(contactNicks().isEmpty());

        QWidget *backup = openSettingsPage(settings, "backup");
        ToastNotice::dismissAll(backup);
        QTest::mouseClick(buttonNamed(backup, QStringLiteral("Restaurar")), Qt::LeftButton);
        // Held while the file is read: both buttons say why they do not answer.
        for (const QString &name : {QStringLiteral("Crear Backup"), QStringLiteral("Restaurar")}) {
            QPushButton *b = buttonNamed(backup, name);
            QVERIFY2(b->isEnabled() || !b->toolTip().isEmpty(), qPrintable(name));
        }
        QTRY_VERIFY_WITH_TIMEOUT(ToastNotice::current(backup), 20000);
        QCOMPARE(ToastNotice::current(backup)->text(),
                 QStringLiteral("✅ Backup restaurado exitosamente"));

        QCOMPARE(contactNicks(), QStringList{QStringLiteral("Ana")});
        QCOMPARE(notes.note(QStringLiteral("ana")), QStringLiteral("amiga de la radio"));
        QCOMPARE(app.commandAliases().templateOf(QStringLiteral("hola")),
                 QStringLiteral("/me saluda"));
        QCOMPARE(backgrounds.value().value(QStringLiteral("#sala")),
                 QStringLiteral("https://fondo.test/a.png"));
        // The restored scheduled message is back and armed to go out.
        QVERIFY(app.scheduledMessages().find(later));
        QVERIFY(app.scheduledMessages().timer(later));
        scheduled.add(QStringLiteral("#sala"), QStringLiteral("otro"), inAnHour(), false,
                      std::nullopt, std::nullopt);

        Contact bea;
        bea.nick = QStringLiteral("Bea");
        book.addContact(bea);
        QCOMPARE(contactNicks(), (QStringList{QStringLiteral("Ana"), QStringLiteral("Bea")}));
        app.preferences().flush();
        ContactBookNotifier reread(app.preferences());
        QCOMPARE(reread.value().contacts.size(), 2);
        ScheduledMessagesStore rereadScheduled(app.preferences());
        rereadScheduled.load();
        QCOMPARE(rereadScheduled.messages().size(), 2);
    }

    // A nick blocked in Ajustes › Privacidad reaches the user by no path: its private message
    // or notice opens no conversation in the list and its invitation opens no dialog, while another
    // user's still do.
    void blockedNickOpensNoConversationNorInvitation()
    {
        startApp();
        SettingsWindow *settings = openSettings();
        QVERIFY(settings);
        QWidget *privacy = openSettingsPage(settings, "privacy");
        QTest::mouseClick(buttonNamed(privacy, QStringLiteral("Bloquear Usuario")), Qt::LeftButton);
        NickEntryDialog *entry = nullptr;
        QTRY_VERIFY((entry = privacy->findChild<NickEntryDialog *>()) && entry->isVisible());
        auto *field = entry->findChild<QLineEdit *>();
        QTest::keyClicks(field, QStringLiteral("Troll"));
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(client.app->privacySettings().isBlocked(QStringLiteral("troll")));
        settings->close();

        peer->send(QStringLiteral(":Troll!u@peer.test PRIVMSG Lola :hola, soy yo"));
        peer->send(QStringLiteral(":Troll!u@peer.test NOTICE Lola :y un aviso"));
        peer->send(QStringLiteral(":Troll!u@peer.test INVITE Lola #trampa"));
        peer->send(QStringLiteral(":Amiga!u@peer.test PRIVMSG Lola :hola"));
        peer->send(QStringLiteral(":Amiga!u@peer.test INVITE Lola #fiesta"));
        InvitationDialog *invitation = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((invitation = screen->findChild<InvitationDialog *>()), 20000);
        QTRY_VERIFY(sidebarNames().contains(QStringLiteral("amiga")));
        QCOMPARE(screen->findChildren<InvitationDialog *>().size(), 1);
        QStringList texts;
        for (QLabel *l : invitation->findChildren<QLabel *>())
            texts.append(l->text());
        QVERIFY2(texts.join(u' ').contains(QStringLiteral("#fiesta")), qPrintable(texts.join(u'|')));
        QVERIFY2(!sidebarNames().contains(QStringLiteral("troll")),
                 qPrintable(sidebarNames().join(u',')));
    }

    // "Mensajes de entrada/salida" and "Avisos de cambio de nick" turned off in the profile's
    // "Configuración del perfil": the open channel shows no such lines, those already there
    // included, and the other kind still shows.
    void profileSheetHidesMembershipLines_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("entradas y salidas")
            << 0
            << QStringList{"Bea → se unió al canal", "Bea ← dejó el canal",
                           "Dani ✕ salió del canal (desconectado)"}
            << QStringList{"Cris ahora es Cristina"};
        QTest::newRow("cambios de nick")
            << 1 << QStringList{"Cris ahora es Cristina"}
            << QStringList{"Bea → se unió al canal", "Bea ← dejó el canal",
                           "Dani ✕ salió del canal (desconectado)"};
    }
    void profileSheetHidesMembershipLines()
    {
        QFETCH(int, row);
        QFETCH(QStringList, hidden);
        QFETCH(QStringList, shown);
        startApp();
        screen->screenState().openChannel(QStringLiteral("#sala"));
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #sala")));
        peer->send(QStringLiteral(":Lola!u@peer.test JOIN #sala"));
        peer->send(QStringLiteral(":peer.test 353 Lola = #sala :@Lola Cris Dani"));
        peer->send(QStringLiteral(":peer.test 366 Lola #sala :End of /NAMES list."));
        auto systemLines = [this] {
            screen->rebuildNow();
            QStringList out;
            for (const ChatMessage &m : screen->shownMessages())
                if (m.isSystem && m.nick != QLatin1String("Lola"))
                    out.append(m.nick + u' ' + m.message);
            return out;
        };
        // One line of each kind before the switch, one after.
        peer->send(QStringLiteral(":Bea!u@peer.test JOIN #sala"));
        QTRY_VERIFY(systemLines().contains(QStringLiteral("Bea → se unió al canal")));

        OwnProfileSheet *own = screen->openOwnProfileSheet();
        QVERIFY(own);
        QTest::mouseClick(own->row(QStringLiteral("profile")), Qt::LeftButton);
        ProfileScreen *profile = nullptr;
        QTRY_VERIFY((profile = screen->findChild<ProfileScreen *>()));
        auto *gear = profile->findChild<QPushButton *>(QStringLiteral("profileSettingsButton"));
        QVERIFY(gear);
        QTest::mouseClick(gear, Qt::LeftButton);
        ProfileSettingsSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = profile->findChild<ProfileSettingsSheet *>()));
        QCheckBox *box = sheet->rowSwitch(row);
        QVERIFY(box && box->isChecked());
        box->click();
        QVERIFY(!box->isChecked());
        sheet->close();
        profile->close();

        peer->send(QStringLiteral(":Bea!u@peer.test PART #sala"));
        peer->send(QStringLiteral(":Cris!u@peer.test NICK Cristina"));
        peer->send(QStringLiteral(":Dani!u@peer.test QUIT :adiós"));
        peer->send(QStringLiteral(":Cristina!u@peer.test PRIVMSG #sala :listo"));
        QTRY_VERIFY_WITH_TIMEOUT(shownTexts().contains(QStringLiteral("listo")), 20000);
        const QStringList lines = systemLines();
        for (const QString &h : hidden)
            QVERIFY2(!lines.contains(h), qPrintable(lines.join(u'|')));
        for (const QString &w : shown)
            QVERIFY2(lines.contains(w), qPrintable(lines.join(u'|')));
    }

    // Each row of Ajustes keeps its subtitle right under its title, whatever the height its
    // emoji icon gives the row.
    void settingsRowsKeepSubtitleUnderTitle()
    {
        startApp();
        SettingsWindow *settings = openSettings();
        QVERIFY(settings);
        QWidget *format = openSettingsPage(settings, "format");
        settings->showHome();
        QStringList apart;
        QList<QWidget *> rows;
        for (auto *row : settings->findChildren<SettingsNavRow *>())
            rows.append(row);
        for (auto *row : format->findChildren<SettingsSwitchRow *>())
            rows.append(row);
        for (QWidget *row : rows) {
            QList<QLabel *> texts;
            for (QLabel *l : row->findChildren<QLabel *>())
                if (l->parentWidget() != row)
                    texts.append(l);
            if (texts.size() != 2)
                continue;
            // No text is drawn in more height than its lines take.
            for (QLabel *l : texts) {
                const int needed = l->heightForWidth(l->width());
                if (l->height() > needed + 2)
                    apart.append(l->text() + QStringLiteral(" (%1 px > %2)").arg(l->height()).arg(needed));
            }
        }
        QVERIFY(!rows.isEmpty());
        QVERIFY2(apart.isEmpty(), qPrintable(apart.join(QStringLiteral("; "))));
    }

    // Scrolling Ajustes › Apariencia with the wheel over a font list or a size slider scrolls
    // the page; nothing the user did not choose changes.
    void wheelOverAppearanceControlsScrollsThePage_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("font list") << "channelFontList";
        QTest::newRow("size slider") << "channelFontSlider";
    }
    void wheelOverAppearanceControlsScrollsThePage()
    {
        QFETCH(QString, control);
        startApp();
        client.root->resize(1000, 480);
        SettingsWindow *settings = openSettings();
        QVERIFY(settings);
        settings->resize(1000, 480);
        auto *page = qobject_cast<QScrollArea *>(openSettingsPage(settings, "appearance"));
        QVERIFY(page);
        QWidget *target = page->findChild<QWidget *>(control);
        QVERIFY(target);
        if (!qobject_cast<QComboBox *>(target))
            target = target->findChild<QSlider *>();
        QVERIFY(target && !target->hasFocus());
        const DisplaySettings shown = AppearanceState::of(*client.app).display().value();
        const int scrolled = page->verticalScrollBar()->value();
        const QPoint at = target->rect().center();
        QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
        QVERIFY(AppearanceState::of(*client.app).display().value() == shown);
        QVERIFY(page->verticalScrollBar()->value() > scrolled);
    }

    // A theme chosen in Ajustes › Apariencia reaches every text of the settings at once: no
    // subtitle keeps the ink of the theme before, unreadable on the new one.
    void settingsTextsFollowTheChosenTheme_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("dark") << "Verde";
        QTest::newRow("light again") << "Claro";
    }
    void settingsTextsFollowTheChosenTheme()
    {
        QFETCH(QString, theme);
        startApp();
        SettingsWindow *settings = openSettings();
        QVERIFY(settings);
        auto open = [settings](const char *key) { return openSettingsPage(settings, key); };
        // Every page is built under the first theme, then the theme changes.
        for (const char *key : {"format", "sounds", "privacy"})
            QVERIFY(open(key));
        QWidget *appearance = open("appearance");
        QVERIFY(appearance);
        auto *themes = appearance->findChild<QComboBox *>(QStringLiteral("themeList"));
        const QString first = themes->currentText() == theme ? QStringLiteral("Oscuro") : theme;
        themes->activated(themes->findText(first));
        themes->activated(themes->findText(theme));
        QTRY_COMPARE(client.app->theme().value().name, theme);
        settings->showHome();
        const QColor surface = UiTheme::surface();
        QStringList unreadable;
        for (QLabel *label : settings->findChildren<QLabel *>()) {
            if (label->text().isEmpty() || !label->isVisibleTo(settings))
                continue;
            label->ensurePolished();
            const QColor ink = label->palette().color(label->foregroundRole());
            const double r = MessageRows::contrastRatio(ink.rgb() | 0xFF000000u,
                                                        surface.rgb() | 0xFF000000u);
            if (r < MessageRows::kTextContrast)
                unreadable.append(label->text().left(30) + QStringLiteral(" (%1)").arg(r, 0, 'f', 1));
        }
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(QStringLiteral("; "))));
    }

    // "Generar Avatar SVG" in Ajustes › Avatares y Estado hands the editor's address to the
    // browser; where none can be opened, the user is told so with the address.
    void avatarEditorSaysWhenItCannotOpen_data()
    {
        QTest::addColumn<bool>("browser");
        QTest::newRow("no browser") << false;
        QTest::newRow("browser") << true;
    }
    void avatarEditorSaysWhenItCannotOpen()
    {
        QFETCH(bool, browser);
        std::optional<UrlRecorder> desktop;
        if (browser)
            desktop.emplace();
        startApp();
        SettingsWindow *settings = openSettings();
        QVERIFY(settings);
        QTest::mouseClick(settings->findChild<QPushButton *>(QStringLiteral("home_avatars")),
                          Qt::LeftButton);
        QTRY_COMPARE(settings->currentPage(), QStringLiteral("avatars"));
        QWidget *page = settings->page(QStringLiteral("avatars"));
        QPushButton *generator = nullptr;
        for (auto *b : page->findChildren<QPushButton *>())
            if (b->accessibleName() == QStringLiteral("Generar Avatar SVG"))
                generator = b;
        QVERIFY(generator && generator->isEnabled());
        QTest::mouseClick(generator, Qt::LeftButton);
        const QUrl editor = AvatarEndpoints::avatarEditorUrl(client.app->irc().network(), QStringLiteral("Lola"));
        if (browser) {
            QCOMPARE(desktop->opened, QList<QUrl>{editor});
            QVERIFY(!ToastNotice::current(page));
            return;
        }
        QTRY_VERIFY(ToastNotice::current(page));
        QCOMPARE(ToastNotice::current(page)->text(),
                 QStringLiteral("No se pudo abrir: ") + editor.toString(QUrl::FullyEncoded));
    }

    // "Unirse multisala" needs a channel; in one, a network search the server never answers
    // ends with its notice and the dialog stays usable.
    void multiRoomSearchWithoutAnswer()
    {
        startApp();
        screen->setMultiRoomTimings(MultiRoomSearchTimings{600});
        screen->screenState().openPrivateChat(QStringLiteral("Ana"));
        QAbstractButton *entry = nullptr;
        for (QPushButton *b : screen->sidebar()->findChildren<QPushButton *>()) {
            if (b->text().contains(QStringLiteral("Unirse multisala")))
                entry = b;
        }
        QVERIFY(entry);
        entry->click();
        QCOMPARE(screen->noticeText(), QStringLiteral("Debes estar en un canal para crear multisala"));
        QVERIFY(!screen->findChild<MultiRoomDialog *>());

        screen->screenState().openChannel(QStringLiteral("#sala"));
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #sala")));
        peer->send(QStringLiteral(":Lola!u@peer.test JOIN #sala"));
        QTRY_VERIFY(client.app->irc().isJoined(QStringLiteral("#sala")));
        entry->click();
        QPointer<MultiRoomDialog> dialog;
        QTRY_VERIFY((dialog = screen->findChild<MultiRoomDialog *>()) && dialog->isVisible());
        auto *invite = dialog->findChild<QLineEdit *>(QStringLiteral("multiRoomInvite"));
        QTest::keyClicks(invite, QStringLiteral("ana"));
        for (QToolButton *b : dialog->findChildren<QToolButton *>()) {
            if (b->toolTip() == QStringLiteral("Buscar en la red"))
                b->click();
        }
        QVERIFY(peer->waitForLine(QStringLiteral("WHO 0")));
        QTRY_COMPARE_WITH_TIMEOUT(screen->noticeText(),
                                  QStringLiteral("Sin respuesta de la red al buscar usuarios"),
                                  15000);
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(!dialog->findChild<QListWidget *>(QStringLiteral("multiRoomResults"))->isVisible());
        dialog->cancel();
        QTRY_VERIFY(!dialog);
    }

    // A nick typed to invite goes into an INVITE as one parameter: one with a space or a comma
    // is refused with a notice and stays in the field. Enter in that field only adds the nick,
    // even once the room could be created; the room then invites the good nicks.
    void multiRoomRefusesANickThatIsNotOneWord()
    {
        startApp();
        screen->screenState().openChannel(QStringLiteral("#sala"));
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #sala")));
        QTRY_VERIFY(client.app->irc().isJoined(QStringLiteral("#sala")));
        QAbstractButton *entry = nullptr;
        for (QPushButton *b : screen->sidebar()->findChildren<QPushButton *>()) {
            if (b->text().contains(QStringLiteral("Unirse multisala")))
                entry = b;
        }
        QVERIFY(entry);
        entry->click();
        QPointer<MultiRoomDialog> dialog;
        QTRY_VERIFY((dialog = screen->findChild<MultiRoomDialog *>()) && dialog->isVisible());
        auto *invite = dialog->findChild<QLineEdit *>(QStringLiteral("multiRoomInvite"));
        auto *create = dialog->findChild<QPushButton *>(QStringLiteral("multiRoomCreate"));
        for (const QString &bad : {QStringLiteral("mal nick"), QStringLiteral("Ana,Lola")}) {
            invite->clear();
            QTest::keyClicks(invite, bad);
            QTest::keyClick(invite, Qt::Key_Return);
            QCOMPARE(screen->noticeText(), QStringLiteral("Nick no válido: sin espacios ni comas"));
            QCOMPARE(invite->text(), bad);
            QVERIFY(!create->isEnabled());
        }
        invite->clear();
        QTest::keyClicks(invite, QStringLiteral("Bea"));
        QTest::keyClick(invite, Qt::Key_Return);
        QVERIFY(invite->text().isEmpty());
        QTRY_VERIFY(create->isEnabled());
        // With someone chosen, Enter in the field still only adds the next nick.
        QTest::keyClicks(invite, QStringLiteral("Ceci"));
        QTest::keyClick(invite, Qt::Key_Return);
        QVERIFY(invite->text().isEmpty());
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->selected(), (QStringList{QStringLiteral("Bea"), QStringLiteral("Ceci")}));
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("multiRoomName"));
        name->setText(QStringLiteral("#amigos"));
        create->click();
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #amigos")));
        QVERIFY(peer->waitForLine(QStringLiteral("INVITE Bea #amigos")));
        QVERIFY(peer->waitForLine(QStringLiteral("INVITE Ceci #amigos")));
        QTRY_VERIFY(!dialog || !dialog->isVisible());
    }

    // A channel line from someone else mentions the user by the own nick or by a highlight
    // entry: its row is marked and read as "Te menciona ..."; a new entry list marks the rows
    // already on screen again. Own lines and private chats are never marked.
    void mentionRowsFollowTheHighlights()
    {
        startApp([](AppState &a) {
            a.notificationSettings().setCustomHighlights({QStringLiteral("radio")});
        });
        screen->screenState().openChannel(QStringLiteral("#sala"));
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #sala")));
        peer->send(QStringLiteral(":Lola!u@peer.test JOIN #sala"));
        const struct
        {
            const char *sender;
            const char *text;
            bool mentions;
        } rows[] = {
            {"Bea", "hola lola, ¿qué tal?", true},
            {"Bea", "¿alguien pone la radio?", true},
            {"Bea", "radiografía del día", false},
            {"Bea", "nada que ver", false},
        };
        for (const auto &r : rows) {
            peer->send(QStringLiteral(":%1!u@peer.test PRIVMSG #sala :%2")
                           .arg(QString::fromUtf8(r.sender), QString::fromUtf8(r.text)));
        }
        MessageListView *list = client.root->findChild<MessageListView *>();
        // The row of a text, read as a screen reader reads it; empty while it is not there.
        auto readAs = [list](const QString &text) {
            for (int i = 0; i < list->model()->rowCount(); ++i) {
                const QModelIndex at = list->model()->index(i);
                if (at.data(Qt::DisplayRole).toString() == text)
                    return at.data(Qt::AccessibleTextRole).toString();
            }
            return QString();
        };
        auto marked = [&](const char *text) {
            return readAs(QString::fromUtf8(text)).startsWith(QStringLiteral("Te menciona "));
        };
        QTRY_VERIFY(!readAs(QString::fromUtf8(rows[std::size(rows) - 1].text)).isEmpty());
        composer()->setInputText(QStringLiteral("pongo la radio, lola"));
        composer()->sendCurrentInput();
        QTRY_VERIFY(!readAs(QStringLiteral("pongo la radio, lola")).isEmpty());
        QVERIFY(!marked("pongo la radio, lola"));
        for (const auto &r : rows)
            QVERIFY2(marked(r.text) == r.mentions, r.text);
        QVERIFY(readAs(QString::fromUtf8(rows[0].text))
                    .startsWith(QStringLiteral("Te menciona Bea. ")));

        client.app->notificationSettings().setCustomHighlights({QStringLiteral("/^nada/i")});
        QTRY_VERIFY(!marked(rows[1].text));
        QVERIFY(marked(rows[0].text));
        QVERIFY(marked(rows[3].text));

        // In a private chat the own nick marks nothing.
        peer->send(QStringLiteral(":Bea!u@peer.test PRIVMSG Lola :hola lola"));
        QTRY_VERIFY(client.app->irc().chat(QStringLiteral("bea")));
        screen->screenState().openPrivateChat(QStringLiteral("Bea"));
        QTRY_VERIFY(!readAs(QStringLiteral("hola lola")).isEmpty());
        QVERIFY(!marked("hola lola"));
    }

    // A reaction written as a short name ("fire", ":heart_eyes:") reaches the row as its emoji;
    // an unknown word stays as it came.
    void reactionWordsBecomeEmoji()
    {
        startApp();
        screen->screenState().openChannel(QStringLiteral("#sala"));
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #sala")));
        peer->send(QStringLiteral(":Lola!u@peer.test JOIN #sala"));
        peer->send(QStringLiteral("@msgid=m1 :Bea!u@peer.test PRIVMSG #sala :hola"));
        auto react = [this](const char *nick, const char *word) {
            peer->send(QStringLiteral(":%1!u@peer.test PRIVMSG #sala :\u0001ACTION +%2 [m1]\u0001")
                           .arg(QLatin1String(nick), QLatin1String(word)));
        };
        react("Hugo", "fire");
        react("Eva", ":heart_eyes:");
        react("Teo", "nosuchname");
        auto reactions = [this] {
            for (const ChatMessage &m :
                 client.root->findChild<MessageListView *>()->model()->messages()) {
                if (m.messageId == QLatin1String("m1"))
                    return m.reactionUsers;
            }
            return QMap<QString, QStringList>();
        };
        const QMap<QString, QStringList> expected{
            {QStringLiteral("🔥"), {QStringLiteral("Hugo")}},
            {QStringLiteral("😍"), {QStringLiteral("Eva")}},
            {QStringLiteral("nosuchname"), {QStringLiteral("Teo")}}};
        QTRY_COMPARE(reactions(), expected);
    }

    // The thread opened from a row's reply counter: Enter in its field sends the answer and
    // the sheet stays open for the next one, as the send button does.
    void enterInTheThreadSendsAndKeepsItOpen()
    {
        peer->autoRegister(QStringLiteral("peer.test"), true, {QStringLiteral("message-tags")});
        startApp();
        screen->screenState().openChannel(QStringLiteral("#sala"));
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #sala")));
        peer->send(QStringLiteral(":Lola!u@peer.test JOIN #sala"));
        peer->send(QStringLiteral("@msgid=r1 :Bea!u@peer.test PRIVMSG #sala :¿quién viene?"));
        peer->send(QStringLiteral("@msgid=a1;+draft/reply-msgid=r1 :Hugo!u@peer.test PRIVMSG "
                                  "#sala :yo"));
        MessageListView *list = client.root->findChild<MessageListView *>();
        const QString counter = QStringLiteral("↩ 1 respuesta");
        auto rootRow = [list] {
            for (int i = 0; i < list->model()->rowCount(); ++i) {
                const QModelIndex at = list->model()->index(i);
                if (at.data(Qt::DisplayRole).toString() == QStringLiteral("¿quién viene?"))
                    return at;
            }
            return QModelIndex();
        };
        QTRY_VERIFY(rootRow().isValid() && list->delegate()->layoutFor(rootRow()) &&
                    list->delegate()->layoutFor(rootRow())->texts().contains(counter));
        const QRectF badge = list->delegate()->layoutFor(rootRow())->rectOfText(counter);
        const QRect row = list->rowsView()->visualRect(rootRow());
        QTest::mouseClick(list->rowsView()->viewport(), Qt::LeftButton, {},
                          row.topLeft() + badge.center().toPoint());
        ThreadSheet *thread = nullptr;
        QTRY_VERIFY((thread = client.root->findChild<ThreadSheet *>()) && thread->isVisible());
        QTest::keyClicks(thread->field(), QStringLiteral("voy yo"));
        QTest::keyClick(thread->field(), Qt::Key_Return);
        QVERIFY(peer->waitForLine(
            QRegularExpression(QStringLiteral("reply-msgid=r1 PRIVMSG #sala :voy yo$"))));
        QVERIFY(thread->isVisible());
        QVERIFY(thread->field()->text().isEmpty());
        QTest::keyClicks(thread->field(), QStringLiteral("y llevo pan"));
        QTest::keyClick(thread->field(), Qt::Key_Enter);
        QVERIFY(peer->waitForLine(
            QRegularExpression(QStringLiteral("reply-msgid=r1 PRIVMSG #sala :y llevo pan$"))));
        QVERIFY(thread->isVisible());
        thread->close();
    }

    // "Etiquetas (tags)" from a row's menu: Enter after a name creates and assigns the tag,
    // also when tags exist already (none of them is toggled by it).
    void enterInTheTagDialogCreatesTheTag()
    {
        startApp();
        screen->screenState().openChannel(QStringLiteral("#sala"));
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #sala")));
        peer->send(QStringLiteral(":Lola!u@peer.test JOIN #sala"));
        peer->send(
            QStringLiteral("@msgid=t1 :Bea!u@peer.test PRIVMSG #sala :el ensayo es el lunes"));
        MessageListView *list = client.root->findChild<MessageListView *>();
        auto row = [list] {
            for (int i = 0; i < list->model()->rowCount(); ++i) {
                const QModelIndex at = list->model()->index(i);
                if (at.data(Qt::DisplayRole).toString() == QStringLiteral("el ensayo es el lunes"))
                    return at;
            }
            return QModelIndex();
        };
        QTRY_VERIFY(row().isValid());
        const ChatMessage message = MessageModel::itemAt(row())->message;
        MessageTagStore &store = MessageTagStore::of(*client.app);
        auto tagNames = [&] {
            QStringList names;
            for (const QString &id : store.tagsOf(message))
                for (const MessageTag &t : store.tags())
                    if (t.id == id)
                        names.append(t.name);
            return names;
        };
        for (const QString &name : {QStringLiteral("ensayos"), QStringLiteral("urgente")}) {
            QAction *tags = rowMenuAction(list, row(), QStringLiteral("tag"));
            QVERIFY(tags);
            tags->trigger();
            MessageTagDialog *dialog = nullptr;
            QTRY_VERIFY((dialog = client.root->findChild<MessageTagDialog *>()) &&
                        dialog->isVisible());
            QTest::keyClicks(dialog->nameField(), name);
            QTest::keyClick(dialog->nameField(), Qt::Key_Return);
            QTRY_VERIFY(tagNames().contains(name));
            QTRY_VERIFY(!client.root->findChild<MessageTagDialog *>());
        }
        QCOMPARE(tagNames(), (QStringList{QStringLiteral("ensayos"), QStringLiteral("urgente")}));
    }

    // The list walked with the keys once it has the focus: Home, End and the arrows move the
    // current row, and that row is framed while the list has the focus, and only then.
    void keyboardRowIsFramedWhileTheListHasFocus()
    {
        startApp();
        screen->screenState().openChannel(QStringLiteral("#sala"));
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #sala")));
        peer->send(QStringLiteral(":Lola!u@peer.test JOIN #sala"));
        for (const char *text : {"uno", "dos", "tres"})
            peer->send(
                QStringLiteral(":Bea!u@peer.test PRIVMSG #sala :%1").arg(QLatin1String(text)));
        MessageListView *list = client.root->findChild<MessageListView *>();
        MessageRowsView *rows = list->rowsView();
        QTRY_COMPARE(list->model()->index(list->model()->rowCount() - 1).data(Qt::DisplayRole),
                     QVariant(QStringLiteral("tres")));
        rows->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(rows->hasFocus());
        QTest::keyClick(rows, Qt::Key_End);
        QCOMPARE(rows->currentIndex().row(), list->model()->rowCount() - 1);
        QTest::keyClick(rows, Qt::Key_Home);
        QCOMPARE(rows->currentIndex().row(), 0);
        QTest::keyClick(rows, Qt::Key_End);
        QTest::keyClick(rows, Qt::Key_Up);
        const QModelIndex current = rows->currentIndex();
        QCOMPARE(current.data(Qt::DisplayRole), QVariant(QStringLiteral("dos")));
        const QColor frame = rows->palette().color(QPalette::Highlight);
        auto edgeOf = [rows](const QModelIndex &at) {
            const QRect r = rows->visualRect(at);
            return rows->viewport()->grab().toImage().pixelColor(r.left() + 1, r.center().y());
        };
        QTRY_COMPARE(edgeOf(current), frame);
        composer()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!rows->hasFocus());
        QTRY_VERIFY(edgeOf(current) != frame);
    }

    // The conversation list from the keyboard: Enter on a row opens that conversation, and
    // Space on the private messages' header flips its painted switch, which reads out its state.
    void sidebarAnswersTheKeyboard()
    {
        startApp();
        screen->screenState().openChannel(QStringLiteral("#sala"));
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #sala")));
        peer->send(
            QStringLiteral(":Bea!b@peer.test PRIVMSG %1 :hola").arg(client.app->irc().nick()));
        QTRY_VERIFY(sidebarNames().contains(QStringLiteral("bea")));
        QTRY_COMPARE(screen->screenState().openKey(), QStringLiteral("#sala"));
        SidebarListView *list = screen->sidebar()->list();
        auto rowOf = [list](auto matches) {
            const QList<SidebarEntry> &entries = list->sidebarModel()->entries();
            for (int i = 0; i < entries.size(); ++i)
                if (matches(entries.at(i)))
                    return list->sidebarModel()->index(i);
            return QModelIndex();
        };
        auto privatesHeader = [](const SidebarEntry &e) {
            return e.kind == SidebarEntry::Kind::header && e.section == SidebarSection::privates;
        };
        list->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list->hasFocus());
        list->setCurrentIndex(rowOf([](const SidebarEntry &e) {
            return e.kind == SidebarEntry::Kind::row &&
                   e.name.compare(u"bea", Qt::CaseInsensitive) == 0;
        }));
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_COMPARE(screen->screenState().openKey(), QStringLiteral("bea"));

        const bool before = PrivateMute::stored(*client.app);
        const QModelIndex header = rowOf(privatesHeader);
        QVERIFY(header.isValid());
        const QString off = before ? QStringLiteral("activado") : QStringLiteral("desactivado");
        QVERIFY2(header.data(Qt::AccessibleTextRole).toString().endsWith(off),
                 qPrintable(header.data(Qt::AccessibleTextRole).toString()));
        list->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list->hasFocus());
        list->setCurrentIndex(header);
        QTest::keyClick(list, Qt::Key_Space);
        QTRY_COMPARE(PrivateMute::stored(*client.app), !before);
        QTRY_VERIFY(
            !rowOf(privatesHeader).data(Qt::AccessibleTextRole).toString().endsWith(off));
    }

    // The conversation list read by a screen reader and walked with the arrow keys: every
    // entry it reads and every stop of the keyboard says something; the space between the
    // sections is neither read as an entry nor stopped on.
    void sidebarReadsNoBlankEntry()
    {
        startApp();
        screen->screenState().openChannel(QStringLiteral("#sala"));
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #sala")));
        peer->send(
            QStringLiteral(":Bea!b@peer.test PRIVMSG %1 :hola").arg(client.app->irc().nick()));
        QTRY_VERIFY(sidebarNames().contains(QStringLiteral("bea")));
        QTRY_COMPARE(screen->screenState().openKey(), QStringLiteral("#sala"));
        SidebarListView *list = screen->sidebar()->list();
        settleLayouts();

        QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(list);
        QVERIFY(tree);
        QStringList read;
        for (int i = 0; i < tree->childCount(); ++i) {
            QAccessibleInterface *item = tree->child(i);
            if (item &&
                (item->role() == QAccessible::ListItem || item->role() == QAccessible::Cell))
                read.append(item->text(QAccessible::Name));
        }
        QVERIFY2(read.contains(QStringLiteral("Cerrar todos los canales")),
                 qPrintable(read.join(u'|')));
        QVERIFY2(!read.contains(QString()), qPrintable(read.join(u'|')));

        list->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list->hasFocus());
        // What a screen reader says of the current entry: its own text, else its label.
        auto said = [list] {
            const QModelIndex at = list->currentIndex();
            const QString own = at.data(Qt::AccessibleTextRole).toString();
            return own.isEmpty() ? at.data(Qt::DisplayRole).toString() : own;
        };
        list->setCurrentIndex(list->model()->index(0, 0));
        QStringList stops{said()};
        for (int i = 0; i < list->model()->rowCount(); ++i) {
            const QModelIndex before = list->currentIndex();
            QTest::keyClick(list, Qt::Key_Down);
            if (list->currentIndex() == before)
                break;
            stops.append(said());
        }
        QVERIFY2(!stops.contains(QString()), qPrintable(stops.join(u'|')));
        QCOMPARE(stops, read);
    }

    // A message kept from an earlier run, no longer held by the connection: what others take
    // back or rewrite on it changes the row on screen and the kept copy, as for a live one.
    void changesReachMessagesFromAnEarlierRun_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<QStringList>("thumbs");
        QTest::addColumn<QStringList>("hearts");
        const QStringList both{QStringLiteral("Hugo"), QStringLiteral("Eva")};
        const QStringList eva{QStringLiteral("Eva")};
        QTest::newRow("unreact tag")
            << "@+draft/unreact=👍\\sm9 :Hugo!u@peer.test TAGMSG #sala" << "hola a todos" << false
            << eva << eva;
        QTest::newRow("minus reaction")
            << "@+reaction=-❤️;+draft/reply-msgid=m9 :Eva!u@peer.test TAGMSG #sala"
            << "hola a todos" << false << both << QStringList();
        QTest::newRow("author's edit")
            << "@+parlanet/edit=m9\\shola\\sa\\stodas :Bea!u@peer.test TAGMSG #sala"
            << "hola a todas" << true << both << eva;
        QTest::newRow("edit by another")
            << "@+parlanet/edit=m9\\sfalso :Hugo!u@peer.test TAGMSG #sala" << "hola a todos"
            << false << both << eva;
    }
    void changesReachMessagesFromAnEarlierRun()
    {
        QFETCH(QString, line);
        QFETCH(QString, text);
        QFETCH(bool, edited);
        QFETCH(QStringList, thumbs);
        QFETCH(QStringList, hearts);
        // A channel of its own for each row: the files of the earlier rows stay in the home.
        static int run = 0;
        const QString channel = QStringLiteral("#sala%1").arg(++run);
        line.replace(QStringLiteral("#sala"), channel);
        startApp();
        ChatMessage kept = lineAt("Bea", "hola a todos", 5, QStringLiteral("m9"));
        kept.channel = channel;
        kept.addReaction(QStringLiteral("👍"), QStringLiteral("Hugo"));
        kept.addReaction(QStringLiteral("👍"), QStringLiteral("Eva"));
        kept.addReaction(QStringLiteral("❤️"), QStringLiteral("Eva"));
        client.app->messages().setMessages({kept});
        screen->screenState().openChannel(channel);
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN ") + channel));
        peer->send(QStringLiteral(":Lola!u@peer.test JOIN ") + channel);
        QTRY_COMPARE(shownTexts(), QStringList{QStringLiteral("hola a todos")});

        peer->send(line);
        peer->send(QStringLiteral("@msgid=m10 :Teo!u@peer.test PRIVMSG %1 :listo").arg(channel));
        QTRY_COMPARE(shownTexts().size(), 2);
        screen->rebuildNow();
        QList<ChatMessage> seen;
        for (const ChatMessage &m : screen->shownMessages()) {
            if (m.messageId == QLatin1String("m9"))
                seen.append(m);
        }
        QCOMPARE(seen.size(), 1);
        seen.append(client.app->messages().messages().first());
        for (const ChatMessage &m : std::as_const(seen)) {
            QCOMPARE(m.message, text);
            QCOMPARE(m.isEdited, edited);
            QCOMPARE(m.reactionUsers.value(QStringLiteral("👍")), thumbs);
            QCOMPARE(m.reactionUsers.value(QStringLiteral("❤️")), hearts);
            QCOMPARE(m.reactionUsers.contains(QStringLiteral("❤️")), !hearts.isEmpty());
        }
    }

    // The chip of a reaction on a line kept from an earlier run: a click adds ours, on the row
    // and on the wire, and a second click takes it back, as on a live line.
    void reactionChipOnAMessageFromAnEarlierRun()
    {
        peer->autoRegister(QStringLiteral("peer.test"), true, {QStringLiteral("message-tags")});
        startApp();
        ChatMessage kept = lineAt("Bea", "foto del concierto", 5, QStringLiteral("k1"));
        kept.addReaction(QStringLiteral("👍"), QStringLiteral("Hugo"));
        client.app->messages().setMessages({kept});
        screen->screenState().openChannel(QStringLiteral("#sala"));
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #sala")));
        peer->send(QStringLiteral(":Lola!u@peer.test JOIN #sala"));
        QTRY_COMPARE(shownTexts(), QStringList{QStringLiteral("foto del concierto")});
        auto *list = client.root->findChild<MessageListView *>();
        auto clickChip = [list] {
            for (int r = 0; r < list->model()->rowCount(); ++r) {
                const QModelIndex index = list->model()->index(r);
                if (MessageModel::itemAt(index)->message.messageId != QLatin1String("k1"))
                    continue;
                list->rowsView()->scrollTo(index);
                const MessageRowLayout *layout = list->delegate()->layoutFor(index);
                for (const MessageRowLayout::Target &t : layout->targets) {
                    if (t.kind == MessageRowLayout::Target::reaction &&
                        t.value == QStringLiteral("👍")) {
                        QTest::mouseClick(list->rowsView()->viewport(), Qt::LeftButton, {},
                                          list->rowsView()->visualRect(index).topLeft() +
                                              t.rect.center().toPoint());
                        return true;
                    }
                }
            }
            return false;
        };
        auto thumbs = [this] {
            screen->rebuildNow();
            for (const ChatMessage &m : screen->shownMessages()) {
                if (m.messageId == QLatin1String("k1"))
                    return m.reactionUsers.value(QStringLiteral("👍"));
            }
            return QStringList{QStringLiteral("?")};
        };
        QVERIFY(clickChip());
        const std::optional<QString> added =
            peer->waitForLine(QRegularExpression(QStringLiteral("TAGMSG #sala$")));
        QVERIFY(added);
        QVERIFY2(added->contains(QStringLiteral("+reaction=👍")) &&
                     added->contains(QStringLiteral("+draft/reply-msgid=k1")),
                 qPrintable(*added));
        QTRY_COMPARE(thumbs(), (QStringList{"Hugo", "Lola"}));
        QCOMPARE(client.app->messages().messages().first().reactionUsers.value("👍"),
                 (QStringList{"Hugo", "Lola"}));

        QVERIFY(clickChip());
        const std::optional<QString> removed =
            peer->waitForLine(QRegularExpression(QStringLiteral("TAGMSG #sala$")));
        QVERIFY(removed);
        QVERIFY2(removed->contains(QStringLiteral("+draft/unreact=👍\\sk1")), qPrintable(*removed));
        QTRY_COMPARE(thumbs(), QStringList{QStringLiteral("Hugo")});
    }

    // Our own line from an earlier run under the same nick, edited from its row's menu: the
    // row and the kept copy take the new text and the others get the edit tag.
    void ownLineFromAnEarlierRunIsEdited()
    {
        peer->autoRegister(QStringLiteral("peer.test"), true, {QStringLiteral("message-tags")});
        startApp();
        client.app->messages().setMessages(
            {lineAt("Lola", "nos vemos a las 8", 5, QStringLiteral("o1"))});
        screen->screenState().openChannel(QStringLiteral("#sala"));
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #sala")));
        peer->send(QStringLiteral(":Lola!u@peer.test JOIN #sala"));
        QTRY_COMPARE(shownTexts(), QStringList{QStringLiteral("nos vemos a las 8")});
        auto *list = client.root->findChild<MessageListView *>();
        QModelIndex row;
        for (int r = 0; r < list->model()->rowCount(); ++r) {
            if (MessageModel::itemAt(list->model()->index(r))->message.messageId ==
                QLatin1String("o1"))
                row = list->model()->index(r);
        }
        QVERIFY(row.isValid());
        list->rowsView()->scrollTo(row);
        QAction *edit = rowMenuAction(list, row, QStringLiteral("editar"));
        QVERIFY(edit);
        edit->trigger();
        EditMessageDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = client.root->findChild<EditMessageDialog *>()));
        dialog->field()->setPlainText(QStringLiteral("nos vemos a las 9"));
        dialog->saveButton()->click();
        const std::optional<QString> tag =
            peer->waitForLine(QRegularExpression(QStringLiteral("TAGMSG #sala$")));
        QVERIFY(tag);
        QVERIFY2(tag->contains(QStringLiteral("+parlanet/edit=o1\\snos\\svemos\\sa\\slas\\s9")),
                 qPrintable(*tag));
        QTRY_COMPARE(shownTexts(), QStringList{QStringLiteral("nos vemos a las 9")});
        const ChatMessage kept = client.app->messages().messages().first();
        QCOMPARE(kept.message, QStringLiteral("nos vemos a las 9"));
        QVERIFY(kept.isEdited);
        QCOMPARE(screen->noticeText(), QStringLiteral("Mensaje editado"));
    }

    // "Mis favoritos" from the top bar: a row's star takes the message out of the favourites,
    // in the dialog at once and for good; the last one gone leaves the empty text.
    void favouriteStarTakesItOut()
    {
        startApp();
        screen->screenState().openChannel(QStringLiteral("#sala"));
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #sala")));
        peer->send(QStringLiteral(":Lola!u@peer.test JOIN #sala"));
        peer->send(QStringLiteral("@msgid=f1 :Bea!u@peer.test PRIVMSG #sala :primero"));
        peer->send(QStringLiteral("@msgid=f2 :Hugo!u@peer.test PRIVMSG #sala :segundo"));
        QTRY_COMPARE(shownTexts(), (QStringList{"primero", "segundo"}));
        FavouriteMessages &favourites = FavouriteMessages::of(*client.app);
        for (const ChatMessage &m : screen->shownMessages()) {
            if (!m.isSystem)
                favourites.toggle(m);
        }
        auto openDialog = [this]() -> FavouritesDialog * {
            for (QToolButton *b : screen->topBar()->findChildren<QToolButton *>()) {
                if (b->accessibleName() == QLatin1String("Mis favoritos"))
                    QTest::mouseClick(b, Qt::LeftButton);
            }
            FavouritesDialog *d = nullptr;
            QTest::qWaitFor([&] {
                d = client.root->findChild<FavouritesDialog *>();
                return d && d->isVisible();
            }, 10000);
            return d;
        };
        QPointer<FavouritesDialog> dialog = openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Mis favoritos (2)"));
        QAbstractButton *star = dialog->starOf(0);
        QVERIFY(star);
        QCOMPARE(star->accessibleName(), QStringLiteral("Favorito"));
        QVERIFY(!star->toolTip().isEmpty());
        const QString kept = dialog->list()->item(1)->text();
        QTest::mouseClick(star, Qt::LeftButton);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Mis favoritos (1)"));
        QCOMPARE(dialog->list()->count(), 1);
        QCOMPARE(dialog->list()->item(0)->text(), kept);
        QTest::mouseClick(dialog->starOf(0), Qt::LeftButton);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Mis favoritos (0)"));
        QVERIFY(!dialog->list()->isVisible());
        bool emptyShown = false;
        for (QLabel *l : dialog->findChildren<QLabel *>())
            emptyShown = emptyShown || (l->isVisible() && l->text().startsWith("Aún no tienes"));
        QVERIFY(emptyShown);
        for (const ChatMessage &m : screen->shownMessages())
            QVERIFY(!favourites.contains(m));
        QVERIFY(client.app->preferences().contains(QStringLiteral("favorite_messages_v1")));
        QVERIFY(client.app->preferences()
                    .getStringList(QStringLiteral("favorite_messages_v1"))
                    .isEmpty());
        dialog->close();
        QTRY_VERIFY(!dialog);
        dialog = openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Mis favoritos (0)"));
    }

    // A code block in the open channel is painted in the highlighter's colours: the keyword
    // in cyan on the dark ground, from the module loaded for the first block.
    void codeBlocksAreHighlighted()
    {
        startApp();
        client.app->messages().setMessages(
            {lineAt("Luis", "```python\ndef saludo(nombre):\n    return nombre\n```", 1)});
        screen->screenState().openChannel(QStringLiteral("#sala"));
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #sala")));
        peer->send(QStringLiteral(":Lola!u@peer.test JOIN #sala"));
        QTRY_VERIFY(shownTexts().contains(
            QStringLiteral("```python\ndef saludo(nombre):\n    return nombre\n```")));
        auto *list = client.root->findChild<MessageListView *>();
        const auto cyanPixels = [list] {
            const QImage shot = list->rowsView()->viewport()->grab().toImage();
            int n = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    n += std::abs(c.red() - 0x8B) + std::abs(c.green() - 0xE9) +
                             std::abs(c.blue() - 0xFD) <
                         60;
                }
            return n;
        };
        QTRY_VERIFY_WITH_TIMEOUT(cyanPixels() > 10, 20000);
    }

    void nickServiceAnswersAreShown()
    {
        startApp();
        peer->onLine(QStringLiteral("PRIVMSG NickServ :REGISTER"), [](ScriptedIrcPeer &p,
                                                                      const QString &) {
            p.send(QStringLiteral(":NickServ!services@services.test NOTICE Lola :Nickname "
                                  "\x02Lola\x02 registered."));
        });
        screen->screenState().openChannel(QStringLiteral("#sala"));
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #sala")));
        composer()->setInputText(QStringLiteral("/msg NickServ REGISTER s3creta lola@example.com"));
        composer()->sendCurrentInput();
        QVERIFY(peer->waitForLine(QStringLiteral("PRIVMSG NickServ :REGISTER s3creta")));
        QTRY_COMPARE(screen->screenState().openKey(), QStringLiteral("nickserv"));
        QTRY_COMPARE(listTexts().size(), 1);
        QVERIFY(listTexts().first().contains(QStringLiteral("registered")));
        QVERIFY(!listTexts().first().contains(QStringLiteral("s3creta")));

        // Elsewhere, two more answers come: counted, and found when the user comes back.
        screen->screenState().selectConversation(QStringLiteral("#sala"));
        const QString old = QDateTime::currentDateTimeUtc().addSecs(-600).toString(Qt::ISODateWithMs);
        peer->send(QStringLiteral("@time=%1 :NickServ!services@services.test NOTICE Lola :Your "
                                  "nick is now registered.")
                       .arg(old));
        peer->send(QStringLiteral(":NickServ!services@services.test NOTICE Lola :Type HELP."));
        QTRY_COMPARE(sidebarUnread(QStringLiteral("NickServ")), 2);
        screen->screenState().selectConversation(QStringLiteral("nickserv"));
        QTRY_COMPARE(listTexts().size(), 3);
        QTRY_COMPARE(sidebarUnread(QStringLiteral("NickServ")), 0);
    }

    // A private chat the user opens shows the nick as the channel's member list spells it,
    // else as typed, in the sidebar and the top bar, like one the other person opens.
    void openedPrivateChatKeepsTheNickCase_data()
    {
        QTest::addColumn<QString>("typed"); // empty: opened from the member list
        QTest::addColumn<bool>("member");
        QTest::addColumn<QString>("wire");
        QTest::newRow("msg as typed") << "/msg Vexaria-21686 hola" << false
                                      << "PRIVMSG Vexaria-21686 :hola";
        QTest::newRow("msg, the member's case")
            << "/msg vexaria-21686 hola" << true << "PRIVMSG vexaria-21686 :hola";
        QTest::newRow("query, the member's case")
            << "/query VEXARIA-21686" << true << QString();
        QTest::newRow("member list") << QString() << true << QString();
    }
    void openedPrivateChatKeepsTheNickCase()
    {
        QFETCH(QString, typed);
        QFETCH(bool, member);
        QFETCH(QString, wire);
        startApp();
        screen->screenState().openChannel(QStringLiteral("#sala"));
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #sala")));
        peer->send(QStringLiteral(":Lola!u@peer.test JOIN #sala"));
        if (member)
            peer->send(QStringLiteral(":Vexaria-21686!v@peer.test JOIN #sala"));
        QVERIFY(pingThrough(*peer));
        QTRY_VERIFY(client.app->irc().isJoined(QStringLiteral("#sala")));
        if (member) {
            QTRY_VERIFY(client.app->irc()
                            .chat(QStringLiteral("#sala"))
                            ->users.contains(QStringLiteral("Vexaria-21686")));
        }
        if (typed.isEmpty()) {
            screen->screenState().openPrivateChat(QStringLiteral("vexaria-21686"));
        } else {
            composer()->setInputText(typed);
            composer()->sendCurrentInput();
        }
        if (!wire.isEmpty())
            QVERIFY(peer->waitForLine(wire));
        QTRY_COMPARE(screen->screenState().openKey(), QStringLiteral("vexaria-21686"));
        auto sidebarTitle = [this] {
            for (const SidebarEntry &e : screen->sidebar()->list()->sidebarModel()->entries()) {
                if (e.kind == SidebarEntry::Kind::row && e.name == QLatin1String("vexaria-21686"))
                    return e.title;
            }
            return QString();
        };
        QTRY_COMPARE(sidebarTitle(), QStringLiteral("Vexaria-21686"));
        QTRY_VERIFY2(screen->topBar()->titleText().contains(QLatin1String("Vexaria-21686")),
                     qPrintable(screen->topBar()->titleText()));
    }

    // The member list at the smallest and a roomy window: a short nick reads whole beside its
    // role's word and buttons, and nothing of a row's name line runs into its kiss and buzz
    // buttons; with room, the role's word reads whole too.
    void memberRowsReadWhole_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("roomy");
        QTest::addRow("760x480") << QSize(760, 480) << false;
        QTest::addRow("1400x900") << QSize(1400, 900) << true;
    }
    void memberRowsReadWhole()
    {
        QFETCH(QSize, size);
        QFETCH(bool, roomy);
        openChannelAt(QStringLiteral("#sala"), size);
        if (QTest::currentTestFailed())
            return;
        peer->send(QStringLiteral(":Ana!a@peer.test JOIN #sala"));
        peer->send(QStringLiteral(":RobertoCarlosDelValle!r@peer.test JOIN #sala"));
        peer->send(QStringLiteral(":peer.test MODE #sala +ov Ana RobertoCarlosDelValle"));
        MemberPanel *members = screen->memberPanel();
        auto signOf = [members](const QString &nick) {
            for (int i = 0; i < members->model()->rowCount(); ++i) {
                const MemberListEntry *e = members->model()->entry(i);
                if (e && e->kind == MemberListEntry::Kind::member && e->text == nick)
                    return e->roleSign;
            }
            return QStringLiteral("?");
        };
        QTRY_COMPARE(signOf(QStringLiteral("Ana")), QStringLiteral("@"));
        QTRY_COMPARE(signOf(QStringLiteral("RobertoCarlosDelValle")), QStringLiteral("+"));
        settleLayouts();
        for (const QString &nick :
             {QStringLiteral("Ana"), QStringLiteral("RobertoCarlosDelValle"),
              client.app->irc().nick()}) {
            const MemberNameLine line = members->nameLine(nick);
            QVERIFY2(line.end <= line.limit,
                     qPrintable(QStringLiteral("%1 ends at %2, buttons at %3")
                                    .arg(nick).arg(line.end).arg(line.limit)));
            for (const auto &word : line.words)
                QVERIFY2(word.second.right() <= line.trailingX, qPrintable(word.first));
        }
        const MemberNameLine ana = members->nameLine(QStringLiteral("Ana"));
        QCOMPARE(ana.nick, QStringLiteral("Ana"));
        if (roomy) {
            QCOMPARE(ana.words.size(), 1);
            QCOMPARE(ana.words.first().first, QStringLiteral("Operador"));
        }
    }

    // A private line that came while a channel was shown is read once the user opens the chat
    // by a double click on the sender in the member list: no unread count is left behind, on
    // its sidebar row nor on the top bar's badge, after going back to the channel.
    void privateOpenedFromTheMemberListIsRead()
    {
        startApp();
        screen->screenState().openChannel(QStringLiteral("#sala"));
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #sala")));
        peer->send(QStringLiteral(":Lola!u@peer.test JOIN #sala"));
        peer->send(QStringLiteral(":Bea!b@peer.test JOIN #sala"));
        QTRY_COMPARE(screen->screenState().openKey(), QStringLiteral("#sala"));
        peer->send(QStringLiteral(":Bea!b@peer.test PRIVMSG Lola :hola desde Bea"));
        QTRY_COMPARE(sidebarUnread(QStringLiteral("bea")), 1);
        QTRY_COMPARE(screen->topBar()->badgeText(), QStringLiteral("1"));

        MemberPanel *members = screen->memberPanel();
        auto beaRow = [members] {
            for (int i = 0; i < members->model()->rowCount(); ++i) {
                const MemberListEntry *e = members->model()->entry(i);
                if (e && e->kind == MemberListEntry::Kind::member && e->text == QLatin1String("Bea"))
                    return members->list()->visualRect(members->model()->index(i)).center();
            }
            return QPoint();
        };
        QTRY_VERIFY(!beaRow().isNull());
        // A double click as the system delivers it: a click, then the second press.
        QWidget *viewport = members->list()->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, beaRow());
        QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, beaRow());
        QTRY_COMPARE(screen->screenState().openKey(), QStringLiteral("bea"));
        QTRY_COMPARE(sidebarUnread(QStringLiteral("bea")), 0);

        screen->screenState().selectConversation(QStringLiteral("#sala"));
        QTRY_COMPARE(screen->screenState().openKey(), QStringLiteral("#sala"));
        QTRY_COMPARE(screen->topBar()->badgeText(), QString());
        QCOMPARE(sidebarUnread(QStringLiteral("bea")), 0);
    }

    // A command typed in the channel that sent nothing, for want of rights or of the
    // connection, stays in the field to be sent again; one that went out leaves it empty.
    void refusedCommandStaysInTheField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("kept");
        QTest::newRow("operator information") << "/links" << true << "/links";
        QTest::newRow("operator login") << "/oper yo clave" << true << "/oper yo clave";
        QTest::newRow("who offline") << "/who #sala" << false << "/who #sala";
        QTest::newRow("kick offline") << "/kick Ana fuera" << false << "/kick Ana fuera";
        QTest::newRow("sent") << "/away" << true << "";
    }
    void refusedCommandStaysInTheField()
    {
        QFETCH(QString, typed);
        QFETCH(bool, online);
        QFETCH(QString, kept);
        openChannelAt(QStringLiteral("#sala"), {1000, 700});
        if (!online) {
            peer->close();
            QTRY_VERIFY_WITH_TIMEOUT(!client.app->irc().isConnectedNow(), 15000);
        }
        ComposerArea *c = composer();
        c->input()->setFocus();
        QTest::keyClicks(c->input(), typed);
        QTest::keyClick(c->input(), Qt::Key_Return);
        QCOMPARE(c->input()->text(), kept);
        QTRY_VERIFY(ToastNotice::current(c));
    }

    // A channel that refuses a typed line (moderated, or a ban) leaves it shown as sent; the
    // user is told which line did not reach the others, and why. A refusal with no line typed
    // (our own tags) adds nothing.
    void refusedLineIsReported_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("notices");
        QTest::newRow("moderated")
            << "hola a todos"
            << QStringList{"⚠️ Mensaje no enviado: hola a todos (You cannot send messages to "
                           "this channel whilst the +m (moderated) mode is set.)"};
        QTest::newRow("nothing typed") << QString() << QStringList{};
    }
    void refusedLineIsReported()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, notices);
        startApp();
        screen->screenState().openChannel(QStringLiteral("#sala"));
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #sala")));
        peer->send(QStringLiteral(":Lola!u@peer.test JOIN #sala"));
        QTRY_VERIFY(client.app->irc().isJoined(QStringLiteral("#sala")));
        if (!typed.isEmpty()) {
            composer()->setInputText(typed);
            composer()->sendCurrentInput();
            QVERIFY(peer->waitForLine(QStringLiteral("PRIVMSG #sala :") + typed));
        }
        const QString refusal = QStringLiteral(
            ":irc.test 404 Lola #sala :You cannot send messages to this channel whilst the +m "
            "(moderated) mode is set.");
        peer->send(refusal);
        auto shownNotices = [this] {
            QStringList out;
            for (const ChatMessage &m :
                 client.root->findChild<MessageListView *>()->model()->messages())
                if (m.isSystem && m.message.startsWith(QStringLiteral("⚠️")))
                    out.append(m.message);
            return out;
        };
        QVERIFY(pingThrough(*peer));
        QTRY_COMPARE(shownNotices(), notices);
        // The same refusal again (a tag of ours) names the line only once.
        peer->send(refusal);
        QVERIFY(pingThrough(*peer));
        QCOMPARE(shownNotices(), notices);
    }

    // Registering a channel through the channel service: the user's line and the service's
    // answer both name the channel, in that conversation and in what is stored.
    void channelServiceAnswersNameTheChannel()
    {
        startApp();
        peer->onLine(QStringLiteral("PRIVMSG ChanServ :REGISTER #sala"),
                     [](ScriptedIrcPeer &p, const QString &) {
                         p.send(QStringLiteral(":ChanServ!services@services.test NOTICE Lola "
                                               ":Channel \x02#sala\x02 registered under your "
                                               "account: Lola"));
                     });
        screen->screenState().openChannel(QStringLiteral("#sala"));
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #sala")));
        composer()->setInputText(QStringLiteral("/msg ChanServ REGISTER #sala"));
        composer()->sendCurrentInput();
        QVERIFY(peer->waitForLine(QStringLiteral("PRIVMSG ChanServ :REGISTER #sala")));
        QTRY_COMPARE(screen->screenState().openKey(), QStringLiteral("chanserv"));
        auto answered = [this] {
            const QStringList texts = listTexts();
            return std::any_of(texts.cbegin(), texts.cend(), [](const QString &t) {
                return t.contains(QLatin1String("#sala")) && t.contains(QLatin1String("registered"));
            });
        };
        QTRY_VERIFY(answered());
        QVERIFY(listTexts().contains(QStringLiteral("REGISTER #sala")));
        for (const QString &t : listTexts())
            QVERIFY2(!t.contains(QLatin1String("***")), qPrintable(t));
    }
};

QTEST_MAIN(TestChatScreenWire)
#include "tst_chat_screen_wire.moc"
