#pragma once
// What a page hands to the array list report: typed columns, rows of values,
// the title and subtitle and the orientation.
#include <QList>
#include <QString>
#include <QVariantList>

struct ArraySpalte {
    QString name;
    QString type; // "C" or "N"
    int width = 0;
    int decimals = 0;
};

// What a names grid's printed list gets.
struct ArrayDruck {
    QList<ArraySpalte> columns;
    QList<QVariantList> rows;
    QString title;
    QString subtitle;
    bool landscape = false;
};
