#pragma once

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <optional>

// The members of a channel in the order they were added, each nick at most once ignoring case.
// A hashed index of the case-folded nicks makes finding, adding, removing and renaming a
// member cost O(log n) at most, so a NAMES reply of tens of thousands of nicks or a flood of
// joins and parts stays linear in its size. Copies share their data until one is changed.
class ChannelUsers
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = QString;
        using difference_type = qptrdiff;
        using pointer = const QString *;
        using reference = const QString &;

        const_iterator() = default;
        reference operator*() const { return *m_it; }
        pointer operator->() const { return &*m_it; }
        const_iterator &operator++()
        {
            ++m_it;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator was = *this;
            ++m_it;
            return was;
        }
        const_iterator &operator--()
        {
            --m_it;
            return *this;
        }
        bool operator==(const const_iterator &other) const { return m_it == other.m_it; }
        bool operator!=(const const_iterator &other) const { return m_it != other.m_it; }

    private:
        friend class ChannelUsers;
        explicit const_iterator(QMap<quint64, QString>::const_iterator it)
            : m_it(it)
        {}
        QMap<quint64, QString>::const_iterator m_it;
    };
    using iterator = const_iterator;
    using value_type = QString;

    ChannelUsers() = default;
    // A nick listed twice (in any case) is kept at its first place.
    ChannelUsers(const QStringList &nicks);
    ChannelUsers(std::initializer_list<QString> nicks);

    qsizetype size() const { return m_byFolded.size(); }
    qsizetype count() const { return size(); }
    bool isEmpty() const { return m_byFolded.isEmpty(); }
    const_iterator begin() const { return const_iterator(m_ordered.cbegin()); }
    const_iterator end() const { return const_iterator(m_ordered.cend()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    // Listed exactly as given (case counts), like QStringList::contains.
    bool contains(const QString &nick) const;
    // The nick as listed, matched ignoring case.
    std::optional<QString> listed(const QString &nick) const;
    // Appends the nick; false, and nothing changed, when it is listed in any case.
    bool append(const QString &nick);
    // Removes the nick matched ignoring case; the form it was listed under, or none.
    std::optional<QString> remove(const QString &nick);
    // The listed `from` becomes `to` in its place; another entry equal to `to` ignoring case
    // is removed first and returned in *displaced. False when `from` is not listed.
    bool rename(const QString &from, const QString &to, std::optional<QString> *displaced);
    void clear();

    QStringList toList() const;

    bool operator==(const ChannelUsers &other) const { return m_ordered == other.m_ordered; }
    bool operator==(const QStringList &other) const { return toList() == other; }

    // The key the index uses for a nick.
    static QString fold(const QString &nick) { return nick.toCaseFolded(); }

private:
    struct Entry
    {
        quint64 order = 0;
        QString nick;
    };
    // insertion order -> nick as listed
    QMap<quint64, QString> m_ordered;
    // folded nick -> its entry
    QHash<QString, Entry> m_byFolded;
    quint64 m_next = 0;
};

// What QTest prints for a failed comparison.
char *toString(const ChannelUsers &users);
