// The settings and people screens as a user reaches them in the wired window: from the chat
// screen's main menu, with the pointer and the keys.
#include "app/app_root.h"
#include "platform/credential_contract.h"
#include "screens/chat/chat_screen.h"
#include "screens/composer/composer_area.h"
#include "screens/composer/composer_toolbar.h"
#include "screens/profile/nick_format_sheet.h"
#include "screens/settings/settings_window.h"
#include "screens/people/custom_icon_picker.h"
#include "screens/people/robots_screen.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "state/settings/backup_service.h"
#include "state/settings/notification_settings_notifier.h"
#include "support/temp_home.h"
#include "support/test_kit.h"
#include "support/widget_test_kit.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <memory>

// Drives a real main window through menu entries, clicks and typed keys, and checks what the user
// would then see and what gets stored. start() builds the application state over a temporary home,
// opens the window on it, moves it to the chat screen and picks a conversation; the tests begin
// there. Dialogs are looked up in the widget tree and waited for, since they may appear a few
// turns of the event loop later. State, window and home are shared through the members, made
// afresh for each test and torn down by cleanup() in dependency order.
class TestAppSettingsPeople : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<AppState> m_app;
    // Holds a reference into m_app, so it is declared after it: members are destroyed in reverse
    // order, and the window goes first.
    std::unique_ptr<AppRoot> m_root;

    // Null while the current screen is of another type, so it is usable only once start() has
    // called showChat().
    ChatScreen *chat() const { return qobject_cast<ChatScreen *>(m_root->currentScreen()); }

    // The button under `root` a screen reader calls `name`.
    static QAbstractButton *button(QWidget *root, const QString &name)
    {
        // Visibility is judged relative to root, which leaves out buttons on hidden pages. A
        // caller must therefore bring up the right page before asking for its buttons.
        for (QAbstractButton *b : root->findChildren<QAbstractButton *>())
            if (b->accessibleName() == name && b->isVisibleTo(root))
                return b;
        return nullptr;
    }

    void start(const QSize &window)
    {
        const int closed = closedPort();
        AppState::Options o;
        NetworkConfig n;
        n.primaryServer = n.secondServer = n.thirdServer = n.mainHost = n.zncServer =
            QStringLiteral("127.0.0.1");
        n.tlsPort = n.plainPort = closed;
        n.pointWebEndpointsAt(QStringLiteral("http://127.0.0.1:%1").arg(closed));
        o.irc.network = n;
        // The preferences live in the temporary home that init() has just made, so settings
        // changed by one test do not reach the next.
        o.preferencesPath = m_home->configPath() + QStringLiteral("/tertulix/preferences.json");
        o.platform.credentials = new MemoryCredentialStore;
        o.themes = UiTheme::themeList();
        // The options are moved from here, so every field has to be filled in before this line.
        m_app = std::make_unique<AppState>(std::move(o));
        m_app->irc().ensureChat(QStringLiteral("#sala")).addUser(QStringLiteral("Carmen"));

        AppRoot::Options ro;
        ro.firstEntry = LoginEntry::AfterLogout;
        m_root = std::make_unique<AppRoot>(*m_app, ro);
        m_root->resize(window);
        m_root->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_root.get()));
        m_root->showChat();
        QVERIFY(chat());
        chat()->screenState().ownNick.set(QStringLiteral("Lola"));
        chat()->screenState().showConversation(QStringLiteral("#sala"));
        chat()->rebuildNow();
    }

