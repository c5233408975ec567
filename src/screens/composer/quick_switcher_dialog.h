/*
 * Declares a dialog that takes its candidates and unread counts as copies when built, narrows them
 * as the user types, and leaves the outcome to be read after it closes.
 */
#pragma once

#include "state/settings/theme_notifier.h"

#include <QDialog>
#include <QMap>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;

// A few letters of a channel or private chat, the arrows, Enter: the chosen name in chosen().
class QuickSwitcherDialog : public QDialog
{
    Q_OBJECT
public:
    QuickSwitcherDialog(const QStringList &candidates, const QMap<QString, int> &unread,
                        const ColorTheme &theme, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    const QStringList &results() const { return m_results; }
    // An index into results(); it is 0 when there are no results too, so check those first.
    int selected() const { return m_selected; }
    // Empty until a row is chosen, and so after Esc.
    QString chosen() const { return m_chosen; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void choose(int row);

    QStringList m_candidates;
    QMap<QString, int> m_unread;
    ColorTheme m_theme;
    QStringList m_results;
    int m_selected = 0;
    QString m_chosen;
    QLineEdit *m_field = nullptr;
    QListWidget *m_list = nullptr;
    QLabel *m_empty = nullptr;
};
