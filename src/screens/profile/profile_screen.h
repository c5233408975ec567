#pragma once

#include "models/irc_user.h"
#include "screens/chat/chat_colours.h"
#include "state/profile/user_profile.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <optional>

class AwayStateNotifier;
class IRCService;
class MetadataNotifier;
class NotificationSettingsNotifier;
class ProfileEditor;
class RadioProvider;
class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

struct ProfileScreenTimings
{
    int loadingTimeoutMs = 2000;
    int retryMs = 1500;
    int secondHelpMs = 500;
};

// Everything the client knows about one nick: its WHOIS record, badges, the public card, the
// mute switch and, for the own nick, the nick change and away sections. Asks for the record
// and the METADATA values once per opening and redraws when they arrive.
class ProfileScreen : public QDialog
{
    Q_OBJECT
public:
    struct Deps
    {
        IRCService &irc;
        MetadataNotifier &metadata;
        NotificationSettingsNotifier &notifications;
        AwayStateNotifier *away = nullptr; // the own away card; none leaves it out
        std::function<bool()> showIdle = [] { return false; };
        std::function<void()> publishOwnStyle = [] {}; // after the own gender changed
        // The own personal section's "Generar Avatar SVG" and "Quitar Avatar"; none leaves
        // the button out.
        std::function<void()> openAvatarGenerator;
        std::function<void()> removeOwnAvatar;
        // The radio sections; left out without a provider.
        RadioProvider *radio = nullptr;
        QString radioBotNick;
        std::function<QString()> currentTarget = [] { return QString(); };
        std::function<void()> requestSong = [] {};
        // A notice that outlives the profile (shown by its opener).
        std::function<void(const QString &, int, int)> openerNotice;
    };
    using Timings = ProfileScreenTimings;

    ProfileScreen(const QString &nick, Deps deps, const ChatColours &colours,
                  QWidget *parent = nullptr, Timings timings = {});

    QString nick() const { return m_nick; }
    bool isLoading() const { return m_loading; }
    bool isOwnProfile() const;
    // "loading", "error" or "content".
    QString shownState() const;
    // Every text of the content, top to bottom: section titles alone, rows as "Label: value".
    QStringList shownTexts() const { return m_texts; }
    QStringList sectionTitles() const { return m_sections; }
    QStringList badges() const { return m_badges; }

    // The actions, also reached through the buttons.
    void openPrivateMessage();
    void requestVirtualIpHelp();
    void changeOwnNick(const QString &nick);
    void toggleMute();
    void retry();
    QDialog *openProfileSettings();

Q_SIGNALS:
    // "Mensaje Privado": the opener opens the private conversation.
    void privateMessageRequested(const QString &nick);

private:
    void afterFirstFrame();
    void requestUserInfo();
    void onRecord(const IRCUser &record);
    void rebuild();
    void buildContent(QVBoxLayout *out);
    void notice(const QString &text, int ms);
    QWidget *personalSection();
    void shareSong(const QString &target, const QString &station, const QString &song);
    void onProfileSaved(const UserProfile &record);

    QString m_nick;
    Deps m_deps;
    ChatColours m_colours;
    Timings m_timings;
    std::optional<IRCUser> m_record;
    bool m_loading = true;
    bool m_whoisRequested = false;
    bool m_metadataRequested = false;
    bool m_metadataChanged = false; // a value of this nick since the last publish
    QStackedWidget *m_stack;
    QScrollArea *m_scroll;
    QLabel *m_title;
    QStringList m_texts;
    QStringList m_sections;
    QStringList m_badges;
    // The own editor outlives redraws, so what was typed stays.
    QPointer<QWidget> m_personal;
    QPointer<ProfileEditor> m_editor;
    ProfileService m_profiles;

public:
    ProfileEditor *editor() const;
};
