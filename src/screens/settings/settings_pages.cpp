/*
 * Builds the settings pages for sounds, accessibility, history, privacy, cache and backup, plus
 * the small dialog that asks for a nick. Each builder creates its widgets, fills them from state
 * owned by the app, and connects both ways: a user's action goes to the state, and on most pages
 * the state's change signal brings the value back. Slow work runs in detached coroutines that may
 * outlast the page, so they hold it through a QPointer and look at it again after waiting. The app
 * and its state objects are held by reference and must outlive the pages.
 */
#include "screens/settings/settings_pages.h"

#include "screens/settings/settings_widgets.h"
#include "state/app/app_start.h"
#include "state/app/app_state.h"
#include "state/app/system_notifier.h"
#include "state/history/history_enabled_notifier.h"
#include "state/settings/backup_service.h"
#include "state/settings/display_settings.h"
#include "state/settings/history_settings.h"
#include "state/settings/notification_settings_notifier.h"
#include "state/settings/privacy_settings.h"
#include "state/settings/reduce_motion_notifier.h"
#include "state/settings/settings_home.h"
#include "ui/theme.h"
#include "ui/toast_notice.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Fills the row from the value now and whenever the notifier changes.
template<typename Notifier, typename Read>
void follow(SettingsSwitchRow *row, Notifier &notifier, Read read)
{
    // The row gets its first value here because the signal only reports later changes. It is also
    // the connection's context, so the connection ends when the row is destroyed.
    row->setChecked(read());
    QObject::connect(&notifier, &StateNotifier::changed, row,
                     [row, read] { row->setChecked(read()); });
}

} // namespace

// Each switch is filled through follow() and writes back through its own toggled() handler, so a
// change made elsewhere shows up here while the page is open.
QWidget *makeSoundsPage(AppState &app, QWidget *parent)
{
    auto *page = new SettingsPage(parent);
    page->setObjectName(QStringLiteral("soundsPage"));
    NotificationSettingsNotifier &n = app.notificationSettings();

    auto *dnd = new SettingsSwitchRow(QStringLiteral("🌙"), QStringLiteral("No molestar"),
                                      QStringLiteral("Desactiva sonidos y notificaciones"), page);
    follow(dnd, n, [&n] { return n.value().doNotDisturb; });
    // This setter is given the state wanted, so repeating it does no harm; the toggle calls
    // further down are told nothing about the switch.
    QObject::connect(dnd, &SettingsSwitchRow::toggled, page,
                     [&n](bool on) { n.setDoNotDisturb(on); });
    page->add(dnd);

    auto *privates =
        new SettingsSwitchRow(QStringLiteral("✉"), QStringLiteral("Sonido para privados"),
                              QStringLiteral("Sonido al recibir mensaje privado"), page);
    follow(privates, n, [&n] { return n.value().soundPrivates; });
    // No value is passed, so the call must happen once for each change the user makes. A toggled()
    // that came from follow() setting the row would run it again; keep that in mind when changing
    // SettingsSwitchRow.
    QObject::connect(privates, &SettingsSwitchRow::toggled, page,
                     [&n] { n.toggleSoundPrivates(); });
    page->add(privates);

    auto *mentions =
        new SettingsSwitchRow(QStringLiteral("@"), QStringLiteral("Sonido para menciones"),
                              QStringLiteral("Sonido al ser mencionado"), page);
    follow(mentions, n, [&n] { return n.value().soundMentions; });
    QObject::connect(mentions, &SettingsSwitchRow::toggled, page,
                     [&n] { n.toggleSoundMentions(); });
    page->add(mentions);

    auto *words = new SettingsCard(QStringLiteral("🖍  Mis palabras de resaltado"), page);
    words->body()->addWidget(settingsCaption(
        QStringLiteral("Separadas por comas. Se resalta el mensaje y suena como una mención. "
                       "Acepta /regex/i (p.ej. /deploy\\s+ok/i)."),
        words));
    auto *field = new QLineEdit(words);
    field->setObjectName(QStringLiteral("highlightField"));
    field->setPlaceholderText(QStringLiteral("ejemplo, importante, /deploy\\s+ok/i"));
    field->setAccessibleName(QStringLiteral("Mis palabras de resaltado"));
    // Filled once and not through follow(): rewriting the text on each change would move the
    // cursor and could drop a comma just typed.
    field->setText(highlightsFieldText(n.value().customHighlights));
    // Applied as the user types; the text itself is never rewritten meanwhile.
    QObject::connect(field, &QLineEdit::textEdited, page, [&n](const QString &text) {
        n.setCustomHighlights(highlightsFromField(text));
    });
    words->body()->addWidget(field);
    page->add(words);

    auto *joinPart =
        new SettingsSwitchRow(QStringLiteral("🚪"), QStringLiteral("Sonido para entradas/salidas"),
                              QStringLiteral("Sonido cuando alguien entra o sale del canal"), page);
    follow(joinPart, n, [&n] { return n.value().soundJoinPart; });
    QObject::connect(joinPart, &SettingsSwitchRow::toggled, page,
                     [&n] { n.toggleSoundJoinPart(); });
    page->add(joinPart);

    auto *music =
        new SettingsSwitchRow(QStringLiteral("🎵"), QStringLiteral("Música de conexión"),
                              QStringLiteral("Reproduce música al conectarte al webchat"), page);
    follow(music, n, [&n] { return n.value().connectionMusic; });
    QObject::connect(music, &SettingsSwitchRow::toggled, page, [&n] { n.toggleConnectionMusic(); });
    page->add(music);

    auto *system = new SettingsSwitchRow(
        QStringLiteral("🔔"), QStringLiteral("Notificaciones del sistema"),
        QStringLiteral("Avisos del navegador al recibir menciones o privados cuando la pestaña "
                       "no está activa"),
        page);
    follow(system, n, [&n] { return n.value().systemNotifications; });
    // The setting is changed first and whatever initialize() finds; the detached task doesn't hold
    // up the click. Turning the switch off asks nothing.
    QObject::connect(system, &SettingsSwitchRow::toggled, page, [&app, &n](bool on) {
        n.toggleSystemNotifications();
        // Asking again tells whether a notification server is there; the answer is not used.
        if (on)
            StartUp::runDetached(app.systemNotifier().initialize(),
                                 QStringLiteral("SystemNotifier"));
    });
    page->add(system);
    // The builders here call finish() once, after their last add().
    page->finish();
    return page;
}

