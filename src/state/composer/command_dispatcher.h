#pragma once

#include "models/robot_rules.h"
#include "services/irc/irc_records.h"
#include "state/composer/translator_status.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

class CommandAliasStore;
class GameService;
class PreferenceStore;
class ComposerActions;

// The command word (lower-cased) and the arguments: the text after "/" split on every single
// space, so two spaces give an empty argument.
struct CommandWords
{
    QString word;
    QStringList args;
};
CommandWords splitCommand(const QString &text);

// The argument splitter of /msg, /me and /ame over the raw text: mode 0 gives the text after
// the command word, mode 1 the word after it and the rest; none when that part is empty.
std::optional<QString> commandRest(const QString &text);
std::optional<std::pair<QString, QString>> commandWordAndRest(const QString &text);

// What the commands need of the chat screen: its notices, the open conversation and the
// screens that show results. Implemented by the composer area (and by tests).
class CommandHost
{
public:
    virtual ~CommandHost() = default;

    virtual std::optional<QString> currentTarget() const = 0;
    // The network staff check; false while it has no answer.
    virtual bool isIrcOperator() const = 0;

    virtual void showToast(const QString &text, int durationMs) = 0;
    // A notice of two lines, the first in bold.
    virtual void showTitledToast(const QString &title, const QString &text, int durationMs)
    {
        showToast(title + u'\n' + text, durationMs);
    }
    // The snack-bar notice "No tienes permiso para usar herramientas de IRCop" (3 s).
    virtual void showNoOperatorRights() = 0;

    // Makes the conversation the open one (none: no conversation open).
    virtual void openConversation(const std::optional<QString> &name) = 0;
    // Joins (or opens, when already there) the channel and makes it the open conversation.
    virtual void joinChannel(const QString &name, const std::optional<QString> &key) = 0;
    // Ends the session with the reason and returns to the login screen.
    virtual void logout(const QString &reason) = 0;

    virtual void showWhoisDialog(const QString &nick) = 0;
    virtual void showWhoList(const QString &target, const QList<WhoEntry> &entries) = 0;
    virtual void showChannelList(const std::optional<QString> &pattern,
                                 const QList<ChannelListEntry> &entries) = 0;
    virtual void showChannelUsers(const QString &channel) = 0;
    virtual void showCommandHelp() = 0;
    virtual void requestChannelSummary() = 0;
    // The "AutoTraductor" dialog.
    virtual void showTranslatorStatus(const TranslatorStatus &) {}

    // A line an alias produced that is not a command: a chat message to the open conversation.
    virtual void sendText(const QString &text) = 0;
    // Text the user typed that could not go out comes back to the composer of that
    // conversation, so nothing typed is lost.
    virtual void giveBackText(const QString &, const QString &) {}
    // The "/alias" list dialog over the aliases as they are now (never empty).
    virtual void showAliasList(const QMap<QString, QString> &aliases) = 0;
    // The games menu of the channel.
    virtual void openGamesMenu(const QString &) {}
    // A tic-tac-toe challenge to the nick.
    virtual void challengeTicTacToe(const QString &) {}
    // The dialog that shows the server's reply to the information request just sent.
    virtual void showServerReplyDialog(const QString &) {}
};

// The slash-command dispatcher: parses the command word, walks the built-in chain and runs the
// handler, answering through the host's notices. Commands whose handlers are not here yet
// (whisper) answer as an unknown command does.
// Result listeners (WHO, LIST) are tied to this object and end with it.
class CommandDispatcher : public QObject
{
    Q_OBJECT
public:
    CommandDispatcher(ComposerActions &actions, CommandHost &host, QObject *parent = nullptr);

    // text: the whole input, leading "/" included. depth: 0 for what the user typed, one
    // more for each alias that produced it.
    void handleSlashCommand(const QString &text, int depth = 0);
    // Whether the last command typed was refused without anything going out (not connected,
    // unknown, its line not written): what was typed for it is still the user's.
    bool lastRefused() const { return m_refused; }

