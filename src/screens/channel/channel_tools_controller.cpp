/*
 * Connects the header bar, welcome banner, backdrop and channel dialogs to the application state.
 * refresh() records the open conversation in m_open and passes it on to the bar, the banner and
 * the backdrop; the bar's signals carry no conversation name, so their handlers act on m_open.
 * refreshBackdrop() recomputes the whole backdrop from current state, which lets settings, theme
 * and loader signals all lead to it. Dialogs go through show(), which keeps one open at a time,
 * and outcomes are reported to the host through the hooks.
 */
#include "screens/channel/channel_tools_controller.h"

#include "screens/channel/channel_backdrop.h"
#include "state/settings/reduce_motion_notifier.h"
#include "state/settings/theme_pattern.h"
#include "screens/channel/channel_background_loader.h"
#include "screens/channel/channel_dialogs.h"
#include "screens/channel/channel_header_bar.h"
#include "screens/channel/channel_welcome_banner.h"
#include "services/irc/irc_service.h"
#include "state/app/app_start.h"
#include "state/app/app_state.h"
#include "state/channel/channel_backgrounds.h"
#include "state/channel/channel_header.h"
#include "state/channel/channel_tools.h"
#include "state/channel/welcome_dismissals.h"
#include "state/chat/chat_view_state.h"
#include "state/chat/messages_notifier.h"
#include "base/timestamp.h"
#include "state/history/message_history_store.h"
#include "state/settings/reduce_motion_notifier.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

