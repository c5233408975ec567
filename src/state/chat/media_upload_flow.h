#pragma once

#include "services/web/media_uploader.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

class AppState;

// A picture or video shared in a conversation: uploaded to the media hosting service, then its
// address sent as an ordinary chat line; short notices tell the user each step. A flow never
// throws: every failure ends in a notice. Notices stop once the flow's owner is gone; the
// upload and the send still run to their end.
class MediaUploadFlow : public QObject
{
    Q_OBJECT
public:
    explicit MediaUploadFlow(AppState &app, MediaUploadTimings timings = {},
                             QObject *parent = nullptr);

    // Kinds of notice: as the chat screen's (0 plain, 1 success, 2 error).
    enum NoticeKind { plain = 0, success = 1, error = 2 };

    // The bytes of a picked file, its name and the open conversation.
    QCoro::Task<> uploadAndSendMedia(QByteArray bytes, QString fileName, QString target);

Q_SIGNALS:
    void notice(const QString &text, int durationMs, int kind);

private:
    QCoro::Task<> uploadAndSend(QByteArray bytes, QString mediaType, QString target, bool isVideo);

    AppState &m_app;
    MediaUploadTimings m_timings;
};
