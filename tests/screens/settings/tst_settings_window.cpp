// The settings home and its pages driven as a user would: each control stores at once and
// shows the same value after a restart.
#include "screens/settings/chat_notification_sheet.h"
#include "screens/settings/settings_pages.h"
#include "screens/settings/settings_widgets.h"
#include "screens/composer/quick_reply_settings_page.h"
#include "screens/settings/settings_window.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/chat/messages_notifier.h"
#include "state/settings/backup_service.h"
#include "state/settings/display_settings.h"
#include "state/settings/notification_settings_notifier.h"
#include "state/settings/privacy_settings.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/widget_test_kit.h"
#include "ui/toast_notice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Finds a switch row by the accessible name of its inner toggle, compared exactly and with case.
// The first match in the object tree wins, and a title nobody carries gives null. The tests use
// the result directly, so a title renamed on a page has to be renamed here as well.
SettingsSwitchRow *switchTitled(QWidget *root, const QString &title)
{
    for (auto *row : root->findChildren<SettingsSwitchRow *>()) {
        if (row->toggle()->accessibleName() == title)
            return row;
    }
    return nullptr;
}

// Accepts either the accessible name or the visible text, so it finds plain dialog buttons such as
// "Bloquear" as well as buttons with a fuller spoken name such as "Escala de texto: Grande". The
// tests also rely on the null result to show that a button is absent.
QPushButton *buttonNamed(QWidget *root, const QString &name)
{
    for (auto *b : root->findChildren<QPushButton *>()) {
        if (b->accessibleName() == name || b->text() == name)
            return b;
    }
    return nullptr;
}

} // namespace

// The tests share one temporary home, but each starts from a preferences file of its own. Those
// that check a restart build a second AppState on the same path once the first has been destroyed,
// so whatever the second one shows can only have come through the file.
class TestSettingsWindow : public QObject
{
    Q_OBJECT

    TempHome m_home;
    // Number of the last preferences file handed out. It is raised before use, so the first file
    // is s1.json.
    int m_n = 0;

