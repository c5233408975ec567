#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// "Acción Personalizada": an emoji (at most 10 characters) and a label (at most 30). "Guardar y
// enviar" with both filled (trimmed) emits saved and closes; with either empty it stays open.
class QuickActionDialog : public QDialog
{
    Q_OBJECT
public:
    explicit QuickActionDialog(QWidget *parent = nullptr);
    QLineEdit *emojiField() const { return m_emoji; }
    QLineEdit *labelField() const { return m_label; }
    QPushButton *saveButton() const { return m_save; }

Q_SIGNALS:
    void saved(const QString &emoji, const QString &label);

private:
    QLineEdit *m_emoji;
    QLineEdit *m_label;
    QPushButton *m_save;
};
