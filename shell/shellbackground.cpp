#include "shell/shellbackground.h"

#include "platform/ui/forms.h"

#include <QEvent>
#include <QMdiArea>
#include <QPainter>
#include <QPointer>

void GRADIENTFILL(QPainter& painter, const QRect& client)
{
    const int h = client.height();
    const int w = client.width();
    if (h <= 0 || w <= 0)
        return;
    for (int i = 1; i <= h; ++i) {
        const int c = std::max(i * 255 / h, 1);
        painter.fillRect(QRect(client.left(), client.top() + i - 1, w, 1), QColor(0, 255 - c, 255 - c));
    }
}

void PEDRAWTEXT(QPainter& painter, const QRect& client, const QString& text, int dpiY)
{
    if (text.isEmpty() || client.isEmpty())
        return;
    QFont font = ui::resourceFont({QStringLiteral("Times New Roman"), 40, true, true});
    font.setPixelSize(std::max(1, dpiY * 40 / 72));
    painter.save();
    painter.setFont(font);
    const int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;
    painter.setPen(QColor(0, 0, 0));
    painter.drawText(client.translated(6, 6), flags, text);
    painter.setPen(QColor(255, 255, 255));
    painter.drawText(client, flags, text);
    painter.restore();
}

namespace {

// Paints the client area before the area's own (brushless) painting.
class MdiClientPainter : public QObject {
public:
    // Keeps the viewport, not the area: while the area is destroyed its viewport
    // still gets events, and the area is no QMdiArea any more by then.
    MdiClientPainter(QMdiArea* area, QString text)
        : QObject(area), m_viewport(area->viewport()), m_text(std::move(text))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        QWidget* vp = m_viewport.data();
        if (!vp || watched != vp)
            return false;
        if (e->type() == QEvent::Resize) {
            vp->update(); // the whole area, not only the new strip
        } else if (e->type() == QEvent::Paint) {
            QPainter p(vp);
            const QRect client = vp->rect();
            GRADIENTFILL(p, client);
            PEDRAWTEXT(p, client, m_text, vp->logicalDpiY());
        }
        return false;
    }

private:
    QPointer<QWidget> m_viewport;
    QString m_text;
};

} // namespace

void SHELLWITHGRADIENT(QMdiArea* area, const std::optional<QString>& text)
{
    if (!area)
        return;
    // The area draws no background of its own: the painting covers it whole.
    area->setBackground(Qt::NoBrush);
    area->viewport()->installEventFilter(new MdiClientPainter(area, text.value_or(QStringLiteral(" "))));
    area->viewport()->update();
}
