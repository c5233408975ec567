#pragma once

#include "state/moderation/moderation_templates.h"

#include <QDialog>
#include <QList>

class QPushButton;

// "Plantillas de moderación": one row per warning for the channel (title, and the whole text
// below it) and "Cerrar". Choosing a row closes the dialog and hands its text on.
class ModerationTemplatesDialog : public QDialog
{
    Q_OBJECT
public:
    ModerationTemplatesDialog(const QString &channel, QWidget *parent = nullptr);

    QList<QPushButton *> rows() const { return m_rows; }
    QPushButton *closeButton() const { return m_close; }

Q_SIGNALS:
    // The template's text, "$channel" and "$nick" not yet replaced.
    void chosen(const QString &text);

private:
    QList<QPushButton *> m_rows;
    QPushButton *m_close = nullptr;
};
