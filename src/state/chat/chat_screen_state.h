#pragma once

#include "models/chat_message.h"
#include "state/app/state_notifier.h"
#include "state/chat/incoming_message_settings.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class AppState;
class IRCService;
class PreferenceStore;

// Recently opened conversations, newest first, at most kMax. Names closed by hand are never
// added again; that set is kept under "recent_channels_excluded".
class RecentConversations : public ValueNotifier<QStringList>
{
public:
    static constexpr int kMax = 20;
    static constexpr const char *kExcludedKey = "recent_channels_excluded";

    explicit RecentConversations(PreferenceStore *preferences = nullptr, QObject *parent = nullptr);

    // Ignored for an excluded name and when the name is already first (ignoring case).
    void add(const QString &name);
    // Remembers the name as excluded (stored) and takes it out of the list.
    void exclude(const QString &name);
    // Takes it out without excluding it.
    void remove(const QString &name);
    bool isExcluded(const QString &name) const { return m_excluded.contains(name.toLower()); }

private:
    PreferenceStore *m_preferences;
    QSet<QString> m_excluded;
};

// How a transient notice looks.
enum class ChatNoticeKind { plain, success, error, warning };

// The chat screen's shared state and the operations that change it: which conversation is
// open, the recents, favourites, archive and the sidebar's own order, the stored history lines
// preloaded for channels that are not joined, and the reactions to the service's events that
// keep these in step. Widgets watch the notifiers and call the operations; every rule lives
// here so that it is tested without a window.
class ChatScreenState : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kFavouritesKey = "favorite_channels";
    static constexpr const char *kFavouritesExcludedKey = "favorite_channels_excluded";
    static constexpr const char *kArchivedKey = "archived_privates_v1";
    static constexpr const char *kSidebarOrderKey = "sidebar_channel_order";
    static constexpr int kPreloadedLines = 200;

    explicit ChatScreenState(AppState &app, QObject *parent = nullptr);

    AppState &app() { return m_app; }
    IRCService &irc();

    // The open conversation (`currentTarget`): a channel ("#...") or a lower-cased nick.
    ValueNotifier<std::optional<QString>> currentTarget;
    ValueNotifier<QString> ownNick;
    // Last PING reply time; none on disconnect.
    ValueNotifier<std::optional<int>> latency;
    RecentConversations recents;
    ValueNotifier<QSet<QString>> favourites; // lower-cased
    ValueNotifier<QSet<QString>> archived;   // lower-cased private names
    ValueNotifier<QStringList> sidebarOrder; // lower-cased
    ValueNotifier<IncomingMessageSettings> settings;
    // Tells that localLines changed.
    StateNotifier localLinesChanged;

    std::optional<QString> openTarget() const { return currentTarget.value(); }
    // The service's conversations in its map order, less the private ones closed here (the
    // service keeps a private chat once it exists; a new message from that nick shows it again).
    // While disconnected, the channels the service will rejoin are listed too.
    QStringList conversationNames() const;
    bool isHiddenPrivate(const QString &name) const
    {
        return m_hiddenPrivates.contains(name.toLower());
    }
    // A private conversation a blocked nick opened stays out of the list until the user opens
    // it; the open one stays.
    void hideBlockedPrivate(const QString &nick);
    // A message arrived for the target: a private closed by hand comes back.
    void noteActivity(const QString &target);
    bool openIsChannel() const;
    // The lower-cased open conversation, "" for none.
    QString openKey() const;
    const QHash<QString, QList<ChatMessage>> &localLines() const { return m_localLines; }
    bool initialChannelOpened() const { return m_initialChannelOpened; }
    // The conversation that the screen opens first: the service's current channel, else the
    // network's default channel.
    QString initialTarget() const;
    // Opens it once; later calls do nothing.
    void openInitialTarget();

    // ":##Sala ", "sala" and "#SALA" all give "#sala"; empty for an empty name.
    static QString normalizeOpenName(const QString &name);

    // Sets both names of the open conversation (and the service's current channel).
    void setCurrent(const std::optional<QString> &name);
    void openChannel(const QString &name, const std::optional<QString> &key = std::nullopt);
    void openPrivateChat(const QString &nick);
    // A command of the composer opened this conversation (a channel it joins itself, or a
    // private chat); empty: none is open.
    void showConversation(const QString &name);
    // A tap on a sidebar row.
    void selectConversation(const QString &name);
    // The row's close button, Ctrl+W, the top bar's close button.
    void closeConversation(const QString &name);
    void closeAllChannels();
    // Stored private history is removed only when the user confirmed it.
    void closeAllPrivates(bool deleteStoredHistory, const QSet<QString> &contactNicks = {});
    void leaveUnusableChannel(const QString &channel);
    void closeNickServiceChat();
    void toggleFavourite(const QString &name);
    // Forgets every favourite and every removed favourite, stored and in memory.
    void clearFavourites();
    void setArchived(const QString &name, bool archived);
    // A drop of `dragged` on `target` within a section whose names are shown in that order.
    void dropInSection(const QStringList &sectionNames, const QString &dragged,
                       const QString &target);

    // Set while an identification answer is awaited / once one was accepted.
    bool nickIdentified = false;

Q_SIGNALS:
    void notice(const QString &text, int durationMs, ChatNoticeKind kind);
    // The conversation list changed in a way the service's channel events do not tell.
    void conversationsChanged();
    void joinRefused(const QString &channel, const QString &text, const QString &numeric);
    void kicked(const QString &channel, const QString &reason);
    void invited(const QString &nick, const QString &channel);

private:
    void registerServiceListeners();
    void reloadSettings();
    void loadStoredLists();
    void saveSet(const char *key, const QSet<QString> &set);
    void preloadStoredLines(const QString &channel);
    // The first remaining conversation of the service's map other than `closed` (lower-cased),
    // preferring channels when channelsOnly.
    std::optional<QString> nextConversationAfter(const QString &closed, bool channelsOnly) const;

    AppState &m_app;
    QHash<QString, QList<ChatMessage>> m_localLines;
    QSet<QString> m_favouritesExcluded;
    QSet<QString> m_hiddenPrivates;
    bool m_initialChannelOpened = false;
};

// The recent list after adding a name: unchanged when the name is excluded or
// already first.
QStringList recentsAfterAdd(const QStringList &recents, const QString &name,
                            const QSet<QString> &excluded, int max = RecentConversations::kMax);
