#pragma once
// The program's single-line edit: the focused field gets its own background,
// Up/Down/Enter move the focus, a mask limits what can be typed, and the
// owner can hook keys, the right mouse button and focus changes.
#include "platform/ui/fieldspec.h"

#include <QLineEdit>
#include <QList>
#include <QPair>
#include <QPointer>
#include <functional>
#include <memory>

// An edit (SLESTANDARD, the edit of an editable combo box) that writes a
// character field of `width` characters: typing stops at the width, and a
// longer text pasted or dropped in is refused with a box naming `field`.
void limitToFieldWidth(QLineEdit* edit, int width, const QString& field);
// The refusal's text.
QString tooLongText(const QString& field, int width, int length);

class SLESTANDARD : public QLineEdit {
    Q_OBJECT
public:
    using CodeBlock = std::function<void(SLESTANDARD*)>;
    using ValidationBlock = std::function<bool(SLESTANDARD*)>;

    // Owner, control id, position and size (pixels; empty: the form places
    // it) and style flags of the form tables.
    explicit SLESTANDARD(QWidget* owner = nullptr, int id = 0, const QPoint& pos = {}, const QSize& size = {},
                         unsigned style = 0);

    SLESTANDARD* SETKEY(int virtualKey, CodeBlock block);
    void SETRIGHTMOUSEKEY(CodeBlock block);
    void WHENBLOCK(CodeBlock block) { m_when = std::move(block); }
    void VALIDBLOCK(ValidationBlock block) { m_valid = std::move(block); }
    void MASKE(const QString& mask) { m_maske = mask; }
    QString MASKE() const { return m_maske; }

    void FIELDSPEC(std::shared_ptr<const ::FIELDSPEC> spec);
    const ::FIELDSPEC* FIELDSPEC() const;

    // The window that receives the focus moves (fixed at creation).
    QWidget* navigationTarget() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void postFocusMove(bool previous);

    QPointer<QWidget> m_target;
    QList<QPair<int, CodeBlock>> m_keys;
    CodeBlock m_rightMouse;
    CodeBlock m_when;
    ValidationBlock m_valid;
    QString m_maske;
};