// The banner's initialiser dereferences m_dismissals, and members are initialised in the order of
// their declaration, so m_dismissals has to be declared before m_banner.
ChannelToolsController::ChannelToolsController(AppState &app, QWidget *host, Hooks hooks,
                                               QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_host(host)
    , m_hooks(std::move(hooks))
    , m_bar(new ChannelHeaderBar(host))
    , m_dismissals(new WelcomeDismissals(app.preferences(), this))
    , m_banner(new ChannelWelcomeBanner(app.irc(), *m_dismissals, host))
    , m_backgrounds(&channelBackgrounds(app))
    , m_loader(new ChannelBackgroundLoader(app.network(), this))
    , m_backdrop(new ChannelBackdrop(this))
{
    connect(m_backgrounds, &StateNotifier::changed, this, &ChannelToolsController::refreshBackdrop);
    // Reduced motion stills the idle layer; a new theme brings its own pattern.
    connect(&app.reduceMotion(), &StateNotifier::changed, this,
            &ChannelToolsController::refreshBackdrop);
    connect(&app.theme(), &StateNotifier::changed, this, &ChannelToolsController::refreshBackdrop);
    // Both outcomes of a load lead back to refreshBackdrop(): success so that the image is picked
    // up, failure because loader->failed() is an input to the choice of address.
    connect(m_loader, &ChannelBackgroundLoader::loaded, this,
            &ChannelToolsController::refreshBackdrop);
    connect(m_loader, &ChannelBackgroundLoader::failedToLoad, this,
            &ChannelToolsController::refreshBackdrop);
    connect(m_bar, &ChannelHeaderBar::roomKeyRequested, this, [this] {
        if (m_open)
            showRoomKey(*m_open);
    });
    // These strings are the action data set in ChannelHeaderBar::showManageMenu(). A value that
    // matches none of them is ignored.
    connect(m_bar, &ChannelHeaderBar::manageChosen, this, [this](const QString &value) {
        if (!m_open)
            return;
        if (value == QLatin1String("modes"))
            openModeSwitches(*m_open);
        else if (value == QLatin1String("bans"))
            openBanList(*m_open);
        else if (value == QLatin1String("key"))
            showRoomKey(*m_open);
    });
    connect(m_bar, &ChannelHeaderBar::massKissRequested, this, &ChannelToolsController::sendMassKiss);
    connect(m_bar, &ChannelHeaderBar::clearHistoryRequested, this, [this] {
        if (m_open)
            confirmClearHistory(*m_open);
    });
    connect(m_bar, &ChannelHeaderBar::whoisRequested, this, [this] {
        if (!m_open)
            return;
        m_app.irc().sendWhois(*m_open);
        if (m_hooks.whois)
            m_hooks.whois(*m_open);
    });
    // ignoreNow is the state wanted, not the present one. The notice hook is called without a
    // test, unlike whois, gift and templates, so the host has to supply it.
    connect(m_bar, &ChannelHeaderBar::ignoreToggled, this, [this](bool ignoreNow) {
        if (!m_open)
            return;
        IRCService &irc = m_app.irc();
        if (ignoreNow) {
            irc.ignoreUser(*m_open);
            m_hooks.notice(QStringLiteral("Ignorando mensajes de %1...").arg(*m_open), 2000, 0);
        } else {
            irc.unignoreUser(*m_open);
            m_hooks.notice(QStringLiteral("Dejando de ignorar mensajes de %1...").arg(*m_open),
                           2000, 0);
        }
        // The bar does not flip its own icon, so the facts are read again after the change to show
        // the new state.
        refresh(m_open);
    });
}

void ChannelToolsController::refresh(const std::optional<QString> &open)
{
    // Stored first because refreshBackdrop() below reads m_open and not the parameter.
    m_open = open;
    const bool translation = open && m_app.autoTranslateChannels().isEnabled(*open);
    m_bar->setFacts(channelHeaderFacts(m_app.irc(), open, translation));
    // The banner is told "nothing open" by an empty name.
    m_banner->setChannel(open.value_or(QString()));
    refreshBackdrop();
}

void ChannelToolsController::setColours(const ChatColours &colours)
{
    m_bar->setColours(colours);
    m_banner->setColours(colours);
    // Must be set before refreshBackdrop(), which uses it to choose the address and to set the
    // image.
    m_lightTheme = !colours.dark;
    refreshBackdrop();
}

void ChannelToolsController::attachBackdrop(QWidget *messageList)
{
    m_backdrop->attach(messageList);
    refreshBackdrop();
}

void ChannelToolsController::refreshBackdrop()
{
    // With no open conversation there is no address, and so no image. The pattern is still set
    // from the theme, while the idle layer needs an open conversation that isIdleConversation()
    // accepts.
    const std::optional<QString> address =
        m_open ? backgroundAddressFor(m_backgrounds->value(), *m_open, m_lightTheme,
                                      m_loader->failed(), m_app.irc().network())
               : std::nullopt;
    m_backdrop->setImage(address ? m_loader->image(*address) : std::nullopt, m_lightTheme);
    const ColorTheme &theme = m_app.theme().value();
    m_backdrop->setPattern(themePatternFor(theme.name), QColor::fromRgba(theme.primary));
    m_backdrop->setIdle(m_open && isIdleConversation(*m_open), m_app.reduceMotion().value());
}

// Takes over a heap-allocated dialog that deletes itself on closing, so callers must not keep or
// delete it. A dialog still open is closed first. open() returns at once, so results have to
// arrive through signals.
void ChannelToolsController::show(QDialog *dialog)
{
    if (m_dialog)
        m_dialog->close();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog = dialog;
    dialog->open();
}

void ChannelToolsController::openChannelSettings(const QString &channel)
{
    IRCService &irc = m_app.irc();
    // Does nothing for a name without "#", for a channel the service does not know, or before
    // there is a nick to look up rights for.
    if (!channel.startsWith(u'#') || !irc.chat(IRCService::normalizeChannel(channel)) ||
        irc.nick().isEmpty())
        return;
    // The rights are read once, at opening; a change of rights while the sheet is up does not
    // alter its entries.
    const ChannelRights r = ownChannelRights(irc, channel);
    auto *sheet = new ChannelSettingsSheet(channel, r.manage, r.editTopic, m_host);
    connect(sheet, &QDialog::accepted, this, [this, sheet, channel] {
        // The choice is copied out now because the sheet is deleted on closing. The queued call
        // holds its own copies of the choice and the channel and never touches the sheet.
        const QString chosen = sheet->chosen();
        // After the sheet has gone.
        QMetaObject::invokeMethod(this, [this, chosen, channel] {
            if (chosen == QLatin1String("topic"))
                showTopicDialog(channel);
            else if (chosen == QLatin1String("modes"))
                openModeText(channel);
            else if (chosen == QLatin1String("clear"))
                confirmClearHistory(channel);
            else if (chosen == QLatin1String("gift") && m_hooks.gift)
                m_hooks.gift();
            else if (chosen == QLatin1String("templates") && m_hooks.templates)
                m_hooks.templates(channel);
        }, Qt::QueuedConnection);
    });
    show(sheet);
}

void ChannelToolsController::showTopicDialog(const QString &channel)
{
    show(new TopicDialog(m_app.irc(), channel, m_host));
}

void ChannelToolsController::openModeText(const QString &channel)
{
    show(new ChannelModeTextDialog(m_app.irc(), channel, m_host));
}

void ChannelToolsController::openModeSwitches(const QString &channel)
{
    show(new ChannelModeSwitchesDialog(m_app.irc(), channel, m_host));
}

void ChannelToolsController::openBanList(const QString &channel)
{
    show(new BanListDialog(m_app.irc(), channel, m_host));
}

void ChannelToolsController::showRoomKey(const QString &channel)
{
    // An unknown channel gives null here, and the dialog then opens with no key, just as for a
    // channel that has none.
    const ChatChannel *c = m_app.irc().chat(IRCService::normalizeChannel(channel));
    show(new RoomKeyDialog(channel, c ? c->key : std::nullopt, m_host));
}

void ChannelToolsController::confirmClearHistory(const QString &name)
{
    const bool isChannel = name.startsWith(u'#');
    // When a handler for private chats is set, it takes over the whole task, the question to the
    // user included, and no box is built here. Channels always get the box.
    if (!isChannel && m_clearPrivate) {
        m_clearPrivate(name);
        return;
    }
    auto *box = new QMessageBox(m_host);
    const QString title = isChannel ? QStringLiteral("Borrar historial del canal")
                                    : QStringLiteral("Borrar historial del privado");
    box->setWindowTitle(title);
    box->setAccessibleName(title);
    box->setIcon(QMessageBox::Warning);
    box->setText(isChannel
                     ? QStringLiteral("¿Estás seguro de que quieres eliminar todos los mensajes "
                                      "guardados del canal %1? Esta acción no se puede deshacer.")
                           .arg(name)
                     : QStringLiteral("¿Estás seguro de que quieres eliminar todos los mensajes "
                                      "guardados con %1? Esta acción no se puede deshacer.")
                           .arg(name));
    box->addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    QPushButton *clear = box->addButton(QStringLiteral("Borrar"), QMessageBox::DestructiveRole);
    clear->setAccessibleName(QStringLiteral("Borrar"));
    clear->setStyleSheet(QStringLiteral("color: #F44336; font-weight: bold;"));
    // Clearing hangs on this one button's click, so Cancel or closing the box deletes nothing. The
    // name is captured by value because the work goes on after the box is gone.
    connect(clear, &QPushButton::clicked, this, [this, name, isChannel] {
        StartUp::runDetached(clearHistory(name, isChannel),
                             QStringLiteral("ChannelTools.clearHistory"));
    });
    show(box);
}

// The parameters are taken by value because the coroutine outlives the call that started it;
// references could dangle after the first suspension.
QCoro::Task<> ChannelToolsController::clearHistory(QString name, bool isChannel)
{
    // Made before the wait so that it can tell afterwards whether the controller still exists.
    const QPointer<ChannelToolsController> self(this);
    MessageHistoryStore &history = m_app.history();
    QString failure;
    try {
        QCoro::Task<> clearing =
            isChannel ? history.clearChannelHistory(name) : history.clearPrivateHistory(name);
        co_await std::move(clearing);
    } catch (const std::exception &e) {
        // The error is kept as text instead of being reported here, because the hooks may be used
        // only after the check on self below.
        failure = QString::fromUtf8(e.what());
    }
    // self is tested first, since m_host is a member and reading it needs a living controller.
    // With a hidden host the function ends without a notice, though the clearing has already run.
    if (!self || !m_host->isVisible())
        co_return;
    if (!failure.isEmpty())
        m_hooks.notice(QStringLiteral("Error al borrar historial: ") + failure, 3000, 2);
    else if (isChannel)
        m_hooks.notice(QStringLiteral("Historial del canal %1 eliminado correctamente").arg(name),
                       3000, 1);
    else
        m_hooks.notice(
            QStringLiteral("Historial de la conversación con %1 eliminado correctamente").arg(name),
            3000, 1);
}

void ChannelToolsController::sendMassKiss()
{
    if (!m_open)
        return;
    // A false result is reported as not being connected, and the confirmation below appears only
    // after sendAction() has returned true.
    if (!m_app.irc().sendAction(*m_open, QStringLiteral("💋"))) {
        m_hooks.notice(QStringLiteral("No estás conectado al servidor"), 2000, 0);
        return;
    }
    m_hooks.notice(QStringLiteral("💋 Beso masivo enviado al canal"), 2000, 0);
}

void ChannelToolsController::showChannelInsights(const QString &channel)
{
    // The figures are computed once, from the messages held at this moment, and handed to the
    // dialog as a finished result.
    const ChannelInsights in =
        channelInsights(m_app.messages().messages(), channel, Timestamp::now());
    show(new ChannelInsightsDialog(channel, in, m_host));
}
