// Painting the grid and its caret: every paint starts from the client area
// filled with the grid's colour, lets the derived control draw, and inverts
// the caret's white pixels over the result while the caret shows.
#include "customgrid.h"

#include <QApplication>
#include <QPainter>

void TCustomGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), ToQColor(FColor));
    struct TPainterScope {
        TCanvas &Canvas;
        ~TPainterScope() { Canvas.SetPainter(nullptr); }
    } scope{FCanvas};
    FCanvas.SetPainter(&painter);
    Paint();
    FCanvas.SetPainter(nullptr);
    PaintCaret(painter);
}

void TCustomGrid::PaintCaret(QPainter &painter)
{
    if (!CaretVisible() || !FCaretBlinkOn)
        return;
    painter.save();
    painter.setClipping(false);
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    painter.drawImage(FCaretPos, FCaretImage);
    painter.restore();
}

void TCustomGrid::InvalidateCaret()
{
    if (!FCaretImage.isNull())
        viewport()->update(QRect(FCaretPos, FCaretImage.size()));
}

void TCustomGrid::RestartCaretBlink()
{
    FCaretBlinkOn = true;
    const int flashTime = QApplication::cursorFlashTime();
    if (CaretVisible() && flashTime > 0)
        FCaretTimer.start(flashTime / 2, this);
    else
        FCaretTimer.stop();
}

void TCustomGrid::CreateCaret(const QImage &mask)
{
    InvalidateCaret();
    FCaretMask = mask;
    // White where the mask is white, transparent elsewhere: drawn in
    // difference mode, white inverts and transparent leaves the pixel.
    FCaretImage = QImage(mask.size(), QImage::Format_ARGB32_Premultiplied);
    FCaretImage.fill(Qt::transparent);
    const QImage source = mask.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        QRgb *out = reinterpret_cast<QRgb *>(FCaretImage.scanLine(y));
        for (int x = 0; x < source.width(); ++x)
            if (qGray(in[x]) >= 128)
                out[x] = qRgba(255, 255, 255, 255);
    }
    FCaretHideCount = 1;
    RestartCaretBlink();
}

void TCustomGrid::SetCaretPos(int x, int y)
{
    if (FCaretPos == QPoint(x, y))
        return;
    InvalidateCaret();
    FCaretPos = QPoint(x, y);
    RestartCaretBlink();
    InvalidateCaret();
}

void TCustomGrid::ShowCaret()
{
    if (!CaretExists() || FCaretHideCount == 0)
        return;
    --FCaretHideCount;
    RestartCaretBlink();
    InvalidateCaret();
}

void TCustomGrid::HideCaret()
{
    if (!CaretExists())
        return;
    ++FCaretHideCount;
    RestartCaretBlink();
    InvalidateCaret();
}

void TCustomGrid::DestroyCaret()
{
    InvalidateCaret();
    FCaretMask = QImage();
    FCaretImage = QImage();
    FCaretHideCount = 1;
    FCaretTimer.stop();
}
