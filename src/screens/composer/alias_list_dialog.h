#pragma once

#include "state/settings/theme_notifier.h"

#include <QDialog>
#include <QMap>

class QListWidget;

// "Alias de comandos (/alias)": the aliases as they were when it opened, sorted by name, each
// with its delete button.
class AliasListDialog : public QDialog
{
    Q_OBJECT
public:
    AliasListDialog(const QMap<QString, QString> &aliases, const ColorTheme &theme,
                    QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }

Q_SIGNALS:
    // The dialog has closed itself; the caller removes the alias and says so.
    void removeRequested(const QString &name);

private:
    QListWidget *m_list = nullptr;
};
