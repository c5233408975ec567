/*
 * Turns untrusted image bytes into square or fitted pictures for display, and into a 256-pixel
 * GIF. Decoding first checks the byte count and the size in the header, then reads pixels. The
 * asynchronous variants run the same synchronous functions on a pool thread and hand the result
 * back through a watcher owned by the caller's context object. GIF output collects square frames
 * with their delays, then quantizes and encodes them one by one into memory.
 */
#include "state/avatars/avatar_image_decoder.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QImageReader>
#include <QPointer>
#include <QtConcurrent>
#include <gif_lib.h>
#include <vector>

namespace AvatarImages {

namespace {

// A reader whose header passed the checks, or false.
bool openChecked(QBuffer &buffer, QImageReader &reader, const QByteArray &bytes,
                 const Limits &limits)
{
    // The reader keeps a pointer to the buffer, so both belong to the caller and must live until
    // the last frame is read.
    if (bytes.isEmpty() || bytes.size() > limits.maxBytes)
        return false;
    // Process-wide; every decoding of the app goes through here with the same limit.
    QImageReader::setAllocationLimit(limits.allocationLimitMb);
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    reader.setDevice(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    // The size comes from the header before any pixels are decoded, so an oversized picture is
    // refused early. A format that cannot report its size is refused as well.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > limits.maxSide || size.height() > limits.maxSide)
        return false;
    return reader.canRead();
}

// Crops the centre, then scales up or down to the side. A 300 by 200 image gives s = 200 and is
// cut from x = 50, y = 0.
QImage squareOf(const QImage &image, int side)
{
    const int s = std::min(image.width(), image.height());
    const QImage square =
        image.copy((image.width() - s) / 2, (image.height() - s) / 2, s, s);
    return square.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Output callback for giflib: UserData is the byte array given to EGifOpen. Returning the full
// length reports that everything was written.
int writeToArray(GifFileType *gif, const GifByteType *data, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    return length;
}

// Expects frames already 256 by 256 and one delay for each. After the file is open, errors only
// clear ok, so control still reaches the close below.
std::optional<QByteArray> encodeGif(const std::vector<QImage> &frames, const std::vector<int> &delaysMs)
{
    constexpr int side = 256;
    QByteArray out;
    int error = 0;
    GifFileType *gif = EGifOpen(&out, writeToArray, &error);
    if (!gif)
        return std::nullopt;
    bool ok = true;
    EGifSetGifVersion(gif, true);
    ok = EGifPutScreenDesc(gif, side, side, 8, 0, nullptr) == GIF_OK;
    if (ok && frames.size() > 1) {
        // Loop for ever (the application extension browsers read).
        const char app[] = "NETSCAPE2.0";
        const unsigned char loop[] = {1, 0, 0};
        ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
             EGifPutExtensionBlock(gif, 11, app) == GIF_OK &&
             EGifPutExtensionBlock(gif, 3, loop) == GIF_OK &&
             EGifPutExtensionTrailer(gif) == GIF_OK;
    }
    // The quantizer wants one plane per colour, while the image rows interleave them. Pixel x = 2,
    // y = 1 is read from bytes 6 to 8 of its row and stored at index 258. The planes are refilled
    // for each frame.
    std::vector<GifByteType> r(side * side), g(side * side), b(side * side), indices(side * side);
    for (size_t f = 0; ok && f < frames.size(); ++f) {
        // This conversion drops alpha, in line with the frames being written without a transparent
        // colour.
        const QImage rgb = frames[f].convertToFormat(QImage::Format_RGB888);
        for (int y = 0; y < side; ++y) {
            const uchar *line = rgb.constScanLine(y);
            for (int x = 0; x < side; ++x) {
                r[y * side + x] = line[x * 3];
                g[y * side + x] = line[x * 3 + 1];
                b[y * side + x] = line[x * 3 + 2];
            }
        }
        // The quantizer may lower this count. The map is still passed on with all 256 entries, the
        // unused ones zeroed, because giflib accepts only powers of two as a map size.
        int colours = 256;
        GifColorType map[256] = {};
        if (GifQuantizeBuffer(side, side, &colours, r.data(), g.data(), b.data(), indices.data(),
                              map) != GIF_OK) {
            ok = false;
            break;
        }
        ColorMapObject *cmap = GifMakeMapObject(256, map);
        if (!cmap) {
            ok = false;
            break;
        }
        if (frames.size() > 1) {
            GraphicsControlBlock gcb{};
            gcb.DisposalMode = DISPOSE_BACKGROUND;
            // GIF delays are in hundredths of a second, so 45 ms becomes 4. The minimum of 2
            // matches the 20 ms floor applied when frames are collected.
            gcb.DelayTime = std::max(2, delaysMs[f] / 10);
            gcb.TransparentColor = NO_TRANSPARENT_COLOR;
            GifByteType ext[4];
            EGifGCBToExtension(&gcb, ext);
            ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK;
        }
        ok = ok && EGifPutImageDesc(gif, 0, 0, side, side, false, cmap) == GIF_OK;
        // A failed line ends the loop without returning, so the colour map is still freed below.
        for (int y = 0; ok && y < side; ++y)
            ok = EGifPutLine(gif, indices.data() + y * side, side) == GIF_OK;
        GifFreeMapObject(cmap);
    }
    // Runs after a failure too, since it releases the encoder. It also writes the closing byte, so
    // the output is complete only after this call.
    if (EGifCloseFile(gif, &error) != GIF_OK)
        ok = false;
    if (!ok || out.isEmpty())
        return std::nullopt;
    return out;
}

} // namespace

namespace {

std::optional<QImage> firstFrame(const QByteArray &bytes, const Limits &limits)
{
    // Declared before the reader so that it is destroyed after it.
    QBuffer buffer;
    QImageReader reader;
    if (!openChecked(buffer, reader, bytes, limits))
        return std::nullopt;
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    return image;
}

void runAsync(QObject *context, std::function<std::optional<QImage>()> work,
              std::function<void(std::optional<QImage>)> done)
{
    auto *watcher = new QFutureWatcher<std::optional<QImage>>(context);
    // Using the context as receiver runs the callback on its thread and drops it if the context is
    // destroyed first. The connection is made before the future is set, so a job that finishes at
    // once is not missed.
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done] {
        watcher->deleteLater();
        done(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

} // namespace

std::optional<QImage> decodeSquare(const QByteArray &bytes, int side, const Limits &limits)
{
    const std::optional<QImage> image = firstFrame(bytes, limits);
    if (!image)
        return std::nullopt;
    return squareOf(*image, side);
}

void decodeSquareAsync(QByteArray bytes, int side, QObject *context,
                       std::function<void(std::optional<QImage>)> done, const Limits &limits)
{
    runAsync(
        context,
        [bytes = std::move(bytes), side, limits] { return decodeSquare(bytes, side, limits); },
        std::move(done));
}

std::optional<QImage> decodeFitted(const QByteArray &bytes, int side, const Limits &limits)
{
    const std::optional<QImage> image = firstFrame(bytes, limits);
    if (!image)
        return std::nullopt;
    QImage out = *image;
    // Only shrinks: with a side of 128, a 512 by 256 image becomes 128 by 64, and a 100 by 50 one
    // keeps its size.
    if (out.width() > side || out.height() > side)
        out = out.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void decodeFittedAsync(QByteArray bytes, int side, QObject *context,
                       std::function<void(std::optional<QImage>)> done, const Limits &limits)
{
    runAsync(
        context,
        [bytes = std::move(bytes), side, limits] { return decodeFitted(bytes, side, limits); },
        std::move(done));
}

std::optional<QByteArray> avatarGifFromImage(const QByteArray &bytes, const Limits &limits)
{
    if (bytes.isEmpty())
        return std::nullopt;
    // Data that already starts as a GIF is returned byte for byte, keeping its own size, frames
    // and timing.
    if (bytes.size() > 7 && bytes.startsWith("GIF8"))
        return bytes;
    QBuffer buffer;
    QImageReader reader;
    if (!openChecked(buffer, reader, bytes, limits))
        return std::nullopt;
    std::vector<QImage> frames;
    std::vector<int> delays;
    QImage image;
    // A frame that fails to decode ends the loop, and the frames read before it are still encoded.
    while (int(frames.size()) < limits.maxFrames && reader.read(&image) && !image.isNull()) {
        frames.push_back(squareOf(image, 256));
        // Pushed together with the frame, so both lists share the same index.
        delays.push_back(std::max(20, reader.nextImageDelay()));
        // A still picture stops after one frame, and the encoder then writes neither a loop block
        // nor a delay.
        if (!reader.supportsAnimation() || reader.imageCount() <= 1)
            break;
        if (reader.currentImageNumber() + 1 >= reader.imageCount())
            break;
    }
    if (frames.empty())
        return std::nullopt;
    return encodeGif(frames, delays);
}

} // namespace AvatarImages
