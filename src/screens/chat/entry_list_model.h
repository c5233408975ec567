#pragma once

#include <QAbstractListModel>
#include <QList>

// A list model over a value list that is replaced as a whole; its view's delegate paints each
// row from entry().
template<typename Entry> class EntryListModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    void setEntries(const QList<Entry> &entries)
    {
        if (entries == m_entries)
            return;
        beginResetModel();
        m_entries = entries;
        endResetModel();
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

private:
    QList<Entry> m_entries;
};
