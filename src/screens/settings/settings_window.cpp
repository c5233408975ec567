/*
 * Runs the global settings dialog: a home list and its pages share one stack below a bar with a
 * back button and a title. The home rows come from a table, and a click hands the row's key to
 * openPage, which opens a dialog, asks the owner for a screen by signal, or shows a page that is
 * built on first use and then kept. The key of the shown page is held in m_current, which is empty
 * on the home list, and the back button relies on that. A separate dialog of advanced actions and
 * a coroutine that clears the cache complete the code.
 */
#include "screens/settings/settings_window.h"

#include "screens/composer/quick_reply_settings_page.h"
#include "screens/settings/app_share_dialog.h"
#include "screens/settings/avatar_status_section.h"
#include "screens/settings/channel_backgrounds_page.h"
#include "screens/settings/appearance_pages.h"
#include "screens/settings/settings_pages.h"
#include "screens/settings/settings_widgets.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/messages_notifier.h"
#include "state/settings/backup_service.h"
#include "state/settings/display_settings.h"
#include "state/settings/settings_home.h"
#include "ui/theme.h"
#include "ui/toast_notice.h"

#include <QPointer>

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

SettingsWindow::SettingsWindow(AppState &app, QWidget *parent)
    : QDialog(parent)
    , m_app(app)
    , m_stack(new QStackedWidget(this))
    , m_back(new QToolButton(this))
    , m_title(new QLabel(this))
{
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(QStringLiteral("Ajustes Globales"));
    setAccessibleName(QStringLiteral("Ajustes Globales"));
    // Covers the same area as the window it was opened from; 520 x 720 applies only without a
    // parent.
    resize(parent ? parent->window()->size() : QSize(520, 720));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QWidget(this);
    auto *h = new QHBoxLayout(bar);
    h->setContentsMargins(8, 6, 8, 6);
    m_back->setText(QStringLiteral("←"));
    m_back->setToolTip(QStringLiteral("Volver"));
    m_back->setAccessibleName(QStringLiteral("Volver"));
    h->addWidget(m_back);
    m_title->setFont(UiTheme::fontPx(18, QFont::Bold));
    h->addWidget(m_title, 1);
    v->addWidget(bar);
    v->addWidget(m_stack, 1);
    // One button with two roles: from a page the first click returns home and empties m_current,
    // and the next one closes the dialog.
    connect(m_back, &QToolButton::clicked, this, [this] {
        if (m_current.isEmpty())
            reject();
        else
            showHome();
    });
    // The chooser starts where "Crear Backup" writes, so the newest backup is at hand.
    m_picker = [this](QWidget *parent) {
        // The folder is asked for at each use, not when the window is built.
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Restaurar backup"),
                                            m_app.backup().directory(),
                                            QStringLiteral("Backup (*.json)"));
    };
    // Also fills m_titles, which openPage reads, so it has to run before a page can be opened.
    m_home = buildHome();
    m_stack->addWidget(m_home);
    showHome();
}

// The page being left is only hidden. It stays in the stack and in m_pages, and comes back as it
// was.
void SettingsWindow::showHome()
{
    m_current.clear();
    m_stack->setCurrentWidget(m_home);
    m_title->setText(QStringLiteral("Ajustes Globales"));
    m_back->setToolTip(QStringLiteral("Cerrar"));
    m_back->setAccessibleName(QStringLiteral("Cerrar"));
}

