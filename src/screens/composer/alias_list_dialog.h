#pragma once

#include "state/settings/theme_notifier.h"

#include <QDialog>
#include <QMap>

class QToolButton;

// "Alias de comandos (/alias)": the aliases as they were when it opened, sorted by name, each
// with its delete button.
class AliasListDialog : public QDialog
{
    Q_OBJECT
public:
    AliasListDialog(const QMap<QString, QString> &aliases, const ColorTheme &theme,
                    QWidget *parent = nullptr);

    // "/name: template" per row, sorted by name, and the rows' delete buttons.
    const QStringList &rows() const { return m_rows; }
    const QList<QToolButton *> &deleteButtons() const { return m_deletes; }

Q_SIGNALS:
    // The dialog has closed itself; the caller removes the alias and says so.
    void removeRequested(const QString &name);

private:
    QStringList m_rows;
    QList<QToolButton *> m_deletes;
};
