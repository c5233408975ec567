/*
 * Decodes a GIF frame by frame and, while memory allows, collects the frames so that later loops
 * need no decoder. A GIF starts in reading mode and ends its first pass either replaying from
 * memory or, once over the budget, rewinding the reader for each loop. The count of kept bytes is
 * shared by all instances, which may decode on different threads.
 */
#include "ui/gif/gif_frames.h"

#include <QBuffer>
#include <QImageReader>
#include <atomic>

namespace {

std::atomic<qint64> g_keptBytes{0};

} // namespace

bool GifFrames::isGif(const QByteArray &bytes)
{
    return bytes.size() > 6 && bytes.startsWith("GIF8");
}

qint64 GifFrames::keptBytes()
{
    return g_keptBytes.load();
}

std::shared_ptr<GifFrames> GifFrames::open(const QByteArray &bytes, int targetWidth,
                                           int keptSide)
{
    if (!isGif(bytes))
        return nullptr;
    std::shared_ptr<GifFrames> f(new GifFrames);
    f->m_bytes = bytes;
    f->m_keptSide = keptSide;
    if (!f->rewind())
        return nullptr;
    const QSize natural = f->m_reader->size();
    if (!natural.isValid() || natural.isEmpty())
        return nullptr;
    QSize scaled = natural;
    // Only ever scaled down: 1600 × 900 at a target of 1200 becomes 1200 × 675. The floor of 1
    // keeps a very flat picture from getting a height of 0.
    if (targetWidth > 0 && targetWidth < natural.width())
        scaled = QSize(targetWidth, std::max(1, qRound(double(natural.height()) * targetWidth /
                                                        natural.width())));
    f->m_scaled = scaled;
    f->m_reader->setScaledSize(scaled);
    return f;
}

GifFrames::~GifFrames()
{
    g_keptBytes -= m_keptBytes;
}

bool GifFrames::rewind()
{
    // The reader goes first because it holds a plain pointer to the buffer replaced next.
    m_reader.reset();
    m_buffer = std::make_unique<QBuffer>();
    m_buffer->setData(m_bytes);
    if (!m_buffer->open(QIODevice::ReadOnly))
        return false;
    m_reader = std::make_unique<QImageReader>(m_buffer.get(), QByteArrayLiteral("gif"));
    if (m_scaled.isValid())
        m_reader->setScaledSize(m_scaled);
    m_inPass = 0;
    return m_reader->canRead();
}

bool GifFrames::complete() const
{
    QMutexLocker lock(&m_mutex);
    return m_complete;
}

int GifFrames::keptFrames() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_kept.size());
}

std::optional<GifFrames::Frame> GifFrames::next()
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_complete) {
            const Frame &f = m_kept[m_replay];
            m_replay = (m_replay + 1) % m_kept.size();
            return f;
        }
    }
    // Decoding runs without the lock, so complete() on another thread does not wait for it.
    QImage image;
    if (!m_reader->read(&image) || image.isNull()) {
        // After at least one frame this is the end of a pass; before any, an error.
        if (m_inPass == 0)
            return std::nullopt;
        {
            QMutexLocker lock(&m_mutex);
            if (m_keeping && !m_kept.empty()) {
                m_complete = true;
                m_reader.reset();
                m_buffer.reset();
                const Frame &f = m_kept[0];
                // Frame 0 is returned here, so replay goes on at 1; with a single frame the
                // remainder brings it back to 0.
                m_replay = 1 % m_kept.size();
                return f;
            }
        }
        if (!rewind() || !m_reader->read(&image) || image.isNull())
            return std::nullopt;
    }
    ++m_inPass;
    Frame frame{image.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                m_reader->nextImageDelay()};
    QMutexLocker lock(&m_mutex);
    if (m_keeping) {
        Frame kept = frame;
        if (m_keptSide > 0 && m_keptSide < std::max(frame.image.width(), frame.image.height()))
            kept.image = frame.image.scaled(m_keptSide, m_keptSide, Qt::KeepAspectRatio,
                                            Qt::SmoothTransformation);
        const qint64 size = kept.image.sizeInBytes();
        // At 1200 × 675 a frame takes 3,240,000 bytes, so 31 fit when nothing else is kept and the
        // 32nd ends the keeping.
        if (g_keptBytes + size <= kKeptBudget) {
            g_keptBytes += size;
            m_keptBytes += size;
            m_kept.push_back(std::move(kept));
        } else {
            // Too much for memory: this one is decoded as it plays, and keeps nothing.
            m_keeping = false;
            g_keptBytes -= m_keptBytes;
            // Zeroed so that the destructor does not give the same bytes back twice.
            m_keptBytes = 0;
            m_kept.clear();
            m_kept.shrink_to_fit();
        }
    }
    return frame;
}