// Returns false only for a key that buildPage does not know, and then the current page, title and
// button stay as they were. True does not mean that the stack changed: some keys open something
// outside it.
bool SettingsWindow::openPage(const QString &key)
{
    if (key == QLatin1String("share")) {
        // open() returns at once, so the dialog has to live on the heap and deletes itself when
        // closed. m_current is not touched, and the page underneath stays as it was.
        auto *dialog = new AppShareDialog(m_app.irc().network().webChatBaseUrl, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        return true;
    }
    if (key == QLatin1String("contacts") || key == QLatin1String("robots") ||
        key == QLatin1String("role_icons") || key == QLatin1String("season")) {
        // These keys have no page in the stack. The window only reports the request and neither
        // closes nor changes its own page.
        Q_EMIT screenRequested(key);
        return true;
    }
    // An absent key gives a null pointer, which means the page has not been built yet. The first
    // "privacy" builds and stores it; the second finds it here.
    QWidget *page = m_pages.value(key);
    if (!page) {
        page = buildPage(key);
        if (!page)
            return false;
        m_pages.insert(key, page);
        m_stack->addWidget(page);
    }
    m_current = key;
    m_stack->setCurrentWidget(page);
    // Titles come from the home rows, so a page whose key has no row would show an empty title.
    m_title->setText(m_titles.value(key));
    m_back->setToolTip(QStringLiteral("Volver"));
    m_back->setAccessibleName(QStringLiteral("Volver"));
    return true;
}

QWidget *SettingsWindow::buildHome()
{
    auto *page = new SettingsPage(this);
    page->setObjectName(QStringLiteral("settingsHome"));

    auto *stats = new SettingsCard(QStringLiteral("📊  Estadísticas de sesión"), page);
    stats->setObjectName(QStringLiteral("statsCard"));
    auto *sent = settingsCaption(QString(), stats);
    sent->setObjectName(QStringLiteral("sentCount"));
    sent->setFont(UiTheme::fontPx(13));
    stats->body()->addWidget(sent);
    // The count depends on the message list and on the own nick, so both connections below run
    // this. It reads both afresh and ignores the nick handed to the listener.
    auto refresh = [this, sent] {
        const QString nick = m_app.irc().nick();
        sent->setText(QStringLiteral("Mensajes enviados: ") +
                      QString::number(sentMessagesCount(
                          m_app.messages().messages(),
                          nick.isEmpty() ? std::nullopt : std::optional<QString>(nick))));
    };
    refresh();
    connect(&m_app.messages(), &MessagesNotifier::changed, sent, refresh);
    m_app.irc().ownNickListeners.add(sent, [refresh](const QString &) { refresh(); });
    page->add(stats);

    for (const SettingsHomeRow &row : settingsHomeRows()) {
        // Recorded for switch rows too, before the branch that skips the rest of the loop.
        m_titles.insert(row.key, row.title);
        if (row.gapBefore)
            page->addGap(16);
        if (row.isSwitch) {
            auto *sw = new SettingsSwitchRow(row.icon, row.title, row.subtitle, page);
            sw->setObjectName(QStringLiteral("home_") + row.key);
            // Every row marked as a switch is tied to simple mode, whatever its key. A switch for
            // another setting needs its own branch here.
            SimpleModeSetting &simple = m_app.simpleMode();
            sw->setChecked(simple.value());
            connect(&simple, &StateNotifier::changed, sw,
                    [sw, &simple] { sw->setChecked(simple.value()); });
            // toggle() is not given the switch's new state, so the two must already agree before a
            // click. The connection above keeps them in step, and since setChecked is silent, a
            // change made elsewhere does not come back here and flip the setting again.
            connect(sw, &SettingsSwitchRow::toggled, this, [&simple] { simple.toggle(); });
            page->add(sw);
            continue;
        }
        auto *nav = new SettingsNavRow(row.icon, row.title, row.subtitle, page);
        nav->setObjectName(QStringLiteral("home_") + row.key);
        // The click comes long after the loop, so the handler keeps its own copy of the key
        // instead of a reference to the row.
        const QString key = row.key;
        connect(nav, &QPushButton::clicked, this, [this, key] { openPage(key); });
        page->add(nav);
    }
    page->finish();
    return page;
}

// Makes a new widget at each call; openPage is what keeps it to one per key. The stack is the
// parent, so pages go away with the window. A new page needs a branch here and a home row with the
// same key.
QWidget *SettingsWindow::buildPage(const QString &key)
{
    if (key == QLatin1String("format"))
        return makeFormatPage(m_app, m_stack);
    if (key == QLatin1String("appearance"))
        return makeAppearancePage(m_app, m_stack);
    if (key == QLatin1String("sounds"))
        return makeSoundsPage(m_app, m_stack);
    if (key == QLatin1String("accessibility"))
        return makeAccessibilityPage(m_app, m_stack);
    if (key == QLatin1String("history"))
        return makeHistoryPage(m_app, m_stack);
    if (key == QLatin1String("privacy"))
        return makePrivacyPage(m_app, m_stack);
    if (key == QLatin1String("cache"))
        return makeCachePage(m_app, m_stack);
    // The page receives its own copy of the picker, so replacing m_picker after this page was
    // built would not affect it.
    if (key == QLatin1String("backup"))
        return makeBackupPage(m_app, m_picker, m_stack);
    if (key == QLatin1String("avatars"))
        return new AvatarStatusSection(m_app, m_stack);
    if (key == QLatin1String("backgrounds"))
        return new ChannelBackgroundsPage(m_app, m_stack);
    if (key == QLatin1String("quick_replies"))
        return new QuickReplySettingsPage(m_app.quickReplies(), m_app.theme().value(), m_stack);
    return nullptr;
}

AdvancedSettingsDialog::AdvancedSettingsDialog(AdvancedSettingsActions actions, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("advancedSettings"));
    setWindowTitle(QStringLiteral("Ajustes Avanzados"));
    setAccessibleName(QStringLiteral("Ajustes Avanzados"));
    // Room for the longest row, "Caché (comprobar actualizaciones)", on one line.
    setMinimumWidth(400);
    auto *v = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Ajustes Avanzados"), this);
    title->setFont(UiTheme::fontPx(18, QFont::Bold));
    v->addWidget(title);
    struct Row
    {
        QString icon;
        QString label;
        std::function<void()> action;
    };
    // The actions are moved out of the parameter, so its members must not be used after this list.
    const QList<Row> rows{
        {QStringLiteral("👤"), QStringLiteral("Registrar Nick"), std::move(actions.registerNick)},
        {QStringLiteral("#"), QStringLiteral("Registrar Canal"), std::move(actions.registerChannel)},
        {QStringLiteral("🌐"), QStringLiteral("IP Virtual"), std::move(actions.virtualHost)},
        {QStringLiteral("🔄"), QStringLiteral("Caché (comprobar actualizaciones)"),
         std::move(actions.checkUpdates)},
        {QStringLiteral("🐞"), QStringLiteral("Debug (Conexión)"), std::move(actions.connectionDebug)},
    };
    for (const Row &r : rows) {
        auto *row = new SettingsNavRow(r.icon, r.label, QString(), this);
        // The list is gone once the constructor returns, so the click handler holds its own copy
        // of the action.
        const std::function<void()> action = r.action;
        connect(row, &QPushButton::clicked, this, [this, action] {
            // Closes before acting, so that whatever the action opens does not appear under this
            // dialog. A row without an action just closes it.
            accept();
            if (action)
                action();
        });
        v->addWidget(row);
        // The visible label is the lookup key: labels must differ, and rewording one changes the
        // key under which its row is found.
        m_rows.insert(r.label, row);
    }
    auto *close = new QPushButton(QStringLiteral("Cerrar"), this);
    close->setAccessibleName(QStringLiteral("Cerrar"));
    // Closes with the same result as choosing a row, so the result code does not tell the two
    // apart.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    v->addWidget(close, 0, Qt::AlignRight);
}

// The function is suspended while the cache works, so app must outlive the whole run. Clearing
// starts only after initialize() has finished.
QCoro::Task<> clearCacheFromMenu(AppState &app, QWidget *anchor)
{
    // The menu or window behind the anchor may be closed during the waits. The pointer then turns
    // null, and the cache is still cleared but no notice is shown.
    const QPointer<QWidget> shown(anchor);
    QCoro::Task<> starting = app.cache().initialize();
    co_await std::move(starting);
    QCoro::Task<> clearing = app.cache().clear();
    co_await std::move(clearing);
    if (shown)
        ToastNotice::show(shown, QStringLiteral("✅ Cache limpiado exitosamente"), 4000,
                          ToastNotice::Placement::bottom);
}
