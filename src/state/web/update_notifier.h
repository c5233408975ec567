#pragma once

#include "services/web/update_checker.h"
#include "state/app/state_notifier.h"

#include <QString>
#include <functional>
#include <optional>

struct UpdateState
{
    bool isChecking = false;
    std::optional<ReleaseInfo> release; // the newer release found, offered until dismissed
    std::optional<QString> error;
    bool isDownloading = false;
};

// Whether a newer release is offered, for the update banner and dialog. The first check runs
// by itself a few seconds after the notifier is made; the advanced settings' row forces one.
// Updates are never downloaded or run here: "Actualizar" opens an https address in the
// desktop's browser.
class UpdateNotifier : public ValueNotifier<UpdateState>
{
    Q_OBJECT
public:
    // opener: hands an address to the desktop's browser, true when it went.
    UpdateNotifier(UpdateChecker checker, std::function<bool(const QString &)> opener,
                   int firstCheckDelayMs = 5000, QObject *parent = nullptr);

    QCoro::Task<> checkForUpdates(bool force = false);
    // The release's file (else its page) in the browser; "No se pudo iniciar la descarga" when
    // it is not an https address or could not be opened.
    void downloadUpdate();
    // Hides the offer until a later check finds a release again.
    void dismiss();

    void setOpener(std::function<bool(const QString &)> opener) { m_opener = std::move(opener); }

private:
    UpdateChecker m_checker;
    std::function<bool(const QString &)> m_opener;
};

// How long ago a release was published: "Hoy", "Ayer", "Hace <n> días" (under 7 days, and in
// the future), "Hace <n> semanas" (under 30), else its date as yyyy-MM-dd. Days are whole
// 24-hour periods.
QString relativeReleaseDate(const QDateTime &publishedAt,
                            const QDateTime &now = QDateTime::currentDateTime());
