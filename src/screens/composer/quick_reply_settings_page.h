#pragma once

#include "state/settings/theme_notifier.h"

#include <QDialog>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QuickReplyStore;

// "Nueva respuesta rápida": one field and "Cancelar" / "Añadir"; a blank phrase keeps it open.
class NewQuickReplyDialog : public QDialog
{
    Q_OBJECT
public:
    NewQuickReplyDialog(QuickReplyStore &store, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QPushButton *addButton() const { return m_add; }

private:
    QLineEdit *m_field = nullptr;
    QPushButton *m_add = nullptr;
};

// "Respuestas rápidas": the stored phrases with their remove buttons, and a field to add one.
// Rebuilds whenever the store changes.
class QuickReplySettingsPage : public QWidget
{
    Q_OBJECT
public:
    QuickReplySettingsPage(QuickReplyStore &store, const ColorTheme &theme,
                           QWidget *parent = nullptr);

    QLineEdit *newPhraseField() const { return m_field; }
    QToolButton *addButton() const { return m_add; }
    // The rows' remove buttons, in list order.
    QList<QToolButton *> removeButtons() const;

    static const QString &title();

private:
    void rebuild();

    QuickReplyStore &m_store;
    ColorTheme m_theme;
    QVBoxLayout *m_rows = nullptr;
    QLineEdit *m_field = nullptr;
    QToolButton *m_add = nullptr;
};
