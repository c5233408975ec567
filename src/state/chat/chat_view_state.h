#pragma once

#include "state/app/state_notifier.h"

#include <QHash>
#include <QMap>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QTimer>
#include <optional>

class IRCService;
class PreferenceStore;

// Small holders the chat screens share. Each is created once, on first use, and lives for the
// whole run; every change replaces the value and tells the watchers.

// Lower-cased target -> number of unseen messages (and other counts the screens keep).
class CountsNotifier : public ValueNotifier<QMap<QString, int>>
{
public:
    using ValueNotifier::ValueNotifier;

    int count(const QString &target) const { return value().value(target.toLower()); }
    void increment(const QString &target);
    void clear(const QString &target);
};
using UnseenMessageCounts = CountsNotifier;

// A flag the screens write, such as `privateAsNotice`: texts to private chats go as NOTICE.
using FlagNotifier = ValueNotifier<bool>;

// A set of lower-cased names, such as `historyLoadingTargets`.
class TextSetNotifier : public ValueNotifier<QSet<QString>>
{
public:
    using ValueNotifier::ValueNotifier;

    bool contains(const QString &name) const { return value().contains(name.toLower()); }
    void add(const QString &name);
    void remove(const QString &name);
};

// Our own away state.
struct AwayState
{
    bool away = false;
    std::optional<QString> text;
    bool operator==(const AwayState &) const = default;
};

// Our away flag as the server confirms it (305/306); the away dialog sets the text.
class AwayStateNotifier : public ValueNotifier<AwayState>
{
public:
    explicit AwayStateNotifier(IRCService &service, QObject *parent = nullptr);
};

// Lower-cased target -> text naming who is typing there. Each entry may carry a timer that
// clears it.
class TypingByTarget : public ValueNotifier<QMap<QString, QString>>
{
public:
    using ValueNotifier::ValueNotifier;

    // An empty text removes the entry. With clearAfterMs > 0 the entry goes by itself then,
    // unless it is set again first.
    void setTyping(const QString &target, const QString &text, int clearAfterMs = 0);
    bool hasClearTimer(const QString &target) const;

    // Someone's typing notice: while active the nick is named for the target (with the others
    // typing there: "Ana", "Ana y Luis", "Ana, Luis y Bea") until `forgetAfterMs` pass without a
    // new notice or a "done" arrives.
    void nickTyping(const QString &target, const QString &nick, bool active,
                    int forgetAfterMs = 3000);

private:
    void stopTimer(const QString &key);
    void nameTypers(const QString &key);
    QHash<QString, QTimer *> m_clearTimers;
    // target -> nicks typing there, oldest first, each with the timer that forgets it
    QHash<QString, QList<std::pair<QString, QTimer *>>> m_typers;
};

// Lower-cased channel names with automatic translation, kept under the preference
// "translation_enabled_channels".
class AutoTranslateChannels : public ValueNotifier<QSet<QString>>
{
public:
    explicit AutoTranslateChannels(PreferenceStore &preferences, QObject *parent = nullptr);

    bool isEnabled(const QString &channel) const { return value().contains(channel.toLower()); }
    void toggle(const QString &channel);
    void setEnabled(const QString &channel, bool on);

    static constexpr const char *kPreferenceKey = "translation_enabled_channels";

private:
    void save();
    PreferenceStore &m_preferences;
};

// Region name -> its rectangle on screen in logical points ("topbar", "sidebar", "topic",
// "input"). The regions' widgets measure themselves after each frame and report here.
class ScreenRegions : public ValueNotifier<QMap<QString, QRectF>>
{
public:
    using ValueNotifier::ValueNotifier;

    // Movements smaller than this on every edge and size are measuring noise.
    static constexpr double kTolerance = 0.5;

    // Stores the rectangle when there is none yet or when left, top, width or height differs
    // by kTolerance or more; an empty rectangle is not recorded. True when stored.
    bool report(const QString &name, const QRectF &rect);
    void remove(const QString &name);
};
