#pragma once

#include <QByteArray>
#include <QImage>
#include <QMutex>
#include <memory>
#include <optional>
#include <vector>

class QBuffer;
class QImageReader;

// The frames of one GIF, read one at a time with Qt's GIF reader at a target width (never at
// full size), the reader's own limits (Qt's image allocation limit) applying. Used from one
// thread at a time: the player decodes on a worker and never asks twice at once.
//
// While the first pass through the frames fits the shared budget, the frames are kept (at the
// kept side when one is given: a tile that is drawn small keeps small copies); once the pass is
// complete the frames come from memory and nothing is decoded again.
class GifFrames
{
public:
    struct Frame
    {
        QImage image; // premultiplied ARGB
        int delayMs = 0;
    };

    // More than 6 bytes beginning with "GIF8".
    static bool isGif(const QByteArray &bytes);
    // None when the bytes are no GIF or the reader cannot open them.
    static std::shared_ptr<GifFrames> open(const QByteArray &bytes, int targetWidth,
                                           int keptSide = 0);
    ~GifFrames();

    // The next frame, from the start again after the last; none on a decoding error.
    std::optional<Frame> next();
    QSize scaledSize() const { return m_scaled; }
    // All frames are in memory (the first pass is over and fitted the budget).
    bool complete() const;
    int keptFrames() const;

    // The bytes all kept frames may take together, over every GIF of the process.
    static constexpr qint64 kKeptBudget = 96ll * 1024 * 1024;
    static qint64 keptBytes();

private:
    GifFrames() = default;
    bool rewind();

    QByteArray m_bytes;
    QSize m_scaled;
    int m_keptSide = 0;
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QImageReader> m_reader;
    int m_inPass = 0;
    // Kept frames: filled during the first pass, read after it.
    mutable QMutex m_mutex;
    std::vector<Frame> m_kept;
    qint64 m_keptBytes = 0;
    bool m_keeping = true;
    bool m_complete = false;
    size_t m_replay = 0;
};
