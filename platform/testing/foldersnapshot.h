#pragma once
// Every file and folder below a folder with a hash of each file's bytes,
// sorted: two snapshots are equal when nothing below was touched.
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

// A hash of the file's bytes (empty when it cannot be read): equal before
// and after when nothing wrote it.
inline QByteArray fileDigest(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1)
                                          : QByteArray();
}

inline QStringList folderSnapshot(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        out << f + QLatin1Char(' ') + QString::fromLatin1(fileDigest(f).toHex());
    }
    out.sort();
    return out;
}
