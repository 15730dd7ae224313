#pragma once
// What an account-plan page hands to the account-plan list report: columns
// {heading, width in characters, alignment flag}, rows of texts, the title
// and the orientation.
#include <QList>
#include <QString>
#include <QStringList>

struct KontenplanSpalte {
    QString heading;
    int width = 0;
    int align = 0;
};

struct KontenplanDruck {
    QList<KontenplanSpalte> columns;
    QList<QStringList> rows;
    QString title;
    bool landscape = false;
};