    // Only the preferences path is set and the other options keep their defaults. Calling it again
    // with the same path plays the part of a restart.
    std::unique_ptr<AppState> makeApp(const QString &path)
    {
        AppStateOptions o;
        o.preferencesPath = path;
        return std::make_unique<AppState>(std::move(o));
    }
    // Gives a new name on each call, so a test that wants to reopen its preferences must keep the
    // returned path in a variable.
    QString freshPath() { return m_home.configPath() + QStringLiteral("/s%1.json").arg(++m_n); }

private Q_SLOTS:
    void homeListsEverySectionInOrder()
    {
        auto app = makeApp(freshPath());
        SettingsWindow w(*app);
        w.resize(480, 1300);
        w.show();
        QStringList titles;
        QStringList disabledWithoutReason;
        // The order compared below is the one in which findChildren walks the object tree, not the
        // position of the rows on the screen.
        for (QWidget *child : w.findChildren<QWidget *>()) {
            if (!child->objectName().startsWith(QLatin1String("home_")))
                continue;
            const auto *nav = qobject_cast<SettingsNavRow *>(child);
            const auto *sw = qobject_cast<SettingsSwitchRow *>(child);
            // A navigation row carries its own accessible name, while a switch row carries it on
            // the inner toggle. A widget named home_ must be one of the two, because the second
            // branch uses sw without a check.
            titles.append(nav ? nav->accessibleName() : sw->toggle()->accessibleName());
            // A disabled row has to explain itself in its tooltip. The names are collected instead
            // of failing at the first, so one run reports them all.
            if (nav && !nav->isEnabled() && nav->toolTip().isEmpty())
                disabledWithoutReason.append(nav->accessibleName());
        }
        // The whole list is compared, so adding, moving or renaming a row on the home means
        // changing it here too.
        QCOMPARE(titles, (QStringList{"Formato de Mensajes", "Apariencia", "Avatares y Estado",
                                      "Sonidos y Notificaciones", "Accesibilidad", "Modo Simple",
                                      "Respuestas rápidas", "Imágenes de Fondo por Canal",
                                      "Historial de Mensajes", "Libreta social",
                                      "Temporada y logros", "Privacidad", "Gestión de Robots", "Configurar Emoticonos",
                                      "Backup y Restauración", "Cache", "Compartir app"}));
        QVERIFY2(disabledWithoutReason.isEmpty(), qPrintable(disabledWithoutReason.join(", ")));
        // The preferences file is new, so the counter has to start at zero.
        QCOMPARE(w.findChild<QLabel *>("sentCount")->text(),
                 QStringLiteral("Mensajes enviados: 0"));
        saveSnapshot(&w, QStringLiteral("settings_home"));

        // The simple mode row is a switch, not a page.
        auto *simple = w.findChild<SettingsSwitchRow *>("home_simple");
        simple->toggle()->click();
        // The click must reach both the live value and the stored preference; the empty page name
        // then shows that the home is still what the window displays.
        QVERIFY(app->simpleMode().value());
        QVERIFY(app->preferences().getBool(QLatin1String(SimpleModeSetting::kKey)));
        QVERIFY(w.currentPage().isEmpty());

        w.findChild<SettingsNavRow *>("home_sounds")->click();
        QCOMPARE(w.currentPage(), QStringLiteral("sounds"));
        // An unknown page name is refused with false.
        QVERIFY(!w.openPage(QStringLiteral("nada")));

        // Quick replies are a page here; the contact book and the robots open their windows.
        w.showHome();
        w.findChild<SettingsNavRow *>("home_quick_replies")->click();
        QCOMPARE(w.currentPage(), QStringLiteral("quick_replies"));
        QVERIFY(qobject_cast<QuickReplySettingsPage *>(w.page(QStringLiteral("quick_replies"))));
        w.showHome();
        // The spy is created after the quick replies click, so it records only the four clicks
        // that follow. They are stored in click order: screens.at(1).at(0) is the first argument
        // of the second request, "robots".
        QSignalSpy screens(&w, &SettingsWindow::screenRequested);
        w.findChild<SettingsNavRow *>("home_contacts")->click();
        w.findChild<SettingsNavRow *>("home_robots")->click();
        w.findChild<SettingsNavRow *>("home_role_icons")->click();
        w.findChild<SettingsNavRow *>("home_season")->click();
        QCOMPARE(screens.size(), 4);
        QCOMPARE(screens.at(0).at(0).toString(), QStringLiteral("contacts"));
        QCOMPARE(screens.at(1).at(0).toString(), QStringLiteral("robots"));
        QCOMPARE(screens.at(2).at(0).toString(), QStringLiteral("role_icons"));
        QCOMPARE(screens.at(3).at(0).toString(), QStringLiteral("season"));
    }

