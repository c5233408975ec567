/*
 * Builds one labelled form input and the heading that sits on top of a form. The constructor
 * creates either a QLineEdit or a QPlainTextEdit and leaves the other pointer null, so the later
 * methods test m_edit to learn which one they serve. Caption, input and error label share one
 * vertical column, and the help label is slotted into it on first use. Child widgets belong to
 * their Qt parent, so nothing here is deleted by hand.
 */
#include "screens/login/form_field.h"

#include "screens/login/login_widgets.h"
#include "ui/theme.h"

#include <QAction>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

FormField::FormField(const QString &label, const QString &hint, const QString &glyph,
                     QWidget *parent, int lines)
    : QWidget(parent)
    , m_error(new QLabel(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *caption = new QLabel(label, this);
    caption->setFont(UiTheme::fontPx(12, QFont::DemiBold));
    caption->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(caption);
    const QColor primary = palette().color(QPalette::Highlight);
    // Read aloud by the caption without its required mark.
    QString name = label;
    // "Nombre *" becomes "Nombre" for assistive tools, while the visible caption keeps its mark.
    name.remove(QStringLiteral(" *"));
    // Zero or a negative count also gives the single-line input.
    if (lines <= 1) {
        m_edit = new QLineEdit(this);
        m_edit->setPlaceholderText(hint);
        m_edit->setMinimumHeight(40);
        m_edit->setAccessibleName(name);
        addFieldGlyph(m_edit, glyph, primary, name);
        caption->setBuddy(m_edit);
        column->addWidget(m_edit);
    } else {
        auto *row = new QHBoxLayout;
        auto *icon = new QLabel(this);
        icon->setPixmap(LoginGlyphs::icon(glyph, primary).pixmap(18, 18));
        icon->setAlignment(Qt::AlignTop);
        m_text = new QPlainTextEdit(this);
        m_text->setPlaceholderText(hint);
        // Without this, Tab would type a tab character and keyboard users could not leave the box.
        m_text->setTabChangesFocus(true);
        m_text->setAccessibleName(name);
        const int lineHeight = QFontMetrics(m_text->font()).lineSpacing();
        // The height follows the font: with a line spacing of 17 and 3 lines it is 17 * 3 + 16 =
        // 67 pixels.
        m_text->setFixedHeight(lineHeight * lines + 16);
        caption->setBuddy(m_text);
        row->addWidget(icon);
        row->addWidget(m_text, 1);
        column->addLayout(row);
    }
    m_error->setFont(UiTheme::fontPx(12));
    m_error->setStyleSheet(
        QStringLiteral("QLabel { color: %1; }").arg(UiTheme::errorText(UiTheme::current()).name()));
    m_error->setWordWrap(true);
    m_error->hide();
    // The error label has to stay the last item of the column, because setHelp() finds its own
    // place by counting back from it.
    column->addWidget(m_error);
}

QString FormField::text() const
{
    return m_edit ? m_edit->text() : m_text->toPlainText();
}

void FormField::setText(const QString &text)
{
    if (m_edit)
        m_edit->setText(text);
    else
        m_text->setPlainText(text);
}

void FormField::setHelp(const QString &help)
{
    if (!m_help) {
        m_help = new QLabel(this);
        m_help->setFont(UiTheme::fontPx(11));
        m_help->setForegroundRole(QPalette::PlaceholderText);
        m_help->setWordWrap(true);
        // With caption, input and error in the column, count() is 3 and the help goes in at index
        // 2, between input and error. The cast holds because the constructor installs a
        // QVBoxLayout.
        static_cast<QVBoxLayout *>(layout())->insertWidget(layout()->count() - 1, m_help);
    }
    m_help->setText(help);
}

void FormField::setError(const std::optional<QString> &message)
{
    m_error->setText(message.value_or(QString()));
    m_error->setVisible(message.has_value());
    // The message is also the input's accessible description, and passing no message clears it
    // again. The cast gives both branches of the conditional a common pointer type.
    if (QWidget *input = m_edit ? static_cast<QWidget *>(m_edit) : m_text)
        input->setAccessibleDescription(message.value_or(QString()));
}

QString FormField::errorText() const
{
    return m_error->isVisible() ? m_error->text() : QString();
}

QAction *FormField::makePassword()
{
    // A field of several lines returns null here, and a second call returns the existing action,
    // so the toggle is never connected twice.
    if (!m_edit || m_reveal)
        return m_reveal;
    const QColor primary = palette().color(QPalette::Highlight);
    m_edit->setEchoMode(QLineEdit::Password);
    m_reveal = m_edit->addAction(LoginGlyphs::icon(QStringLiteral("👁"), primary),
                                 QLineEdit::TrailingPosition);
    m_reveal->setText(QStringLiteral("Mostrar u ocultar la contraseña"));
    m_reveal->setToolTip(QStringLiteral("Mostrar u ocultar"));
    reachableByTab(m_reveal);
    connect(m_reveal, &QAction::triggered, this, [this, primary] {
        // The echo mode itself is the only record of the state, so there is no separate flag to
        // keep in step.
        const bool hidden = m_edit->echoMode() == QLineEdit::Password;
        m_edit->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
        // An open eye while hidden, a crossed one while shown.
        m_reveal->setIcon(
            LoginGlyphs::icon(hidden ? QStringLiteral("🙈") : QStringLiteral("👁"), primary));
    });
    return m_reveal;
}

QWidget *formHeader(const QString &emoji, const QString &title, const QString &subtitle,
                    QWidget *parent)
{
    auto *header = new QWidget(parent);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const QColor primary = header->palette().color(QPalette::Highlight);
    auto *badge = new RoundedPanel(header);
    badge->setLook(UiTheme::withAlpha(primary, 0.15), QColor(), 12);
    badge->setFixedSize(48, 48);
    auto *badgeRow = new QHBoxLayout(badge);
    badgeRow->setContentsMargins(0, 0, 0, 0);
    auto *glyph = new QLabel(emoji, badge);
    glyph->setFont(UiTheme::fontPx(24));
    glyph->setAlignment(Qt::AlignCenter);
    badgeRow->addWidget(glyph);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = new QLabel(title, header);
    titleLabel->setObjectName(QStringLiteral("formTitle"));
    titleLabel->setFont(UiTheme::fontPx(20, QFont::Bold));
    texts->addWidget(titleLabel);
    // An empty subtitle creates no label, so it takes no space under the title.
    if (!subtitle.isEmpty()) {
        auto *sub = new QLabel(subtitle, header);
        sub->setFont(UiTheme::fontPx(13));
        sub->setForegroundRole(QPalette::PlaceholderText);
        sub->setWordWrap(true);
        texts->addWidget(sub);
    }
    // Top alignment keeps the badge level with the title when a long subtitle wraps.
    row->addWidget(badge, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    return header;
}
