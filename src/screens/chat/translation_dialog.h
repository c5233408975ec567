#pragma once

#include <QDialog>
#include <QPointer>

class MessageTranslator;
class QLabel;

// "Traducir al español" of a message: a progress dialog ("Traduciendo...") that an outside
// click does not close, then the result ("Traducción", "Original:", "Español:" and "Cerrar"),
// or the notice "Error al traducir" for 4 s when the service gave no answer.
class TranslationDialog : public QDialog
{
    Q_OBJECT
public:
    // Starts the translation at once; the dialog deletes itself when closed.
    static TranslationDialog *start(QWidget *parent, MessageTranslator &translator,
                                    const QString &text);

    // The result dialog, once the answer came (tests).
    QDialog *result() const { return m_result; }
    static constexpr int kErrorNoticeMs = 4000;

private:
    TranslationDialog(QWidget *parent, const QString &text);
    void showResult(const std::optional<QString> &translation);

    QString m_text;
    QPointer<QDialog> m_result;
};