    void soundsPageStoresEachControl()
    {
        // Kept in a variable because both halves of the test must open the same file.
        const QString path = freshPath();
        {
            auto app = makeApp(path);
            // Declared after app and so destroyed before it when the scope ends; the window holds
            // on to the state it was built with.
            SettingsWindow w(*app);
            w.resize(480, 900);
            w.show();
            QVERIFY(w.openPage(QStringLiteral("sounds")));
            QWidget *page = w.page(QStringLiteral("sounds"));
            // Each switch is clicked once from its default. The checks below therefore also fix
            // the defaults: the first four start off and end on, while the connection music and
            // the system notifications start on and end off.
            for (const char *title : {"No molestar", "Sonido para privados",
                                      "Sonido para menciones", "Sonido para entradas/salidas",
                                      "Música de conexión", "Notificaciones del sistema"})
                switchTitled(page, QString::fromUtf8(title))->toggle()->click();
            auto *field = page->findChild<QLineEdit *>("highlightField");
            // The text is split at commas and each part is trimmed. The comma and space at the end
            // leave an empty fourth part, which is dropped, so three highlights remain.
            typeInto(field, QStringLiteral("ejemplo, importante, /deploy\\s+ok/i, "));
            const NotificationSettings &v = app->notificationSettings().value();
            QVERIFY(v.doNotDisturb && v.soundPrivates && v.soundMentions && v.soundJoinPart);
            QVERIFY(!v.connectionMusic && !v.systemNotifications);
            QCOMPARE(v.customHighlights, (QStringList{"ejemplo", "importante", "/deploy\\s+ok/i"}));
            // The field must keep exactly what was typed. If it were rewritten from the parsed
            // list after each key, the trailing comma would vanish and a further word could not be
            // started.
            QCOMPARE(field->text(), QStringLiteral("ejemplo, importante, /deploy\\s+ok/i, "));
            saveSnapshot(&w, QStringLiteral("settings_sounds"));
            // The second AppState reads the file, so the values must be on disk before this scope
            // ends.
            QVERIFY(app->preferences().flush());
        }
        auto app = makeApp(path);
        SettingsWindow w(*app);
        w.openPage(QStringLiteral("sounds"));
        QWidget *page = w.page(QStringLiteral("sounds"));
        QVERIFY(switchTitled(page, "No molestar")->isChecked());
        QVERIFY(!switchTitled(page, QStringLiteral("Música de conexión"))->isChecked());
        // After the restart the text is built from the stored list, joined with a comma and a
        // space, and the trailing separator is gone.
        QCOMPARE(page->findChild<QLineEdit *>("highlightField")->text(),
                 QStringLiteral("ejemplo, importante, /deploy\\s+ok/i"));
        // Blanks alone make no highlight: the list becomes empty instead of holding one entry of
        // spaces.
        typeInto(page->findChild<QLineEdit *>("highlightField"), QStringLiteral("   "));
        QVERIFY(app->notificationSettings().value().customHighlights.isEmpty());
    }

