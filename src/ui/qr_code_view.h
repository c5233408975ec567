#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

// One text as a QR code (error correction L, the version chosen by the length), square
// modules drawn without gaps on a transparent ground.
class QrCodeView : public QWidget
{
public:
    // Rows of dark (true) and light modules; empty when the text cannot be encoded.
    using Modules = QList<QList<bool>>;
    static Modules encode(const QString &text);

    explicit QrCodeView(const QString &text, int side = 220, int margin = 10,
                        QColor colour = QColor(0x3B, 0x82, 0xF6), QWidget *parent = nullptr);

    QString text() const { return m_text; }
    const Modules &modules() const { return m_modules; }
    // Where module (row, column) is drawn.
    QRectF moduleRect(int row, int column) const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_text;
    Modules m_modules;
    int m_margin;
    QColor m_colour;
};
