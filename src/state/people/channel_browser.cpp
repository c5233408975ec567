/*
 * Holds the channel list's filtering and sorting, and the LIST requests that fetch it. Entries are
 * cleaned and lower-cased once, then every search or sort change rebuilds the shown rows from
 * them. On the network side, a request sends its line and joins a queue kept per service; each
 * answer goes to the oldest waiting request, so the queue's order must match the order in which
 * the lines were sent. A lost connection fails all the waiting requests.
 */
#include "channel_browser.h"

#include "services/irc/irc_service.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>

bool ChannelBrowserList::isListedChannel(const ChannelListEntry &entry)
{
    const QString name = entry.channel.trimmed();
    // A bare "#" is too short, and names with another prefix are left out.
    return name.size() >= 2 && name.startsWith(u'#') && name != QLatin1String("**");
}

bool ChannelBrowserList::matchesSearch(const ChannelListEntry &entry, const QString &query)
{
    const QString q = query.trimmed().toLower();
    return q.isEmpty() || entry.channel.toLower().contains(q) || entry.topic.toLower().contains(q);
}

QString ChannelBrowserList::plainTopic(const QString &topic)
{
    QString t = IRCService::stripFormatting(topic).trimmed();
    // Drops a leading mode block: "[+nt] Hola" becomes "Hola". Without a closing bracket the topic
    // stays whole.
    if (t.startsWith(QLatin1String("[+"))) {
        const qsizetype end = t.indexOf(u']');
        if (end > 0)
            t = t.mid(end + 1).trimmed();
    }
    return t;
}

void ChannelBrowserList::setEntries(const QList<ChannelListEntry> &entries)
{
    // The three lists are parallel: index i is the same channel in each, so they are cleared and
    // appended to together.
    m_all.clear();
    m_lowerName.clear();
    m_lowerTopic.clear();
    for (const ChannelListEntry &e : entries) {
        // The limit counts the rows kept, so skipped entries do not use it up.
        if (m_all.size() >= kMaxEntries)
            break;
        if (!isListedChannel(e))
            continue;
        ChannelListEntry clean = e;
        clean.channel = e.channel.trimmed();
        clean.topic = plainTopic(e.topic);
        // Lower-cased once here, not on every keystroke.
        m_lowerName.append(clean.channel.toLower());
        m_lowerTopic.append(clean.topic.toLower());
        m_all.append(clean);
    }
    apply();
}

void ChannelBrowserList::setSearch(const QString &text)
{
    m_search = text;
    apply();
}

void ChannelBrowserList::toggleSort(ChannelListSortColumn column)
{
    if (column == m_column) {
        m_ascending = !m_ascending;
    } else {
        m_column = column;
        // A newly chosen column starts descending, which for users puts the fullest channels
        // first.
        m_ascending = false;
    }
    apply();
}

// Filters and sorts indexes into m_all, and copies whole entries only at the end. Run after each
// change of entries, search or sort, since m_shown is not updated otherwise.
void ChannelBrowserList::apply()
{
    const QString q = m_search.trimmed().toLower();
    QList<qsizetype> rows;
    rows.reserve(m_all.size());
    for (qsizetype i = 0; i < m_all.size(); ++i) {
        if (q.isEmpty() || m_lowerName[i].contains(q) || m_lowerTopic[i].contains(q))
            rows.append(i);
    }
    const bool up = m_ascending;
    if (m_column == ChannelListSortColumn::users) {
        std::stable_sort(rows.begin(), rows.end(), [this, up](qsizetype a, qsizetype b) {
            // Descending swaps the operands instead of negating the result, so equal rows still
            // compare as equal, as the sort requires, and keep their arrival order both ways.
            return up ? m_all[a].users < m_all[b].users : m_all[b].users < m_all[a].users;
        });
    } else {
        const QStringList &keys =
            m_column == ChannelListSortColumn::name ? m_lowerName : m_lowerTopic;
        std::stable_sort(rows.begin(), rows.end(), [&keys, up](qsizetype a, qsizetype b) {
            const int c = QStringView(keys[a]).compare(QStringView(keys[b]));
            return up ? c < 0 : c > 0;
        });
    }
    m_shown.clear();
    m_shown.reserve(rows.size());
    for (qsizetype i : std::as_const(rows))
        m_shown.append(m_all[i]);
}

QString ChannelBrowserList::countText() const
{
    return QStringLiteral("%1 canales disponibles").arg(m_shown.size());
}

QString ChannelBrowserList::cardActionLabel(bool joined)
{
    return joined ? QStringLiteral("✓ Abrir") : QStringLiteral("+ Unirse");
}

