#include "first_frame.h"

#include "log.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <vector>

namespace {

struct Pending
{
    QPointer<QObject> context;
    std::function<void()> work;
};

// Watches the app's events until the first window is exposed; the paint follows the expose
// event at once, so work queued from there runs after that paint.
class FrameWatch : public QObject
{
public:
    static FrameWatch &instance()
    {
        static auto *watch = new FrameWatch;
        return *watch;
    }

    bool shown = false;

    void add(QObject *context, std::function<void()> work)
    {
        m_pending.push_back({context, std::move(work)});
        if (!m_watching) {
            m_watching = true;
            QCoreApplication::instance()->installEventFilter(this);
        }
        // A window that never shows holds nothing back for long.
        QTimer::singleShot(FirstFrame::kLongestWaitMs, this, [this] { release(); });
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && m_watching) {
            QCoreApplication::instance()->removeEventFilter(this);
            m_watching = false;
            QTimer::singleShot(0, this, [this] {
                if (!shown)
                    TLOG(QStringLiteral("🖼️ [Main] Primera ventana pintada"));
                shown = true;
                release();
            });
        }
        return false;
    }

private:
    void release()
    {
        std::vector<Pending> due;
        due.swap(m_pending);
        for (Pending &p : due) {
            if (p.context)
                p.work();
        }
    }

    std::vector<Pending> m_pending;
    bool m_watching = false;
};

} // namespace

void FirstFrame::after(QObject *context, std::function<void()> work)
{
    FrameWatch &watch = FrameWatch::instance();
    if (watch.shown) {
        QTimer::singleShot(0, context, std::move(work));
        return;
    }
    watch.add(context, std::move(work));
}