// Offers the reduced motion switch and a row of exclusive buttons for the chat's text scale. A
// button's id in the group is the scale's index, so no table is needed between the two.
QWidget *makeAccessibilityPage(AppState &app, QWidget *parent)
{
    auto *page = new SettingsPage(parent);
    page->setObjectName(QStringLiteral("accessibilityPage"));
    ReduceMotionNotifier &motion = app.reduceMotion();
    auto *reduce = new SettingsSwitchRow(
        QStringLiteral("🚫"), QStringLiteral("Reducir animaciones"),
        QStringLiteral("Menos movimiento en la interfaz (accesibilidad)"), page);
    follow(reduce, motion, [&motion] { return motion.value(); });
    QObject::connect(reduce, &SettingsSwitchRow::toggled, page,
                     [&motion](bool on) { motion.setReduceMotion(on); });
    page->add(reduce);
    page->addGap(16);
    auto *heading = new QLabel(QStringLiteral("Escala de texto del chat"), page);
    heading->setFont(UiTheme::fontPx(16, QFont::DemiBold));
    page->add(heading);
    page->add(
        settingsCaption(QStringLiteral("Ajusta el tamaño global del texto en los mensajes"), page));
    page->addGap(12);
    ChatTextScaleSetting &scale = app.chatTextScale();
    auto *row = new QWidget(page);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto *group = new QButtonGroup(row);
    group->setExclusive(true);
    // The ids run from 0 to kCount - 1 and are what idClicked later hands to setIndex().
    for (int i = 0; i < ChatTextScaleSetting::kCount; ++i) {
        auto *choice = new QPushButton(textScaleLabel(i), row);
        choice->setCheckable(true);
        choice->setAccessibleName(QStringLiteral("Escala de texto: ") + textScaleLabel(i));
        group->addButton(choice, i);
        h->addWidget(choice);
    }
    h->addStretch(1);
    // Checks the button of the stored index; the group unchecks the one before. An index without a
    // button gives null and leaves the row as it is.
    auto sync = [group, &scale] {
        if (QAbstractButton *b = group->button(scale.value()))
            b->setChecked(true);
    };
    sync();
    QObject::connect(&scale, &StateNotifier::changed, group, sync);
    // idClicked comes from a click and not from setChecked(), so sync() can't set off another
    // write.
    QObject::connect(group, &QButtonGroup::idClicked, page,
                     [&scale](int id) { scale.setIndex(id); });
    page->add(row);
    page->finish();
    return page;
}

