/*
 * Runs one translation through two windows: start shows a busy dialog and asks the translator, and
 * the answer either closes it with a notice or goes to showResult, which swaps it for a second
 * dialog. The busy dialog may be closed before the answer comes, so the callback holds it through
 * a guarded pointer.
 */
#include "screens/chat/translation_dialog.h"

#include "services/web/message_translator.h"
#include "ui/toast_notice.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TranslationDialog::TranslationDialog(QWidget *parent, const QString &text)
    : QDialog(parent)
    , m_text(text)
{
    setWindowTitle(QStringLiteral("Traducir al español"));
    setAccessibleName(QStringLiteral("Traduciendo"));
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    auto *spinner = new QProgressBar(this);
    spinner->setRange(0, 0); // busy
    spinner->setTextVisible(false);
    spinner->setAccessibleName(QStringLiteral("Traduciendo"));
    auto *label = new QLabel(QStringLiteral("Traduciendo..."), this);
    label->setAccessibleName(QStringLiteral("Traduciendo..."));
    layout->addWidget(spinner);
    layout->addWidget(label);
}

// The returned dialog deletes itself, so a caller that keeps the pointer should guard it.
TranslationDialog *TranslationDialog::start(QWidget *parent, MessageTranslator &translator,
                                            const QString &text)
{
    auto *dialog = new TranslationDialog(parent, text);
    dialog->show();
    // Turns null once the dialog is destroyed, so an answer that arrives after that is dropped.
    QPointer<TranslationDialog> self(dialog);
    translator.translateToSpanish(
        text, dialog,
        [self](std::optional<QString> translation, bool failed) {
            if (!self)
                return;
            if (failed) {
                // The parent is read before closing, because closing schedules the dialog's
                // deletion; the notice hangs on the parent, which stays.
                QWidget *anchor = self->parentWidget();
                self->close();
                if (anchor)
                    ToastNotice::show(anchor, QStringLiteral("Error al traducir"), kErrorNoticeMs);
                return;
            }
            self->showResult(translation);
        },
        MessageTranslator::Priority::user);
    return dialog;
}

// An empty translation without a failure still opens the result, with a fixed text in the
// translation's place.
void TranslationDialog::showResult(const std::optional<QString> &translation)
{
    hide();
    // Parented to the dialog's own parent, not to this, or it would be destroyed together with the
    // busy dialog.
    auto *result = new QDialog(parentWidget());
    result->setAttribute(Qt::WA_DeleteOnClose);
    result->setWindowTitle(QStringLiteral("Traducción"));
    result->setAccessibleName(QStringLiteral("Traducción"));
    auto *layout = new QVBoxLayout(result);
    auto add = [&](const QString &text, bool bold = false) {
        auto *l = new QLabel(text, result);
        l->setWordWrap(true);
        // Message text is shown literally; with automatic detection a message containing tags
        // could be rendered as rich text.
        l->setTextFormat(Qt::PlainText);
        l->setAccessibleName(text);
        if (bold) {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
        }
        layout->addWidget(l);
    };
    add(QStringLiteral("🌐 Traducción"), true);
    add(QStringLiteral("Original:"), true);
    add(m_text);
    add(QStringLiteral("Español:"), true);
    add(translation.value_or(QStringLiteral("(No se pudo traducir)")));
    auto *buttons = new QDialogButtonBox(result);
    QPushButton *close = buttons->addButton(QStringLiteral("Cerrar"), QDialogButtonBox::AcceptRole);
    close->setAccessibleName(QStringLiteral("Cerrar"));
    connect(close, &QPushButton::clicked, result, &QDialog::close);
    layout->addWidget(buttons);
    m_result = result;
    result->show();
    // Deferred, because this still runs inside the translator's callback; result() can be read
    // until the event loop deletes the dialog.
    deleteLater();
}
