#pragma once

#include <QAbstractListModel>
#include <QList>

#include <algorithm>

// A list model over a value list; its view's delegate paints each row from entry(). A new list
// is told as the rows that differ from the held one between the rows both share at the start
// and at the end: one change per new list, and the rows around it stay laid out.
template<typename Entry> class EntryListModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    void setEntries(const QList<Entry> &entries)
    {
        if (isHeld(entries))
            return;
        const qsizetype oldSize = m_entries.size();
        const qsizetype newSize = entries.size();
        qsizetype head = 0;
        while (head < oldSize && head < newSize && m_entries.at(head) == entries.at(head))
            ++head;
        if (head == oldSize && head == newSize) {
            m_entries = entries;
            return;
        }
        qsizetype tail = 0;
        while (tail < oldSize - head && tail < newSize - head &&
               m_entries.at(oldSize - 1 - tail) == entries.at(newSize - 1 - tail))
            ++tail;
        const qsizetype oldMiddle = oldSize - head - tail;
        const qsizetype newMiddle = newSize - head - tail;
        // Rows that keep their size change in place; otherwise the old rows go and the new
        // ones come.
        bool inPlace = oldMiddle == newMiddle;
        for (qsizetype i = 0; inPlace && i < oldMiddle; ++i)
            inPlace = sameSize(m_entries.at(head + i), entries.at(head + i));
        if (inPlace) {
            std::copy(entries.cbegin() + head, entries.cbegin() + head + newMiddle,
                      m_entries.begin() + head);
            m_entries = entries;
            Q_EMIT dataChanged(index(int(head)), index(int(head + newMiddle - 1)));
            return;
        }
        if (oldMiddle > 0) {
            beginRemoveRows({}, int(head), int(head + oldMiddle - 1));
            m_entries.remove(head, oldMiddle);
            endRemoveRows();
        }
        if (newMiddle > 0) {
            beginInsertRows({}, int(head), int(head + newMiddle - 1));
            m_entries.insert(head, newMiddle, Entry());
            std::copy(entries.cbegin() + head, entries.cbegin() + head + newMiddle,
                      m_entries.begin() + head);
            endInsertRows();
        }
        // Shared with the caller's list, so that handing the same list again costs nothing.
        m_entries = entries;
    }
    // Whether `entries` is the list held (shared, not compared).
    bool isHeld(const QList<Entry> &entries) const
    {
        return entries.size() == m_entries.size() && entries.constData() == m_entries.constData();
    }
    const QList<Entry> &entries() const { return m_entries; }
    const Entry *entry(int row) const
    {
        return row >= 0 && row < m_entries.size() ? &m_entries.at(row) : nullptr;
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_entries.size());
    }

protected:
    // Whether a row showing `b` instead of `a` keeps its height.
    virtual bool sameSize(const Entry &, const Entry &) const { return false; }

private:
    QList<Entry> m_entries;
};
