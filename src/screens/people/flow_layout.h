/*
 * Declares a layout whose height depends on its width: Qt asks heightForWidth() for the height,
 * and setGeometry() then positions the items through the same place().
 */
#pragma once

#include <QLayout>
#include <QList>

// Lays its items left to right and wraps them onto new lines, like words.
class FlowLayout : public QLayout
{
public:
    FlowLayout(int hSpacing, int vSpacing, QWidget *parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    // Null when out of range, which is how Qt's layout code finds the end.
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // A dry run: only the width matters and no item is moved.
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override { return minimumSize(); }
    void setGeometry(const QRect &rect) override;

private:
    int place(const QRect &rect, bool apply) const;
    // Owned; the destructor deletes them.
    QList<QLayoutItem *> m_items;
    int m_h;
    int m_v;
};