    void privacyPageAndBlockList()
    {
        const QString path = freshPath();
        {
            auto app = makeApp(path);
            SettingsWindow w(*app);
            w.resize(480, 900);
            w.show();
            w.openPage(QStringLiteral("privacy"));
            QWidget *page = w.page(QStringLiteral("privacy"));
            SettingsSwitchRow *save = switchTitled(page, QStringLiteral("Guardar Historial"));
            QVERIFY(save->isChecked());
            switchTitled(page, QStringLiteral("Modo Incógnito"))->toggle()->click();
            // Incognito mode turns history saving off and locks its switch, with a tooltip to say
            // why. The wait lets the page follow the change through the event loop.
            QTRY_VERIFY(!save->isChecked());
            QVERIFY(!save->toggle()->isEnabled());
            QVERIFY(!save->toggle()->toolTip().isEmpty());
            QVERIFY(!switchTitled(page, QStringLiteral("Ocultar Estado de Presencia"))
                         ->toggle()
                         ->isEnabled());

            // The same nick in two spellings. Both are reduced to "troll", so the second round
            // must add nothing and the list ends with a single entry.
            for (const QString &nick : {QStringLiteral("Troll"), QStringLiteral("TROLL")}) {
                buttonNamed(page, QStringLiteral("Bloquear Usuario"))->click();
                // The click returns while the dialog is still open, which is what lets the test go
                // on to drive it.
                auto *dialog = visibleDialog<NickEntryDialog>();
                QVERIFY(dialog);
                buttonNamed(dialog, QStringLiteral("Bloquear"))->click(); // empty: nothing
                // An empty nick must leave the dialog open, as the same dialog is used for the
                // real entry next.
                QVERIFY(dialog->isVisible());
                typeInto(dialog->field(), nick);
                buttonNamed(dialog, QStringLiteral("Bloquear"))->click();
                // Wait until the dialog has gone, otherwise the next round could pick up the old
                // one.
                QTRY_VERIFY(!visibleDialog<NickEntryDialog>());
            }
            QCOMPARE(app->privacySettings().blockedUsers(), QStringList{"troll"});
            QTRY_VERIFY(buttonNamed(page, QStringLiteral("Quitar troll")));
            // The allowed and the blocked card both contain a label named "count", so the search
            // has to start from the card and not from the page.
            auto *allowed = page->findChild<QWidget *>("allowedCard");
            QVERIFY(allowed->findChild<QLabel *>("count"));
            // An empty allowed list means that nobody is excluded, and the label says so instead
            // of showing a zero.
            QCOMPARE(allowed->findChild<QLabel *>("count")->text(),
                     QStringLiteral("Todos pueden ver tu estado"));
            saveSnapshot(&w, QStringLiteral("settings_privacy"));
            QVERIFY(app->preferences().flush());
        }
        auto app = makeApp(path);
        SettingsWindow w(*app);
        w.openPage(QStringLiteral("privacy"));
        QWidget *page = w.page(QStringLiteral("privacy"));
        QVERIFY(switchTitled(page, QStringLiteral("Modo Incógnito"))->isChecked());
        // One entry after the restart: the two spellings were stored as a single nick.
        QCOMPARE(page->findChild<QWidget *>("blockedCard")->findChild<QLabel *>("count")->text(),
                 QStringLiteral("1 usuarios"));
        // The list is changed by the time the click returns, whereas the row may need a turn of
        // the event loop to disappear; hence a plain check first and a waiting one after it.
        buttonNamed(page, QStringLiteral("Quitar troll"))->click();
        QVERIFY(app->privacySettings().blockedUsers().isEmpty());
        QTRY_VERIFY(!buttonNamed(page, QStringLiteral("Quitar troll")));
    }

    void accessibilityPage()
    {
        auto app = makeApp(freshPath());
        SettingsWindow w(*app);
        w.openPage(QStringLiteral("accessibility"));
        QWidget *page = w.page(QStringLiteral("accessibility"));
        // Each text size is a checkable button whose spoken name includes the group, so "Normal"
        // alone would not find it by that name.
        QVERIFY(buttonNamed(page, QStringLiteral("Escala de texto: Normal"))->isChecked());
        buttonNamed(page, QStringLiteral("Escala de texto: Grande"))->click();
        // The choice is stored as a number, 2 for "Grande", and is in the preferences as soon as
        // the click returns.
        QCOMPARE(app->preferences().getInt(QStringLiteral("chat_font_size")), 2);
        switchTitled(page, QStringLiteral("Reducir animaciones"))->toggle()->click();
        QVERIFY(app->preferences().getBool(QStringLiteral("reduce_motion")));
    }

    // Private conversations go from memory and from the stored copy, channels stay, even with
    // keeping history off.
    void erasePrivateHistory()
    {
        auto app = makeApp(freshPath());
        app->historyEnabled().set(false);
        // A private conversation is filed under the nick, "ana", and a channel under its name with
        // the hash. That is the difference the erasing has to respect.
        app->messages().setMessages({ChatMessage("ana", "ana", "hola", Timestamp::now()),
                                     ChatMessage("bea", "#sala", "buenas", Timestamp::now())});
        // The stored copy is written by hand, in the notifier's own encoding, so that it exists
        // although history is switched off.
        app->preferences().setString(
            QLatin1String(MessagesNotifier::kKey),
            QString::fromUtf8(MessagesNotifier::encodeForStorage(app->messages().messages())));
        SettingsWindow w(*app);
        w.show();
        w.openPage(QStringLiteral("history"));
        QWidget *page = w.page(QStringLiteral("history"));
        page->findChild<QPushButton *>("erasePrivates")->click();
        QMessageBox *box = nullptr;
        // The confirmation appears as a child of the page, perhaps only after some event
        // processing. The extra parentheses make the assignment the condition, so each try
        // searches again and box keeps the last result.
        QTRY_VERIFY((box = page->findChild<QMessageBox *>("erasePrivatesConfirm")));
        buttonNamed(box, QStringLiteral("Borrar Todo"))->click();
        QTRY_COMPARE(app->messages().messages().size(), 1);
        QCOMPARE(app->messages().messages().first().channel, QStringLiteral("#sala"));
        const QString stored = app->preferences().getString(QLatin1String(MessagesNotifier::kKey));
        QVERIFY(stored.contains(QStringLiteral("#sala")));
        // The quotes in the search text match a whole JSON string, so a longer word that merely
        // contains these letters would not count.
        QVERIFY(!stored.contains(QStringLiteral("\"ana\"")));
    }

