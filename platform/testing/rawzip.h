#pragma once
// Archives built entry by entry through libzip, stored uncompressed so a test
// can damage an entry's data; a name ending in "/" is a folder.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>
#include <vector>
#include <zip.h>

struct RawEntry {
    QByteArray name;
    QByteArray data;
    unsigned unixMode = 0100644u;
};

inline void buildZip(const QString& path, const std::vector<RawEntry>& entries)
{
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(za, nullptr);
    for (const auto& e : entries) {
        zip_source_t* src = zip_source_buffer(za, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        zip_int64_t idx = e.name.endsWith('/') ? zip_dir_add(za, e.name.constData(), ZIP_FL_ENC_RAW)
                                               : zip_file_add(za, e.name.constData(), src, ZIP_FL_ENC_RAW);
        if (e.name.endsWith('/'))
            zip_source_free(src);
        ASSERT_GE(idx, 0) << e.name.constData();
        if (!e.name.endsWith('/')) {
            zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_STORE, 0);
            zip_file_set_external_attributes(za, zip_uint64_t(idx), 0, ZIP_OPSYS_UNIX, e.unixMode << 16);
        }
    }
    ASSERT_EQ(zip_close(za), 0);
}
