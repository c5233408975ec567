#pragma once

#include "models/network_config.h"
#include "state/app/state_notifier.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class PreferenceStore;
class QNetworkAccessManager;

// Uploading the own avatar (a GIF, or a photo turned into one) and keeping it locally.
struct AvatarUploadResult
{
    bool success = false;
    std::optional<QString> message;
    std::optional<QString> url;
};

namespace AvatarUpload {

constexpr qint64 kMaxPickedBytes = 8 * 1024 * 1024;
constexpr int kPhotoSide = 512;
inline const QString kGifDataPrefix = QStringLiteral("data:image/gif;base64,");

// A picked file: refused unread when larger than 8 MiB. The error is the text to show.
struct Picked
{
    QByteArray bytes;
    QString error;
};
Picked readPickedFile(const QString &path);
// GIF bytes for the avatar from a picked file's bytes, with the message to show on failure.
struct Prepared
{
    std::optional<QByteArray> gif;
    QString error;
};
// photo: first scaled to fit 512 × 512, as a camera roll pick would be.
Prepared prepare(const QByteArray &bytes, bool photo);

// Parses the upload proxy's answer (status and body) into a result; proxyGifUrl is what a
// success points at.
AvatarUploadResult resultOf(int status, const QByteArray &body, const QString &proxyGifUrl);
// To the upload proxy of `endpoints` (the state's network).
QCoro::Task<AvatarUploadResult> uploadAvatarGif(QNetworkAccessManager &network,
                                                NetworkConfig endpoints, QString nick,
                                                QByteArray bytes, int timeoutMs = 15000);

} // namespace AvatarUpload

// The own GIF avatar: a "data:image/gif;base64," address until the server has it, then its
// proxy address. Mirrored in the preference "global_avatar_gif".
class GlobalGifAvatarNotifier : public StateNotifier
{
    Q_OBJECT
public:
    static constexpr const char *kKey = "global_avatar_gif";
    // The stored text stays bounded; a larger value is refused and the previous one kept.
    static constexpr qsizetype kMaxStoredChars = 4 * 1024 * 1024;

    explicit GlobalGifAvatarNotifier(PreferenceStore &preferences, QObject *parent = nullptr);
    const std::optional<QString> &value() const { return m_value; }
    bool set(const std::optional<QString> &value);
    void clear() { set(std::nullopt); }
    void load();
    // The GIF bytes of a data address, else empty.
    QByteArray gifBytes() const;
    // After a login: a GIF kept only locally goes up; once the server has it the proxy address
    // replaces it. Failures keep the data address for the next login.
    void reuploadAfterLogin(QNetworkAccessManager &network, const NetworkConfig &endpoints,
                            const QString &nick);

private:
    PreferenceStore &m_preferences;
    std::optional<QString> m_value;
};