    // The picker is the test's; a cancelled pick shows nothing, a refused file says why.
    void backupPage()
    {
        auto app = makeApp(freshPath());
        // Keeps the backup files inside the temporary home.
        app->backup().setDirectory(m_home.path() + QStringLiteral("/Documentos"));
        SettingsWindow w(*app);
        QString picked;
        // The picker captures the variable by reference. Changing picked later changes what the
        // next pick returns; until then it is empty, which stands for a cancelled choice.
        w.setFilePicker([&picked](QWidget *) { return picked; });
        w.resize(480, 600);
        w.show();
        w.openPage(QStringLiteral("backup"));
        QWidget *page = w.page(QStringLiteral("backup"));
        buttonNamed(page, QStringLiteral("Restaurar"))->click();
        // There is no event to wait for when nothing should happen, so the notice gets a fixed
        // time in which it could wrongly appear.
        QTest::qWait(50);
        QVERIFY(!ToastNotice::current(page));

        buttonNamed(page, QStringLiteral("Crear Backup"))->click();
        QTRY_VERIFY(ToastNotice::current(page));
        // Only the beginning is compared, because the rest of the path is chosen by the backup
        // itself. On failure the full text is printed.
        QVERIFY2(ToastNotice::current(page)->text().startsWith(
                     QStringLiteral("Backup creado en: ") + m_home.path()),
                 qPrintable(ToastNotice::current(page)->text()));

        picked = m_home.path() + QStringLiteral("/no-es-backup.json");
        QFile f(picked);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Valid JSON with a foreign format value, so the refusal has to come from looking at the
        // content and not from a parse error.
        f.write(R"({"format":"otra-cosa"})");
        f.close();
        buttonNamed(page, QStringLiteral("Restaurar"))->click();
        // The notice about the created backup may still be showing. Waiting for the word
        // "restaurar" makes sure the exact comparison below reads the new one.
        QTRY_VERIFY(ToastNotice::current(page) &&
                    ToastNotice::current(page)->text().contains(QStringLiteral("restaurar")));
        QCOMPARE(ToastNotice::current(page)->text(),
                 QStringLiteral("❌ Error al restaurar backup: no es un backup de Tertulix"));
    }

