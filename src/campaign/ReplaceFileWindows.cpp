#include "campaign/ReplaceFile.h"

#include <filesystem>
#include <system_error>

namespace tintwork {

QString replaceFile(const QString& from, const QString& to) {
    // The wide names, which hold every character a folder's name may have.
    std::error_code error;
    std::filesystem::rename(from.toStdWString(), to.toStdWString(), error);
    return error ? QString::fromLocal8Bit(error.message()) : QString();
}

} // namespace tintwork
