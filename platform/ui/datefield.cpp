#include "platform/ui/datefield.h"

#include "platform/rt/dates.h"
#include "platform/ui/dialogs.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>

namespace ui {

namespace {

const QString kFormat = QStringLiteral("dd.MM.yyyy");

// Digits and dots as a date is typed, not yet complete.
bool partialDate(const QString& text)
{
    static const QRegularExpression partial(QStringLiteral("^\\d{0,8}$|^\\d{1,2}\\.\\d{0,2}$|^\\d{1,2}\\.\\d{1,2}\\.\\d{0,4}$"));
    return partial.match(text).hasMatch();
}

} // namespace

DateField::DateField(QWidget* parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(kFormat);
    // The date is taken when typing ends, not at every key: "5.3.20" is
    // on its way to "5.3.2025".
    setKeyboardTracking(false);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_typed = true; });
    // A date set or stepped to replaces whatever was typed.
    connect(this, &QDateEdit::dateChanged, this, [this] { m_typed = false; });
}

std::optional<QDate> DateField::parse(const QString& typed)
{
    const QString text = typed.trimmed();
    // The field's own form, "dd.MM.yyyy", is read without the expressions:
    // every date set is checked in it.
    if (text.size() == 10 && text[2] == u'.' && text[5] == u'.') {
        const auto number = [&](int from, int count) {
            int v = 0;
            for (int i = from; i < from + count; ++i) {
                const char16_t c = text[i].unicode();
                if (c < u'0' || c > u'9')
                    return -1;
                v = v * 10 + (c - u'0');
            }
            return v;
        };
        const int day = number(0, 2);
        const int month = number(3, 2);
        const int year = number(6, 4);
        if (day >= 0 && month >= 0 && year >= 0) {
            const QDate d(year, month, day);
            return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
        }
    }
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{2}|\\d{4})$"));
    static const QRegularExpression digits(QStringLiteral("^(\\d{2})(\\d{2})(\\d{2}|\\d{4})$"));
    QRegularExpressionMatch m = dotted.match(text);
    if (!m.hasMatch())
        m = digits.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2)
        year = rt::expandYear(year);
    const QDate d(year, m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

std::optional<QDate> DateField::inRange(const QString& text) const
{
    // A date before the field's first one would be moved there unseen.
    if (const auto d = parse(text); d && *d >= minimumDate() && *d <= maximumDate())
        return d;
    return std::nullopt;
}

QString DateField::refusalText(const QString& text)
{
    return QStringLiteral("Das Datum ") + text.trimmed()
           + QStringLiteral(" gibt es nicht.\r\nBitte geben Sie ein gültiges Datum ein, z. B. 05.03.2025.");
}

QValidator::State DateField::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos);
    const QString text = input.trimmed();
    if (const auto d = parse(text))
        return *d >= minimumDate() && *d <= maximumDate() ? QValidator::Acceptable : QValidator::Intermediate;
    // Everything a date can be on its way to may stand while typing; what
    // is complete but no date is told when typing ends.
    if (partialDate(text) || QRegularExpression(QStringLiteral("^\\d{1,2}\\.\\d{1,2}\\.\\d{1,4}$")).match(text).hasMatch())
        return QValidator::Intermediate;
    return QValidator::Invalid;
}

void DateField::fixup(QString& input) const
{
    if (const auto d = parse(input))
        input = d->toString(kFormat);
}

QDateTime DateField::dateTimeFromText(const QString& text) const
{
    if (const auto d = parse(text))
        return QDateTime(*d, QTime(0, 0));
    return QDateTimeEdit::dateTimeFromText(text);
}

void DateField::keyPressEvent(QKeyEvent* event)
{
    const QString t = event->text();
    const bool typing = !t.isEmpty() && (t.at(0).isDigit() || t == QLatin1String("."))
                        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    const bool erasing = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    if (typing || erasing) {
        // Plain text editing: the sections of the display format would move
        // on at a dot and overwrite what follows.
        QLineEdit* e = lineEdit();
        if (typing) {
            // The first key replaces the whole date shown.
            if (!m_typed)
                e->selectAll();
            e->insert(t);
        } else if (event->key() == Qt::Key_Backspace) {
            e->backspace();
        } else {
            e->del();
        }
        m_typed = true;
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_typed && !commit()) {
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

void DateField::focusOutEvent(QFocusEvent* event)
{
    if (m_typed && !inRange(lineEdit()->text())) {
        // The typed text stays; the box tells why and the focus comes back.
        const QString text = lineEdit()->text();
        QWidget::focusOutEvent(event);
        if (m_toldFor != text) {
            m_toldFor = text;
            QTimer::singleShot(0, this, [this] {
                Dialogs::instance().warning(this, refusalText(lineEdit()->text()), QStringLiteral("Eingabefehler"));
                setFocus(Qt::OtherFocusReason);
                lineEdit()->selectAll();
            });
        }
        return;
    }
    if (m_typed)
        commit();
    QDateEdit::focusOutEvent(event);
}

bool DateField::commit()
{
    if (!m_typed)
        return true;
    const QString text = lineEdit()->text();
    if (const auto d = inRange(text)) {
        m_typed = false;
        m_toldFor.clear();
        setDate(*d);
        lineEdit()->setText(d->toString(kFormat));
        return true;
    }
    if (m_toldFor != text) {
        m_toldFor = text;
        Dialogs::instance().warning(this, refusalText(text), QStringLiteral("Eingabefehler"));
    }
    setFocus(Qt::OtherFocusReason);
    lineEdit()->selectAll();
    return false;
}

bool DateField::commitAll(QWidget* root)
{
    if (!root)
        return true;
    for (DateField* f : root->findChildren<DateField*>())
        if (f->isEnabled() && !f->commit())
            return false;
    return true;
}

} // namespace ui
