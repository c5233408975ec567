#pragma once

#include "screens/chat/chat_colours.h"

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class AppState;
class ChannelBackdrop;
class ChannelBackgroundLoader;
class ChannelBackgroundsNotifier;
class ChannelHeaderBar;
class ChannelWelcomeBanner;
class WelcomeDismissals;
class QDialog;
class QWidget;

// The channel tools of the chat screen: the header bar above the open conversation, and the
// dialogs it and the member list's gear open (topic, modes, key, limit, bans, room key,
// settings sheet, clearing the stored history). Dialogs open over `host`.
class ChannelToolsController : public QObject
{
    Q_OBJECT
public:
    struct Hooks
    {
        // kind: 0 plain, 1 success (green), 2 failure (red).
        std::function<void(const QString &text, int ms, int kind)> notice;
        std::function<void(const QString &nick)> whois; // after "WHOIS <nick>" is sent
        std::function<void()> gift; // the gift panel, for anyone in the channel
        // The moderation templates of a channel, whose text goes to the composer.
        std::function<void(const QString &channel)> templates;
    };

    ChannelToolsController(AppState &app, QWidget *host, Hooks hooks, QObject *parent = nullptr);
    ChannelHeaderBar *headerBar() const { return m_bar; }
    ChannelWelcomeBanner *welcomeBanner() const { return m_banner; }

    void refresh(const std::optional<QString> &open);
    // A private chat's "clear" goes to the message actions' own dialog when one is given.
    void setPrivateHistoryClearer(std::function<void(const QString &nick)> clearer)
    {
        m_clearPrivate = std::move(clearer);
    }
    void setColours(const ChatColours &colours);
    // The open channel's background image goes behind the rows of this message list.
    void attachBackdrop(QWidget *messageList);
    ChannelBackgroundsNotifier &backgrounds() { return *m_backgrounds; }
    ChannelBackgroundLoader &backgroundLoader() { return *m_loader; }
    ChannelBackdrop &backdrop() { return *m_backdrop; }

    void openChannelSettings(const QString &channel);
    void showTopicDialog(const QString &channel);
    void openModeText(const QString &channel);
    void openModeSwitches(const QString &channel);
    void openBanList(const QString &channel);
    void showRoomKey(const QString &channel);
    void confirmClearHistory(const QString &name);
    void sendMassKiss();
    // "Insights de <canal>" from the messages the app holds.
    void showChannelInsights(const QString &channel);
    // The dialog now open, for tests.
    QDialog *openDialog() const { return m_dialog; }

private:
    void show(QDialog *dialog);
    // Removes the stored messages, then says how it went.
    QCoro::Task<> clearHistory(QString name, bool isChannel);
    AppState &m_app;
    QWidget *m_host;
    Hooks m_hooks;
    ChannelHeaderBar *m_bar;
    WelcomeDismissals *m_dismissals;
    ChannelWelcomeBanner *m_banner;
    ChannelBackgroundsNotifier *m_backgrounds;
    ChannelBackgroundLoader *m_loader;
    ChannelBackdrop *m_backdrop;
    bool m_lightTheme = false;
    void refreshBackdrop();
    std::optional<QString> m_open;
    QPointer<QDialog> m_dialog;
    std::function<void(const QString &nick)> m_clearPrivate;
};
