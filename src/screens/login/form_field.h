#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// One field of the app's forms: its caption, the input with a leading glyph, an optional help
// line and the rule's message under it. Single-line, or a few lines high.
class FormField : public QWidget
{
    Q_OBJECT
public:
    FormField(const QString &label, const QString &hint, const QString &glyph,
              QWidget *parent = nullptr, int lines = 1);

    // The single-line input; null for a field of several lines.
    QLineEdit *edit() const { return m_edit; }
    QPlainTextEdit *textEdit() const { return m_text; }
    QString text() const;
    void setText(const QString &text);

    void setHelp(const QString &help);
    // The message under the field; none hides it.
    void setError(const std::optional<QString> &message);
    QString errorText() const;

    // Hides what is typed, with the eye button "Mostrar u ocultar" that shows it.
    QAction *makePassword();
    QAction *revealAction() const { return m_reveal; }

private:
    QLineEdit *m_edit = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QLabel *m_help = nullptr;
    QLabel *m_error;
    QAction *m_reveal = nullptr;
};

// The head of a form dialog: an emoji in a light rounded box, the title and the line under it.
QWidget *formHeader(const QString &emoji, const QString &title, const QString &subtitle,
                    QWidget *parent);
