#include "screens/composer/composer_input_field.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>

namespace {

constexpr int kPadH = 14;
constexpr int kPadV = 12;
const QString kHint = QStringLiteral("Mensaje... (Shift+Enter: nueva línea)");
// What a field too narrow for the whole hint shows: a whole word rather than a cut one.
const QString kShortHint = QStringLiteral("Mensaje...");
constexpr int kMaxHintLines = 2;

} // namespace

ComposerInputField::ComposerInputField(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setPlaceholderText(kHint);
    setAccessibleName(QStringLiteral("Mensaje"));
    setAccessibleDescription(kHint);
    setTabChangesFocus(false);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    document()->setDocumentMargin(0);
    setViewportMargins(kPadH, kPadV, kPadH, kPadV);
    connect(document(), &QTextDocument::contentsChanged, this, &ComposerInputField::updateHeight);
    updateHeight();
}

void ComposerInputField::setText(const QString &text, int caret)
{
    setPlainText(text);
    QTextCursor c = textCursor();
    c.setPosition(caret < 0 ? int(text.size()) : std::clamp(caret, 0, int(text.size())));
    setTextCursor(c);
}

void ComposerInputField::keyPressEvent(QKeyEvent *event)
{
    if (keyHandler && keyHandler(event)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ComposerInputField::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    // After this resize is through: a height set inside it would leave the viewport as it was.
    if (event->size().width() != event->oldSize().width())
        QMetaObject::invokeMethod(this, &ComposerInputField::updateHeight, Qt::QueuedConnection);
}

void ComposerInputField::showEvent(QShowEvent *event)
{
    QPlainTextEdit::showEvent(event);
    updateHeight();
}

void ComposerInputField::updateHeight()
{
    // Visual lines, wrapped ones included, and the height they take as laid out.
    int lines = 0;
    qreal height = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        const QTextLayout *layout = b.layout();
        const int n = std::max(1, layout ? layout->lineCount() : 1);
        for (int i = 0; i < n && lines < kMaxVisibleLines; ++i, ++lines)
            height += layout && i < layout->lineCount() ? layout->lineAt(i).height()
                                                        : fontMetrics().height();
    }
    if (document()->isEmpty() && isVisible()) {
        // On a narrow window the hint wraps as it is drawn: the field grows a line to show it
        // whole. Narrower still, it is shortened to one line.
        const int room = std::max(1, viewport()->width() - int(document()->documentMargin()));
        const QRect hint = fontMetrics().boundingRect(QRect(0, 0, room, 1 << 20),
                                                      Qt::AlignTop | Qt::TextWordWrap, kHint);
        const int hintLines = std::max(1, hint.height() / std::max(1, fontMetrics().lineSpacing()));
        if (hintLines <= m_hintLines) {
            if (placeholderText() != kHint)
                setPlaceholderText(kHint);
            if (hintLines > lines) {
                lines = hintLines;
                height = hint.height();
            }
        } else {
            const QString shortened =
                fontMetrics().elidedText(kShortHint, Qt::ElideRight, std::max(room - 4, 0));
            if (placeholderText() != shortened)
                setPlaceholderText(shortened);
        }
    }
    lines = std::clamp(lines, 1, kMaxVisibleLines);
    const int contentHeight = int(std::ceil(std::max<qreal>(height, fontMetrics().height())));
    if (lines != m_lines || contentHeight != m_contentHeight) {
        m_lines = lines;
        m_contentHeight = contentHeight;
        updateGeometry();
    }
    setFixedHeight(sizeHint().height());
}

QString ComposerInputField::hint() const
{
    return kHint;
}

void ComposerInputField::setHintLines(int lines)
{
    lines = std::clamp(lines, 1, kMaxHintLines);
    if (lines == m_hintLines)
        return;
    m_hintLines = lines;
    updateHeight();
}

int ComposerInputField::widthForWholeHint() const
{
    const QFontMetrics fm = fontMetrics();
    const auto lines = [&](int room) {
        const QRect r =
            fm.boundingRect(QRect(0, 0, room, 1 << 20), Qt::AlignTop | Qt::TextWordWrap, kHint);
        return std::max(1, r.height() / std::max(1, fm.lineSpacing()));
    };
    // Fewer lines never need less room: the narrowest room that keeps to two lines.
    int low = 1;
    int high = fm.horizontalAdvance(kHint) + 1;
    while (low < high) {
        const int mid = (low + high) / 2;
        if (lines(mid) <= kMaxHintLines)
            high = mid;
        else
            low = mid + 1;
    }
    // The same room updateHeight() measures in, with a little to spare for rounding.
    return high + int(document()->documentMargin()) + 2 * kPadH + 2 * frameWidth() + 4;
}

QSize ComposerInputField::sizeHint() const
{
    return QSize(240, m_contentHeight + 2 * kPadV + 2 * frameWidth() + 4);
}

QSize ComposerInputField::minimumSizeHint() const
{
    return QSize(80, sizeHint().height());
}
