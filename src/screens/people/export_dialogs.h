#pragma once

#include "state/export/conversation_export.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// "Exportar conversación": the three forms; chosen() carries the one picked.
class ExportFormatDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ExportFormatDialog(QWidget *parent = nullptr);
    void choose(ConversationExport::Format format);

Q_SIGNALS:
    void chosen(ConversationExport::Format format);
};

// The key for an encrypted export: at least 8 characters, shown as dots, never kept.
class ExportKeyDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ExportKeyDialog(QWidget *parent = nullptr);
    QLineEdit *field() const { return m_field; }
    QPushButton *confirmButton() const { return m_confirm; }

Q_SIGNALS:
    void keyGiven(const QString &key);

private:
    QLineEdit *m_field;
    QPushButton *m_confirm;
};
