#pragma once
// Every file and folder below a folder with a hash of each file's bytes,
// sorted: two snapshots are equal when nothing below was touched.
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

inline QStringList folderSnapshot(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        QFile file(f);
        QByteArray hash;
        if (file.open(QIODevice::ReadOnly))
            hash = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
        out << f + QLatin1Char(' ') + QString::fromLatin1(hash);
    }
    out.sort();
    return out;
}
