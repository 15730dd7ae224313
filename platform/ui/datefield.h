#pragma once
// The date field of every form: a QDateEdit that takes a date as a person
// types it ("05.03.2025", "5.3.2025", "05032025", "5.3.25"), independent of
// the machine's locale, and gives exactly that date. A text that is no date
// ("31.02.2025", "00.01.2025") is refused with a box; the field keeps the
// text and the focus.
#include <QDateEdit>
#include <optional>

namespace ui {

class DateField : public QDateEdit {
    Q_OBJECT
public:
    explicit DateField(QWidget* parent = nullptr);

    // The date a typed text stands for: D.M.YY(YY) with one or two digits
    // for day and month, DDMMYY or DDMMYYYY without dots; two-digit years as
    // the run time's epoch says. None for anything else.
    static std::optional<QDate> parse(const QString& text);
    // The box's text for a typed text that is no date.
    static QString refusalText(const QString& text);

    // Takes what was typed as the field's date. A text that is no date is
    // refused (the box once per text), keeps its text and gets the focus:
    // false then.
    bool commit();
    // commit() for every date field inside `root`: false at the first one
    // refused. Forms call it before they read their dates.
    static bool commitAll(QWidget* root);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    QDateTime dateTimeFromText(const QString& text) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // parse()'s date if the field can hold it.
    std::optional<QDate> inRange(const QString& text) const;

    bool m_typed = false;     // the text was typed since the date was last taken
    QString m_toldFor;        // the text a refusal box was shown for
};

} // namespace ui
