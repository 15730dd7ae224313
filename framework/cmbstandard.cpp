#include "framework/cmbstandard.h"

#include "platform/ui/controls.h"
#include "platform/ui/forms.h"
#include "framework/globals.h"

#include <QFocusEvent>

// Frame around the edit part of a combo box, in pixels.
static const int kComboFrame = 6;

CMBSTANDARD::CMBSTANDARD(QWidget* owner, int id, const QPoint& pos, const QSize& size, unsigned style)
    : QComboBox(owner)
{
    if (id)
        setProperty("controlId", id);
    if (!(style & ui::style::DropDownList) && style)
        setEditable(true);
    if (!size.isEmpty())
        setGeometry(QRect(pos, size));
    EDITHEIGHT(15);
}

void CMBSTANDARD::EDITHEIGHT(int height)
{
    m_editHeight = height;
    // The form takes the box's height from here; the drop-down list is extra.
    const int h = qMax(height + kComboFrame, sizeHint().height());
    setProperty("editHeight", h);
    resize(width(), h);
}

void CMBSTANDARD::FIELDSPEC(std::shared_ptr<const ::FIELDSPEC> spec)
{
    ui::applyFieldSpec(this, std::move(spec));
}

const ::FIELDSPEC* CMBSTANDARD::FIELDSPEC() const
{
    return ui::fieldSpecOf(this);
}

void CMBSTANDARD::focusInEvent(QFocusEvent* e)
{
    QComboBox::focusInEvent(e);
    // An owner with a read-only switch keeps the normal brush while read-only.
    QWidget* owner = parentWidget();
    const QVariant ro = owner ? owner->property("READONLY") : QVariant();
    const bool readOnlyOwner = ro.isValid() && ro.toBool();
    ui::setFieldBackground(this, readOnlyOwner ? goBrushNormal : goBrushFokus);
}

void CMBSTANDARD::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    ui::setFieldBackground(this, goBrushNormal);
}
