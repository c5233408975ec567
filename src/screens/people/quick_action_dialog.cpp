#include "screens/people/quick_action_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QuickActionDialog::QuickActionDialog(QWidget *parent)
    : QDialog(parent)
    , m_emoji(new QLineEdit(this))
    , m_label(new QLineEdit(this))
    , m_save(new QPushButton(QStringLiteral("Guardar y enviar"), this))
{
    setObjectName(QStringLiteral("quickActionDialog"));
    setWindowTitle(QStringLiteral("Acción Personalizada"));
    setAccessibleName(QStringLiteral("Acción Personalizada"));
    auto *v = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("<b>Acción Personalizada</b>"), this);
    v->addWidget(title);
    auto field = [this, v](QLineEdit *e, const QString &name, const QString &hint, int max) {
        auto *l = new QLabel(name, this);
        l->setBuddy(e);
        e->setPlaceholderText(hint);
        e->setMaxLength(max);
        e->setAccessibleName(name);
        v->addWidget(l);
        v->addWidget(e);
    };
    field(m_emoji, QStringLiteral("Emoji"), QStringLiteral("Ej: 🎉"), 10);
    v->addSpacing(8);
    field(m_label, QStringLiteral("Etiqueta"), QStringLiteral("Ej: Fiesta"), 30);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setAccessibleName(QStringLiteral("Cancelar"));
    m_save->setAccessibleName(QStringLiteral("Guardar y enviar"));
    m_save->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    v->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] {
        const QString emoji = m_emoji->text().trimmed();
        const QString label = m_label->text().trimmed();
        if (emoji.isEmpty() || label.isEmpty())
            return;
        Q_EMIT saved(emoji, label);
        accept();
    });
}