private Q_SLOTS:
    void init() { m_home = std::make_unique<TempHome>(); }

    void cleanup()
    {
        // Dialogs close while their window still exists. The window goes before the state it
        // refers to, and the home last, as the preferences path lies inside it.
        closeOpenDialogs();
        m_root.reset();
        m_app.reset();
        m_home.reset();
    }

    // The icon picker opened from the small robot dialog gets the room of the main window, so
    // its emoji grid shows, and still stays inside a small main window.
    void iconPickerFromRobotDialogHasTheWindowsRoom_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1400x900") << QSize(1400, 900);
        QTest::newRow("760x480") << QSize(760, 480);
    }

    void iconPickerFromRobotDialogHasTheWindowsRoom()
    {
        QFETCH(QSize, window);
        start(window);
        chat()->onMenuSelected(QStringLiteral("robots"));
        RobotsScreen *screen = chat()->robotsScreen();
        QVERIFY(screen);
        QTRY_VERIFY(screen->isVisible());
        QPushButton *add = nullptr;
        for (QPushButton *b : screen->findChildren<QPushButton *>())
            if (b->accessibleName() == QStringLiteral("Añadir robot"))
                add = b;
        QVERIFY(add);
        QTest::mouseClick(add, Qt::LeftButton);
        RobotEditDialog *d = nullptr;
        // The macro evaluates this expression repeatedly, so the search is repeated until a dialog
        // exists; the && keeps isVisible() from being called on null.
        QTRY_VERIFY((d = screen->findChild<RobotEditDialog *>()) && d->isVisible());
        QTest::keyClicks(d->nickField(), QStringLiteral("DadosBot"));
        QTest::mouseClick(d->iconButton(), Qt::LeftButton);
        CustomIconPicker *picker = nullptr;
        QTRY_VERIFY((picker = d->findChild<CustomIconPicker *>()) && picker->isVisible());
        // Being taller than the dialog that opened it shows that the picker is not confined to
        // that dialog's height.
        QVERIFY2(picker->height() > d->height(),
                 qPrintable(QStringLiteral("picker %1 tall, its dialog %2")
                                .arg(picker->height())
                                .arg(d->height())));
        QVERIFY(picker->width() <= window.width());
        QVERIFY(picker->height() <= window.height());
        // At 1400x900 the full 520x640 fits and is required exactly. At 760x480 a height of 640
        // cannot fit, so only the two bounds above apply.
        if (window.height() >= 800)
            QCOMPARE(picker->size(), QSize(520, 640));
        // The avatar's label reads whole inside its cell, under the window's own style.
        QPushButton *avatar = nullptr;
        for (QPushButton *b : picker->findChildren<QPushButton *>())
            if (b->accessibleName() == QStringLiteral("Llorando"))
                avatar = b;
        QVERIFY(avatar);
        QStyleOptionButton option;
        option.initFrom(avatar);
        // initFrom() copies general widget state such as the rectangle and font metrics, but not
        // the button's text, which is set by hand.
        option.text = avatar->text();
        const QRect inside =
            avatar->style()->subElementRect(QStyle::SE_PushButtonContents, &option, avatar);
        const int label = QFontMetrics(avatar->font()).horizontalAdvance(QStringLiteral("Llorando"));
        QVERIFY2(label <= inside.width(),
                 qPrintable(QStringLiteral("label %1 wide, room %2").arg(label).arg(inside.width())));
        QPushButton *cell = picker->cellFor(QStringLiteral("🤠"));
        QVERIFY(cell);
        QTest::mouseClick(cell, Qt::LeftButton);
        QCOMPARE(picker->previewText(), QStringLiteral("🤠"));
    }

    // "Restaurar" opens the file chooser in the folder "Crear Backup" writes to; cancelling it
    // restores nothing and says nothing.
    void restoreChooserStartsWhereBackupsAre()
    {
        start(QSize(1400, 900));
        chat()->onMenuSelected(QStringLiteral("settings"));
        SettingsWindow *settings = nullptr;
        QTRY_VERIFY((settings = chat()->findChild<SettingsWindow *>()) && settings->isVisible());
        QAbstractButton *row = button(settings, QStringLiteral("Backup y Restauración"));
        QVERIFY(row);
        QTest::mouseClick(row, Qt::LeftButton);
        // The page must have changed before the next lookups, because button() skips what is not
        // visible.
        QTRY_COMPARE(settings->currentPage(), QStringLiteral("backup"));
        QAbstractButton *create = button(settings, QStringLiteral("Crear Backup"));
        QAbstractButton *restore = button(settings, QStringLiteral("Restaurar"));
        QVERIFY(create && restore);
        const QDir folder(m_app->backup().directory());
        QTest::mouseClick(create, Qt::LeftButton);
        QTRY_COMPARE(folder.entryList({QStringLiteral("tertulix-backup-*.json")}).size(), 1);
        // A click on a disabled button does nothing, so the test waits until restoring is
        // possible.
        QTRY_VERIFY(restore->isEnabled());

        QString shownFolder;
        bool seen = false;
        // The timer starts before the click because a modal chooser can run its own event loop
        // inside it; the timer still fires there and can dismiss the chooser.
        auto *poll = new QTimer(this);
        poll->setInterval(20);
        connect(poll, &QTimer::timeout, this, [&] {
            // With no modal window, or one of another type, the cast gives null and the next tick,
            // 20 ms later, looks again.
            if (auto *chooser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                poll->stop();
                seen = true;
                shownFolder = chooser->directory().absolutePath();
                chooser->reject();
            }
        });
        poll->start();
        const QString before = m_app->preferences().getString(QStringLiteral("appTheme"));
        QTest::mouseClick(restore, Qt::LeftButton);
        QTRY_VERIFY(seen);
        // Ends the connection while the locals its lambda captured by reference still exist.
        delete poll;
        QCOMPARE(shownFolder, folder.absolutePath());
        QCOMPARE(m_app->preferences().getString(QStringLiteral("appTheme")), before);
    }

    // The aura list has no row for "no aura": without one it says "Sin aura", not a blank box.
    void auraListSaysWhenThereIsNoAura()
    {
        start(QSize(1400, 900));
        ComposerArea *composer = chat()->findChild<ComposerArea *>();
        QVERIFY(composer);
        QTest::mouseClick(composer->toolbar()->nickFormatButton(), Qt::LeftButton);
        NickFormatSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = chat()->findChild<NickFormatSheet *>()) && sheet->isVisible());
        QComboBox *auras = sheet->auraList();
        QCOMPARE(auras->currentIndex(), -1);
        QCOMPARE(auras->placeholderText(), QStringLiteral("Sin aura"));
        const int fire = auras->findData(QStringLiteral("fire"));
        QVERIFY(fire >= 0);
        auras->setCurrentIndex(fire);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so the test emits it to stand in for one.
        Q_EMIT auras->activated(fire);
        QCOMPARE(m_app->notificationSettings().value().nickAura, QStringLiteral("fire"));
        QTest::mouseClick(sheet->removeAuraButton(), Qt::LeftButton);
        // Removal shows up in two forms: the setting stores "none", while the list, having no such
        // row, goes back to index -1 with empty current text and shows its placeholder.
        QCOMPARE(m_app->notificationSettings().value().nickAura, QStringLiteral("none"));
        QCOMPARE(auras->currentIndex(), -1);
        QCOMPARE(auras->currentText(), QString());
        QCOMPARE(auras->placeholderText(), QStringLiteral("Sin aura"));
    }
};

QTEST_MAIN(TestAppSettingsPeople)
#include "tst_app_settings_people.moc"
