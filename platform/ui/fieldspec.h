#pragma once
// Field specifications of the class library: the type, length, decimals and
// picture of one input field, and how an edit or combo box applies them.
#include <QString>
#include <QValidator>
#include <memory>

class QComboBox;
class QLineEdit;
class QWidget;

// The label record of a control or field specification.
struct HYPERLABEL {
    QString name;
    QString caption;
    QString description;
    QString helpContext;
};

class FIELDSPEC {
public:
    // type: "C" character, "N" numeric, "D" date, "L" logical.
    FIELDSPEC(const HYPERLABEL& label, const QString& type, int length, int decimals, const QString& picture = {});
    virtual ~FIELDSPEC() = default;

    const HYPERLABEL& label() const { return m_label; }
    QString type() const { return m_type; }
    int length() const { return m_length; }
    int decimals() const { return m_decimals; }
    QString picture() const { return m_picture; }

private:
    HYPERLABEL m_label;
    QString m_type;
    int m_length;
    int m_decimals;
    QString m_picture;
};

namespace ui {

// Accepts what a picture admits: "X" any character, "9" a digit, "!" any
// character turned into a capital, "A" a letter, "N" a letter or digit; the
// function "@!" turns everything into capitals, "@D" reads a date
// (DD.MM.YYYY). The template's length caps the text.
class PictureValidator : public QValidator {
public:
    PictureValidator(const QString& picture, const QString& type, int length, int decimals, QObject* parent = nullptr);
    State validate(QString& input, int& pos) const override;

private:
    QString m_template;   // position template without the function part
    bool m_upper = false; // "@!"
    bool m_date = false;  // "@D"
    QString m_type;
    int m_length;
    int m_decimals;
};

// Applies a picture to an edit (or the edit part of a combo box).
void applyPicture(QLineEdit* edit, const QString& picture, const QString& type = QStringLiteral("C"), int length = 0,
                  int decimals = 0);

// Attaches a field specification to an edit or an editable combo box: the
// control keeps it and accepts its text according to it.
void applyFieldSpec(QWidget* control, std::shared_ptr<const FIELDSPEC> spec);
// The specification attached to a control, or nullptr.
const FIELDSPEC* fieldSpecOf(const QWidget* control);

// A fresh instance of a specification class, for the form tables.
template <class T>
std::shared_ptr<const FIELDSPEC> makeFieldSpec()
{
    return std::make_shared<T>();
}

} // namespace ui