    void cachePage()
    {
        auto app = makeApp(freshPath());
        const QString dir = app->cache().directory();
        // The cache directory need not exist yet; mkpath also succeeds when it does.
        QVERIFY(QDir().mkpath(dir));
        QFile f(dir + QStringLiteral("/trozo.bin"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 1572864 bytes are 1.5 times 1048576, so the label must read 1.50 MB. This fixes the unit
        // at 1024 × 1024 bytes and the format at two decimals.
        f.write(QByteArray(1572864, 'x'));
        f.close();
        SettingsWindow w(*app);
        w.show();
        w.openPage(QStringLiteral("cache"));
        QWidget *page = w.page(QStringLiteral("cache"));
        auto *size = page->findChild<QLabel *>("cacheSize");
        // Waits because the size may be filled in after the page has opened.
        QTRY_COMPARE(size->text(), QStringLiteral("Tamaño actual: 1.50 MB"));

        // Cancelling neither clears nor asks again.
        buttonNamed(page, QStringLiteral("Limpiar Cache"))->click();
        QMessageBox *box = nullptr;
        QTRY_VERIFY((box = page->findChild<QMessageBox *>("clearCacheConfirm")));
        buttonNamed(box, QStringLiteral("Cancelar"))->click();
        // Gives a wrongly started clearing time to remove the file before the check.
        QTest::qWait(50);
        QVERIFY(QFile::exists(f.fileName()));

        buttonNamed(page, QStringLiteral("Limpiar Cache"))->click();
        // The cancelled box has the same object name and may still be waiting for deletion. Asking
        // for a visible one prevents the test from clicking in the old box.
        QTRY_VERIFY((box = page->findChild<QMessageBox *>("clearCacheConfirm")) &&
                    box->isVisible());
        buttonNamed(box, QStringLiteral("Limpiar"))->click();
        QTRY_COMPARE(size->text(), QStringLiteral("Tamaño actual: 0.00 MB"));
        QVERIFY(!QFile::exists(f.fileName()));
        QCOMPARE(ToastNotice::current(page)->text(),
                 QStringLiteral("✅ Cache limpiado exitosamente"));
    }

    // The level goes under the lower-cased name and closes the sheet, also when unchanged;
    // the sheet's do-not-disturb is the global one.
    void chatNotificationSheet()
    {
        auto app = makeApp(freshPath());
        NotificationSettingsNotifier &n = app->notificationSettings();
        // The first round chooses the level and the second finds it already chosen. Clicking a
        // checked radio button still emits clicked() but does not toggle it, so a sheet that
        // listened only for changes would stay open in the second round.
        for (int round = 0; round < 2; ++round) {
            ChatNotificationSheet sheet(*app, nullptr, QStringLiteral("#Sala"), false);
            sheet.show();
            QVERIFY(!buttonNamed(&sheet, QStringLiteral("Recover nick")));
            // Picked by position, the third radio button; the text check that follows catches a
            // change in their order.
            auto *muted = sheet.findChildren<QRadioButton *>().at(2);
            QCOMPARE(muted->text(), QStringLiteral("Silenciado"));
            QCOMPARE(muted->isChecked(), round == 1);
            muted->click();
            QVERIFY(!sheet.isVisible());
        }
        // "#Sala" is stored as "#sala", and two rounds leave just one entry.
        QCOMPARE(
            app->preferences().getString(QLatin1String(NotificationSettings::kChannelLevelsKey)),
            QStringLiteral(R"({"#sala":"muted"})"));

        // The nick recovery button appears in the conversation with the nick service and, as
        // checked above, not in a channel.
        ChatNotificationSheet sheet(*app, nullptr, app->irc().network().nickServNick, true);
        sheet.show();
        QVERIFY(buttonNamed(&sheet, QStringLiteral("Recover nick")));
        switchTitled(&sheet, QStringLiteral("No molestar"))->toggle()->click();
        QVERIFY(n.value().doNotDisturb);
        auto *sounds = sheet.findChild<QComboBox *>();
        QCOMPARE(sounds->count(), 3);
        sounds->setCurrentIndex(1);
        // Qt emits activated() only when the user picks an entry, not on setCurrentIndex(), so the
        // test sends it itself. Index 1 must then arrive as the system alert.
        Q_EMIT sounds->activated(1);
        QCOMPARE(n.value().mentionSound, MentionSound::systemAlert);
        QCOMPARE(sounds->itemText(2), QStringLiteral("Click del sistema"));
    }
};

// Widgets need a full QApplication, which this macro creates. The generated moc code is included
// after it because the class is declared in this source and not in a header.
QTEST_MAIN(TestSettingsWindow)
#include "tst_settings_window.moc"
