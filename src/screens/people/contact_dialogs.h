#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// A one-field prompt: "Cancelar" closes; the confirm button hands the text over. When
// `keepOpenWhenBlank`, a blank text leaves the dialog open.
class ContactPromptDialog : public QDialog
{
    Q_OBJECT
public:
    ContactPromptDialog(const QString &title, const QString &label, const QString &confirm,
                        bool keepOpenWhenBlank, QWidget *parent = nullptr);
    QLineEdit *field() const { return m_field; }
    QPushButton *confirmButton() const { return m_confirm; }

Q_SIGNALS:
    void confirmed(const QString &trimmedText);

private:
    QLineEdit *m_field;
    QPushButton *m_confirm;
};

// "Nota sobre <nick>": up to four lines, prefilled.
class ContactNoteDialog : public QDialog
{
    Q_OBJECT
public:
    ContactNoteDialog(const QString &nick, const QString &note, QWidget *parent = nullptr);
    QPlainTextEdit *field() const { return m_field; }
    QPushButton *confirmButton() const { return m_confirm; }

Q_SIGNALS:
    void saved(const QString &text);

private:
    QPlainTextEdit *m_field;
    QPushButton *m_confirm;
};

// "Grupo de <nick>": "(sin grupo)" then the groups, the current one checked.
class ContactGroupDialog : public QDialog
{
    Q_OBJECT
public:
    ContactGroupDialog(const QString &nick, const QStringList &groups,
                       const std::optional<QString> &current, QWidget *parent = nullptr);
    void choose(int row); // 0 = no group

Q_SIGNALS:
    void chosen(const std::optional<QString> &group);

private:
    QStringList m_groups;
};
