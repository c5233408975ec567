#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <optional>

// A throw-away home folder for one test: HOME and the XDG config, data and cache folders point
// into it while the object lives, so preferences and data files never touch the real ones. The
// previous values come back on destruction.
class TempHome
{
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome &) = delete;
    TempHome &operator=(const TempHome &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    // HOME; the XDG folders sit inside it where they usually do.
    QString path() const { return m_dir.path(); }
    QString configPath() const;
    QString dataPath() const;
    QString cachePath() const;
    // A preferences path that cannot be written: its folder is a plain file.
    QString unwritablePreferencesPath() const;

private:
    struct SavedVariable
    {
        const char *name;
        std::optional<QByteArray> value;
    };

    void set(const char *name, const QString &value);

    QTemporaryDir m_dir;
    QList<SavedVariable> m_saved;
};
