#pragma once

#include "state/app/state_notifier.h"

#include <QMap>
#include <QString>

class PreferenceStore;

// The user's own slash commands: alias name (lower case) -> template text, kept as one JSON
// object under the preference "irc_command_aliases" and written whole after every change.
// A stored value that cannot be read leaves the map empty; the next change overwrites it.
class CommandAliasStore : public StateNotifier
{
    Q_OBJECT
public:
    static constexpr const char *kKey = "irc_command_aliases";
    static constexpr int kMaxNameLength = 20;

    // The preference store must outlive this one; the map is read from it at once.
    explicit CommandAliasStore(PreferenceStore *preferences, QObject *parent = nullptr);

    // Sorted by name.
    const QMap<QString, QString> &value() const { return m_aliases; }
    bool contains(const QString &name) const { return m_aliases.contains(name.toLower()); }
    QString templateOf(const QString &name) const { return m_aliases.value(name.toLower()); }

    void set(const QString &name, const QString &templ);
    void remove(const QString &name);

    // 1 to 20 of a-z, 0-9 and _ after trimming and lower-casing.
    static bool isValidAliasName(const QString &name);

    // The template with ${nick}, ${channel}, ${args} and ${1}..${9} filled in, in that order.
    static QString expand(const QString &templ, const QStringList &args, const QString &nick,
                          const QString &channel);

private:
    void load();
    void save();

    PreferenceStore *m_preferences = nullptr;
    QMap<QString, QString> m_aliases;
};