// Holds the switch for keeping history and a button that erases the stored private messages after
// a confirmation.
QWidget *makeHistoryPage(AppState &app, QWidget *parent)
{
    auto *page = new SettingsPage(parent);
    page->setObjectName(QStringLiteral("historyPage"));
    HistoryEnabledNotifier &enabled = app.historyEnabled();
    auto *keep = new SettingsSwitchRow(
        QStringLiteral("🕘"), QStringLiteral("Mantener historial de chats y privados"),
        QStringLiteral("Si está activado, se guardan las últimas 500 líneas de cada canal y "
                       "privado entre sesiones"),
        page);
    keep->setChecked(enabled.value());
    // This notifier's signal carries the new value itself, so it is connected directly and not
    // through follow().
    QObject::connect(&enabled, &HistoryEnabledNotifier::changed, keep,
                     [keep](bool on) { keep->setChecked(on); });
    QObject::connect(keep, &SettingsSwitchRow::toggled, page,
                     [&enabled](bool on) { enabled.set(on); });
    page->add(keep);
    page->addGap(16);
    auto *erase =
        new QPushButton(QStringLiteral("🧹  Borrar Todo el Historial de Privados"), page);
    erase->setObjectName(QStringLiteral("erasePrivates"));
    erase->setAccessibleName(QStringLiteral("Borrar Todo el Historial de Privados"));
    erase->setStyleSheet(QStringLiteral("QPushButton { color: #F44336; border: 1px solid #F44336;"
                                        " border-radius: 6px; padding: 12px 16px; }"));
    page->add(erase);
    auto *caption = settingsCaption(
        QStringLiteral("Elimina todos los mensajes privados guardados de todas las conversaciones"),
        page);
    caption->setAlignment(Qt::AlignCenter);
    QFont f = caption->font();
    f.setItalic(true);
    caption->setFont(f);
    page->add(caption);
    QObject::connect(erase, &QPushButton::clicked, page, [&app, page] {
        auto *box = new QMessageBox(
            QMessageBox::Warning, QStringLiteral("Borrar todo el historial de privados"),
            QStringLiteral("¿Estás seguro de que quieres eliminar todos "
                           "los mensajes privados guardados? Esta acción "
                           "eliminará el historial de todas las "
                           "conversaciones privadas y no se puede deshacer."),
            QMessageBox::NoButton, page);
        box->setObjectName(QStringLiteral("erasePrivatesConfirm"));
        box->addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
        QPushButton *yes = box->addButton(QStringLiteral("Borrar Todo"), QMessageBox::AcceptRole);
        yes->setStyleSheet(QStringLiteral("color: #F44336; font-weight: 700;"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(yes, &QPushButton::clicked, page, [&app, page] {
            // Erasing may take longer than the page lives, so the page is watched and not held.
            const QPointer<QWidget> shown(page);
            // The coroutine captures nothing and gets all it needs as parameters. Parameters are
            // kept in its frame, whereas captures live in the lambda object, which is gone when
            // this handler returns and the coroutine may still be waiting.
            auto run = [](AppState &app, QPointer<QWidget> shown) -> QCoro::Task<> {
                QCoro::Task<QString> erasing = clearAllPrivateHistory(app);
                const QString error = co_await std::move(erasing);
                // Leaving the page doesn't stop the erasing; it only drops the toast, which would
                // have no widget to appear on.
                if (!shown)
                    co_return;
                // An empty error means success; other text is added to the failure message as it
                // came.
                ToastNotice::show(shown,
                                  error.isEmpty()
                                      ? QStringLiteral("✅ Todo el historial de privados ha sido "
                                                       "eliminado correctamente")
                                      : QStringLiteral("❌ Error al borrar historial: ") + error,
                                  3000, ToastNotice::Placement::bottom);
            };
            StartUp::runDetached(run(app, shown), QStringLiteral("History"));
        });
        box->open();
    });
    page->finish();
    return page;
}

// Asks for one nick and reports it through nickEntered(), leaving it to the caller to store it.
// The caller also decides the dialog's lifetime.
NickEntryDialog::NickEntryDialog(const QString &title, const QString &confirm, QWidget *parent)
    : QDialog(parent)
    , m_field(new QLineEdit(this))
{
    setWindowTitle(title);
    setAccessibleName(title);
    auto *v = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("Nick del usuario"), this);
    label->setBuddy(m_field);
    v->addWidget(label);
    m_field->setPlaceholderText(QStringLiteral("ejemplo: usuario123"));
    m_field->setAccessibleName(QStringLiteral("Nick del usuario"));
    v->addWidget(m_field);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cancel =
        buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    QPushButton *ok = buttons->addButton(confirm, QDialogButtonBox::AcceptRole);
    Q_UNUSED(cancel)
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Handled on the button itself, as the box's accepted() is not connected: a blank nick returns
    // early and the dialog stays open to be corrected.
    connect(ok, &QPushButton::clicked, this, [this] {
        const QString nick = m_field->text().trimmed();
        if (nick.isEmpty())
            return;
        // " Ana " and "ANA" both go out, as "ana", so letter case can't make two entries of one
        // person. The signal precedes accept(), so the receiver has the nick before the dialog
        // closes.
        Q_EMIT nickEntered(nick.toLower());
        accept();
    });
    v->addWidget(buttons);
}

namespace {

// One card listing nicks with a "Quitar" button each, and a last row that adds one.
void fillNickCard(SettingsCard *card, const QStringList &nicks, const QString &emptyCount,
                  const std::function<void(const QString &)> &remove)
{
    // takeAt() only removes the item from the layout. The widget still belongs to the card and
    // would stay visible, so both are deleted. This happens at once, which is why it must not run
    // inside the click of a "Quitar" button in the same card.
    while (QLayoutItem *item = card->body()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Three nicks give "3 usuarios". With none, the caller's own text is used if it gave one,
    // otherwise "0 usuarios".
    auto *count = new QLabel(nicks.isEmpty() && !emptyCount.isEmpty()
                                 ? emptyCount
                                 : QStringLiteral("%1 usuarios").arg(nicks.size()),
                             card);
    count->setObjectName(QStringLiteral("count"));
    card->body()->addWidget(count);
    for (const QString &nick : nicks) {
        auto *row = new QWidget(card);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new QLabel(nick, row), 1);
        auto *quit = new QPushButton(QStringLiteral("Quitar"), row);
        quit->setAccessibleName(QStringLiteral("Quitar ") + nick);
        // `remove` and `nick` are copied, since the list passed in need not exist any more when
        // the button is clicked.
        QObject::connect(quit, &QPushButton::clicked, card, [remove, nick] { remove(nick); });
        h->addWidget(quit);
        card->body()->addWidget(row);
    }
}

} // namespace

// Shows five privacy switches and two lists of nicks, all redrawn by one function, sync(),
// whatever has changed. The handlers only write to PrivacySettings; the screen follows through its
// change signal.
QWidget *makePrivacyPage(AppState &app, QWidget *parent)
{
    auto *page = new SettingsPage(parent);
    page->setObjectName(QStringLiteral("privacyPage"));
    PrivacySettings &p = app.privacySettings();
    // Comes before the first sync(), which reads the values, and before the change signal is
    // connected.
    p.load();

    // Captures by reference, so it may only be used while this function runs; sync() lives longer
    // and copies its pointers.
    auto addSwitch = [&](const QString &icon, const QString &title, const QString &subtitle) {
        auto *row = new SettingsSwitchRow(icon, title, subtitle, page);
        page->add(row);
        return row;
    };
    auto *incognito = addSwitch(QStringLiteral("🕶"), QStringLiteral("Modo Incógnito"),
                                QStringLiteral("No guarda historial ni datos de sesión"));
    auto *presence =
        addSwitch(QStringLiteral("👁"), QStringLiteral("Ocultar Estado de Presencia"),
                  QStringLiteral("Otros usuarios no verán tu estado"));
    auto *typing = addSwitch(QStringLiteral("⌨"), QStringLiteral("Ocultar Indicador de Escritura"),
                             QStringLiteral("No mostrar cuando estás escribiendo"));
    auto *whois = addSwitch(QStringLiteral("ℹ"), QStringLiteral("Permitir WHOIS"),
                            QStringLiteral("Permitir que otros usuarios vean tu información"));
    auto *save = addSwitch(QStringLiteral("💾"), QStringLiteral("Guardar Historial"),
                           QStringLiteral("Guardar mensajes en el historial local"));

    auto *blocked = new SettingsCard(QStringLiteral("Usuarios Bloqueados"), page);
    blocked->setObjectName(QStringLiteral("blockedCard"));
    // The nicks get an inner card of their own because fillNickCard() empties the card it is
    // given; the title and the add button belong to the outer one and survive.
    auto *blockList = new SettingsCard(QString(), blocked);
    blockList->setFrameShape(QFrame::NoFrame);
    blocked->body()->addWidget(blockList);
    auto *addBlocked = new QPushButton(QStringLiteral("+  Bloquear Usuario"), blocked);
    addBlocked->setAccessibleName(QStringLiteral("Bloquear Usuario"));
    blocked->body()->addWidget(addBlocked);
    page->add(blocked);

    auto *allowed = new SettingsCard(QStringLiteral("Usuarios Permitidos"), page);
    allowed->setObjectName(QStringLiteral("allowedCard"));
    // Nested for the same reason as the blocked list.
    auto *allowList = new SettingsCard(QString(), allowed);
    allowList->setFrameShape(QFrame::NoFrame);
    allowed->body()->addWidget(allowList);
    auto *addAllowed = new QPushButton(QStringLiteral("+  Agregar Usuario"), allowed);
    addAllowed->setAccessibleName(QStringLiteral("Agregar Usuario"));
    allowed->body()->addWidget(addAllowed);
    page->add(allowed);
    page->finish();

    const QString lockedTip =
        QStringLiteral("No se puede cambiar mientras el modo incógnito está activado");
    // Widget pointers and the tooltip are captured by value because the signal connection keeps a
    // copy of this after the function has returned. Only `p` is a reference.
    auto sync = [=, &p] {
        incognito->setChecked(p.incognito());
        presence->setChecked(p.hidePresence());
        typing->setChecked(p.hideTyping());
        whois->setChecked(p.allowWhois());
        save->setChecked(p.saveHistory());
        // In incognito mode these two are locked and their tooltip says why; typing and WHOIS can
        // still be changed. Leaving the mode unlocks them at the next sync().
        for (SettingsSwitchRow *locked : {presence, save}) {
            locked->toggle()->setEnabled(!p.incognito());
            locked->toggle()->setToolTip(p.incognito() ? lockedTip : QString());
        }
        fillNickCard(blockList, p.blockedUsers(), QString(),
                     [&p](const QString &nick) { p.unblockUser(nick); });
        fillNickCard(allowList, p.allowedUsers(), QStringLiteral("Todos pueden ver tu estado"),
                     [&p](const QString &nick) { p.disallowUser(nick); });
    };
    // Draws the page once by hand, as no change signal has arrived yet.
    sync();
    QObject::connect(&p, &StateNotifier::changed, page, [page, sync] {
        // A "Quitar" button may be the sender: rebuild once it has returned.
        QTimer::singleShot(0, page, sync);
    });
    // Nothing is locked here directly: the write leads to changed(), and sync() then locks or
    // frees the two dependent switches.
    QObject::connect(incognito, &SettingsSwitchRow::toggled, page,
                     [&p](bool on) { p.setIncognito(on); });
    QObject::connect(presence, &SettingsSwitchRow::toggled, page,
                     [&p](bool on) { p.setHidePresence(on); });
    QObject::connect(typing, &SettingsSwitchRow::toggled, page,
                     [&p](bool on) { p.setHideTyping(on); });
    QObject::connect(whois, &SettingsSwitchRow::toggled, page,
                     [&p](bool on) { p.setAllowWhois(on); });
    QObject::connect(save, &SettingsSwitchRow::toggled, page,
                     [&p](bool on) { p.setSaveHistory(on); });
    // Opens without blocking and passes the nick on when it comes. The list isn't touched here,
    // since blockUser() shows its effect through the change signal.
    QObject::connect(addBlocked, &QPushButton::clicked, page, [page, &p] {
        auto *d = new NickEntryDialog(QStringLiteral("Bloquear Usuario"),
                                      QStringLiteral("Bloquear"), page);
        d->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(d, &NickEntryDialog::nickEntered, page,
                         [&p](const QString &nick) { p.blockUser(nick); });
        d->open();
    });
    // Works like the blocking button, with the allowed list as its target.
    QObject::connect(addAllowed, &QPushButton::clicked, page, [page, &p] {
        auto *d = new NickEntryDialog(QStringLiteral("Agregar Usuario Permitido"),
                                      QStringLiteral("Agregar"), page);
        d->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(d, &NickEntryDialog::nickEntered, page,
                         [&p](const QString &nick) { p.allowUser(nick); });
        d->open();
    });
    return page;
}

// Shows the cache's size and clears it on request. Measuring and clearing are both asynchronous,
// so the size is asked for again after each clearing and late answers have to be sorted out.
QWidget *makeCachePage(AppState &app, QWidget *parent)
{
    auto *page = new SettingsPage(parent);
    page->setObjectName(QStringLiteral("cachePage"));
    auto *card = new SettingsCard(QStringLiteral("🗄  Cache"), page);
    // Called without a number, this gives the text that stands until the first measurement ends.
    auto *size = new QLabel(cacheSizeText(std::nullopt), card);
    size->setObjectName(QStringLiteral("cacheSize"));
    card->body()->addWidget(size);
    auto *clear = new QPushButton(QStringLiteral("🧽  Limpiar Cache"), card);
    clear->setAccessibleName(QStringLiteral("Limpiar Cache"));
    card->body()->addWidget(clear);
    page->add(card);
    page->finish();

    // Each query is numbered; only the newest one's answer is shown.
    auto counter = std::make_shared<int>(0);
    auto refresh = [&app, size, counter] {
        // If query 1 is still measuring when a clearing starts query 2, the counter stands at 2.
        // The answer to query 1 then finds its own number is 1 and is discarded, so an old size
        // can't replace the newer one.
        const int mine = ++*counter;
        const QPointer<QLabel> shown(size);
        auto run = [](AppState &app, QPointer<QLabel> shown, std::shared_ptr<int> counter,
                      int mine) -> QCoro::Task<> {
            // Awaited before the cache is used, here and before clearing, so neither path depends
            // on the other having run first.
            QCoro::Task<> starting = app.cache().initialize();
            co_await std::move(starting);
            QCoro::Task<qint64> measuring = app.cache().getSizeBytes();
            const qint64 bytes = co_await std::move(measuring);
            // The label is checked first as it may have gone with the page during either wait.
            if (shown && *counter == mine)
                shown->setText(cacheSizeText(bytes));
        };
        StartUp::runDetached(run(app, shown, counter, mine), QStringLiteral("Cache"));
    };
    refresh();
    QObject::connect(clear, &QPushButton::clicked, page, [&app, page, refresh] {
        auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("Limpiar Cache"),
                                    QStringLiteral("¿Estás seguro de que quieres limpiar todo el "
                                                   "cache?"),
                                    QMessageBox::NoButton, page);
        box->setObjectName(QStringLiteral("clearCacheConfirm"));
        box->addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
        QPushButton *yes = box->addButton(QStringLiteral("Limpiar"), QMessageBox::AcceptRole);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // Tied to the confirming button, so other ways of closing the box clear nothing.
        QObject::connect(yes, &QPushButton::clicked, page, [&app, page, refresh] {
            const QPointer<QWidget> shown(page);
            // Passed as parameters and not captured, so that they last across the waits; `refresh`
            // becomes a std::function so the lambda can name its type.
            auto run = [](AppState &app, QPointer<QWidget> shown,
                          std::function<void()> refresh) -> QCoro::Task<> {
                QCoro::Task<> starting = app.cache().initialize();
                co_await std::move(starting);
                QCoro::Task<> clearing = app.cache().clear();
                co_await std::move(clearing);
                // Guards refresh() as well as the toast: `refresh` holds the size label as a plain
                // pointer, which is dangling once the page is gone.
                if (!shown)
                    co_return;
                ToastNotice::show(shown, QStringLiteral("✅ Cache limpiado exitosamente"), 4000,
                                  ToastNotice::Placement::bottom);
                // Runs after the clearing has ended, so it measures the emptied cache.
                refresh();
            };
            StartUp::runDetached(run(app, shown, refresh), QStringLiteral("Cache"));
        });
        box->open();
    });
    return page;
}

