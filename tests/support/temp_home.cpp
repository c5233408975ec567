/*
 * Creates a home folder in the system's temporary place and points four environment variables at
 * it, saving each old value on the way. The destructor body restores them before m_dir, a member,
 * deletes the folder.
 */
#include "temp_home.h"

#include <QDir>
#include <QFile>

TempHome::TempHome()
    : m_dir(QDir::tempPath() + QStringLiteral("/tertulix-home-XXXXXX"))
{
    // Leaving here changes no variable, and with m_saved empty the destructor has nothing to
    // restore.
    if (!m_dir.isValid()) {
        qWarning() << "TempHome: cannot create a temporary folder:" << m_dir.errorString();
        return;
    }
    for (const QString &folder : {configPath(), dataPath(), cachePath()})
        QDir().mkpath(folder);
    set("HOME", path());
    set("XDG_CONFIG_HOME", configPath());
    set("XDG_DATA_HOME", dataPath());
    set("XDG_CACHE_HOME", cachePath());
}

TempHome::~TempHome()
{
    // Newest first, so a name set twice would end with the value saved first.
    for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
        if (it->value)
            qputenv(it->name, *it->value);
        else
            qunsetenv(it->name);
    }
}

QString TempHome::configPath() const
{
    return m_dir.filePath(QStringLiteral(".config"));
}

QString TempHome::dataPath() const
{
    return m_dir.filePath(QStringLiteral(".local/share"));
}

QString TempHome::cachePath() const
{
    return m_dir.filePath(QStringLiteral(".cache"));
}

void TempHome::set(const char *name, const QString &value)
{
    // No value means the variable was unset, which is not the same as set but empty.
    std::optional<QByteArray> old;
    if (qEnvironmentVariableIsSet(name))
        old = qgetenv(name);
    m_saved.append({name, old});
    qputenv(name, QFile::encodeName(value));
}

QString TempHome::unwritablePreferencesPath() const
{
    QFile blocker(configPath() + QStringLiteral("/blocker"));
    if (blocker.open(QIODevice::WriteOnly))
        blocker.close();
    return blocker.fileName() + QStringLiteral("/prefs.json");
}
