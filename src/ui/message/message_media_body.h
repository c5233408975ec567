#pragma once

#include "ui/message/message_body_document.h"

#include <optional>

class QPainter;

class LinkPreviewStore;

struct MediaBodyStyle
{
    QFont base; // the body font (15 px times the text factor)
    qreal lineHeight = 0;
    double factor = 1.0;
    QColor text;
    QColor surface;
    QColor textSecondary;
    bool isOwn = false;
    bool robot = false;
    QList<quint32> rainbow; // own messages with rainbow text on
    QString webHost;        // voice recordings live under its "/audio/"
    QString mediaHost;
    QString conferenceHost;
};

// A body that names media: its text pieces in a column with, in place of each picture link,
// the picture (loaded through the store; nothing is fetched for a video or voice recording,
// which open with the system on a click), the video-conference button and link box, or a
// "[Imagen]" data-URL picture. Nothing when the body names no media.
std::optional<MessageRowLayout::Text> buildMediaBody(const QString &message,
                                                      const MediaBodyStyle &style,
                                                      LinkPreviewStore &store, qreal width,
                                                      const MessageTextMaker &make);

// The loading marks of bodies: an arc drawn at the current turn (degrees), which the list's
// ticker advances while something loads and leaves still when motion is reduced.
void paintLoadingSpinner(QPainter *p, const QRectF &rect, const QColor &colour);
void setLoadingSpinnerTurn(double degrees);
double loadingSpinnerTurn();
