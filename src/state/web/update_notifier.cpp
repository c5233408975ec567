/*
 * Holds one UpdateState and publishes each change to it through set(). A timer starts the first
 * check, and checks, downloads and dismissals all work by copying the current value, changing some
 * fields and setting it back. The two busy flags in that value keep a check or a download from
 * starting twice.
 */
#include "state/web/update_notifier.h"

#include "state/app/app_start.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>

UpdateNotifier::UpdateNotifier(UpdateChecker checker, std::function<bool(const QString &)> opener,
                               int firstCheckDelayMs, QObject *parent)
    : ValueNotifier(UpdateState{}, parent)
    , m_checker(std::move(checker))
    , m_opener(std::move(opener))
{
    // With this as context, the timer dies with the notifier and cannot fire on a destroyed one.
    QTimer::singleShot(firstCheckDelayMs, this, [this] {
        StartUp::runDetached(checkForUpdates(false), QStringLiteral("Update"));
    });
}

QCoro::Task<> UpdateNotifier::checkForUpdates(bool force)
{
    // A check asked for while one runs is dropped, a forced one included.
    if (value().isChecking)
        co_return;
    UpdateState checking = value();
    checking.isChecking = true;
    checking.error.reset();
    set(checking);
    // The notifier may be destroyed during the wait, so the guard is tested before any member is
    // touched again.
    const QPointer<UpdateNotifier> self(this);
    QCoro::Task<std::optional<ReleaseInfo>> fetching = m_checker.fetchLatestRelease(force);
    const std::optional<ReleaseInfo> found = co_await std::move(fetching);
    if (!self)
        co_return;
    // Read afresh, because dismiss() or downloadUpdate() may have changed the value during the
    // wait.
    UpdateState done = value();
    done.isChecking = false;
    if (found)
        done.release = found;
    set(done);
}

void UpdateNotifier::downloadUpdate()
{
    if (!value().release || value().isDownloading)
        return;
    UpdateState state = value();
    state.isDownloading = true;
    set(state);
    const ReleaseInfo &r = *value().release;
    // A copy, so the opener does not depend on r, which refers into the current state.
    const QString address = r.hasDownloadAsset ? r.downloadUrl : r.releasePageUrl;
    const QUrl url(address, QUrl::StrictMode);
    // The tests run left to right: the opener is reached only with a valid https address that has
    // a host, and a missing opener counts as not opened.
    const bool opened = url.isValid() && url.scheme() == QLatin1String("https") &&
                        !url.host().isEmpty() && m_opener && m_opener(address);
    state = value();
    state.isDownloading = false;
    if (!opened)
        state.error = QStringLiteral("No se pudo iniciar la descarga");
    set(state);
}

void UpdateNotifier::dismiss()
{
    UpdateState state = value();
    state.release.reset();
    set(state);
}

QString relativeReleaseDate(const QDateTime &publishedAt, const QDateTime &now)
{
    // Division drops the fraction: 47 hours is 1, "Ayer", and 10 hours ahead is 0, "Hoy".
    const qint64 days = publishedAt.msecsTo(now) / 86'400'000;
    if (days == 0)
        return QStringLiteral("Hoy");
    if (days == 1)
        return QStringLiteral("Ayer");
    if (days < 7)
        return QStringLiteral("Hace %1 días").arg(days);
    // Whole weeks: 20 days gives 20 / 7 = 2.
    if (days < 30)
        return QStringLiteral("Hace %1 semanas").arg(days / 7);
    return publishedAt.toString(QStringLiteral("yyyy-MM-dd"));
}
