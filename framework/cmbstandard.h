#pragma once
// The program's combo box: the focused box gets its own background.
#include "platform/ui/fieldspec.h"

#include <QComboBox>
#include <memory>

class CMBSTANDARD : public QComboBox {
    Q_OBJECT
public:
    explicit CMBSTANDARD(QWidget* owner = nullptr, int id = 0, const QPoint& pos = {}, const QSize& size = {},
                         unsigned style = 0);

    // Height of the edit part in pixels.
    void EDITHEIGHT(int height);
    int EDITHEIGHT() const { return m_editHeight; }

    void FIELDSPEC(std::shared_ptr<const ::FIELDSPEC> spec);
    const ::FIELDSPEC* FIELDSPEC() const;

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    int m_editHeight = 0;
};
