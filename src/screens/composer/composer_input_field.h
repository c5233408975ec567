#pragma once

#include <QPlainTextEdit>
#include <functional>

// The composer's multi-line text field: one to six lines high (it scrolls beyond), with its
// hint. Keys first go to the composer area, which handles send, history, formatting and the
// suggestion lists; the rest are the field's own.
class ComposerInputField : public QPlainTextEdit
{
    Q_OBJECT
public:
    static constexpr int kMaxVisibleLines = 6;

    explicit ComposerInputField(QWidget *parent = nullptr);

    // True when the key was handled.
    std::function<bool(QKeyEvent *)> keyHandler;

    QString text() const { return toPlainText(); }
    // Replaces the text with the caret at the end (or at `caret`).
    void setText(const QString &text, int caret = -1);
    int visibleLines() const { return m_lines; }
    // The narrowest field that shows its whole hint, wrapped onto at most two lines.
    int widthForWholeHint() const;
    QString hint() const;
    // At most this many lines (1 or 2) for the whole hint; past that it shows "Mensaje...".
    void setHintLines(int lines);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void updateHeight();
    int m_lines = 1;
    int m_contentHeight = 0;
    int m_hintLines = 2;
};
