#pragma once

#include "state/composer/command_table.h"
#include "state/settings/theme_notifier.h"

#include <QList>
#include <QWidget>
#include <utility>

// The command suggestions above the composer field while a command word is typed: "/" and the
// command in bold, its description and its usage, one row each with a thin line between. It
// floats over the window, at least kMinWidth wide whatever room the field has, wider when its
// rows need it and the window has room, at most kMaxHeight high; longer lists scroll (wheel,
// or the selection moving).
class ComposerSuggestionList : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMinWidth = 300;
    static constexpr int kMaxHeight = 200;

    explicit ComposerSuggestionList(QWidget *parent = nullptr);

    void setEntries(const QList<CommandEntry> &entries);
    const QList<CommandEntry> &entries() const { return m_entries; }
    // -1: none selected.
    void setSelected(int index);
    int selected() const { return m_selected; }
    void setTheme(const ColorTheme &theme);
    // What stands before each row's word: "/" for commands, nothing for nicks.
    void setRowPrefix(const QString &prefix) { m_rowPrefix = prefix; }
    const QString &rowPrefix() const { return m_rowPrefix; }

    int rowHeight() const;
    // The width at which every row shows its word, description and usage whole.
    int fittingWidth() const;
    // In widget coordinates, after scrolling.
    QRect rowRect(int index) const;
    // The row's description and usage as painted at the list's width (cut with "…" only when
    // the row has no room for them).
    std::pair<QString, QString> shownTexts(int index) const;
    QSize sizeHint() const override;

Q_SIGNALS:
    void entryClicked(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    struct RowTexts
    {
        int commandWidth = 0;
        int descriptionWidth = 0;
        int usageWidth = 0;
        QString description;
        QString usage;
    };
    RowTexts rowTexts(int index) const;
    int contentHeight() const;
    void scrollTo(int offset);
    int m_scroll = 0;
    QList<CommandEntry> m_entries;
    int m_selected = -1;
    ColorTheme m_theme;
    QString m_rowPrefix = QStringLiteral("/");
};
