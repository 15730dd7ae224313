/*
 * Copies an analysis grid into a new dBASE table, one field per column and one record per row that
 * carries data. Field names and widths are settled first, from the captions and the text lengths
 * of the rows, because the structure is fixed once the table is created. The records then go into
 * a temporary table beside the target, which takes over the target's name only after it has been
 * committed and closed.
 */
#include "analysis/gridexport.h"

#include "platform/os/diskio.h"
#include "platform/rt/numbers.h"
#include "platform/table/dbffile.h"
#include "platform/table/dbserver.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <cstring>

namespace {

constexpr int kMaxText = 254;

// A zero is not blank, since its text is "0"; a text of spaces is.
bool blankCell(const QVariant& v)
{
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

// Only the first letter counts, in either case; an empty or unknown type gives a character field.
table::FieldType fieldType(const QString& type)
{
    switch (type.isEmpty() ? 'C' : type.at(0).toUpper().toLatin1()) {
    case 'N': return table::FieldType::Numeric;
    case 'D': return table::FieldType::Date;
    case 'L': return table::FieldType::Logical;
    default: return table::FieldType::Character;
    }
}

// A number kept for its text (rt::GroupedValue) goes out as that text.
bool isGrouped(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<rt::GroupedValue>();
}

// The length of the text a cell goes out as (-1: not a text); a text is
// measured where it lies, without a copy.
qsizetype exportTextLength(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString)
        return static_cast<const QString*>(v.constData())->size();
    return isGrouped(v) ? v.toString().size() : -1;
}

// The value's own type has to match, without conversion: a number or date meant for a character
// field is refused, and the caller then leaves that field empty without failing.
bool typesAgree(table::FieldType type, const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::QString: return type == table::FieldType::Character;
    case QMetaType::QDate: return type == table::FieldType::Date;
    case QMetaType::Bool: return type == table::FieldType::Logical;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double: return type == table::FieldType::Numeric;
    default: return false;
    }
}

} // namespace

QStringList exportFieldNames(const QStringList& captions)
{
    QStringList names;
    QSet<QString> used;
    for (const QString& caption : captions) {
        QString name;
        for (const QChar c : caption.trimmed().toUpper()) {
            const char l = c.toLatin1();
            name += (c.unicode() < 128 && ((l >= 'A' && l <= 'Z') || (l >= '0' && l <= '9') || l == '_'))
                        ? c
                        : QLatin1Char('_');
        }
        if (name.isEmpty())
            name = QStringLiteral("FELD");
        else if (name.at(0).isDigit())
            name.prepend(QLatin1Char('F'));
        // Cut before the numbering, so that captions alike in their first ten characters count as
        // repeats.
        name = name.left(10);
        QString unique = name;
        // The number takes the place of the last characters when the name is full: a second
        // DIFFERENZ_ becomes DIFFERENZ2, a second SUMME becomes SUMME2. Names already numbered are
        // stepped over.
        for (int n = 2; used.contains(unique); ++n) {
            const QString suffix = QString::number(n);
            unique = name.left(10 - suffix.size()) + suffix;
        }
        used.insert(unique);
        names << unique;
    }
    return names;
}

bool writeGridExport(const QString& path, const QList<BARRAYCOLUMN>& columns, const QList<QVariantList>& rows,
                     QString* error)
{
    QStringList captions;
    for (const BARRAYCOLUMN& c : columns)
        captions << c.name;
    const QStringList names = exportFieldNames(captions);

    QList<table::FieldDef> fields;
    for (int i = 0; i < columns.size(); ++i) {
        table::FieldDef f;
        f.name = names.at(i);
        f.type = fieldType(columns.at(i).type);
        f.width = columns.at(i).width;
        f.decimals = columns.at(i).decimals;
        if (f.type == table::FieldType::Date)
            f.width = 8, f.decimals = 0;
        else if (f.type == table::FieldType::Logical)
            f.width = 1, f.decimals = 0;
        else if (f.type == table::FieldType::Character) {
            f.decimals = 0;
            // Rows skipped later as blank are measured too; a cell that is no text gives -1 and
            // leaves the width as it is.
            for (const QVariantList& row : rows)
                if (i < row.size())
                    f.width = std::max<int>(f.width, int(exportTextLength(row.at(i))));
            if (f.width > kMaxText) {
                if (error)
                    *error = QStringLiteral("Der Text der Spalte %1 ist länger als %2 Zeichen.")
                                 .arg(columns.at(i).name)
                                 .arg(kMaxText);
                return false;
            }
            f.width = std::max(f.width, 1);
        }
        fields << f;
    }
    // Written beside the file and put in its place at the end: a value the
    // table refuses midway leaves the file the user had.
    const QFileInfo target(path);
    const QString temp = target.path() + QStringLiteral("/.") + target.completeBaseName() + QStringLiteral(".neu.")
                         + target.suffix();
    QFile::remove(temp);
    if (!table::DbfFile::create(temp, fields, error))
        return false;

    table::DBSERVER out(temp);
    // Stores the reason before closing, and closes before deleting; the USED() test lets it serve
    // before the table is open and after it is closed.
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        if (out.USED())
            out.CLOSE();
        QFile::remove(temp);
        return false;
    };
    if (!out.USED())
        return fail(out.lastError());
    for (const QVariantList& row : rows) {
        if (row.size() < 2 || blankCell(row.at(1)))
            continue;
        if (!out.APPEND())
            return fail(out.lastError());
        for (int i = 0; i < fields.size() && i < row.size(); ++i) {
            const QVariant& cell = row.at(i);
            // Declared outside the expression because v may refer to it until FIELDPUT is done.
            QVariant text;
            const QVariant& v = isGrouped(cell) ? (text = cell.toString()) : cell;
            if (typesAgree(fields.at(i).type, v) && !out.FIELDPUT(i + 1, v))
                return fail(out.lastError());
        }
    }
    // The result is checked here because CLOSE() below reports nothing that this function looks
    // at.
    if (!out.COMMIT())
        return fail(out.lastError());
    out.CLOSE();
    // The error text is built from errno before fail() runs, so deleting the temporary file cannot
    // change it.
    if (os::diskIo().rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    return true;
}
