#pragma once

#include "state/composer/command_table.h"
#include "state/settings/theme_notifier.h"

#include <QDialog>

class QListWidget;

// "Comandos disponibles": the built-in commands with their descriptions and usages; operator
// commands only for network staff.
class HelpDialog : public QDialog
{
    Q_OBJECT
public:
    HelpDialog(bool isStaff, const ColorTheme &theme, QWidget *parent = nullptr);

    const QList<CommandEntry> &rows() const { return m_rows; }
    QListWidget *list() const { return m_list; }

private:
    QList<CommandEntry> m_rows;
    QListWidget *m_list;
};
