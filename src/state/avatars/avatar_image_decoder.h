#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <functional>
#include <optional>

// Pictures from the network or a picked file are untrusted: size and dimensions are checked
// before any pixel is decoded, and decoding never runs on the event loop.
namespace AvatarImages {

struct Limits
{
    qint64 maxBytes = 4 * 1024 * 1024;
    int maxSide = 4096;
    int allocationLimitMb = 128;
    int maxFrames = 300;
};

// The first frame, upright, centre-cropped to a square and scaled to side × side (premultiplied
// ARGB); none when the bytes are too many, the header names a larger picture, or it does not
// decode.
std::optional<QImage> decodeSquare(const QByteArray &bytes, int side, const Limits &limits = {});

// decodeSquare on a worker thread; done runs on context's thread, only while context lives.
void decodeSquareAsync(QByteArray bytes, int side, QObject *context,
                       std::function<void(std::optional<QImage>)> done,
                       const Limits &limits = {});

// The first frame, upright, scaled to fit inside side × side with its proportions kept (never
// enlarged); none on the same faults as decodeSquare.
std::optional<QImage> decodeFitted(const QByteArray &bytes, int side, const Limits &limits = {});
void decodeFittedAsync(QByteArray bytes, int side, QObject *context,
                       std::function<void(std::optional<QImage>)> done,
                       const Limits &limits = {});

// GIF bytes for an avatar: a GIF (more than 7 bytes beginning with "GIF8") unchanged; any other
// picture upright, centre-cropped and scaled to 256 × 256, every frame up to the limit; none
// when it does not decode.
std::optional<QByteArray> avatarGifFromImage(const QByteArray &bytes, const Limits &limits = {});

} // namespace AvatarImages
