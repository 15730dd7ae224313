/*
 * Turns a field specification (type, length, decimals, picture) into input limits on a line edit.
 * applyFieldSpec() drops the control's earlier specification, lets applyPicture() choose between a
 * bare length cap and a PictureValidator, and then attaches the new one to the control as a child
 * object, where fieldSpecOf() finds it again. The validator splits its picture once, when built,
 * and then checks the whole text by the first rule that applies: date, template, number, plain
 * length.
 */
#include "platform/ui/fieldspec.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>

FIELDSPEC::FIELDSPEC(const HYPERLABEL& label, const QString& type, int length, int decimals, const QString& picture)
    : m_label(label), m_type(type.toUpper()), m_length(length), m_decimals(decimals), m_picture(picture)
{
}

namespace ui {

PictureValidator::PictureValidator(const QString& picture, const QString& type, int length, int decimals,
                                   QObject* parent)
    : QValidator(parent), m_type(type.toUpper()), m_length(length), m_decimals(decimals)
{
    QString p = picture;
    if (p.startsWith(QLatin1Char('@'))) {
        // Function part: "@" letters up to a blank, then the template.
        int blank = p.indexOf(QLatin1Char(' '));
        // "@! XXX" has its blank at 2, so the functions are "!" and the template is "XXX". "@D"
        // has no blank: all after the "@" is functions and the template stays empty.
        QString functions = (blank < 0 ? p.mid(1) : p.mid(1, blank - 1)).toUpper();
        m_upper = functions.contains(QLatin1Char('!'));
        m_date = functions.contains(QLatin1Char('D'));
        p = blank < 0 ? QString() : p.mid(blank + 1);
    }
    m_template = p;
}

QValidator::State PictureValidator::validate(QString& input, int& pos) const
{
    // Written back through the reference before the checks, so the edit itself shows the capitals.
    if (m_upper)
        input = input.toUpper();
    if (m_date) {
        if (input.isEmpty())
            return Acceptable;
        if (input.size() > 10)
            return Invalid;
        for (QChar c : input)
            if (!c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char(' '))
                return Invalid;
        // "05.03." and "31.02.2025" are both Intermediate: they may stand while typing, but the
        // edit does not count them as acceptable input.
        return QDate::fromString(input, QStringLiteral("dd.MM.yyyy")).isValid() ? Acceptable : Intermediate;
    }
    // A template overrides the number rules and m_length. Input position i is held against
    // template position i, shorter input passes, and template characters without a branch below
    // take anything.
    if (!m_template.isEmpty()) {
        if (input.size() > m_template.size())
            return Invalid;
        for (int i = 0; i < input.size(); ++i) {
            const QChar t = m_template.at(i).toUpper();
            const QChar c = input.at(i);
            if (t == QLatin1Char('9')) {
                bool sign = m_type == QLatin1String("N") && i == 0 && c == QLatin1Char('-');
                if (!c.isDigit() && !sign)
                    return Invalid;
            } else if (t == QLatin1Char('A')) {
                if (!c.isLetter())
                    return Invalid;
            } else if (t == QLatin1Char('N')) {
                if (!c.isLetterOrNumber())
                    return Invalid;
            } else if (t == QLatin1Char('!')) {
                input[i] = c.toUpper();
            }
        }
        return Acceptable;
    }
    if (m_type == QLatin1String("N")) {
        // A number with the decimal comma, at most the field's decimals.
        int comma = -1;
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            if (c.isDigit())
                continue;
            if (c == QLatin1Char('-') && i == 0)
                continue;
            if (c == QLatin1Char(',') && comma < 0 && m_decimals > 0) {
                comma = i;
                continue;
            }
            return Invalid;
        }
        // With two decimals "12,50" passes: the comma is at 2 and 5 - 2 - 1 = 2. "12,505" gives 3
        // and is refused.
        if (comma >= 0 && input.size() - comma - 1 > m_decimals)
            return Invalid;
        // The sign and the comma count towards the length: "-12,50" needs 6.
        if (m_length > 0 && input.size() > m_length)
            return Invalid;
        return Acceptable;
    }
    if (m_length > 0 && input.size() > m_length)
        return Invalid;
    return Acceptable;
}

void applyPicture(QLineEdit* edit, const QString& picture, const QString& type, int length, int decimals)
{
    if (!edit)
        return;
    const QString t = type.toUpper();
    // A template of "X" only is a plain length cap: no validator, so paste behaves as typing.
    bool onlyX = !picture.isEmpty();
    for (QChar c : picture)
        onlyX = onlyX && c.toUpper() == QLatin1Char('X');
    if (onlyX) {
        edit->setValidator(nullptr);
        edit->setMaxLength(picture.size());
        return;
    }
    if (picture.isEmpty() && t == QLatin1String("C")) {
        edit->setValidator(nullptr);
        if (length > 0)
            edit->setMaxLength(length);
        return;
    }
    // setValidator() takes no ownership; the edit deletes the validator as its parent.
    auto* v = new PictureValidator(picture, t, length, decimals, edit);
    edit->setValidator(v);
    QString templ = picture;
    if (templ.startsWith(QLatin1Char('@'))) {
        int blank = templ.indexOf(QLatin1Char(' '));
        templ = blank < 0 ? QString() : templ.mid(blank + 1);
        if (picture.mid(1).toUpper().startsWith(QLatin1Char('D')))
            edit->setMaxLength(10);
    }
    // The template's size wins over the field length: "999" caps at 3 even with a length of 8.
    if (!templ.isEmpty())
        edit->setMaxLength(templ.size());
    else if (length > 0 && t == QLatin1String("N"))
        edit->setMaxLength(length);
}

namespace {

// Keeps the specification alive as long as its control.
class FieldSpecHolder : public QObject {
public:
    FieldSpecHolder(std::shared_ptr<const FIELDSPEC> s, QObject* parent) : QObject(parent), spec(std::move(s))
    {
        setObjectName(QStringLiteral("__fieldspec"));
    }
    std::shared_ptr<const FIELDSPEC> spec;
};

} // namespace

void applyFieldSpec(QWidget* control, std::shared_ptr<const FIELDSPEC> spec)
{
    if (!control)
        return;
    // No meta-object of its own: found by dynamic_cast, not by findChildren.
    const QObjectList children = control->children(); // a copy: deleting changes the list
    for (QObject* o : children)
        if (auto* old = dynamic_cast<FieldSpecHolder*>(o))
            delete old;
    QLineEdit* edit = qobject_cast<QLineEdit*>(control);
    // lineEdit() is null for a combo box that is not editable; it still carries its specification
    // but gets no input limits.
    if (auto* combo = qobject_cast<QComboBox*>(control))
        edit = combo->lineEdit();
    if (!spec) {
        if (edit) {
            edit->setValidator(nullptr);
            // 32767 is QLineEdit's own default, so the edit is as unrestricted as a new one.
            edit->setMaxLength(32767);
        }
        return;
    }
    if (edit)
        applyPicture(edit, spec->picture(), spec->type(), spec->length(), spec->decimals());
    // Has to come after applyPicture(), since the move leaves spec empty. The control owns the
    // holder as its parent.
    new FieldSpecHolder(std::move(spec), control);
}

// The pointer is borrowed: unless the caller shares ownership of the specification, it is valid
// until the next applyFieldSpec() on this control or the control's end.
const FIELDSPEC* fieldSpecOf(const QWidget* control)
{
    if (!control)
        return nullptr;
    for (QObject* o : control->children())
        if (auto* h = dynamic_cast<FieldSpecHolder*>(o))
            return h->spec.get();
    return nullptr;
}

} // namespace ui
