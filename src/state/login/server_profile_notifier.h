#pragma once

#include "models/server_profile.h"
#include "state/app/state_notifier.h"

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class PreferenceStore;
class QNetworkAccessManager;

// The server profile the user chose; none until a stored choice is loaded or one is chosen.
class ServerProfileNotifier : public ValueNotifier<std::optional<ServerProfile>>
{
public:
    static constexpr const char *kKey = "current_server_profile_v1";

    // selectable: the profiles a stored id may name.
    ServerProfileNotifier(PreferenceStore &preferences, QList<ServerProfile> selectable,
                          QObject *parent = nullptr);

    // A stored id takes the selectable profile with it, else the default one, else the first;
    // no stored id leaves the state as it is.
    void load();
    // Makes the profile current at once, then stores its id.
    void setServerProfile(const ServerProfile &profile);

    const QList<ServerProfile> &selectable() const { return m_selectable; }

private:
    PreferenceStore &m_preferences;
    QList<ServerProfile> m_selectable;
};

// The first-run server choice by the user's continent.
namespace ServerChoice {

enum class Region { Europe, America, Rest };

bool isEuropeanCountry(const QString &code);
bool isAmericanCountry(const QString &code);
// Codes compared upper-cased; none is the rest of the world.
Region regionOf(const std::optional<QString> &code);

// The candidate whose host is the server of the region (Boreal for Europe and the rest of the
// world, Lucero for America), else the first candidate. Candidates must not be empty.
ServerProfile choose(const QList<ServerProfile> &candidates, Region region,
                     const NetworkConfig &network);
// The log line of the choice.
QString logLine(const std::optional<QString> &code, Region region);

// The default preselection: the candidate marked default, else the first.
std::optional<ServerProfile> preselect(const QList<ServerProfile> &candidates);
// The candidates of the continent choice: the visible presets not on the bouncer's port.
QList<ServerProfile> candidates(const NetworkConfig &network);

// GET <base>/v1/ip/country.json within timeoutMs: the text under "country" on status 200,
// none otherwise. Never throws; errors are logged.
QCoro::Task<std::optional<QString>> fetchCountryCode(QNetworkAccessManager &network,
                                                     QString baseUrl, int timeoutMs = 5000);

} // namespace ServerChoice
