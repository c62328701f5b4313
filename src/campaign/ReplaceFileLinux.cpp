#include "campaign/ReplaceFile.h"

#include <QFile>

#include <filesystem>
#include <system_error>

namespace tintwork {

QString replaceFile(const QString& from, const QString& to) {
    // The names as the file system holds them: bytes in the locale's encoding.
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(from).toStdString(),
                            QFile::encodeName(to).toStdString(), error);
    return error ? QString::fromLocal8Bit(error.message()) : QString();
}

} // namespace tintwork