namespace {

// While a backup is written or read, neither button starts another; they say why.
void setBusy(QPushButton *a, QPushButton *b, bool busy)
{
    // Both buttons change together, so a restore can't be started during a backup or the other way
    // round. The tooltip goes away with the lock.
    for (QPushButton *button : {a, b}) {
        button->setEnabled(!busy);
        button->setToolTip(busy ? QStringLiteral("Espera a que termine la copia en curso")
                                : QString());
    }
}

} // namespace

// `picker` is given the page and returns the path of the backup to restore. It comes from the
// caller, so the file choice can be replaced without touching this page.
QWidget *makeBackupPage(AppState &app, std::function<QString(QWidget *)> picker, QWidget *parent)
{
    auto *page = new SettingsPage(parent);
    page->setObjectName(QStringLiteral("backupPage"));
    auto *card = new SettingsCard(QStringLiteral("💾  Backup y Restauración"), page);
    card->body()->addWidget(
        settingsCaption(QStringLiteral("Crear o restaurar backup de la aplicación"), card));
    auto *row = new QWidget(card);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto *create = new QPushButton(QStringLiteral("💾  Crear Backup"), row);
    create->setAccessibleName(QStringLiteral("Crear Backup"));
    auto *restore = new QPushButton(QStringLiteral("♻  Restaurar"), row);
    restore->setAccessibleName(QStringLiteral("Restaurar"));
    h->addWidget(create);
    h->addWidget(restore);
    card->body()->addWidget(row);
    page->add(card);
    page->finish();

    QObject::connect(create, &QPushButton::clicked, page, [&app, page, create, restore] {
        auto run = [](AppState &app, QPointer<QWidget> shown, QPointer<QPushButton> a,
                      QPointer<QPushButton> b) -> QCoro::Task<> {
            // The coroutine runs at once up to its first wait, so the buttons are locked before
            // the click handler returns and a second click finds them disabled.
            setBusy(a, b, true);
            QCoro::Task<std::optional<QString>> creating = app.backup().createBackup();
            const std::optional<QString> path = co_await std::move(creating);
            // The buttons are children of the page, so this one check covers them too; setBusy()
            // would otherwise be handed null pointers.
            if (!shown)
                co_return;
            // Reached with a path or without one, so a failed backup also gives the buttons back.
            setBusy(a, b, false);
            // An empty optional means that no backup was made; otherwise the toast names where it
            // is.
            if (path)
                ToastNotice::show(shown, QStringLiteral("Backup creado en: ") + *path, 3000,
                                  ToastNotice::Placement::bottom);
            else
                ToastNotice::show(shown, QStringLiteral("❌ Error al crear backup"), 4000,
                                  ToastNotice::Placement::bottom);
        };
        StartUp::runDetached(run(app, page, create, restore), QStringLiteral("Backup"));
    });
    QObject::connect(restore, &QPushButton::clicked, page, [&app, page, picker, create, restore] {
        // The path is chosen before anything is locked. A cancelled choice, or having no picker at
        // all, ends in an empty path and leaves the buttons enabled.
        const QString path = picker ? picker(page) : QString();
        if (path.isEmpty())
            return;
        // `path` is taken by value, as the handler's own string is gone while the restore is still
        // running.
        auto run = [](AppState &app, QPointer<QWidget> shown, QString path, QPointer<QPushButton> a,
                      QPointer<QPushButton> b) -> QCoro::Task<> {
            setBusy(a, b, true);
            QCoro::Task<bool> restoring = app.backup().restoreBackup(path);
            const bool ok = co_await std::move(restoring);
            if (!shown)
                co_return;
            setBusy(a, b, false);
            // lastError() is read only when the restore failed, and right after it, so the text
            // belongs to this attempt; the lock keeps this page from starting another in between.
            ToastNotice::show(shown,
                              ok ? QStringLiteral("✅ Backup restaurado exitosamente")
                                 : QStringLiteral("❌ Error al restaurar backup: ") +
                                       app.backup().lastError(),
                              4000, ToastNotice::Placement::bottom);
        };
        StartUp::runDetached(run(app, page, path, create, restore), QStringLiteral("Backup"));
    });
    return page;
}