    // The user's aliases, consulted before every built-in command; none: no aliases.
    void setAliasStore(CommandAliasStore *store) { m_aliases = store; }
    // The user's robot list, asked before a WHOIS; unset: the nick and host rules alone.
    void setKnownRobots(std::function<QList<RobotEntry>()> robots) { m_robots = std::move(robots); }
    // The translator of /t, /traducir, /tradstatus, /tradtest and /tradeclear.
    void setTranslationTools(TranslationTools tools) { m_translation = tools; }
    void setGames(GameService *games) { m_games = games; }
    // Where the moderation commands leave their audit entries; unset: none are written.
    void setAuditLog(PreferenceStore *preferences) { m_audit = preferences; }

    static constexpr int kMaxAliasDepth = 10;

    // The built-in command words handled here.
    static const QStringList &handledWords();

    static constexpr int kNoticeMs = 2000;
    static constexpr int kUsageExampleMs = 3000;
    static constexpr int kResultMs = 4000;

private:
    void toast(const QString &text, int ms = kNoticeMs) { m_host.showToast(text, ms); }
    void refuse(const QString &text, int ms = kNoticeMs)
    {
        m_refused = true;
        toast(text, ms);
    }
    bool inChannel() const;
    bool requireConnection();
    void openPrivate(const QString &nick);
    void leaveChannel(const QString &name);
    void unknownCommand(const QString &word);
    void games(const QString &word, QStringList args);
    void whisper(const QString &text);
    void handleAliasCommand(const QString &word, const QStringList &a);
    void expandAlias(const QString &templ, const QStringList &a, int depth);

    void query(const QStringList &a);
    void msg(const QString &raw);
    void whois(const QStringList &a);
    void nick(const QStringList &a);
    void ignore(const QStringList &a, bool on);
    void topic(const QStringList &a);
    void welcome(const QStringList &a);
    void who(const QStringList &a);
    void list(const QStringList &a);
    void names(const QStringList &a);
    void away(const QStringList &a);
    void back();
    void me(const QString &raw);
    void ame(const QString &raw);
    void notice(const QStringList &a);
    void join(const QStringList &a);
    void part(const QStringList &a);
    void invite(const QStringList &a);
    void quit(const QStringList &a);
    void raw(const QStringList &a);

    // ---- Moderation, operator login, server information (command_dispatcher_moderation.cpp) ----
    bool handleModerationCommand(const QString &word, const QStringList &a);
    bool handleServerInfoCommand(const QString &word, const QStringList &a);
    // The open channel and the first argument as one word; none after the notice that says why.
    std::optional<std::pair<QString, QString>>
    channelAndFirstWord(const QStringList &a, const QString &usage, int ms = kNoticeMs);
    void kick(const QStringList &a);
    void banOrUnban(const QStringList &a, bool ban);
    void mode(const QStringList &a);
    void memberMode(const QString &word, const QStringList &a);
    void op(const QStringList &a);
    void oper(const QStringList &a);
    void audit(const QString &action, const QString &target, const std::optional<QString> &detail);
    void notSent() { refuse(QStringLiteral("No se pudo enviar el comando"), kUsageExampleMs); }
    // Nothing went out: the user may repeat the command once the staff check has its answer.
    void noOperatorRights()
    {
        m_refused = true;
        m_host.showNoOperatorRights();
    }

    // ---- Translator (command_dispatcher_translation.cpp) ----
    bool handleTranslatorCommand(const QString &word, const QString &text, const QStringList &a);
    void translateAndSend(const QString &text);
    void setAutoTranslate(const QStringList &a);
    void showTranslatorStatus();
    void testTranslation(const QStringList &a);
    void clearTranslatorCache();

    bool isBotNick(const QString &nick) const;

    ComposerActions &m_actions;
    CommandHost &m_host;
    CommandAliasStore *m_aliases = nullptr;
    GameService *m_games = nullptr;
    PreferenceStore *m_audit = nullptr;
    std::function<QList<RobotEntry>()> m_robots;
    TranslationTools m_translation;
    bool m_refused = false;
};