QString ChannelBrowserList::cardActionTip(const QString &channel, bool joined)
{
    return joined ? QStringLiteral("Ya estás en %1: abrirlo").arg(channel)
                  : QStringLiteral("Unirse a %1").arg(channel);
}

QString ChannelBrowserList::emptyText() const
{
    return m_search.isEmpty() ? QStringLiteral("No hay canales disponibles")
                              : QStringLiteral("No se encontraron canales");
}

namespace {

// The LIST requests waiting on one service, oldest first. One listener serves them all, so each
// answer reaches exactly one request.
class ChannelListQueue : public QObject
{
public:
    explicit ChannelListQueue(IRCService &service)
        : QObject(&service)
        , m_service(service)
    {
        setObjectName(QStringLiteral("channelListQueue"));
        // Answers of a lost connection never come.
        service.disconnectedListeners.add(this, [this] {
            // The list is emptied before anyone is told, so a request started again from a failed
            // signal joins a fresh queue and is not lost with the old ones.
            const QList<QPointer<ChannelListRequest>> lost = std::exchange(m_waiting, {});
            stopListening();
            for (const QPointer<ChannelListRequest> &r : lost) {
                if (r)
                    r->lose();
            }
        });
    }
    static ChannelListQueue &of(IRCService &service)
    {
        // The class has no Q_OBJECT macro, so the object name is what tells the queue from other
        // children; it must equal the one set in the constructor.
        auto *q = service.findChild<ChannelListQueue *>(QStringLiteral("channelListQueue"),
                                                        Qt::FindDirectChildrenOnly);
        return q ? *q : *new ChannelListQueue(service);
    }
    void enqueue(ChannelListRequest *r)
    {
        m_waiting.append(r);
        // The listener is added with the first waiting request and removed with the last.
        if (m_listener == 0)
            m_listener = m_service.channelListListeners.add(
                this, [this](const QList<ChannelListEntry> &entries) { answer(entries); });
    }

private:
    void answer(const QList<ChannelListEntry> &entries)
    {
        // A request that went away keeps its place: its answer is dropped, not handed on.
        QPointer<ChannelListRequest> first = m_waiting.isEmpty() ? nullptr : m_waiting.takeFirst();
        // Done before the delivery, so a request started from the ready signal finds the handle at
        // 0 and adds a new listener.
        if (m_waiting.isEmpty())
            stopListening();
        if (first)
            first->deliver(entries);
    }
    void stopListening()
    {
        // The exchange zeroes the handle as it is read, so a second call does nothing.
        if (m_listener != 0)
            m_service.removeChannelListListener(std::exchange(m_listener, 0));
    }

    IRCService &m_service;
    // 0 means that no listener is registered.
    ListenerHandle m_listener = 0;
    // Weak pointers: a request may be destroyed while waiting, and its entry then reads as null.
    QList<QPointer<ChannelListRequest>> m_waiting;
};

} // namespace

ChannelListRequest::ChannelListRequest(IRCService &service, QObject *parent)
    : QObject(parent)
    , m_service(service)
{}

ChannelListRequest::~ChannelListRequest() = default;

// Sends LIST, with the trimmed pattern if there is one: " #mus* " gives "LIST #mus*". The outcome
// comes later as ready or failed.
void ChannelListRequest::start(const std::optional<QString> &pattern)
{
    QString line = QStringLiteral("LIST");
    if (pattern && !pattern->trimmed().isEmpty()) {
        const QString p = pattern->trimmed();
        // One parameter only: a pattern cannot add another to the line.
        if (p.contains(u' ') || p.contains(u'\r') || p.contains(u'\n') || p.contains(QChar(0))) {
            // Reported from the event loop, after start has returned, so a caller may connect to
            // the signal after the call. With this as context, nothing fires if the request is
            // destroyed first.
            QTimer::singleShot(
                0, this, [this] { Q_EMIT failed(QStringLiteral("Patrón de búsqueda no válido")); });
            return;
        }
        line += u' ' + p;
    }
    if (m_waiting)
        return; // its answer is on its way already
    // Only a request whose line was taken joins the queue; one that sent nothing would receive the
    // answer meant for the next.
    if (!m_service.isConnectedNow() || !m_service.sendRaw(line)) {
        QTimer::singleShot(
            0, this, [this] { Q_EMIT failed(QStringLiteral("No estás conectado al servidor")); });
        return;
    }
    m_waiting = true;
    ChannelListQueue::of(m_service).enqueue(this);
}

void ChannelListRequest::deliver(const QList<ChannelListEntry> &entries)
{
    // Cleared before the signal, so a slot can call start again on this same request.
    m_waiting = false;
    Q_EMIT ready(entries);
}

void ChannelListRequest::lose()
{
    m_waiting = false;
    Q_EMIT failed(QStringLiteral("No estás conectado al servidor"));
}
